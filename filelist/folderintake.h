#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace vantor {

class Dialogs;
class FailureReporter;
class FileListView;
class FileSystem;
class Guard;

// What "Add All Project Files In Folder" needs from the main window and the
// platform, so that the command stays free of the window itself.
struct FolderIntake
{
    Dialogs *dialogs = nullptr;
    FileSystem *fileSystem = nullptr;
    // Receives the scan's own reports.
    FailureReporter *scanReporter = nullptr;
    // The window that owns the folder picker.
    QWidget *owner = nullptr;
    // The settings under the program's application name and section.
    std::function<QString(const QString &key, const QString &defaultValue)> readSetting;
    std::function<void(const QString &key, const QString &value)> saveSetting;
    // The main window's pointer: 11 wait, 0 default.
    std::function<void(int code)> setMousePointer;
};

// Texts of the command.
inline const QString ExtensionPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc files, etc.)");
inline const QString FolderInstruction = QStringLiteral("Please select folder:");
inline const QString ExtensionKey = QStringLiteral("Extension");
inline const QString LastFolderKey = QStringLiteral("LastFolder");

// The guarded body of "Add All Project Files In Folder": asks for the
// extension and the folder (remembering both), then, under the wait pointer,
// appends every qualifying file of the folder's tree, shallower folders first.
void AddAllProjectFilesInFolder(FileListView &list, const FolderIntake &intake, Guard &guard);

// Appends the qualifying files of each folder-list entry (ending in "/"), in
// list order: names matching the pattern, not starting with "~", present,
// and with an attribute sum other than exactly 34; each path normalised.
void AddFolderFiles(FileListView &list, const QStringList &folders, const QString &pattern, FileSystem &fileSystem,
                    Guard &guard);

} // namespace vantor
