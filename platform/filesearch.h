#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace vantor {

class FileSystem;

// True when the name matches the wildcard pattern: "*" stands for any run of
// characters, "?" for one; letters match without regard to case; "*.*"
// matches every name, with or without a dot.
bool WildcardMatches(const QString &pattern, const QString &name);

// The wildcard file search: the bare names of the files of one folder that
// match the pattern, in the order the file system gives, hidden ones
// included. Files are regular files and links to them; folders never count,
// nor do names that are not UTF-8 (no text could name them again).
// Throws a Failure (76, 70...) when the folder cannot be listed.
QStringList FindFiles(FileSystem &fileSystem, const QString &folder, const QString &pattern);

// The same search handing each name to a visitor, with whether the listing
// itself showed the entry to be a regular file (true), or a stat of it did.
using FoundFileVisitor = std::function<void(const QString &name, bool listedAsRegularFile)>;
void FindFiles(FileSystem &fileSystem, const QString &folder, const QString &pattern, const FoundFileVisitor &found);

} // namespace vantor
