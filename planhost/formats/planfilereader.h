#pragma once

#include "project.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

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
        Xer,
        CalligraPlan,
    };

    // Files larger than this are refused before anything is read into memory,
    // and planhost never writes a larger one (see MspdiWriter::save), so all
    // it saves opens again. Opening Project XML this large takes about seven
    // times its size in memory (252 MB: 1.8 GB at the peak); Project XML of a
    // plan runs from a quarter of the desktop application's file to 25 times
    // an MPX file, so no larger limit would cover all that can be saved.
    static constexpr qint64 MaxFileSize = 256 * 1024 * 1024;

    // How many first bytes detect() is given: enough for a root element
    // with long attributes.
    static constexpr qint64 HeadSize = 4096;

    // The format the first bytes of a file show.
    static Format detect(const QByteArray &head);

    // What a read may be given, and may report besides the project.
    struct ReadOptions
    {
        // The password of a plan protected by one; empty: none given.
        QString password;
        // When given, receives what the reader left out and why (say, the
        // other projects of a file that holds several).
        QStringList *notices = nullptr;
    };

    // Reads a plan file. Throws PlanFileError naming the file, the place and
    // the reason: cannot open, not a plan file, or damaged; a plan that needs
    // a password it was not given throws PlanPasswordError.
    static Project read(const QString &path);
    static Project read(const QString &path, const ReadOptions &options);
};

// Reads a plan file through PlanFileReader::read.
Project readPlanFile(const QString &path);

} // namespace planhost
