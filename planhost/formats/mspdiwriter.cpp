#include "mspdiwriter.h"

#include "failure.h"
#include "mspdiformat.h"
#include "mspdischema.h"
#include "plandates.h"
#include "savetarget.h"

#include <QFileInfo>
#include <QSet>
#include <QTime>
#include <pugixml.hpp>

#include <functional>

namespace planhost {

namespace {

// Elements built before a batch is printed: small enough to keep memory flat,
// large enough that building and dropping batches costs nothing to speak of.
constexpr int BatchSize = 1000;

void writeText(pugi::xml_writer &out, const QByteArray &text)
{
    out.write(text.constData(), size_t(text.size()));
}

// XML 1.0 cannot carry control characters, lone surrogates or U+FFFE/FFFF;
// a name holding one would make the saved file unreadable, so they are left out.
QByteArray xmlText(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            clean += c;
            clean += text[++i];
            continue;
        }
        const char16_t code = c.unicode();
        const bool allowed = code == 0x9 || code == 0xA || code == 0xD
                             || (code >= 0x20 && code < 0xD800) || (code > 0xDFFF && code < 0xFFFE);
        if (allowed)
            clean += c;
    }
    return clean.toUtf8();
}

// Puts a kept value, or a group of them, into an element made for it.
void putKept(pugi::xml_node node, const FieldValues::Entry &entry)
{
    if (!entry.group) {
        node.text().set(xmlText(entry.text()).constData());
        return;
    }
    for (const FieldValues::Entry &child : entry.children().entries())
        putKept(node.append_child(child.name.constData()), child);
}

// A new child of node, named name, before the first child from `from` on
// whose place in the schema comes after rank (at the end when none does).
pugi::xml_node insertByRank(pugi::xml_node node, MspdiSchema::Part part, pugi::xml_node from, int rank, const char *name)
{
    while (from && MspdiSchema::rank(part, from.name()) <= rank)
        from = from.next_sibling();
    return from ? node.insert_child_before(name, from) : node.append_child(name);
}

// Puts the values a part of the plan kept from its file among the elements
// written from the model, each where the schema places it: a kept element
// goes before the first written one that belongs after it, and kept
// elements keep their order (one the schema does not know stays after the
// one it followed). Elements the writer makes itself are not written twice,
// unless the part was kept whole.
enum class Kept { Unwritten, Whole };

void addKept(pugi::xml_node node, MspdiSchema::Part part, const FieldValues &fields, Kept kept = Kept::Unwritten)
{
    if (fields.isEmpty())
        return;
    pugi::xml_node last;
    int rankSoFar = -1;
    for (const FieldValues::Entry &entry : fields.entries()) {
        const std::string_view name(entry.name.constData(), size_t(entry.name.size()));
        if (kept == Kept::Unwritten && MspdiSchema::isWritten(part, name))
            continue;
        rankSoFar = std::max(rankSoFar, MspdiSchema::rank(part, name));
        last = insertByRank(node, part, last ? last.next_sibling() : node.first_child(), rankSoFar, entry.name.constData());
        putKept(last, entry);
    }
}

// Gives a part the values it needs and holds none of, each in its place.
void addDefaults(pugi::xml_node node, MspdiSchema::Part part, const FieldValues &fields)
{
    for (const MspdiSchema::Default &entry : MspdiSchema::defaults(part)) {
        if (fields.contains(entry.name))
            continue;
        const QByteArray name(entry.name.data(), qsizetype(entry.name.size()));
        const int rank = MspdiSchema::rank(part, entry.name);
        pugi::xml_node added = insertByRank(node, part, node.first_child(), rank, name.constData());
        added.text().set(QByteArray(entry.value.data(), qsizetype(entry.value.size())).constData());
    }
}

// Unique IDs of the assignments: each keeps its own, and one that shares
// it with one written before (a task copied with its assignments) gets the
// next free one.
class AssignmentUids
{
public:
    explicit AssignmentUids(const Project &project) : m_next(project.nextAssignmentUid()) {}
    int unique(int uid)
    {
        if (uid < 0 || m_used.contains(uid))
            uid = m_next++;
        m_used.insert(uid);
        return uid;
    }

private:
    int m_next;
    QSet<int> m_used;
};

