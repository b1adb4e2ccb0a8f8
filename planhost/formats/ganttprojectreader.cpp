/*
 * Reads a plan program's XML into a Project. Reading loads the <project> root, then reads the
 * calendar, the custom task columns, the task tree, the resources and the allocations in that
 * order, because each step uses what an earlier one stored. Tasks go through a PlanBuilder that
 * assigns rows and takes links and assignments. WorkingDays turns a start date and a count of
 * working days into a finish date, and CustomFields collects the custom columns. After the builder
 * finishes, a dependency cycle is reported against the task element it comes from.
 */
#include "ganttprojectreader.h"

#include "customfields.h"
#include "linkcycles.h"
#include "plainspace.h"
#include "planbuilder.h"
#include "plandates.h"
#include "xmlsource.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cstring>

namespace planhost {

namespace {

using Kind = PlanFileError::Kind;

const QString Program = QStringLiteral("GanttProject");
// The file holds dates only, so tasks start at 8:00 on their first day and end at 17:00 on their
// last.
const QTime DayStart(8, 0);
const QTime DayFinish(17, 0);

bool is(const pugi::xml_node &node, const char *name)
{
    // Compares element names exactly, case included.
    return std::strcmp(node.name(), name) == 0;
}

// GanttProject's calendar: which weekdays are weekends, and dated or yearly
// holidays and worked days.
class WorkingDays
{
public:
    void setWeekend(int dayOfWeek, bool weekend) { m_weekend[dayOfWeek] = weekend; }
    bool isWeekend(int dayOfWeek) const { return m_weekend[dayOfWeek]; }
    void setDay(const QDate &date, bool working) { m_dated.insert(date, working); }
    // Keyed by month * 100 + day, so 25 December is 1225.
    void setYearlyDay(int month, int day, bool working) { m_yearly.insert(month * 100 + day, working); }

    // A dated entry overrides a yearly one, which in turn overrides the weekday's weekend flag.
    bool isWorking(const QDate &date) const
    {
        if (!m_dated.isEmpty()) {
            const auto dated = m_dated.constFind(date);
            if (dated != m_dated.constEnd())
                return *dated;
        }
        if (!m_yearly.isEmpty()) {
            const auto yearly = m_yearly.constFind(date.month() * 100 + date.day());
            if (yearly != m_yearly.constEnd())
                return *yearly;
        }
        return !m_weekend[date.dayOfWeek()];
    }

    // The last day of a task of this many working days starting on start;
    // nullopt when the calendar leaves too few working days to get there.
    std::optional<QDate> lastDay(const QDate &start, int days) const
    {
        // A week of weekends only would make every task endless; GanttProject
        // then counts every day.
        bool anyWorkday = false;
        for (int day = 1; day <= 7; ++day)
            anyWorkday = anyWorkday || !m_weekend[day];
        // Bounds the scan to seven days per working day, one per dated entry and 1000 more, so a
        // calendar crowded with holidays ends in nullopt rather than scanning on.
        const qint64 limit = 7LL * days + m_dated.size() + 1000;
        QDate date = start;
        int counted = 0;
        // Without holidays, whole weeks are skipped at once.
        int perWeek = 0;
        // Working days in a week; when every day is a weekend, all seven count.
        for (int day = 1; day <= 7; ++day)
            perWeek += anyWorkday && m_weekend[day] ? 0 : 1;
        // With weekends on Saturday and Sunday, perWeek is 5. For 12 days, weeks = 11 / 5 = 2, so
        // 14 days are skipped with 10 counted and the loop counts the last 2. Using days - 1
        // leaves at least one day for the loop to find.
        if (m_dated.isEmpty() && m_yearly.isEmpty() && days > perWeek) {
            const int weeks = (days - 1) / perWeek;
            date = date.addDays(7LL * weeks);
            counted = weeks * perWeek;
        }
        for (qint64 step = 0; step < limit; ++step, date = date.addDays(1)) {
            if (!anyWorkday || isWorking(date)) {
                if (++counted == days)
                    return date;
            }
        }
        return std::nullopt;
    }

private:
    // Indexed by Qt's dayOfWeek, 1 for Monday to 7 for Sunday, so index 0 is unused; Saturday and
    // Sunday start as weekends.
    bool m_weekend[8] = {false, false, false, false, false, false, true, true};
    QHash<QDate, bool> m_dated;
    QHash<int, bool> m_yearly;
};

class Reading
{
public:
    Reading(const QByteArray &content, const QString &fileName)
        : m_xml(content, fileName, Program)
    {
    }

