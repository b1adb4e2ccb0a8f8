#pragma once

#include <QString>

class QWidget;

namespace vantor {

class Dialogs;
class FileSystem;

// Shows the folder picker, modal to the owner, with the instruction text and
// the start folder selected when it is an existing folder. Returns the chosen
// folder without a trailing "/" (except "/" itself), or "" when the user
// cancels or confirms something that is not a folder.
QString BrowseForFolder(Dialogs &dialogs, QWidget *owner, const QString &instruction, const QString &startFolder,
                        FileSystem &fileSystem);

// The start folder of the latest BrowseForFolder call.
const QString &BrowseStartFolder();

} // namespace vantor
