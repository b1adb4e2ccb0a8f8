#pragma once

#include <QString>

namespace vantor {

class Dialogs;
class FileListView;
class FileSystem;
class SettingsStore;
class Shell;

// The key that scrambles the record of the sample files.
inline constexpr char SampleKey[] = "lanterns";
// The setting that holds that record.
inline constexpr char SnapshotKey[] = "Snapshot";
// The sample folder, relative to the program folder.
inline constexpr char SamplesFolder[] = "/Samples";
// The question asked after loading the samples.
inline const QString OpenSamplesQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so that you can "
    "view them before working with them)?");

// Scrambles a text byte by byte with the key: each UTF-8 byte c of the text
// and byte k of the key (taken in turn, round and round) give c + k, less
// 255 above 255. The result holds one character per byte, of code 1 to 255.
// Yields to pending window events once per byte. Throws Failure 5 for an
// empty key and 6 (overflow) for a text of more than 32767 bytes.
QString ScrambleText(const QString &text, const QString &key);
// The inverse of ScrambleText: d - k, plus 255 below 1, and the bytes read
// back as UTF-8. A character above code 255 counts as "?".
QString UnscrambleText(const QString &text, const QString &key);

// Records the sample files present now: the full paths of the files of the
// program folder's Samples folder, in the order of the file search, joined
// with "|", scrambled, saved as "Snapshot" ("" when there is none). Failures
// pass to the caller.
void TakeSampleSnapshot(const QString &programFolder, FileSystem &fileSystem, SettingsStore &settings);

// Adds each recorded sample that still exists and is not yet in the list
// (compared exactly), as recorded; then asks whether to open the Samples
// folder, and on Yes opens it in the desktop's file manager. Failures pass
// to the caller.
void LoadSamples(FileListView &list, const QString &programFolder, SettingsStore &settings, Dialogs &dialogs,
                 Shell &shell);

} // namespace vantor
