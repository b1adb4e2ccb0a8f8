#pragma once

#include "filenamearray.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace vantor {

class FailureReporter;
class FileSystem;

// The scan's own procedure tag for the error report.
inline const QString ScanTag = QStringLiteral("in CorvaneTitle2021/08/31.AddFolder.GetSubDirectories2016 ");

// Folders and names longer than this minus one are neither entered nor listed.
constexpr int PathLengthLimit = 260;

// Extends the folder list (entries ending in "/") in place, breadth-first,
// with every reachable folder beneath its entries; with recursive clear only
// the first level. Folders that are system and hidden (22, 1046) are left
// out with everything below them; an entry that cannot be listed because
// access is denied (70) or it is gone (76) is removed without a message.
// Other failures are shown through the reporter under ScanTag until the
// first folder is entered, and again while the found folders are carried
// over. Yields to pending window events between items. Never throws.
void GetSubDirectories2016(QStringList &folders, bool recursive, FileSystem &fileSystem, FailureReporter &reporter);

// The bare names of the files in the folder (with or without a trailing
// "/") that match the wildcard pattern and are present, in the order of the
// file search. A failure of the search passes to the caller.
FileNameArray GetFileList(const QString &folder, const QString &pattern, FileSystem &fileSystem);

// True when the path can be examined and is not a folder. Never fails.
bool IsFilePresent(const QString &path, FileSystem &fileSystem);

// True when the name holds a character the scan cannot handle: a code below
// 32, from 127 to 159, or "?". The raw form also counts a byte sequence that
// is not valid UTF-8 as unusable.
bool HasUnusableChars(const QString &name);
bool HasUnusableChars(QByteArrayView rawName);

} // namespace vantor
