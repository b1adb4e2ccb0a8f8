/*
 * Asks the window's questions and shows its messages with Qt dialogs, all under one title. Each
 * message-box question maps the clicked button to the answer the caller switches on. Any other way
 * of leaving, such as Esc or the close box, gives the cautious answer: cancel, keep for later, or
 * no deletion. The file and password dialogs return an empty string when cancelled, and callers
 * take that as giving up.
 */
#include "qtwindowdialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

namespace planhost {

namespace {
// This is the title of every message box and input dialog here.
const QString Title = QStringLiteral("Planhost");
// Every format the front door reads; which one a file is comes from its
// content, so the patterns only narrow the list.
const QString PlanFilter = QStringLiteral(
    "Plan files (*.mpp *.xml *.mpx *.gan *.planner *.mrproject *.pod *.xer *.plan"
    " *.MPP *.XML *.MPX *.GAN *.PLANNER *.MRPROJECT *.POD *.XER *.PLAN);;"
    "Project XML (*.xml *.XML);;MPX (*.mpx *.MPX);;Binary plans (*.mpp *.MPP);;"
    "GanttProject (*.gan *.GAN);;Planner (*.planner *.mrproject *.PLANNER *.MRPROJECT);;ProjectLibre (*.pod *.POD);;"
    "Primavera P6 exports (*.xer *.XER);;Calligra Plan documents (*.plan *.PLAN);;"
    "All files (*)");
} // namespace

SaveAnswer QtWindowDialogs::askSaveChanges(QWidget *parent, const QString &projectName)
{
    // Each button has its key (Alt+S, Alt+N; Esc cancels).
    QMessageBox box(QMessageBox::Question, Title, QStringLiteral("Do you want to save the changes to \"%1\"?").arg(projectName),
                    QMessageBox::NoButton, parent);
    // The custom buttons carry the mnemonics; their roles decide where each one sits in the box.
    QPushButton *save = box.addButton(QStringLiteral("&Save"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(QStringLiteral("Do&n't Save"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return SaveAnswer::Save;
    // A box closed in any other way gives Cancel.
    return box.clickedButton() == discard ? SaveAnswer::Discard : SaveAnswer::Cancel;
}

LossAnswer QtWindowDialogs::askSaveLosing(QWidget *parent, const QString &projectName, const QStringList &notWritten,
                                          bool canSaveInPlace)
{
    QMessageBox box(QMessageBox::Warning, Title,
                    QStringLiteral("Saving \"%1\" leaves out what planhost does not write:").arg(projectName), QMessageBox::NoButton,
                    parent);
    // Each part that is not written gets its own line, after a dash.
    box.setInformativeText(QStringLiteral("- ") + notWritten.join(QStringLiteral("\n- "))
                           + QStringLiteral("\n\nSave it under a new name to keep the original file whole."));
    QPushButton *saveAs = box.addButton(QStringLiteral("Save &As..."), QMessageBox::AcceptRole);
    // Without an in-place save, only Save As and Cancel are shown; save stays null, so it can
    // never match.
    QPushButton *save = canSaveInPlace ? box.addButton(QStringLiteral("Save A&nyway"), QMessageBox::DestructiveRole) : nullptr;
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(saveAs);
    box.exec();
    if (box.clickedButton() == saveAs)
        return LossAnswer::SaveAs;
    return save && box.clickedButton() == save ? LossAnswer::Save : LossAnswer::Cancel;
}

QString QtWindowDialogs::askOpenPath(QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Open"), QString(), PlanFilter);
}

QString QtWindowDialogs::askSavePath(QWidget *parent, const QString &suggestedPath)
{
    QFileDialog dialog(parent, QStringLiteral("Save As"), suggestedPath, QStringLiteral("Plan XML (*.xml);;All files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets .xml before the dialog asks
    // whether to replace an existing file, so it asks about the right one.
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    // selectFile puts the suggested name into the name field.
    dialog.selectFile(suggestedPath);
    // An empty string means no path was chosen, and the caller does not save.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

RecoveryAnswer QtWindowDialogs::askRecovery(QWidget *parent, const QList<LeftCopy> &copies)
{
    QString list;
    for (const LeftCopy &copy : copies) {
        // A copy with no original path is shown as a project that was never saved.
        const QString original = copy.info.originalPath.isEmpty() ? QStringLiteral("a new project, never saved")
                                                                  : copy.info.originalPath;
        list += QStringLiteral("<li><b>%1</b> (%2), %3</li>")
                    .arg(copy.info.projectName.toHtmlEscaped(), original.toHtmlEscaped(),
                         QLocale().toString(copy.info.savedAt.toLocalTime(), QLocale::ShortFormat));
    }
    QMessageBox box(QMessageBox::Question, Title,
                    QStringLiteral("Planhost ended last time before these projects were saved:<ul>%1</ul>"
                                   "Restore them as unsaved projects?")
                        .arg(list),
                    QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::RichText);
    QPushButton *restore = box.addButton(QStringLiteral("&Restore"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(QStringLiteral("&Discard"), QMessageBox::DestructiveRole);
    QPushButton *later = box.addButton(QStringLiteral("&Keep for Later"), QMessageBox::RejectRole);
    box.setDefaultButton(restore);
    // Esc keeps the copies, the choice that loses nothing.
    box.setEscapeButton(later);
    box.exec();
    if (box.clickedButton() == restore)
        return RecoveryAnswer::Restore;
    return box.clickedButton() == discard ? RecoveryAnswer::Discard : RecoveryAnswer::KeepForLater;
}

bool QtWindowDialogs::askDeleteSubtasks(QWidget *parent, const QString &question)
{
    QMessageBox box(QMessageBox::Question, Title, question, QMessageBox::NoButton, parent);
    QPushButton *remove = box.addButton(QStringLiteral("&Delete"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    // Cancel is both the default and the Esc button, so Enter alone never deletes.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == remove;
}

QString QtWindowDialogs::askPassword(QWidget *parent, const QString &fileName)
{
    // Cancelling returns an empty string, and so does an empty entry; openAskingPassword stops on
    // either.
    return QInputDialog::getText(parent, Title,
                                 QStringLiteral("\"%1\" is protected by a password.\nPassword:").arg(fileName),
                                 QLineEdit::Password);
}

void QtWindowDialogs::showError(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, Title, text);
}

} // namespace planhost
