/*
 * Implements adding all files in a folder. It asks for a file extension and a folder, keeps both
 * as settings, passes the folder list through GetSubDirectories2016, and then adds each matching
 * file that is found to the list. Each step runs under the guard with its number. An empty
 * extension or folder ends the command before the pointer changes. AddFolderFiles expects each
 * folder entry to end in a separator, which it drops before listing.
 */
#include "folderintake.h"

#include "dialogs.h"
#include "fileattributes.h"
#include "filenamearray.h"
#include "folderpicker.h"
#include "folderscan.h"
#include "guard.h"
#include "listcommands.h"
#include "paths.h"

namespace vantor {

namespace {

constexpr int WaitPointer = 11;
constexpr int DefaultPointer = 0;
// A plain dot-file: hidden and archive, nothing else.
constexpr int HiddenArchiveOnly = attributes::Hidden | attributes::Archive;

// Only a name that begins with "." can sum to 34, so the attribute query is
// made for those alone.
bool isPlainDotFile(FileSystem &fileSystem, const QString &path, const QString &name)
{
    return isHiddenName(name) && GetAttr(fileSystem, path) == HiddenArchiveOnly;
}

} // namespace

void AddFolderFiles(FileListView &list, const QStringList &folders, const QString &pattern, FileSystem &fileSystem,
                    Guard &guard)
{
    for (const QString &entry : folders) { // (120)
        QString folder;
        // Example: "data/" becomes "data", and each name is joined back on as "data/name".
        guard.step(122, [&] { folder = entry.left(entry.size() - 1); });
        FileNameArray names;
        guard.step(124, [&] { names = GetFileList(folder, pattern, fileSystem); });
        for (int position = 1; position <= names.upperBound(); ++position) { // (126)
            const QString &name = names.at(position);
            // Names starting with a tilde are skipped without any file-system query.
            if (guard.test(128, [&] { return name.startsWith(QLatin1Char('~')); }))
                continue;
            QString path;
            guard.step(130, [&] { path = folder + QLatin1Char('/') + name; });
            // A name the listing showed as a regular file was found present
            // a moment ago; only the others are tested again.
            guard.step(134, [&] {
                // The listing's flag is checked before the presence query, and the attribute query
                // runs last and only for names that begin with a dot.
                if ((names.listedAsRegularFile(position) || IsFilePresent(path, fileSystem))
                    && !isPlainDotFile(fileSystem, path, name))
                    AddFileEntry(list, NormalizePath(path));
            });
        }
    }
}

void AddAllProjectFilesInFolder(FileListView &list, const FolderIntake &intake, Guard &guard)
{
    FileSystem &fileSystem = *intake.fileSystem;
    QString extension;
    guard.step(100, [&] {
        InputRequest request;
        request.prompt = ExtensionPrompt;
        // Offers the last extension used, or mpp when none is saved.
        request.defaultAnswer = intake.readSetting(ExtensionKey, QStringLiteral("mpp"));
        extension = intake.dialogs->inputBox(request);
    });
    if (guard.test(102, [&] { return extension.isEmpty(); }))
        return;
    guard.step(104, [&] { intake.saveSetting(ExtensionKey, extension); });

    QString chosenFolder;
    guard.step(106, [&] {
        const QString lastFolder = intake.readSetting(LastFolderKey, QString());
        chosenFolder = BrowseForFolder(*intake.dialogs, intake.owner, FolderInstruction, lastFolder, fileSystem);
    });
    if (guard.test(108, [&] { return chosenFolder.isEmpty(); }))
        return;
    guard.step(334, [&] { intake.saveSetting(LastFolderKey, chosenFolder); });

    guard.step(114, [&] { intake.setMousePointer(WaitPointer); });
    QStringList folders;
    // The trailing separator here is the one that AddFolderFiles strips again.
    guard.step(116, [&] { folders = QStringList{chosenFolder + QLatin1Char('/')}; });
    guard.step(118, [&] { GetSubDirectories2016(folders, true, fileSystem, *intake.scanReporter); });
    // This call is not a guarded step itself; the steps inside it are guarded one by one. Example:
    // the extension mpp gives the pattern *.mpp.
    AddFolderFiles(list, folders, QStringLiteral("*.") + extension, fileSystem, guard);
    guard.step(138, [&] { intake.setMousePointer(DefaultPointer); });
}

} // namespace vantor
