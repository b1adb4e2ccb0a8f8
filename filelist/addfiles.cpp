/*
 * Runs the add-files command as a chain of numbered guard steps: it fills in the open-file dialog,
 * shows it, and turns the returned file name into list entries. A buffer-too-small failure becomes
 * a short message through the guard's interceptor, and any other failure is left to the guard.
 */
#include "addfiles.h"

#include "commondialog.h"
#include "dialogs.h"
#include "guard.h"
#include "listcommands.h"
#include "paths.h"

#include <QStringList>

namespace vantor {

namespace {
constexpr int AddFilesFlags = CommonDialog::ReadOnly | CommonDialog::AllowMultiSelect | CommonDialog::Explorer
    | CommonDialog::LongNames; // 0x280201
const QString AddFilesTitle = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files");
const QString AddFilesFilter = QStringLiteral("MS Project Files (*.mpp)|*.mpp|All Files (*.*)|*.*");
} // namespace

void AddProjectFiles(FileListView &list, CommonDialog &dialog, Dialogs &dialogs, Guard &guard)
{
    // Registered before any step, so it also covers ShowOpen. It claims only the buffer-too-small
    // failure and returns false for every other one.
    guard.setInterceptor([&dialogs](const Failure &failure) {
        if (failure.number() != errors::FileNameBufferTooSmall)
            return false;
        MessageRequest message;
        message.text = TooManyFilesMessage;
        dialogs.showMessage(message);
        return true;
    });

    guard.step(104, [&] { dialog.setFileName(QString()); });
    guard.step(106, [&] { dialog.setFlags(AddFilesFlags); });
    guard.step(108, [&] { dialog.setDialogTitle(AddFilesTitle); });
    guard.step(110, [&] { dialog.setFilter(AddFilesFilter); });
    guard.step(112, [&] { dialog.ShowOpen(); });
    if (guard.leaving())
        return;
    if (guard.test(114, [&] { return dialog.FileName().isEmpty(); }))
        return;

    QStringList parts;
    // When several files are chosen, the name holds the folder and then each file name, split by
    // NUL characters. One file gives a single full path, which is added as it is.
    guard.step(116, [&] { parts = dialog.FileName().split(QChar(0)); });
    if (guard.test(118, [&] { return parts.size() - 1 == 0; })) {
        QString path;
        guard.step(120, [&] { path = parts.value(0); });
        guard.step(122, [&] { AddFileEntry(list, path); });
        return;
    }

    int first = 0;
    int last = 0;
    guard.step(126, [&] { first = 1; });
    guard.step(128, [&] { last = int(parts.size()) - 1; });
    // Example: folder F with a.mpp and b.mpp splits into [F, a.mpp, b.mpp], so k runs 1..2 and
    // adds F/a.mpp, then F/b.mpp.
    for (int k = first; k <= last; ++k) { // (134)
        QString path;
        guard.step(136, [&] { path = parts.at(0) + QLatin1Char('/') + parts.at(k); });
        guard.step(138, [&] { path = NormalizePath(path); });
        guard.step(140, [&] { AddFileEntry(list, path); });
    }
}

} // namespace vantor
