/*
 * Opens a plan file by path, works out its format from its first bytes and hands the whole content
 * to the matching reader, returning the Project it builds. The path is checked with stat before
 * anything is read, so folders, special files and oversized files are refused without being
 * opened. detect() tries each format's signature test in turn. Content that matches no plan format
 * is explained as precisely as possible: another program's file, wide-encoded text or simply
 * unknown. Every refusal is thrown as a PlanFileError carrying a kind, the path and a reason.
 */
#include "planfilereader.h"

#include "calligraplanreader.h"
#include "filename.h"
#include "fileorigin.h"
#include "ganttprojectreader.h"
#include "mpxreader.h"
#include "mspdireader.h"
#include "planfileerror.h"
#include "plannerreader.h"
#include "projectlibrereader.h"
#include "xerreader.h"
#include "xmlsource.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef PLANHOST_HAVE_MPP
#include "mppreader.h"
#endif

namespace planhost {

namespace {

using Kind = PlanFileError::Kind;

const QByteArray oleSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// Without the MPP reader built in, any head starting with oleSignature counts as a binary plan, so
// read() can refuse it by name.
bool isMpp(const QByteArray &head)
{
#ifdef PLANHOST_HAVE_MPP
    return mpp::isMppFile(head);
#else
    return head.startsWith(oleSignature);
#endif
}

// Text in a wide encoding: a byte order mark, or "<" or "M" with zero bytes
// beside it.
bool isWideText(const QByteArray &head)
{
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return true;
    // Needs at least four bytes: true when either of the first two bytes is zero and either of
    // them is '<', 'M' or 'E'. For example, the bytes '<', 0, '?', 0 give true.
    return head.size() >= 4 && (head[0] == 0 || head[1] == 0) && (head[0] == '<' || head[1] == '<' || head[0] == 'M' || head[1] == 'M' || head[0] == 'E' || head[1] == 'E');
}

} // namespace

// The checks run in this order and the first that matches wins, so MspdiReader::looksLikeXml,
// tried last, only sees heads no earlier check claimed.
PlanFileReader::Format PlanFileReader::detect(const QByteArray &head)
{
    if (MpxReader::looksLikeMpx(head))
        return Format::Mpx;
    if (XerReader::looksLikeXer(head))
        return Format::Xer;
    if (CalligraPlanReader::looksLikePlan(head))
        return Format::CalligraPlan;
    if (isMpp(head))
        return Format::Mpp;
    if (ProjectLibreReader::looksLikeProjectLibre(head))
        return Format::ProjectLibre;
    if (GanttProjectReader::looksLikeGanttProject(head))
        return Format::GanttProject;
    if (PlannerReader::looksLikePlanner(head))
        return Format::Planner;
    if (MspdiReader::looksLikeXml(head))
        return Format::Mspdi;
    return Format::Unknown;
}

Project PlanFileReader::read(const QString &path)
{
    return read(path, ReadOptions());
}

Project PlanFileReader::read(const QString &path, const ReadOptions &options)
{
    // Reached by its bytes, so a name that is not UTF-8 opens too (see FileName).
    const QByteArray name = FileName::encode(path);
    struct stat info {};
    // stat reports the kind and size of the file before it is opened, so a folder or a huge file
    // is refused without being read.
    if (::stat(name.constData(), &info) != 0)
        throw PlanFileError(Kind::CannotOpen, path,
                            errno == ENOENT ? QStringLiteral("there is no such file") : QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISDIR(info.st_mode))
        throw PlanFileError(Kind::CannotOpen, path, QStringLiteral("it is a folder"));
    if (!S_ISREG(info.st_mode))
        throw PlanFileError(Kind::CannotOpen, path, QStringLiteral("it is not a regular file"));
    if (info.st_size > MaxFileSize)
        throw PlanFileError(Kind::NotAPlanFile, path,
                            QStringLiteral("it is %1 MB, more than any plan file (at most %2 MB)")
                                .arg(info.st_size / (1024 * 1024))
                                .arg(MaxFileSize / (1024 * 1024)));

    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    QFile file;
    // When open succeeded but QFile did not take the descriptor, it is closed here; once QFile
    // holds it, AutoCloseHandle closes it with the file.
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // errno is read before close, which could overwrite it.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        throw PlanFileError(Kind::CannotOpen, path, reason);
    }
    // peek leaves the read position at the start, so the later read still gets the whole content.
    const QByteArray head = file.peek(HeadSize);
    if (head.isEmpty() && file.size() == 0)
        throw PlanFileError(Kind::NotAPlanFile, path, QStringLiteral("the file is empty"));

