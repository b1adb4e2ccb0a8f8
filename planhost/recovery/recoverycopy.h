#pragma once

#include "planfilereader.h"
#include "project.h"

#include <QDateTime>
#include <QString>

namespace planhost {

// What a recovery copy says about the project it holds.
struct RecoveryCopyInfo
{
    QString originalPath; // the file the project was opened from, "" for a new one
    QString projectName;  // the name the window showed
    QDateTime savedAt;    // when the copy was written (UTC)
    bool operator==(const RecoveryCopyInfo &) const = default;
};

// A recovery copy on disk: a Project XML document whose prolog holds one
// processing instruction, <?planhost-recovery original="..." name="..."
// saved="..."?>, with the values percent-encoded. Readers of the document,
// planhost's own included, pass over processing instructions, so the copy
// opens as any plan file does; one file keeps the project and what it was
// copied from together, written in one atomic step.
class RecoveryCopy
{
public:
    // Writes the copy atomically (a new file renamed over the old one only
    // when complete), readable and writable by its owner only. Throws
    // vantor::Failure naming the file when it cannot be written, and when it
    // would be more than the readers open (maxSize, see MspdiWriter::save):
    // the copy on disk is then still the last one that can be restored.
    static void write(const Project &project, const RecoveryCopyInfo &info, const QString &path,
                      qint64 maxSize = PlanFileReader::MaxFileSize);
    // Reads what the copy was copied from (only the start of the file).
    // Throws vantor::Failure naming the file and the reason when it is not a
    // readable recovery copy.
    static RecoveryCopyInfo readInfo(const QString &path);
    // Reads the project held in the copy; throws as the plan readers do.
    static Project readProject(const QString &path);
};

} // namespace planhost
