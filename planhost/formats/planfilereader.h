#pragma once

#include "project.h"

#include <QByteArray>
#include <QString>

namespace planhost {

// The one front door for reading plan files: looks at the content (never the
// extension) and hands it to the MSPDI, MPX, binary, GanttProject, Planner or
// ProjectLibre reader, or says plainly that the file is none of them.
class PlanFileReader
{
public:
    enum class Format {
        Unknown,
        Mspdi,
        Mpx,
        Mpp,
        GanttProject,
        Planner,
        ProjectLibre,
    };

    // Files larger than this are refused before anything is read into memory.
    static constexpr qint64 MaxFileSize = 256 * 1024 * 1024;

    // How many first bytes detect() is given: enough for a root element
    // with long attributes.
    static constexpr qint64 HeadSize = 4096;

    // The format the first bytes of a file show.
    static Format detect(const QByteArray &head);

    // Reads a plan file. Throws PlanFileError naming the file, the place and
    // the reason: cannot open, not a plan file, or damaged.
    static Project read(const QString &path);
};

// Reads a plan file through PlanFileReader::read.
Project readPlanFile(const QString &path);

} // namespace planhost
