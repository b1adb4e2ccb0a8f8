#pragma once

#include <QString>

namespace vantor {

class CommonDialog;
class Dialogs;
class FileListView;
class Guard;

// The message shown instead of the error report when the chosen names do not
// fit the open-file dialog's buffer.
inline const QString TooManyFilesMessage = QStringLiteral(
    "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.");

// The guarded body of "Add Project File(s)": sets the dialog's properties,
// shows it, and appends the chosen paths in the order the dialog gives them:
// one path unchanged, several joined to their folder and normalised. Too
// many files for the dialog's buffer shows TooManyFilesMessage and adds none.
void AddProjectFiles(FileListView &list, CommonDialog &dialog, Dialogs &dialogs, Guard &guard);

} // namespace vantor