// Writes the document section by section: the header and the calendar are
// built whole, the tasks, resources and assignments a batch of elements at a
// time, each batch printed and dropped before the next is built. A large
// plan is never held as a whole document in memory, and the text is the
// same as the whole document would print.
class DocumentBuilder
{
public:
    explicit DocumentBuilder(const Project &project, const QByteArray &prolog = {}) : m_project(project), m_prolog(prolog) {}
    void write(pugi::xml_writer &out);

private:
    static void add(pugi::xml_node parent, const char *name, const QByteArray &value)
    {
        parent.append_child(name).text().set(value.constData());
    }
    static void add(pugi::xml_node parent, const char *name, long long value)
    {
        parent.append_child(name).text().set(value);
    }
    // A date no reader would take back stops the write (see PlanDates).
    void requireHeld(const char *name, const QDateTime &value) const
    {
        if (value.isValid() && !PlanDates::holds(value))
            throw vantor::Failure(vantor::errors::MethodFailed,
                                  QStringLiteral("the %1 of %2, %3, lies outside the dates a plan may hold (%4)")
                                      .arg(QString::fromLatin1(name), m_place,
                                           value.toString(QStringLiteral("yyyy-MM-dd hh:mm")), PlanDates::rangeText()));
    }
    void addDate(pugi::xml_node parent, const char *name, const QDateTime &value) const
    {
        requireHeld(name, value);
        if (value.isValid())
            add(parent, name, MspdiFormat::formatDateTime(value));
    }
    static QString placeOf(const Task &task, int row)
    {
        return QStringLiteral("task %1 (UID %2) \"%3\"").arg(row + 1).arg(task.uid).arg(task.name);
    }

    // Prints a section of the root element: opened, filled by fill(batch)
    // one batch at a time until it returns false, closed. A section left
    // empty prints as an empty element, as in a whole document.
    void section(pugi::xml_writer &out, const char *name, const std::function<bool(pugi::xml_node)> &fill);

    void header(pugi::xml_node root);
    void calendar(pugi::xml_node root);
    void taskSummary(pugi::xml_node tasks);
    void task(pugi::xml_node parent, const Task &task, int row, const QByteArray &outlineNumber);
    void resource(pugi::xml_node parent, const Resource &resource);
    void unnamedResource(pugi::xml_node resources);

    const Project &m_project;
    const QByteArray m_prolog;
    QDateTime m_start;
    QDateTime m_finish;
    // The span of the tasks: the project summary row's dates.
    QDateTime m_tasksStart;
    QDateTime m_tasksFinish;
    // What the dates being written belong to, for messages.
    QString m_place = QStringLiteral("the project");
};

void DocumentBuilder::header(pugi::xml_node root)
{
    for (int row = 0; row < m_project.taskCount(); ++row) {
        const Task &task = m_project.task(row);
        if (task.blank)
            continue;
        // The project's dates come from its tasks: a date no plan may hold
        // is named as the task's.
        m_place = placeOf(task, row);
        requireHeld("Start", task.start);
        requireHeld("Finish", task.finish);
        if (task.start.isValid() && (!m_tasksStart.isValid() || task.start < m_tasksStart))
            m_tasksStart = task.start;
        if (task.finish.isValid() && (!m_tasksFinish.isValid() || task.finish > m_tasksFinish))
            m_tasksFinish = task.finish;
    }
    m_start = m_project.start().isValid() ? m_project.start() : m_tasksStart;
    m_finish = m_project.finish().isValid() ? m_project.finish() : m_project.tasksFinish();
    m_place = QStringLiteral("the project");

    add(root, "SaveVersion", 14);
    add(root, "Name", xmlText(m_project.name()));
    if (!m_project.title().isEmpty())
        add(root, "Title", xmlText(m_project.title()));
    add(root, "ScheduleFromStart", m_project.scheduleFromStart() ? 1 : 0);
    addDate(root, "StartDate", m_start);
    addDate(root, "FinishDate", m_finish);
    add(root, "CalendarUID", m_project.calendars().isEmpty() ? 1 : m_project.projectCalendar().uid);
    add(root, "MinutesPerDay", m_project.workTime().minutesPerDay);
    add(root, "MinutesPerWeek", m_project.workTime().minutesPerWeek);
    add(root, "DaysPerMonth", m_project.workTime().daysPerMonth);
    add(root, "DurationFormat", int(m_project.defaultDurationUnit()));
    add(root, "NewTasksEstimated", m_project.newTasksEstimated() ? 1 : 0);
    addDefaults(root, MspdiSchema::Part::Project, m_project.fields());
    addKept(root, MspdiSchema::Part::Project, m_project.fields());
}

