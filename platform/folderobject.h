#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace vantor {

class FileSystem;

// One folder as the folder services see it: its attribute sum, whether it is
// the file-system top, and its immediate subfolders.
class FolderObject
{
public:
    // The folder at the path. Nothing is asked of the file system yet: the
    // queries below fail (76 not found, 70 denied) when the path cannot be
    // examined.
    static FolderObject get(FileSystem &fileSystem, const QString &path);

    const QString &path() const { return m_path; }
    int attributes() const;
    // True when the attribute sum is exactly 22 or 1046: hidden and system.
    bool isHiddenSystem() const;
    bool isRootFolder() const;
    // The raw names of the immediate subfolders (links to folders included),
    // in the order the file system gives. A link to a folder that is one of
    // the link's own ancestors is left out, so a link loop cannot make a walk
    // run away. Throws a Failure when the folder cannot be listed.
    std::vector<QByteArray> subFolderNames() const;

private:
    FolderObject(FileSystem &fileSystem, QString path) : m_fileSystem(&fileSystem), m_path(std::move(path)) {}
    bool leadsToAncestor(const QByteArray &linkPath) const;

    FileSystem *m_fileSystem;
    QString m_path;
};

} // namespace vantor