    Project run();

private:
    QDate date(const pugi::xml_node &node, const char *name) const;
    int days(const pugi::xml_node &node, const char *name) const;
    void readCalendars(const pugi::xml_node &calendars);
    void readTasks(const pugi::xml_node &tasks);
    void readTaskProperties(const pugi::xml_node &properties);
    void readCustomValue(const pugi::xml_node &node, Task &task) const;
    void readTask(const pugi::xml_node &node, int level);
    void readDependency(const pugi::xml_node &node, int predecessorUid);
    void readResources(const pugi::xml_node &resources);
    void readAllocations(const pugi::xml_node &allocations);
    Calendar modelCalendar() const;

    XmlSource m_xml;
    // With duplicate UIDs refused, addTask reports DuplicateUid, which readTask turns into a
    // damaged-file error.
    PlanBuilder m_builder{{PlanBuilder::DuplicateUids::Refuse, PlanBuilder::SelfLinks::Keep}};
    WorkingDays m_calendar;
    // What the model's calendar is made of: whether the file has one, its
    // dated days and its yearly ones (by month * 100 + day), each the last
    // the file gives for its day.
    bool m_hasCalendar = false;
    QString m_calendarName;
    QMap<QDate, CalendarException> m_datedDays;
    QMap<int, CalendarException> m_yearlyDays;
    // Maps the file's resource id to the resource's UID, numbered from 1 in file order.
    QHash<int, int> m_resourceUidOfId;
    // The custom columns: a task property's id to its field.
    struct CustomColumn
    {
        CustomFields::Kind kind;
        int fieldId;
    };
    CustomFields m_customFields;
    QHash<QString, CustomColumn> m_customColumns;
    // Maps a task's UID to its element, so that the cycle error can point into the file.
    QHash<int, pugi::xml_node> m_taskNodeOfUid;
    // The earliest start of any dated task; it becomes the project start and sets the first year
    // of the yearly holidays.
    QDateTime m_firstStart;
};

QDate Reading::date(const pugi::xml_node &node, const char *name) const
{
    const QString text = m_xml.attribute(node, name).trimmed();
    if (text.isEmpty())
        return {};
    // Four digits of year: Qt would also read a sign, which no plan date has.
    const QDate value = text.size() == 10 && text[0].isDigit() ? QDate::fromString(text, QStringLiteral("yyyy-MM-dd")) : QDate();
    if (!value.isValid())
        m_xml.badValue(node, name, "a date such as 2024-05-27");
    return value;
}

int Reading::days(const pugi::xml_node &node, const char *name) const
{
    const int value = m_xml.integer(node, name, 0);
    // MaxDays bounds both signs, since a lag may be negative; durations are checked for a negative
    // value separately.
    if (value < -GanttProjectReader::MaxDays || value > GanttProjectReader::MaxDays)
        m_xml.badValue(node, name, "a number of days a plan can hold");
    return value;
}

void Reading::readCalendars(const pugi::xml_node &calendars)
{
    static const char *const weekdays[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    // Older releases keep the week in a <calendar> within the day types.
    const pugi::xml_node dayTypes = calendars.child("day-types");
    // The week is looked for in both places; without either, the default weekend of Saturday and
    // Sunday stays.
    pugi::xml_node week = dayTypes.child("default-week");
    if (!week)
        week = dayTypes.child("calendar").child("default-week");
    if (week) {
        m_hasCalendar = true;
        m_calendarName = m_xml.attribute(week, "name").trimmed();
        // Day 1 to 7 maps to mon..sun, as Qt's dayOfWeek does; a missing attribute leaves that
        // day's default.
        for (int day = 1; day <= 7; ++day) {
            if (!week.attribute(weekdays[day - 1]))
                continue;
            // Day type 0 is a working day, 1 a weekend: GanttProject knows no other.
            const int type = m_xml.integer(week, weekdays[day - 1], 0);
            if (type != 0 && type != 1)
                m_xml.badValue(week, weekdays[day - 1], "a day type (0 for a working day, 1 for a weekend)");
            m_calendar.setWeekend(day, type == 1);
        }
    }
    for (const pugi::xml_node &node : calendars.children("date")) {
        const QString type = m_xml.attribute(node, "type");
        // Date entries of any other type are skipped.
        if (type != QLatin1String("HOLIDAY") && type != QLatin1String("WORKING_DAY"))
            continue;
        const bool working = type == QLatin1String("WORKING_DAY");
        const int month = m_xml.integer(node, "month", 0);
        const int day = m_xml.integer(node, "date", 0);
        m_hasCalendar = true;
        CalendarException exception;
        exception.name = QString::fromUtf8(node.text().get()).trimmed();
        exception.working = working;
        // A worked exception day gets the standard hours, as the file holds none.
        if (working)
            exception.periods = CalendarDay::standardPeriods();
        if (m_xml.attribute(node, "year").trimmed().isEmpty()) {
            // Year 2000 is a leap year, so a yearly 29 February passes this check.
            if (!QDate(2000, month, day).isValid())
                m_xml.damaged(node, QStringLiteral("a yearly holiday on day %1 of month %2, which no year has").arg(day).arg(month));
            m_calendar.setYearlyDay(month, day, working);
            exception.recurrence = CalendarException::Recurrence::YearlyByDay;
            // The exception's month counts from 0, so month 12 in the file becomes 11.
            exception.month = month - 1;
            exception.monthDay = day;
            // Inserting under the same key replaces the entry, so the last one the file gives for
            // a day wins.
            m_yearlyDays.insert(month * 100 + day, exception);
        } else {
            const QDate date(m_xml.integer(node, "year", 0), month, day);
            if (!date.isValid())
                m_xml.damaged(node, QStringLiteral("a holiday on a date that does not exist"));
            m_calendar.setDay(date, working);
            exception.from = date;
            exception.to = date;
            m_datedDays.insert(date, exception);
        }
    }
}

Calendar Reading::modelCalendar() const
{
    // GanttProject counts whole days; the model's working day is the
    // standard one, as GanttProject's files hold no hours.
    Calendar calendar = Calendar::standard();
    if (!m_calendarName.isEmpty())
        calendar.name = m_calendarName;
    bool anyWorkday = false;
    for (int day = 1; day <= 7; ++day)
        anyWorkday = anyWorkday || !m_calendar.isWeekend(day);
    // day % 7 maps Qt's Sunday (7) to index 0, so days[] runs from Sunday to Saturday.
    for (int day = 1; day <= 7; ++day) {
        // A week of weekends only: GanttProject then counts every day.
        calendar.days[day % 7] = anyWorkday && m_calendar.isWeekend(day)
                                     ? CalendarDay::nonWorking()
                                     : CalendarDay::working(CalendarDay::standardPeriods());
    }
    calendar.exceptions = m_datedDays.values();
    // Yearly days recur for a century from the year the plan starts (a plan
    // without dated tasks has no year of its own: 2000).
    const int firstYear = m_firstStart.isValid() ? m_firstStart.date().year() : 2000;
    // Each yearly day becomes a range from 1 January of firstYear to 31 December 99 years later,
    // cut at the last year a plan holds: a plan starting in 2024 covers 2024 to 2123.
    for (CalendarException exception : m_yearlyDays) {
        exception.from = QDate(firstYear, 1, 1);
        exception.to = QDate(std::min(firstYear + 99, PlanDates::LastYear), 12, 31);
        calendar.exceptions << exception;
    }
    return calendar;
}

void Reading::readDependency(const pugi::xml_node &node, int predecessorUid)
{
    if (!node.attribute("id"))
        m_xml.damaged(node, QStringLiteral("a dependency of task %1 names no task").arg(predecessorUid));
    TaskLink link;
    link.predecessorUid = predecessorUid;
    // A missing type counts as 2, finish to start.
    switch (m_xml.integer(node, "type", 2)) {
    case 1: link.type = LinkType::StartToStart; break;
    case 2: link.type = LinkType::FinishToStart; break;
    case 3: link.type = LinkType::FinishToFinish; break;
    case 4: link.type = LinkType::StartToFinish; break;
    default: m_xml.badValue(node, "type", "a dependency type from 1 to 4");
    }
    // Lag in working days, stored in minutes of the project's working day: 2 days at 480 minutes a
    // day is 960 minutes.
    link.lag = days(node, "difference") * double(m_builder.project().workTime().minutesPerDay);
    link.lagUnit = DurationUnit::Days;
    // The id attribute names the successor; this task is the predecessor.
    m_builder.addLink(m_xml.integer(node, "id", 0), link);
}

void Reading::readTask(const pugi::xml_node &node, int level)
{
    if (!node.attribute("id"))
        m_xml.damaged(node, QStringLiteral("a task has no id"));
    Task task;
    task.uid = m_xml.integer(node, "id", 0);
    // Rows are numbered in reading order, which readTasks makes depth first in file order.
    task.id = m_builder.rowCount() + 1;
    task.name = m_xml.attribute(node, "name");
    task.outlineLevel = level;
    task.milestone = m_xml.attribute(node, "meeting") == QLatin1String("true");
    // Any child <task> makes the task a summary.
    task.summary = bool(node.child("task"));
    task.percentComplete = m_xml.integer(node, "complete", 0);
    if (task.percentComplete < 0 || task.percentComplete > 100)
        m_xml.badValue(node, "complete", "a percentage from 0 to 100");

    const int length = days(node, "duration");
    if (length < 0)
        m_xml.badValue(node, "duration", "a number of days of 0 or more");
    // Zero days gives a task whose finish equals its start, as set below.
    task.duration.minutes = length * double(m_builder.project().workTime().minutesPerDay);
    task.duration.unit = DurationUnit::Days;
    const QDate start = date(node, "start");
    if (start.isValid()) {
        task.start = QDateTime(start, DayStart);
        if (length == 0) {
            task.finish = task.start;
        } else {
            // The start day itself counts when it is a working day: 3 days from a Friday, with
            // weekends on Saturday and Sunday, ends on Tuesday.
            const std::optional<QDate> last = m_calendar.lastDay(start, length);
            if (!last)
                m_xml.damaged(node, QStringLiteral("the calendar leaves too few working days for task %1").arg(task.uid));
            if (!PlanDates::holds(*last))
                m_xml.damaged(node, QStringLiteral("task %1 would end after %2, the last day a plan may hold")
                                        .arg(task.uid)
                                        .arg(PlanDates::lastDay().toString(Qt::ISODate)));
            task.finish = QDateTime(*last, DayFinish);
        }
        // Keeps the earliest start seen across all tasks.
        if (!m_firstStart.isValid() || task.start < m_firstStart)
            m_firstStart = task.start;
    }
    // Constraint 1 is GanttProject's "earliest begin".
    if (m_xml.integer(node, "thirdDate-constraint", 0) == 1) {
        const QDate earliest = date(node, "thirdDate");
        if (earliest.isValid()) {
            task.constraintType = ConstraintType::StartNoEarlierThan;
            task.constraintDate = QDateTime(earliest, DayStart);
        }
    }

    // GanttProject indents the text of its notes with the file.
    if (const pugi::xml_node notes = node.child("notes"))
        task.fields.append("Notes", PlainSpace::trimmed(m_xml.text(notes)));
    for (const pugi::xml_node &value : node.children("customproperty"))
        readCustomValue(value, task);

    // Each outcome other than Added is reported as a damaged file.
    switch (m_builder.addTask(task)) {
    case PlanBuilder::Outcome::Added:
        break;
    case PlanBuilder::Outcome::DuplicateUid:
        m_xml.damaged(node, QStringLiteral("two tasks have id %1").arg(task.uid));
    case PlanBuilder::Outcome::OutlineLevelOutOfRange:
        m_xml.damaged(node, QStringLiteral("task %1 is nested more than %2 levels deep").arg(task.uid).arg(PlanBuilder::MaxOutlineLevel));
    }
    m_taskNodeOfUid.insert(task.uid, node);
    // Dependencies are read once the task is added, each naming this task as its predecessor.
    for (const pugi::xml_node &depend : node.children("depend"))
        readDependency(depend, task.uid);
}

void Reading::readTaskProperties(const pugi::xml_node &properties)
{
    // Value types outside this table, and a missing one, are kept as text.
    static const QHash<QString, CustomFields::Kind> kinds{
        {QStringLiteral("text"), CustomFields::Kind::Text},     {QStringLiteral("int"), CustomFields::Kind::Number},
        {QStringLiteral("double"), CustomFields::Kind::Number}, {QStringLiteral("date"), CustomFields::Kind::Date},
        {QStringLiteral("boolean"), CustomFields::Kind::Flag},
    };
    for (const pugi::xml_node &property : properties.children("taskproperty")) {
        // Only custom properties become fields; built-in columns are skipped.
        if (m_xml.attribute(property, "type") != QLatin1String("custom"))
            continue;
        const CustomFields::Kind kind = kinds.value(m_xml.attribute(property, "valuetype"), CustomFields::Kind::Text);
        // Each custom column takes a field even if no task has a value for it. define returns 0
        // once its kind is used up, and addValue then drops that column's values.
        m_customColumns.insert(m_xml.attribute(property, "id"),
                               {kind, m_customFields.define(CustomFields::Owner::Task, kind, m_xml.attribute(property, "name"))});
    }
}

void Reading::readCustomValue(const pugi::xml_node &node, Task &task) const
{
    const auto column = m_customColumns.constFind(m_xml.attribute(node, "taskproperty-id"));
    // Values of columns not declared as custom are ignored.
    if (column == m_customColumns.constEnd())
        return;
    const QString value = m_xml.attribute(node, "value");
    QString text = value;
    switch (column->kind) {
    case CustomFields::Kind::Number:
        text = CustomFields::numberText(value);
        break;
    case CustomFields::Kind::Flag:
        text = CustomFields::flagText(value == QLatin1String("true"));
        break;
    case CustomFields::Kind::Date:
        // A date is taken as midnight of its day. Text that is not an ISO date gives an invalid
        // QDateTime, which dateText turns into an empty value that addValue drops.
        text = CustomFields::dateText(QDateTime(QDate::fromString(value, Qt::ISODate), QTime(0, 0)));
        break;
    default:
        break;
    }
    CustomFields::addValue(task.fields, column->fieldId, text);
}

void Reading::readTasks(const pugi::xml_node &tasks)
{
    // Depth first in file order, without recursion: the nesting of a damaged
    // file may be deeper than any call stack.
    QList<std::pair<pugi::xml_node, int>> pending;
    // Children are pushed last to first, so takeLast pops them in file order. A task's children
    // are pushed after it is read, so they come before its next sibling.
    for (pugi::xml_node child = tasks.last_child(); child; child = child.previous_sibling()) {
        if (child.type() == pugi::node_element && is(child, "task"))
            pending.append({child, 1});
    }
    while (!pending.isEmpty()) {
        const auto [node, level] = pending.takeLast();
        readTask(node, level);
        for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling()) {
            if (child.type() == pugi::node_element && is(child, "task"))
                pending.append({child, level + 1});
        }
    }
}

void Reading::readResources(const pugi::xml_node &resources)
{
    for (const pugi::xml_node &node : resources.children("resource")) {
        if (!node.attribute("id"))
            m_xml.damaged(node, QStringLiteral("a resource has no id"));
        const int fileId = m_xml.integer(node, "id", 0);
        if (m_resourceUidOfId.contains(fileId))
            m_xml.damaged(node, QStringLiteral("two resources have id %1").arg(fileId));
        // UID 0 is the unnamed resource of Project XML: number from 1.
        Resource resource;
        // The file's own ids only go into m_resourceUidOfId, which allocations look up.
        resource.uid = int(m_resourceUidOfId.size()) + 1;
        resource.id = resource.uid;
        resource.name = m_xml.attribute(node, "name");
        if (const QString mail = m_xml.attribute(node, "contacts"); !mail.isEmpty())
            resource.fields.append("EmailAddress", mail);
        // A day's rate; Project XML holds rates per hour.
        for (const pugi::xml_node &rate : node.children("rate")) {
            bool ok = false;
            const double perDay = m_xml.attribute(rate, "value").toDouble(&ok);
            // Only the standard rate is kept, divided by the hours of a working day: 800 a day at
            // 480 minutes a day is 100 an hour.
            if (ok && m_xml.attribute(rate, "name") == QLatin1String("standard"))
                resource.fields.append("StandardRate",
                                       CustomFields::numberText(perDay / (m_builder.project().workTime().minutesPerDay / 60.0)));
        }
        m_resourceUidOfId.insert(fileId, resource.uid);
        m_builder.project().appendResource(resource);
    }
}

void Reading::readAllocations(const pugi::xml_node &allocations)
{
    for (const pugi::xml_node &node : allocations.children("allocation")) {
        const int taskUid = m_xml.integer(node, "task-id", -1);
        const auto resource = m_resourceUidOfId.constFind(m_xml.integer(node, "resource-id", -1));
        // A missing load is 100 percent; 50 becomes units of 0.5 below.
        const double load = m_xml.real(node, "load", 100.0);
        if (load < 0 || load > 100000)
            m_xml.badValue(node, "load", "a load in percent");
        // An allocation naming an unknown resource is skipped.
        if (resource != m_resourceUidOfId.constEnd())
            m_builder.addAssignment(taskUid, Assignment{*resource, load / 100.0});
    }
}

Project Reading::run()
{
    const pugi::xml_node root = m_xml.load("project");
    // What goes wrong below names the release that wrote the file, which
    // tells a format planhost does not know from a damaged file.
    static const QRegularExpression releasePattern(QStringLiteral("^\\d+(\\.\\d+){0,3}$"));
    const QString release = m_xml.attribute(root, "version");
    // Only a version of one to four dot-separated numbers is added to the program name that
    // messages show.
    if (releasePattern.match(release).hasMatch())
        m_xml.setProgram(QStringLiteral("%1 %2").arg(m_xml.program(), release));
    m_builder.project().setTitle(m_xml.attribute(root, "name"));
    readCalendars(root.child("calendars"));
    readTaskProperties(root.child("tasks").child("taskproperties"));
    readTasks(root.child("tasks"));
    readResources(root.child("resources"));
    readAllocations(root.child("allocations"));
    m_builder.project().setStart(m_firstStart);
    // Only a file with a week or a date entry gets a calendar built from it.
    if (m_hasCalendar)
        m_builder.project().setCalendars({modelCalendar()});
    // The definitions are added before finish, so they are part of the finished project.
    m_customFields.addTo(m_builder.project());
    Project project = m_builder.finish();
    // A negative row means no task lies on a cycle.
    const int circular = LinkCycles::rowOnCycle(project);
    if (circular >= 0) {
        // The row's UID may have moved off 0; its element is the file's.
        const Task &task = project.task(circular);
        // A UID not in the map falls back to the element of the project summary UID, or to an
        // empty node when that is missing too.
        const pugi::xml_node node = m_taskNodeOfUid.value(task.uid, m_taskNodeOfUid.value(PlanBuilder::ProjectSummaryUid));
        m_xml.damaged(node, QStringLiteral("the dependencies of task \"%1\" lead back to itself").arg(task.name));
    }
    return project;
}

} // namespace

bool GanttProjectReader::looksLikeGanttProject(const QByteArray &head)
{
    const QByteArray tag = XmlSource::rootTag(head);
    // A root named project that lacks the mrproject-version attribute and carries at least one of
    // these view attributes.
    return XmlSource::tagIsNamed(tag, "project") && !tag.contains("mrproject-version")
           && (tag.contains("view-date=") || tag.contains("webLink=") || tag.contains("gantt-divider-location="));
}

Project GanttProjectReader::read(const QByteArray &content, const QString &fileName)
{
    Reading reading(content, fileName);
    return reading.run();
}

} // namespace planhost