QByteArray timeText(int minutes)
{
    return QTime(minutes / 60 % 24, minutes % 60).toString(QStringLiteral("HH:mm:ss")).toLatin1();
}

void addWorkingTimes(pugi::xml_node parent, const QList<WorkingPeriod> &periods)
{
    if (periods.isEmpty())
        return;
    pugi::xml_node times = parent.append_child("WorkingTimes");
    for (const WorkingPeriod &period : periods) {
        pugi::xml_node time = times.append_child("WorkingTime");
        time.append_child("FromTime").text().set(timeText(period.from).constData());
        time.append_child("ToTime").text().set(timeText(period.to).constData());
    }
}

void addWeek(pugi::xml_node weekDays, const CalendarWeek &days)
{
    for (int day = 0; day < 7; ++day) {
        if (days[day].kind == CalendarDay::Kind::Inherited)
            continue;
        pugi::xml_node weekDay = weekDays.append_child("WeekDay");
        weekDay.append_child("DayType").text().set(day + 1);
        const bool working = days[day].kind == CalendarDay::Kind::Working;
        weekDay.append_child("DayWorking").text().set(working ? 1 : 0);
        if (working)
            addWorkingTimes(weekDay, days[day].periods);
    }
}

QByteArray dayStart(const QDate &date)
{
    return MspdiFormat::formatDateTime(QDateTime(date, QTime(0, 0)));
}

QByteArray dayEnd(const QDate &date)
{
    return MspdiFormat::formatDateTime(QDateTime(date, QTime(23, 59)));
}

void DocumentBuilder::calendar(pugi::xml_node root)
{
    const QList<Calendar> calendars
        = m_project.calendars().isEmpty() ? QList<Calendar>{Calendar::standard()} : m_project.calendars();
    pugi::xml_node section = root.append_child("Calendars");
    for (const Calendar &entry : calendars) {
        pugi::xml_node calendar = section.append_child("Calendar");
        add(calendar, "UID", entry.uid);
        add(calendar, "Name", xmlText(entry.name));
        add(calendar, "IsBaseCalendar", entry.isBase() ? 1 : 0);
        // A base calendar names no base: -1, or 0 as some versions write it.
        const QString keptBase = entry.fields.value("BaseCalendarUID");
        if (entry.isBase() && !keptBase.isNull())
            add(calendar, "BaseCalendarUID", xmlText(keptBase));
        else
            add(calendar, "BaseCalendarUID", entry.baseUid);
        pugi::xml_node weekDays = calendar.append_child("WeekDays");
        addWeek(weekDays, entry.days);
        // The exceptions' days in the older form, as the file gave them.
        for (const FieldValues &day : entry.fields.groups("WeekDay"))
            addKept(weekDays.append_child("WeekDay"), MspdiSchema::Part::Calendar, day, Kept::Whole);
        if (!entry.exceptions.isEmpty()) {
            pugi::xml_node exceptions = calendar.append_child("Exceptions");
            for (const CalendarException &exception : entry.exceptions) {
                pugi::xml_node node = exceptions.append_child("Exception");
                add(node, "EnteredByOccurrences", exception.enteredByOccurrences ? 1 : 0);
                pugi::xml_node period = node.append_child("TimePeriod");
                add(period, "FromDate", dayStart(exception.from));
                add(period, "ToDate", dayEnd(exception.to));
                add(node, "Occurrences", exception.occurrences);
                add(node, "Name", xmlText(exception.name));
                add(node, "Type", int(exception.recurrence));
                add(node, "Period", exception.period);
                add(node, "DaysOfWeek", exception.daysOfWeek);
                add(node, "MonthItem", exception.monthItem);
                add(node, "MonthPosition", exception.monthPosition);
                add(node, "Month", exception.month);
                add(node, "MonthDay", exception.monthDay);
                add(node, "DayWorking", exception.working ? 1 : 0);
                if (exception.working)
                    addWorkingTimes(node, exception.periods);
            }
        }
        if (!entry.workWeeks.isEmpty()) {
            pugi::xml_node weeks = calendar.append_child("WorkWeeks");
            for (const CalendarWorkWeek &week : entry.workWeeks) {
                pugi::xml_node node = weeks.append_child("WorkWeek");
                pugi::xml_node period = node.append_child("TimePeriod");
                add(period, "FromDate", dayStart(week.from));
                add(period, "ToDate", dayEnd(week.to));
                add(node, "Name", xmlText(week.name));
                addWeek(node.append_child("WeekDays"), week.days);
            }
        }
        addKept(calendar, MspdiSchema::Part::Calendar, entry.fields);
    }
}

