/*
 * Turns drag data into dropped paths and those paths into list entries. CarriesShellFiles decides
 * whether a drag is taken, and DroppedPaths collects its local paths in order without trailing
 * slashes. AddDroppedPaths appends each file directly, or scans each folder's tree with
 * GetSubDirectories2016 and adds that tree's files through AddFolderFiles under a silent guard.
 */
#include "shelldrop.h"

#include "fileattributes.h"
#include "folderintake.h"
#include "folderscan.h"
#include "guard.h"
#include "listcommands.h"

#include <QMimeData>
#include <algorithm>
#include <QUrl>

namespace vantor {

namespace {

// Drops have no report of their own: failures inside the listing are taken
// in silence.
class SilentReporter : public FailureReporter
{
public:
    void reportFailure(const QString &, int, const Failure &) override {}
};

} // namespace

bool CarriesShellFiles(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
}

QStringList DroppedPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data)
        return paths;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        QString path = url.toLocalFile();
        // The size check keeps the root "/" as it is.
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

void AddDroppedPaths(FileListView &list, const QStringList &paths, FileSystem &fileSystem,
                     FailureReporter &scanReporter)
{
    SilentReporter silent;
    for (const QString &path : paths) {
        bool isFolder = false;
        try {
            // A failing attribute read skips only this path; the later paths are still taken.
            isFolder = (GetAttr(fileSystem, path) & attributes::Directory) != 0;
        } catch (const Failure &) {
            continue; // gone between the drag and the drop
        }
        if (!isFolder) {
            AddFileEntry(list, path);
            continue;
        }
        // Folder-list entries end in "/", as the scan and AddFolderFiles expect.
        QStringList folders{path + QLatin1Char('/')};
        GetSubDirectories2016(folders, true, fileSystem, scanReporter);
        // The guard reports to a reporter that discards everything and is silent, so failures
        // while listing a folder's files add nothing and show no message; the scan itself still
        // reports through scanReporter.
        Guard guard(QString(), silent);
        guard.setSilent(true);
        AddFolderFiles(list, folders, QStringLiteral("*.*"), fileSystem, guard);
    }
}

} // namespace vantor
