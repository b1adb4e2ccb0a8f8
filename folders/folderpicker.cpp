/*
 * Wraps the dialog's folder picker. BrowseForFolder records the start folder in a static that
 * BrowseStartFolder returns, passes it to the dialog only when it is an existing folder, and
 * accepts the answer only when it names an existing folder, trimmed of trailing slashes.
 */
#include "folderpicker.h"

#include "dialogs.h"
#include "filesystem.h"

namespace vantor {

namespace {

QString &startFolderStorage()
{
    static QString folder;
    return folder;
}

bool isFolder(FileSystem &fileSystem, const QString &path)
{
    struct ::stat status {};
    // An empty path counts as no folder without asking the file system, as does a path whose stat
    // fails.
    return !path.isEmpty() && fileSystem.stat(nativePath(path), status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

const QString &BrowseStartFolder()
{
    return startFolderStorage();
}

QString BrowseForFolder(Dialogs &dialogs, QWidget *owner, const QString &instruction, const QString &startFolder,
                        FileSystem &fileSystem)
{
    // Recorded before the dialog is shown, even when the folder does not exist.
    startFolderStorage() = startFolder;
    FolderRequest request;
    request.owner = owner;
    request.instruction = instruction;
    // A start folder that is gone leaves the dialog's own first selection.
    if (isFolder(fileSystem, startFolder))
        request.startFolder = startFolder;

    QString chosen = dialogs.browseForFolder(request);
    if (!isFolder(fileSystem, chosen))
        return QString();
    while (chosen.size() > 1 && chosen.endsWith(QLatin1Char('/')))
        chosen.chop(1);
    return chosen;
}

} // namespace vantor