void DocumentBuilder::task(pugi::xml_node parent, const Task &task, int row, const QByteArray &outlineNumber)
{
    m_place = placeOf(task, row);
    pugi::xml_node node = parent.append_child("Task");
    add(node, "UID", task.uid);
    // The ID is the row number, whatever the model's numbering.
    add(node, "ID", row + 1);
    if (task.blank) {
        add(node, "IsNull", 1);
        addKept(node, MspdiSchema::Part::Task, task.fields, Kept::Whole);
        return;
    }
    add(node, "Name", xmlText(task.name));
    add(node, "Manual", task.manual ? 1 : 0);
    add(node, "IsNull", 0);
    add(node, "OutlineNumber", outlineNumber);
    add(node, "OutlineLevel", task.outlineLevel);
    addDate(node, "Start", task.start);
    addDate(node, "Finish", task.finish);
    add(node, "Duration", MspdiFormat::formatDuration(task.duration.minutes));
    add(node, "DurationFormat",
        MspdiFormat::codeKeeping(task.fields.value("DurationFormat").toInt(), task.duration.unit, task.duration.estimated,
                                 m_project.defaultDurationUnit()));
    add(node, "Estimated", task.duration.estimated ? 1 : 0);
    add(node, "Milestone", task.milestone ? 1 : 0);
    add(node, "Summary", task.summary ? 1 : 0);
    add(node, "Critical", task.critical ? 1 : 0);
    addDate(node, "EarlyStart", task.earlyStart);
    addDate(node, "EarlyFinish", task.earlyFinish);
    addDate(node, "LateStart", task.lateStart);
    addDate(node, "LateFinish", task.lateFinish);
    add(node, "FreeSlack", std::llround(task.freeSlack * 10));
    add(node, "TotalSlack", std::llround(task.totalSlack * 10));
    add(node, "PercentComplete", task.percentComplete);
    addDate(node, "ActualStart", task.actualStart);
    addDate(node, "ActualFinish", task.actualFinish);
    add(node, "ConstraintType", int(task.constraintType));
    add(node, "CalendarUID", task.calendarUid);
    if (constraintNeedsDate(task.constraintType))
        addDate(node, "ConstraintDate", task.constraintDate);
    for (const TaskLink &link : task.predecessors) {
        pugi::xml_node linkNode = node.append_child("PredecessorLink");
        add(linkNode, "PredecessorUID", link.predecessorUid);
        add(linkNode, "Type", int(link.type));
        add(linkNode, "CrossProject", 0);
        add(linkNode, "LinkLag", std::llround(link.lag * 10));
        add(linkNode, "LagFormat", int(link.lagUnit));
    }
    addKept(node, MspdiSchema::Part::Task, task.fields);
}

void DocumentBuilder::taskSummary(pugi::xml_node tasks)
{
    // The project summary row: the project itself as row 0.
    m_place = QStringLiteral("the project");
    pugi::xml_node summary = tasks.append_child("Task");
    add(summary, "UID", 0);
    add(summary, "ID", 0);
    if (!m_project.title().isEmpty())
        add(summary, "Name", xmlText(m_project.title()));
    add(summary, "IsNull", 0);
    add(summary, "OutlineNumber", QByteArrayLiteral("0"));
    add(summary, "OutlineLevel", 0);
    addDate(summary, "Start", m_tasksStart.isValid() ? m_tasksStart : m_start);
    addDate(summary, "Finish", m_tasksFinish.isValid() ? m_tasksFinish : m_finish);
    add(summary, "Summary", 1);
    addKept(summary, MspdiSchema::Part::SummaryTask, m_project.summaryTaskFields());
}

