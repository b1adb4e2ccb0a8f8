#pragma once

#include <QString>

namespace vantor {

// Small path and file tests shared by every subsystem.

// True when the path names an existing file or folder; never fails.
bool FileExists(const QString &path);
// True when the path names an existing folder; never fails.
bool IsDirectory(const QString &path);
// Collapses doubled "/" in one left-to-right pass over non-overlapping pairs.
QString NormalizePath(const QString &path);
// The part after the last "/": the whole text when there is none.
QString FileNameFromPath(const QString &path);
// The folder of the running program, also before an application object
// exists (the program's own files and planhost sit beside it).
QString RunningProgramFolder();

} // namespace vantor
