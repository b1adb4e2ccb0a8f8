#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

namespace vantor {

class FailureReporter;
class FileListView;
class FileSystem;

// True when the drag carries a list of local files: the only drags the
// list takes.
bool CarriesShellFiles(const QMimeData *data);

// The dropped local paths in drop order, folders without a trailing "/"
// (except "/" itself).
QStringList DroppedPaths(const QMimeData *data);

// Takes dropped paths in: a file is appended exactly as dropped; a folder is
// scanned with all its subfolders and every file of any extension in it is
// appended (names starting with "~" and plain dot-files left out). A path
// that cannot be examined any more, or a folder that cannot be listed,
// contributes nothing, silently; the entries added before stay.
void AddDroppedPaths(FileListView &list, const QStringList &paths, FileSystem &fileSystem,
                     FailureReporter &scanReporter);

} // namespace vantor