void DocumentBuilder::unnamedResource(pugi::xml_node resources)
{
    // The rows the plan file had, or the built-in one the application expects.
    const QList<FieldValues> rows = m_project.unnamedResources().isEmpty() ? QList<FieldValues>{MspdiSchema::builtInResource()}
                                                                           : m_project.unnamedResources();
    for (const FieldValues &row : rows)
        addKept(resources.append_child("Resource"), MspdiSchema::Part::Resource, row, Kept::Whole);
}

void DocumentBuilder::resource(pugi::xml_node parent, const Resource &resource)
{
    pugi::xml_node node = parent.append_child("Resource");
    add(node, "UID", resource.uid);
    add(node, "ID", resource.id);
    add(node, "Name", xmlText(resource.name));
    add(node, "IsNull", 0);
    if (resource.calendarUid != -1)
        add(node, "CalendarUID", resource.calendarUid);
    addDefaults(node, MspdiSchema::Part::Resource, resource.fields);
    addKept(node, MspdiSchema::Part::Resource, resource.fields);
}

void DocumentBuilder::section(pugi::xml_writer &out, const char *name,
                              const std::function<bool(pugi::xml_node)> &fill)
{
    bool opened = false;
    for (bool more = true; more;) {
        pugi::xml_document batch;
        pugi::xml_node container = batch.append_child(name);
        more = fill(container);
        if (!container.first_child())
            continue;
        if (!opened) {
            writeText(out, QByteArray("\t<") + name + ">\n");
            opened = true;
        }
        for (pugi::xml_node child : container.children())
            child.print(out, "\t", pugi::format_default, pugi::encoding_utf8, 2);
    }
    writeText(out, opened ? QByteArray("\t</") + name + ">\n" : QByteArray("\t<") + name + " />\n");
}

