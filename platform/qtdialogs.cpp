/*
 * Shows each request in a modal Qt standard dialog parented to the owner widget, and maps the
 * outcome back to the request's answer type. A cancelled dialog gives an empty result.
 */
#include "qtdialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace vantor {

namespace {
// The texts keep their carriage returns exactly; on screen a lone carriage
// return breaks the line as it does on the desktop these texts come from.
QString displayText(QString text)
{
    // CRLF is replaced before lone CR, so "a\r\nb\rc" becomes "a\nb\nc" with one break per pair,
    // not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
} // namespace

MessageAnswer QtDialogs::showMessage(const MessageRequest &request)
{
    QMessageBox box(m_owner);
    box.setWindowTitle(effectiveTitle(request.title));
    box.setText(displayText(request.text));
    // Only the warning icon is shown; any other icon request shows none.
    box.setIcon(request.icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon);
    if (request.buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Any default other than No selects Yes, and any way of closing the box other than Yes
        // answers No.
        box.setDefaultButton(request.defaultButton == MessageAnswer::No ? QMessageBox::No : QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    // An Ok box always answers Ok, however it is closed.
    return MessageAnswer::Ok;
}

QString QtDialogs::inputBox(const InputRequest &request)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(m_owner, effectiveTitle(request.title), displayText(request.prompt),
                                                 request.secret ? QLineEdit::Password : QLineEdit::Normal, request.defaultAnswer, &ok);
    // A cancelled box gives an empty QString, whatever the default answer was.
    return ok ? answer : QString();
}

QStringList QtDialogs::openFiles(const OpenFilesRequest &request)
{
    QFileDialog dialog(m_owner, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Names of files that do not exist are accepted as typed.
    dialog.setFileMode(request.allowMultiple ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
    dialog.setNameFilters(request.nameFilters);
    // Keeps the dialog's file model writable, so entries can be edited from inside the dialog.
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString QtDialogs::browseForFolder(const FolderRequest &request)
{
    // The request's own owner takes precedence when given, and window modality blocks only that
    // window.
    QFileDialog dialog(request.owner ? request.owner : m_owner);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setWindowTitle(request.instruction);
    dialog.setLabelText(QFileDialog::LookIn, request.instruction);
    // The start folder is used only when it exists as a folder. Selecting it lets an immediate
    // accept return it.
    if (!request.startFolder.isEmpty() && QFileInfo(request.startFolder).isDir()) {
        dialog.setDirectory(request.startFolder);
        dialog.selectFile(request.startFolder);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace vantor
