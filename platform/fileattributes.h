#pragma once

#include <QString>

namespace vantor {

class FileSystem;

// The attribute bits of a path; a path carries the sum of those that apply.
namespace attributes {
constexpr int ReadOnly = 1;     // the current user may not write the path
constexpr int Hidden = 2;       // the name begins with "."
constexpr int System = 4;       // a folder on a kernel pseudo file system
constexpr int Directory = 16;   // the path is a folder
constexpr int Archive = 32;     // the path is a regular file
constexpr int ReparsePoint = 1024; // the path itself is a symbolic link
} // namespace attributes

// The attribute sum of a path. A folder on a kernel pseudo file system
// counts as system and hidden and carries no read-only bit, so it sums to
// exactly 22 (1046 through a link). Throws a Failure (76, 70...) when the
// path cannot be examined.
int GetAttr(FileSystem &fileSystem, const QString &path);

// True when GetAttr would give exactly 22 or 1046 (a folder on a kernel
// pseudo file system, through a link or not), found with fewer queries.
// Fails as GetAttr does.
bool IsHiddenSystemFolder(FileSystem &fileSystem, const QString &path);

// True when the name counts as hidden: it begins with ".".
bool isHiddenName(const QString &name);

} // namespace vantor
