/*
 * Serves one folder's queries through the FileSystem it was made with, and hands the attribute,
 * hidden-system and top tests to shared helpers. subFolderNames sorts entries by the kernel's
 * type, calling stat and lstat only for links and untyped entries. leadsToAncestor then drops
 * links whose target is a folder on the link's own path.
 */
#include "folderobject.h"

#include "fileattributes.h"
#include "filesystem.h"

#include <dirent.h>

namespace vantor {

FolderObject FolderObject::get(FileSystem &fileSystem, const QString &path)
{
    return FolderObject(fileSystem, path);
}

int FolderObject::attributes() const
{
    return GetAttr(*m_fileSystem, m_path);
}

bool FolderObject::isHiddenSystem() const
{
    return IsHiddenSystemFolder(*m_fileSystem, m_path);
}

bool FolderObject::isRootFolder() const
{
    return IsRootFolder(m_path);
}

std::vector<QByteArray> FolderObject::subFolderNames() const
{
    const QByteArray folder = nativePath(m_path);
    // nativePath keeps a trailing "/" only for the top, so "/" stays "/" while "/a" becomes "/a/",
    // and child paths never hold "//".
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    std::vector<QByteArray> names;
    const int error = m_fileSystem->readFolder(folder, [&](QByteArrayView name, unsigned char type) {
        if (type == DT_DIR) {
            names.emplace_back(name.data(), name.size());
            return;
        }
        if (type != DT_LNK && type != DT_UNKNOWN)
            return;
        const QByteArray child = prefix + QByteArray(name.data(), name.size());
        struct ::stat status {};
        // A link that dangles, cannot be followed or leads to something other than a folder is
        // left out without a failure.
        if (m_fileSystem->stat(child, status) != 0 || !S_ISDIR(status.st_mode))
            return;
        if (type == DT_UNKNOWN) {
            struct ::stat own {};
            // An untyped entry that lstat shows is a real folder is kept without the ancestor
            // check. When lstat fails, the entry is treated like a link.
            if (m_fileSystem->lstat(child, own) == 0 && !S_ISLNK(own.st_mode)) {
                names.emplace_back(name.data(), name.size());
                return;
            }
        }
        if (!leadsToAncestor(child))
            names.emplace_back(name.data(), name.size());
    });
    // Names gathered before a listing error are dropped with the throw.
    if (error)
        throw fileSystemFailure(error, m_path);
    return names;
}

bool FolderObject::leadsToAncestor(const QByteArray &linkPath) const
{
    struct ::stat target {};
    if (m_fileSystem->stat(linkPath, target) != 0)
        return false;
    // The ancestors are the folders that the link's own path passes through,
    // from its parent up to the top.
    QByteArray ancestor = linkPath;
    for (;;) {
        const int slash = ancestor.lastIndexOf('/');
        if (slash < 0)
            return false;
        // For "/a/b/link" the loop compares "/a/b", then "/a", then "/" (a slash at index 0 keeps
        // one character). A path without any "/" has no ancestors.
        ancestor.truncate(slash > 0 ? slash : 1);
        struct ::stat status {};
        if (m_fileSystem->stat(ancestor, status) == 0 && status.st_dev == target.st_dev
            && status.st_ino == target.st_ino)
            return true;
        if (ancestor == "/")
            return false;
    }
}

} // namespace vantor
