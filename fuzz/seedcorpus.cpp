// Builds the seed corpora of the fuzz targets from real plan files, at run
// time: each file goes to the target of its format, the predecessor and
// resource-names texts of its tasks to the text targets, and a client's
// conversation with an instance about its tasks (as the join holds it) to
// the automation target.
// usage: seedcorpus OUTDIR FOLDER...
#include "automationwire.h"
#include "compoundfile.h"
#include "planfilechecks.h"
#include "planfilereader.h"
#include "planfileerror.h"
#include "projectlibrereader.h"
#include "vardata.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

#include <cstdio>

namespace {

// A per-target count of seed files written in this run, printed at the end; files that already
// existed are not counted.
QMap<QString, int> written;

// Names each seed by the hex SHA-1 of its bytes, so identical inputs from different source files
// or from reruns end up in one file written once. Empty inputs are skipped, and a seed is counted
// only when all its bytes were written.
void writeSeed(const QString &outDir, const QString &target, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    const QString folder = outDir + u'/' + target;
    // Creates the target's folder, and any missing parents, on first use.
    QDir().mkpath(folder);
    QFile file(folder + u'/' + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
    if (file.exists())
        return;
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        ++written[target];
}

// The requests of one client, with the handles the instance hands out in
// turn (2, 3, ...) for the objects its replies carry.
class Conversation
{
public:
    using Value = vantor::automation::Value;
    using Kind = vantor::automation::wire::Kind;

    // Requests are only encoded here and no reply is read, so each object handle is predicted with
    // nextHandle instead of being taken from a reply.
    quint32 get(quint32 handle, const QString &member) { return add(Kind::Get, handle, member, {}, {}); }
    void set(quint32 handle, const QString &member, const Value &value) { add(Kind::Set, handle, member, {value}, {}); }
    quint32 call(quint32 handle, const QString &member, const QList<Value> &positional = {},
                 const QList<vantor::automation::NamedArgument> &named = {})
    {
        return add(Kind::Call, handle, member, positional, named);
    }
    void release(quint32 handle) { add(Kind::Release, handle, {}, {}, {}); }
    // The handle the next object in a reply will get.
    quint32 nextHandle() { return m_nextHandle++; }
    const QByteArray &bytes() const { return m_bytes; }

private:
    // Each message gets the next request ID, starting at 1, and is appended to one byte stream in
    // call order, so the seed replays the requests exactly as issued.
    quint32 add(Kind kind, quint32 handle, const QString &member, const QList<Value> &positional,
                const QList<vantor::automation::NamedArgument> &named)
    {
        vantor::automation::wire::Message message;
        message.kind = kind;
        message.requestId = ++m_requestId;
        message.handle = handle;
        message.member = member;
        message.positional = positional;
        message.named = named;
        m_bytes += vantor::automation::wire::encode(message, {});
        return m_requestId;
    }

    QByteArray m_bytes;
    quint32 m_requestId = 0;
    // The first object a reply carries is given the handle one past the application's.
    quint32 m_nextHandle = vantor::automation::wire::ApplicationHandle + 1;
};

// A join's reading of a plan and its writing of the plan's tasks into a
// new project, as one client's requests.
QByteArray joinConversation(const planhost::Project &project)
{
    using vantor::automation::Value;
    const quint32 application = vantor::automation::wire::ApplicationHandle;
    Conversation talk;
    talk.call(application, QStringLiteral("FileOpen"), {Value(project.name())},
              {{QStringLiteral("ReadOnly"), Value(true)}});
    talk.get(application, QStringLiteral("ActiveProject"));
    // nextHandle must be called once after each request whose reply carries an object, in request
    // order; otherwise every later predicted handle is off by one.
    const quint32 opened = talk.nextHandle();
    talk.get(opened, QStringLiteral("Tasks"));
    const quint32 tasks = talk.nextHandle();
    talk.get(tasks, QStringLiteral("count"));
    // At most four tasks are read, by 1-based slot. Each task's handle is released once its ten
    // members have been fetched.
    for (qint64 slot = 1; slot <= qMin<qint64>(project.taskCount(), 4); ++slot) {
        talk.call(tasks, QStringLiteral("Item"), {Value(slot)});
        const quint32 task = talk.nextHandle();
        for (const char *member : {"name", "duration", "Start", "Finish", "Predecessors", "ResourceNames", "OutlineLevel",
                                   "ConstraintType", "PercentComplete", "Estimated"})
            talk.get(task, QString::fromLatin1(member));
        talk.release(task);
    }
    talk.call(application, QStringLiteral("FileClose"), {Value(qint64(0))});
    talk.get(application, QStringLiteral("Projects"));
    const quint32 projects = talk.nextHandle();
    talk.call(projects, QStringLiteral("add"));
    // The new project's handle is never used, but it still takes a number, so later predictions
    // stay in step.
    talk.nextHandle();
    talk.set(application, QStringLiteral("Visible"), Value(true));
    talk.get(application, QStringLiteral("ActiveProject"));
    const quint32 joined = talk.nextHandle();
    talk.get(joined, QStringLiteral("Tasks"));
    const quint32 joinedTasks = talk.nextHandle();
    // Writes cover at most the first four rows and skip blank ones, so fewer tasks may be written
    // than were read.
    for (int row = 0; row < qMin(project.taskCount(), 4); ++row) {
        const planhost::Task &source = project.task(row);
        if (source.blank)
            continue;
        talk.call(joinedTasks, QStringLiteral("add"), {Value(source.name)});
        const quint32 task = talk.nextHandle();
        talk.set(task, QStringLiteral("duration"), Value(source.duration.minutes));
        talk.set(task, QStringLiteral("Start"), Value(source.start));
        talk.set(task, QStringLiteral("Finish"), Value(source.finish));
        // Predecessors and resource names travel as the project's own texts, the same texts
        // seedFromTasks gives the text targets.
        talk.set(task, QStringLiteral("Predecessors"), Value(project.predecessorsText(row)));
        talk.set(task, QStringLiteral("ResourceNames"), Value(project.resourceNamesText(row)));
        talk.set(task, QStringLiteral("OutlineLevel"), Value(qint64(source.outlineLevel)));
        // The constraint type goes through int so it travels as a 64-bit integer value.
        talk.set(task, QStringLiteral("ConstraintType"), Value(qint64(int(source.constraintType))));
        talk.set(task, QStringLiteral("PercentComplete"), Value(qint64(source.percentComplete)));
        talk.set(task, QStringLiteral("Estimated"), Value(source.estimated()));
    }
    talk.call(application, QStringLiteral("quit"));
    return talk.bytes();
}

// The calendar data values (key 8 of the calendar table) a binary plan holds.
QList<QByteArray> mppCalendarData(const QByteArray &bytes)
{
    QList<QByteArray> values;
    // A PlanFileError anywhere ends the scan, but the values gathered before it are kept because
    // the list lives outside the try.
    try {
        const planhost::mpp::CompoundFile file(bytes, QStringLiteral("seed"));
        for (const QString &storage : file.childNames({})) {
            const QStringList meta{storage, QStringLiteral("TBkndCal"), QStringLiteral("VarMeta")};
            const QStringList data{storage, QStringLiteral("TBkndCal"), QStringLiteral("Var2Data")};
            // Only top-level storages whose names start with "   1" and that have both streams are
            // read; "   19" alone passes true to VarData.
            if (!storage.startsWith(QLatin1String("   1")) || !file.hasStream(meta) || !file.hasStream(data))
                continue;
            const planhost::mpp::VarData var(file.readStream(meta), file.readStream(data), storage == QLatin1String("   19"),
                                             QStringLiteral("TBkndCal"), QStringLiteral("seed"));
            // UIDs 1 to 255 are probed and empty values skipped, so each non-empty value becomes a
            // separate seed.
            for (quint32 uid = 1; uid < 256; ++uid) {
                const QByteArray value = var.value(uid, 8);
                if (!value.isEmpty())
                    values << value;
            }
        }
    } catch (const planhost::PlanFileError &) {
    }
    return values;
}

void seedFromTasks(const QString &outDir, const planhost::Project &project)
{
    // Each plan yields one automation conversation, plus, for each non-blank task, its predecessor
    // text in both styles and its resource names. Identical texts from different tasks collapse
    // into one seed through the hash naming.
    writeSeed(outDir, QStringLiteral("automation"), joinConversation(project));
    for (int row = 0; row < project.taskCount(); ++row) {
        if (project.task(row).blank)
            continue;
        writeSeed(outDir, QStringLiteral("predecessors"), project.predecessorsText(row).toUtf8());
        writeSeed(outDir, QStringLiteral("predecessors"),
                  project.predecessorsText(row, planhost::DurationText::Style::Abbreviated).toUtf8());
        writeSeed(outDir, QStringLiteral("resourcenames"), project.resourceNamesText(row).toUtf8());
    }
}

// The reader the schedule target's first byte names for a detected format.
vantor::fuzz::PlanFormat scheduleFormatOf(planhost::PlanFileReader::Format format)
{
    using Detected = planhost::PlanFileReader::Format;
    using vantor::fuzz::PlanFormat;
    // Mspdi and Unknown both give the Mspdi reader, though Unknown never gets here because main
    // skips such files. Casting the result to char gives the enumerator's position, 0 to 7, which
    // fuzz_schedule's modulo maps back to the same reader.
    switch (format) {
    case Detected::Mpx: return PlanFormat::Mpx;
    case Detected::Mpp: return PlanFormat::Mpp;
    case Detected::GanttProject: return PlanFormat::GanttProject;
    case Detected::Planner: return PlanFormat::Planner;
    case Detected::ProjectLibre: return PlanFormat::ProjectLibre;
    case Detected::Xer: return PlanFormat::Xer;
    case Detected::CalligraPlan: return PlanFormat::CalligraPlan;
    case Detected::Mspdi:
    case Detected::Unknown: break;
    }
    return PlanFormat::Mspdi;
}

} // namespace

int main(int argc, char *argv[])
{
    // Needs an output folder and at least one input folder; otherwise it prints usage and exits
    // with 2.
    if (argc < 3) {
        std::fprintf(stderr, "usage: seedcorpus OUTDIR FOLDER...\n");
        return 2;
    }
    const QString outDir = QFile::decodeName(argv[1]);
    for (int i = 2; i < argc; ++i) {
        // Each input folder is walked recursively, and only regular files are listed.
        QDirIterator files(QFile::decodeName(argv[i]), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            // The size limit is 4 × 1024 × 1024 bytes, that is 4 MiB.
            if (file.size() > 4 * 1024 * 1024 || !file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            // The format is detected from the first HeadSize bytes only, but every target gets the
            // whole file.
            const auto format = planhost::PlanFileReader::detect(bytes.left(planhost::PlanFileReader::HeadSize));
            switch (format) {
            case planhost::PlanFileReader::Format::Mspdi:
                // The ProjectLibre seed's prefix below is built with an explicit length of 51
                // because it holds NUL bytes, which would otherwise end the literal early.
                writeSeed(outDir, QStringLiteral("mspdi"), bytes);
                // A ProjectLibre file carries a Project XML document after
                // its own objects: each one seeds that reader too.
                writeSeed(outDir, QStringLiteral("projectlibre"),
                          QByteArray("\xAC\xED\x00\x05t\x00\x05" "1.0.0sr\x00)com.projectlibre1.server.data.ProjectData", 51)
                              + planhost::ProjectLibreReader::Separator + bytes);
                // Only files with a calendars element seed the calendar target.
                if (bytes.contains("<Calendars>"))
                    writeSeed(outDir, QStringLiteral("calendars"), bytes);
                break;
            case planhost::PlanFileReader::Format::Mpx:
                writeSeed(outDir, QStringLiteral("mpx"), bytes);
                // Only a "20," or "55," that follows a newline matches, so the first line of the
                // file is never tested.
                if (bytes.contains("\n20,") || bytes.contains("\n55,"))
                    writeSeed(outDir, QStringLiteral("calendars"), bytes);
                break;
            case planhost::PlanFileReader::Format::Mpp:
                writeSeed(outDir, QStringLiteral("mpp"), bytes);
                // Each calendar-data value in a binary plan seeds the calendar target on its own.
                for (const QByteArray &calendar : mppCalendarData(bytes))
                    writeSeed(outDir, QStringLiteral("calendars"), calendar);
                break;
            case planhost::PlanFileReader::Format::GanttProject:
                writeSeed(outDir, QStringLiteral("gan"), bytes);
                break;
            case planhost::PlanFileReader::Format::Planner:
                writeSeed(outDir, QStringLiteral("planner"), bytes);
                break;
            case planhost::PlanFileReader::Format::ProjectLibre:
                writeSeed(outDir, QStringLiteral("projectlibre"), bytes);
                break;
            case planhost::PlanFileReader::Format::Xer:
                writeSeed(outDir, QStringLiteral("xer"), bytes);
                break;
            case planhost::PlanFileReader::Format::CalligraPlan:
                writeSeed(outDir, QStringLiteral("calligraplan"), bytes);
                break;
            case planhost::PlanFileReader::Format::Unknown:
                // Unknown files seed nothing at all, neither the schedule target nor the text
                // targets, because continue skips the rest of the loop.
                continue;
            }
            // The schedule target's first byte picks the reader.
            writeSeed(outDir, QStringLiteral("schedule"), char(scheduleFormatOf(format)) + bytes);
            try {
                // The file is read again by path. A PlanFileError here skips only the seeds drawn
                // from its tasks; the file's own seeds above are already written.
                seedFromTasks(outDir, planhost::PlanFileReader::read(path));
            } catch (const planhost::PlanFileError &) {
            }
        }
    }
    // Only targets that received at least one new seed are listed, in the map's alphabetical key
    // order.
    for (auto seeds = written.cbegin(); seeds != written.cend(); ++seeds)
        std::printf("%s: %d new seeds\n", qPrintable(seeds.key()), seeds.value());
    return 0;
}