    // An XML file whose root is not named Project may belong to another program, which FileOrigin
    // is asked to name.
    const Format format = detect(head);
    // Another program's file, known by its signature or its root element,
    // is refused with that program named rather than as a plan gone wrong.
    if (format == Format::Unknown
        || (format == Format::Mspdi && !XmlSource::tagIsNamed(XmlSource::rootTag(head), "Project"))) {
        // Unknown content gets the longer FileOrigin::ScanSize window; recognised XML is judged
        // from the head already read.
        const QString origin = FileOrigin::ofContent(format == Format::Unknown ? file.peek(FileOrigin::ScanSize) : head);
        if (!origin.isEmpty())
            throw PlanFileError(Kind::NotAPlanFile, path, origin);
    }
    if (format == Format::Unknown && isWideText(head))
        throw PlanFileError(Kind::NotAPlanFile, path,
                            QStringLiteral("it is text in UTF-16 or UTF-32; plan files are UTF-8 or single-byte text"));
    if (format == Format::Unknown)
        throw PlanFileError(Kind::NotAPlanFile, path,
                            QStringLiteral("its content is none of the plan formats planhost reads: Project XML (MSPDI), MPX, "
                                           "binary .mpp, GanttProject, Planner, ProjectLibre, Primavera P6 (XER) or Calligra Plan"));
    if (format == Format::Mpp) {
#ifdef PLANHOST_HAVE_MPP
        const QByteArray bytes = file.read(MaxFileSize + 1);
        if (file.error() != QFileDevice::NoError)
            throw PlanFileError(Kind::CannotOpen, path, file.errorString());
        return mpp::readMpp(bytes, path, options.password);
#else
        throw PlanFileError(Kind::NotAPlanFile, path,
                            QStringLiteral("it is a binary plan file (.mpp), which this build cannot read"));
#endif
    }

    // Read at most one byte more than the limit: a file growing while it is
    // read cannot make us hold more than that.
    const QByteArray content = file.read(MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw PlanFileError(Kind::CannotOpen, path, file.errorString());
    if (content.size() > MaxFileSize)
        throw PlanFileError(Kind::NotAPlanFile, path, QStringLiteral("it is larger than any plan file"));
    file.close();
    Project project;
    switch (format) {
    case Format::Mpx:
        project = MpxReader::read(content, path);
        break;
    case Format::GanttProject:
        project = GanttProjectReader::read(content, path);
        break;
    case Format::Planner:
        project = PlannerReader::read(content, path);
        break;
    case Format::ProjectLibre:
        project = ProjectLibreReader::read(content, path);
        break;
    case Format::Xer:
        project = XerReader::read(content, path, options.notices);
        break;
    case Format::CalligraPlan:
        project = CalligraPlanReader::read(content, path);
        break;
    // Only Mspdi reaches here: Unknown has thrown and Mpp has returned or thrown above.
    default:
        project = MspdiReader::read(content, path, options.notices);
        break;
    }
    // A project is named after its file; MPX files carry no name of their own.
    if (project.name().isEmpty())
        project.setName(QFileInfo(path).fileName());
    return project;
}

// Reads with default ReadOptions, so no password and no notices are passed on.
Project readPlanFile(const QString &path)
{
    return PlanFileReader::read(path);
}

} // namespace planhost