void DocumentBuilder::write(pugi::xml_writer &out)
{
    writeText(out, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    writeText(out, m_prolog);
    if (!m_project.calculatesAutomatically())
        writeText(out, MspdiSchema::ManualCalculationInstruction + QByteArray("\n"));
    writeText(out, "<Project xmlns=\"http://schemas.microsoft.com/project\">\n");
    {
        pugi::xml_document document;
        pugi::xml_node root = document.append_child("Project");
        header(root);
        calendar(root);
        for (pugi::xml_node child : root.children())
            child.print(out, "\t", pugi::format_default, pugi::encoding_utf8, 1);
    }

    int row = -1;
    QList<int> counters;
    section(out, "Tasks", [&](pugi::xml_node tasks) {
        if (row < 0)
            taskSummary(tasks);
        for (int printed = 0; ++row < m_project.taskCount();) {
            const Task &entry = m_project.task(row);
            QByteArray outlineNumber;
            if (!entry.blank) {
                const int level = std::max(1, entry.outlineLevel);
                counters.resize(level, 0);
                ++counters[level - 1];
                for (int i = 0; i < level; ++i)
                    outlineNumber += (i ? "." : "") + QByteArray::number(counters[i] ? counters[i] : 1);
            }
            task(tasks, entry, row, outlineNumber);
            if (++printed == BatchSize)
                return true;
        }
        return false;
    });

    qsizetype resourceIndex = -1;
    section(out, "Resources", [&](pugi::xml_node resources) {
        if (resourceIndex < 0)
            unnamedResource(resources);
        for (int printed = 0; ++resourceIndex < m_project.resources().size();) {
            const Resource &entry = m_project.resources()[resourceIndex];
            if (entry.uid == 0)
                continue;
            resource(resources, entry);
            if (++printed == BatchSize)
                return true;
        }
        return false;
    });

    int taskRow = -1;
    AssignmentUids uids(m_project);
    section(out, "Assignments", [&](pugi::xml_node assignments) {
        for (int printed = 0; ++taskRow < m_project.taskCount();) {
            const Task &task = m_project.task(taskRow);
            if (task.blank)
                continue;
            for (const Assignment &assignment : task.assignments) {
                pugi::xml_node node = assignments.append_child("Assignment");
                add(node, "UID", uids.unique(assignment.uid));
                add(node, "TaskUID", task.uid);
                add(node, "ResourceUID", assignment.resourceUid);
                node.append_child("Units").text().set(assignment.units);
                if (assignment.work >= 0)
                    add(node, "Work", MspdiFormat::formatDuration(assignment.work));
                addKept(node, MspdiSchema::Part::Assignment, assignment.fields);
                ++printed;
            }
            // Work of the task that no resource of the project does.
            for (FieldValues kept : task.fields.groups("Assignment")) {
                pugi::xml_node node = assignments.append_child("Assignment");
                bool valid = false;
                const int uid = kept.value("UID").toInt(&valid);
                add(node, "UID", uids.unique(valid ? uid : -1));
                add(node, "TaskUID", task.uid);
                kept.remove("UID");
                addKept(node, MspdiSchema::Part::Assignment, kept, Kept::Whole);
                ++printed;
            }
            if (printed >= BatchSize)
                return true;
        }
        return false;
    });
    writeText(out, "</Project>\n");
}

class ByteArrayWriter : public pugi::xml_writer
{
public:
    explicit ByteArrayWriter(QByteArray *target) : m_target(target) {}
    void write(const void *data, size_t size) override
    {
        m_target->append(static_cast<const char *>(data), qsizetype(size));
    }

private:
    QByteArray *m_target;
};

// Writes the document into the file as it is printed, in pieces of a good
// size (the printer hands over each element on its own). A write that stops
// short is tried again, so that the one that fails outright gives the reason
// (a full disk, the file-size limit); left to the commit, the reason would be
// lost. After a failure the rest is dropped. A document that grows past the
// largest file the readers take stops the write at once.
class FileWriter : public pugi::xml_writer
{
public:
    FileWriter(QIODevice &file, qint64 maxSize) : m_file(file), m_maxSize(maxSize) { m_pending.reserve(PieceSize); }
    void write(const void *data, size_t size) override
    {
        m_size += qint64(size);
        if (m_size > m_maxSize)
            throw vantor::Failure(vantor::errors::MethodFailed,
                                  QStringLiteral("as Project XML the plan would be larger than %1, the most a plan file "
                                                 "may hold, so it could not be opened again; nothing was written")
                                      .arg(sizeText(m_maxSize)));
        m_pending.append(static_cast<const char *>(data), qsizetype(size));
        if (m_pending.size() >= PieceSize)
            writePending();
    }
    // Writes what is left; false when any write failed.
    bool finish()
    {
        writePending();
        return !m_failed;
    }

private:
    static constexpr qsizetype PieceSize = 256 * 1024;

    static QString sizeText(qint64 bytes)
    {
        constexpr qint64 mebibyte = 1024 * 1024;
        return bytes % mebibyte == 0 ? QStringLiteral("%1 MB").arg(bytes / mebibyte) : QStringLiteral("%1 bytes").arg(bytes);
    }

    void writePending()
    {
        for (qint64 written = 0; !m_failed && written < m_pending.size();) {
            const qint64 chunk = m_file.write(m_pending.constData() + written, m_pending.size() - written);
            if (chunk <= 0)
                m_failed = true;
            written += chunk;
        }
        m_pending.resize(0);
    }

    QIODevice &m_file;
    const qint64 m_maxSize;
    qint64 m_size = 0;
    QByteArray m_pending;
    bool m_failed = false;
};

} // namespace

QByteArray MspdiWriter::toXml(const Project &project)
{
    QByteArray xml;
    ByteArrayWriter writer(&xml);
    DocumentBuilder(project).write(writer);
    return xml;
}

bool MspdiWriter::write(const Project &project, QIODevice &device, const QByteArray &prolog, qint64 maxSize)
{
    FileWriter writer(device, maxSize);
    DocumentBuilder(project, prolog).write(writer);
    return writer.finish();
}

void MspdiWriter::save(const Project &project, const QString &path, qint64 maxSize)
{
    // The project's name is the file name it is saved under.
    Project named = project;
    named.setName(QFileInfo(path).fileName());
    SaveTarget target(path);
    QIODevice &file = target.open();
    bool written = false;
    try {
        written = write(named, file, {}, maxSize);
    } catch (const vantor::Failure &failure) {
        // Not committed, the new file goes and the target stays as it was.
        target.fail(failure.description());
    }
    if (!written)
        target.fail(file.errorString());
    target.commit();
}

} // namespace planhost
