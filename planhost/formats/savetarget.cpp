#include "savetarget.h"

#include "failure.h"
#include "filename.h"
#include "fileorigin.h"
#include "planfilereader.h"
#include "xmlsource.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace planhost {

namespace {

using Format = PlanFileReader::Format;
using Content = SaveTarget::Content;

// Extensions of plan formats other than Project XML: the binary plans and
// their templates, MPX, and the files of other plan applications.
const char *const OtherPlanExtensions[] = {"mpp", "mpt", "mpx", "gan", "planner", "pod"};

struct ContentRule
{
    Content content;
    // How a message about the target begins; %1 is the target.
    const char *failure;
    bool projectXml;
};

const ContentRule ContentRules[] = {
    {Content::ProjectXml, "Cannot save the file \"%1\": ", true},
    {Content::RecoveryCopy, "Cannot write the recovery copy \"%1\": ", true},
    {Content::Chart, "Cannot export the chart to \"%1\": ", false},
};

const ContentRule &ruleOf(Content content)
{
    return *std::find_if(std::begin(ContentRules), std::end(ContentRules),
                         [content](const ContentRule &rule) { return rule.content == content; });
}

// The plan formats the front door reads, as messages name them.
const struct
{
    Format format;
    const char *name;
} FormatNames[] = {
    {Format::Mspdi, "a Project XML plan"},
    {Format::Mpx, "an MPX plan file"},
    {Format::Mpp, "a binary plan file"},
    {Format::GanttProject, "a GanttProject plan"},
    {Format::Planner, "a Planner plan"},
    {Format::ProjectLibre, "a ProjectLibre plan"},
    {Format::Xer, "a Primavera P6 plan (XER)"},
    {Format::CalligraPlan, "a Calligra Plan document (or another zip archive)"},
};

QString nameOf(Format format)
{
    for (const auto &entry : FormatNames)
        if (entry.format == format)
            return QString::fromLatin1(entry.name);
    return {};
}

// What is not a file to write into, by its type.
const struct
{
    mode_t type;
    const char *what;
} NotFiles[] = {
    {S_IFDIR, "it is a folder"},
    {S_IFIFO, "it is a named pipe (FIFO), not a file"},
    {S_IFCHR, "it is a device, not a file"},
    {S_IFBLK, "it is a device, not a file"},
    {S_IFSOCK, "it is a socket, not a file"},
};

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The plan the content of a regular file shows, as a message names it, when
// what is written would replace a plan it cannot write back; "" otherwise.
QString planIn(const QByteArray &path, const ContentRule &rule)
{
    // Non-blocking: the file may have become a named pipe since it was looked at.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return {};
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    const QByteArray head = file.peek(PlanFileReader::HeadSize);
    const Format format = PlanFileReader::detect(head);
    if (format == Format::Mspdi && XmlSource::tagIsNamed(XmlSource::rootTag(head), "Project"))
        return rule.projectXml ? QString() : nameOf(format);
    if (format != Format::Mspdi && format != Format::Unknown)
        return nameOf(format);
    // XML of another root, or no format the front door reads: another
    // program's plan, by its signature.
    return FileOrigin::planOf(format == Format::Unknown ? file.peek(FileOrigin::ScanSize) : head);
}

// Hands every write on to the new file whole, or fails. Qt's writers (a
// text stream, the image writer) take a short write, as a full disk gives,
// for done and drop the rest, which would leave a cut-off file committed.
class WholeWrites : public QIODevice
{
public:
    explicit WholeWrites(QFileDevice &file) : m_file(file) { QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool failed() const { return m_failed; }
    bool seek(qint64 position) override { return m_file.seek(position) && QIODevice::seek(position); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        for (qint64 done = 0; !m_failed && done < size;) {
            const qint64 written = m_file.write(data + done, size - done);
            if (written <= 0) {
                m_failed = true;
                setErrorString(m_file.errorString());
            }
            done += written;
        }
        return m_failed ? -1 : size;
    }

private:
    QFileDevice &m_file;
    bool m_failed = false;
};

// The folder a path names its file in, as bytes.
QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

} // namespace

QString SaveTarget::suggestedName(const QString &planName, const QString &suffix)
{
    const int dot = planName.lastIndexOf(u'.');
    const QString extension = dot > 0 ? planName.mid(dot + 1).toLower() : QString();
    const bool planExtension = extension == QLatin1String("xml") || extension == QLatin1String("xer")
                               || extension == QLatin1String("plan")
                               || std::any_of(std::begin(OtherPlanExtensions), std::end(OtherPlanExtensions),
                                              [&](const char *other) { return extension == QLatin1String(other); });
    return (planExtension ? planName.left(dot) : planName) + u'.' + suffix;
}

bool SaveTarget::isAllowed(const QString &path, QString *reason, Content content, const QString &input)
{
    const ContentRule &rule = ruleOf(content);
    const auto refuse = [&](const QString &why) {
        if (reason)
            *reason = QString::fromLatin1(rule.failure).arg(path) + why;
        return false;
    };
    if (rule.projectXml) {
        const QString suffix = QFileInfo(path).suffix().toLower();
        for (const char *extension : OtherPlanExtensions) {
            if (suffix == QLatin1String(extension))
                return refuse(QStringLiteral("planhost saves Project XML only, and .%1 is the name of another plan format. "
                                             "Save it under a name ending in .xml.")
                                  .arg(suffix));
        }
    }

    const QByteArray bytes = FileName::encode(path);
    struct stat target {};
    if (::stat(bytes.constData(), &target) != 0) {
        const int error = errno;
        if (error == ELOOP)
            return refuse(QStringLiteral("it is a symbolic link that leads round in a loop, not a file."));
        // A new file; what else goes wrong the write itself says.
        return true;
    }
    for (const auto &notFile : NotFiles) {
        if ((target.st_mode & S_IFMT) == notFile.type)
            return refuse(QString::fromLatin1(notFile.what) + u'.');
    }
    if (S_ISREG(target.st_mode)) {
        const QString plan = planIn(bytes, rule);
        if (!plan.isEmpty() && rule.projectXml)
            return refuse(QStringLiteral("it is %1, and planhost saves Project XML only; writing over it would lose what only "
                                         "that format holds. Save it under another name, ending in .xml.")
                              .arg(plan));
        if (!plan.isEmpty())
            return refuse(QStringLiteral("it is %1, which a picture written over it would lose. Export the chart under another name.")
                              .arg(plan));
    }
    struct stat read {};
    if (!input.isEmpty() && ::stat(FileName::encode(input).constData(), &read) == 0 && read.st_dev == target.st_dev
        && read.st_ino == target.st_ino)
        return refuse(QStringLiteral("it is the file being read, \"%1\", which would be lost. Write to another name.").arg(input));
    return true;
}

void SaveTarget::check(const QString &path, Content content, const QString &input)
{
    QString reason;
    if (!isAllowed(path, &reason, content, input))
        throw vantor::Failure(vantor::errors::PathFileAccessError, reason);
}

SaveTarget::SaveTarget(const QString &path, Content content) : m_path(path), m_content(content) {}

SaveTarget::~SaveTarget()
{
    // An uncommitted new file goes with the QSaveFile.
    m_device.reset();
    m_file.reset();
    if (m_folder >= 0)
        ::close(m_folder);
}

QIODevice &SaveTarget::open()
{
    check(m_path, m_content);
    const QByteArray folder = folderOf(FileName::encode(m_path));
    struct stat folderInfo {};
    if (::stat(folder.constData(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode))
        fail(QStringLiteral("there is no folder \"%1\"").arg(FileName::decode(folder)));
    QString written = m_path;
    if (!FileName::isPlain(m_path)) {
        // Qt cannot name the target: the new file is written under a plain
        // name in the target's folder, reached through the folder's
        // descriptor, and renamed by its bytes on commit.
        QByteArray bytes = FileName::encode(m_path);
        // A link to a file is written through, as QSaveFile does.
        struct stat link {};
        if (::lstat(bytes.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
            if (char *real = ::realpath(bytes.constData(), nullptr)) {
                bytes = real;
                std::free(real);
            }
        }
        m_targetName = bytes.mid(bytes.lastIndexOf('/') + 1);
        m_folder = ::open(folderOf(bytes).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (m_folder < 0)
            fail(errorText(errno));
        m_plainName = ".planhost-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        written = QStringLiteral("/proc/self/fd/%1/%2").arg(m_folder).arg(QString::fromLatin1(m_plainName));
    }
    m_file = std::make_unique<QSaveFile>(written);
    // Unbuffered: a write that fails says why at once, not in a later flush.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(m_file->errorString());
    m_device = std::make_unique<WholeWrites>(*m_file);
    return *m_device;
}

void SaveTarget::setPermissions(QFileDevice::Permissions permissions)
{
    if (!m_file || !m_file->setPermissions(permissions))
        fail(m_file ? m_file->errorString() : QStringLiteral("it is not open"));
}

void SaveTarget::commit()
{
    if (!m_file)
        fail(QStringLiteral("nothing was written"));
    if (static_cast<WholeWrites &>(*m_device).failed())
        fail(m_device->errorString());
    if (!m_file->commit())
        fail(m_file->errorString());
    if (m_folder >= 0 && ::renameat(m_folder, m_plainName.constData(), m_folder, m_targetName.constData()) != 0) {
        const int error = errno;
        ::unlinkat(m_folder, m_plainName.constData(), 0);
        fail(errorText(error));
    }
}

void SaveTarget::fail(const QString &reason) const
{
    QString text = QString::fromLatin1(ruleOf(m_content).failure).arg(m_path) + reason;
    if (!text.endsWith(u'.'))
        text += u'.';
    throw vantor::Failure(vantor::errors::PathFileAccessError, text);
}

} // namespace planhost
