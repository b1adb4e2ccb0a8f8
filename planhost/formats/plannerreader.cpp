/*
 * Turns the XML of a Planner file into a Project by walking the document in a fixed order that
 * Reading::run keeps. Calendars come first: they fill m_calendars, give the model its calendars
 * and build the WorkingTime that readTask needs to measure a task whose file holds no duration.
 * Property definitions precede tasks and resources so each owner's values find their fields, and
 * resource groups and resources precede allocations, which look resources up by file id. Tasks,
 * links and assignments go into a PlanBuilder, whose finished project is then checked for
 * predecessor cycles. Faults in the file are reported through XmlSource's damaged and badValue,
 * naming the node and attribute.
 */
#include "plannerreader.h"

#include "linkcycles.h"
#include "customfields.h"
#include "planbuilder.h"
#include "workingperiods.h"
#include "xmlsource.h"

#include <QHash>
#include <QMap>
#include <algorithm>
#include <cstring>

namespace planhost {

namespace {

using Kind = PlanFileError::Kind;

// Handed to XmlSource together with the content and the file name.
const QString Program = QStringLiteral("Planner");

// Exact, case-sensitive element name test; readTasks walks children by hand and uses it to keep
// only task elements.
bool is(const pugi::xml_node &node, const char *name)
{
    return std::strcmp(node.name(), name) == 0;
}

// Working intervals of one day, in minutes after midnight.
using Intervals = QList<std::pair<double, double>>;

// Planner's built-in day types; others are the file's own.
constexpr int WorkingDayType = 0;
constexpr int NonWorkingDayType = 1;
// Type 2 defers to the base calendar: the weekday and dated-day lookups both walk past it up the
// chain, and a derived calendar's model leaves such days to its base.
constexpr int UseBaseDayType = 2;

// 8:00 to 12:00 and 13:00 to 17:00, 480 minutes; day type 0 falls back to it when no calendar of a
// chain gives it intervals.
const Intervals DefaultWorkingDay{{8 * 60, 12 * 60}, {13 * 60, 17 * 60}};

// Sums each interval's overlap with [from, to], clamping intervals outside the window to 0. For
// the default day from 600 (10:00) to 840 (14:00): 720 - 600 = 120 from the morning plus 840 - 780
// = 60 from the afternoon, 180 minutes.
double minutesIn(const Intervals &intervals, double from = 0, double to = 24 * 60)
{
    double total = 0;
    for (const auto &[start, end] : intervals)
        total += std::max(0.0, std::min(end, to) - std::max(start, from));
    return total;
}

// One <calendar> of the file; a calendar inside another derives from it.
struct FileCalendar
{
    QString name;
    // Index of the base calendar in m_calendars, not its file id; -1 for a calendar at the top of
    // the calendars element.
    int parent = -1;
    int week[8] = {-1, -1, -1, -1, -1, -1, -1, -1}; // day type by Qt's day of week, -1 unset
    // Intervals of the day types this calendar overrides, keyed by day type id.
    QHash<int, Intervals> intervalsOfDayType;
    // Dated exceptions: the day type the calendar gives a single date.
    QHash<QDate, int> dayTypeOfDate;
};

// The working time of the project calendar, flattened: intervals per
// weekday and per dated exception, enough to measure the working time
// between two moments without walking every day.
class WorkingTime
{
public:
    // Until build is called: Monday to Friday the default day, weekends free, matching
    // m_weekTotal's initial 2400 minutes; a file with no calendars keeps this.
    WorkingTime()
    {
        for (int day = 1; day <= 5; ++day)
            m_week[day] = DefaultWorkingDay;
    }

    // Resolves each weekday through the chain from leaf to its top base: the nearest calendar with
    // a type other than unset or 2 decides, and with none Monday to Friday work. The type's
    // intervals are then looked up from leaf again, so a derived calendar's overridden intervals
    // apply even to a type its base chose. Dated days are resolved the same way, nearest
    // non-deferring calendar first.
    void build(const QList<FileCalendar> &calendars, int leaf)
    {
        for (int day = 1; day <= 7; ++day) {
            int type = day <= 5 ? WorkingDayType : NonWorkingDayType;
            for (int at = leaf; at >= 0; at = calendars[at].parent) {
                const int own = calendars[at].week[day];
                if (own >= 0 && own != UseBaseDayType) {
                    type = own;
                    break;
                }
            }
            m_week[day] = intervalsOf(calendars, leaf, type);
        }
        // Dates of every calendar in the chain, so a base's holidays also reach the calendars
        // derived from it.
        QSet<QDate> dates;
        for (int at = leaf; at >= 0; at = calendars[at].parent) {
            for (auto day = calendars[at].dayTypeOfDate.cbegin(); day != calendars[at].dayTypeOfDate.cend(); ++day)
                dates.insert(day.key());
        }
        for (const QDate &date : std::as_const(dates)) {
            for (int at = leaf; at >= 0; at = calendars[at].parent) {
                // A calendar that does not list the date defers, like an explicit 2; a date
                // deferred all the way up gets no exception and keeps its weekday.
                const int type = calendars[at].dayTypeOfDate.value(date, UseBaseDayType);
                if (type != UseBaseDayType) {
                    m_exceptions.insert(date, intervalsOf(calendars, leaf, type));
                    break;
                }
            }
        }
        // The total of one week lets between() add whole weeks without walking their days.
        m_weekTotal = 0;
        for (int day = 1; day <= 7; ++day)
            m_weekTotal += minutesIn(m_week[day]);
    }

    // Working minutes from one moment to a later one.
    double between(const QDateTime &from, const QDateTime &to) const
    {
        // Invalid moments or an empty or reversed span measure nothing, so a task missing its
        // start or end gets 0.
        if (!from.isValid() || !to.isValid() || to <= from)
            return 0;
        // Wall-clock minutes after midnight, with seconds as fractions: 10:40:30 is 640.5.
        const double fromMinute = from.time().msecsSinceStartOfDay() / 60000.0;
        const double toMinute = to.time().msecsSinceStartOfDay() / 60000.0;
        if (from.date() == to.date())
            return minutesIn(day(from.date()), fromMinute, toMinute);
        // Different days: the rest of the first day after from plus the part of the last day
        // before to, each through day() so an exception on either end counts. From Monday 10:00 to
        // Wednesday 14:00 on the default week: 360 + 300 = 660, then Tuesday adds 480 below, 1140
        // in all.
        double total = minutesIn(day(from.date()), fromMinute) + minutesIn(day(to.date()), 0, toMinute);
        const QDate first = from.date().addDays(1);
        const qint64 wholeDays = first.daysTo(to.date());
        // to falls on the day after from, so no whole day lies between.
        if (wholeDays <= 0)
            return total;
        // Any seven consecutive days hold each weekday once, so each whole week adds m_weekTotal
        // whatever day it starts on.
        total += double(wholeDays / 7) * m_weekTotal;
        // The 0 to 6 days left over after the whole weeks, walked one by one up to the day before
        // to.
        for (QDate date = first.addDays(wholeDays / 7 * 7); date < to.date(); date = date.addDays(1))
            total += minutesIn(m_week[date.dayOfWeek()]);
        // Exceptions strictly between the end days were counted above at their weekday's time;
        // each replaces that time, so only the difference is added. lowerBound works because
        // m_exceptions is sorted by date.
        for (auto exception = m_exceptions.lowerBound(first); exception != m_exceptions.cend() && exception.key() < to.date(); ++exception)
            total += minutesIn(exception.value()) - minutesIn(m_week[exception.key().dayOfWeek()]);
        return total;
    }

private:
    // Nearest calendar from leaf upwards that gives the type intervals; with none, type 0 is the
    // default day and every other type, 1 included, has no working time.
    static Intervals intervalsOf(const QList<FileCalendar> &calendars, int leaf, int type)
    {
        for (int at = leaf; at >= 0; at = calendars[at].parent) {
            const auto own = calendars[at].intervalsOfDayType.constFind(type);
            if (own != calendars[at].intervalsOfDayType.constEnd())
                return *own;
        }
        return type == WorkingDayType ? DefaultWorkingDay : Intervals();
    }

    // An exception replaces the weekday; the emptiness test spares the lookup when there are none.
    const Intervals &day(const QDate &date) const
    {
        if (!m_exceptions.isEmpty()) {
            const auto exception = m_exceptions.constFind(date);
            if (exception != m_exceptions.constEnd())
                return *exception;
        }
        return m_week[date.dayOfWeek()];
    }

    // Indexed 1 to 7 by QDate::dayOfWeek, Monday 1; slot 0 is unused.
    Intervals m_week[8];
    double m_weekTotal = 5 * 8 * 60;
    // Sorted by date so between() can start at the first date after from.
    QMap<QDate, Intervals> m_exceptions;
};

// Holds the state of one read of one file; run() drives it once from start to finish.
class Reading
{
public:
    Reading(const QByteArray &content, const QString &fileName)
        : m_xml(content, fileName, Program)
    {
    }

    Project run();

private:
    QDateTime dateTime(const pugi::xml_node &node, const char *name) const;
    double clockMinutes(const pugi::xml_node &node, const char *name) const;
    int dayType(const pugi::xml_node &node, const char *name) const;
    void readCalendars(const pugi::xml_node &root);
    void readCalendar(const pugi::xml_node &node, int parent);
    void checkDayType(const pugi::xml_node &node, const char *name, int type) const;
    void setModelCalendars(int projectCalendar);
    Calendar modelCalendar(int index) const;
    void readTasks(const pugi::xml_node &tasks);
    // Custom properties: a property's name to its field.
    struct CustomProperty
    {
        CustomFields::Kind kind;
        int fieldId;
    };
    void readPropertyDefinitions(const pugi::xml_node &root);
    void readPropertyValues(const pugi::xml_node &owner, const QHash<QString, CustomProperty> &properties,
                            FieldValues &fields) const;
    void readTask(const pugi::xml_node &node, int level);
    void readConstraint(const pugi::xml_node &node, Task &task) const;
    void readPredecessor(const pugi::xml_node &node, int successorUid);
    void readResources(const pugi::xml_node &resources);
    void readAllocations(const pugi::xml_node &allocations);

    XmlSource m_xml;
    // Refuse makes addTask report a repeated task id as DuplicateUid, which readTask turns into an
    // error; a task linked to itself is kept as read.
    PlanBuilder m_builder{{PlanBuilder::DuplicateUids::Refuse, PlanBuilder::SelfLinks::Keep}};
    // In reading order, breadth first; a calendar's index + 1 is its UID in the model.
    QList<FileCalendar> m_calendars;
    // File calendar id to index in m_calendars; resources and the root's calendar attribute find
    // calendars through it.
    QHash<int, int> m_calendarOfId;
    QHash<int, QString> m_dayTypeNames; // the file's <day-type>s
    WorkingTime m_workingTime;
    // File resource id to the UID given to it; allocations name resources by file id.
    QHash<int, int> m_resourceUidOfId;
    CustomFields m_customFields;
    QHash<QString, CustomProperty> m_taskProperties;
    QHash<QString, CustomProperty> m_resourceProperties;
    QHash<QString, QString> m_groupNames;
    // Lets run() point an error about a cycle at the task's element.
    QHash<int, pugi::xml_node> m_taskNodeOfUid;
};

// Planner writes "20040701T104000Z": the wall-clock time of the plan.
QDateTime Reading::dateTime(const pugi::xml_node &node, const char *name) const
{
    // Expects exactly "yyyyMMddThhmmss" with an optional trailing Z, read as the plan's wall-clock
    // time rather than UTC: "20040701T104000Z" gives 1 July 2004, 10:40:00. A missing or blank
    // attribute gives an invalid QDateTime without complaint.
    const QByteArray text = QByteArray(node.attribute(name).value()).trimmed();
    if (text.isEmpty())
        return {};
    // Any other length, or no T at position 8, leaves digits false, so date and time stay invalid
    // and the value is refused.
    const bool shapeOk = (text.size() == 15 || (text.size() == 16 && text[15] == 'Z')) && text[8] == 'T';
    bool digits = shapeOk;
    for (int at = 0; digits && at < 15; ++at)
        digits = at == 8 || (text[at] >= '0' && text[at] <= '9');
    const auto number = [&](int at, int count) { return text.mid(at, count).toInt(); };
    const QDate date = digits ? QDate(number(0, 4), number(4, 2), number(6, 2)) : QDate();
    const QTime time = digits ? QTime(number(9, 2), number(11, 2), number(13, 2)) : QTime();
    if (!date.isValid() || !time.isValid())
        m_xml.badValue(node, name, "a date such as 20040701T080000Z");
    return QDateTime(date, time);
}

// "0800" as minutes after midnight; "2400" ends a day (so does an end at
// "0000", which the caller knows).
double Reading::clockMinutes(const pugi::xml_node &node, const char *name) const
{
    // Exactly four digits, hours then minutes: "0830" is 510 and "2400" is 1440, while "2401" or
    // "0860" are refused.
    const QByteArray text = QByteArray(node.attribute(name).value()).trimmed();
    bool ok = text.size() == 4;
    for (const char c : text)
        ok = ok && c >= '0' && c <= '9';
    const int hours = ok ? text.left(2).toInt() : -1;
    const int minutes = ok ? text.right(2).toInt() : -1;
    if (!ok || minutes > 59 || hours > 24 || (hours == 24 && minutes > 0))
        m_xml.badValue(node, name, "a time such as 0800");
    return hours * 60 + minutes;
}

int Reading::dayType(const pugi::xml_node &node, const char *name) const
{
    // Defaults to -1, the unset type; anything below -1 is refused, while larger ids are checked
    // against the declared types by checkDayType.
    const int type = m_xml.integer(node, name, -1);
    if (type < -1)
        m_xml.badValue(node, name, "a day type");
    return type;
}

// Reads one calendar element into m_calendars; parent is the index of the enclosing calendar. Each
// weekday attribute of default-week lands in week[1] (mon) to week[7] (sun), matching Qt's
// numbering.
void Reading::readCalendar(const pugi::xml_node &node, int parent)
{
    static const char *const weekdays[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    if (!node.attribute("id"))
        m_xml.damaged(node, QStringLiteral("a calendar has no id"));
    const int id = m_xml.integer(node, "id", 0);
    // Ids must be unique across every level of nesting, since lookups by id do not know the
    // nesting.
    if (m_calendarOfId.contains(id))
        m_xml.damaged(node, QStringLiteral("two calendars have id %1").arg(id));
    FileCalendar calendar;
    calendar.parent = parent;
    calendar.name = m_xml.attribute(node, "name");
    if (const pugi::xml_node week = node.child("default-week")) {
        for (int day = 1; day <= 7; ++day) {
            calendar.week[day] = dayType(week, weekdays[day - 1]);
            checkDayType(week, weekdays[day - 1], calendar.week[day]);
        }
    }
    for (const pugi::xml_node &type : node.child("overridden-day-types").children("overridden-day-type")) {
        Intervals intervals;
        for (const pugi::xml_node &interval : type.children("interval")) {
            const double start = clockMinutes(interval, "start");
            double end = clockMinutes(interval, "end");
            // Planner writes a day's end at midnight as "0000".
            if (end == 0 && start > 0)
                end = 24 * 60;
            // After the midnight rule only a truly reversed pair is refused; "0000" to "0000"
            // stays an empty interval that adds no time.
            if (end < start)
                m_xml.damaged(interval, QStringLiteral("a working interval that ends before it starts"));
            intervals.append({start, end});
        }
        // Overrides are keyed by the day type's id; a second override of the same id replaces the
        // first.
        calendar.intervalsOfDayType.insert(dayType(type, "id"), intervals);
    }
    for (const pugi::xml_node &day : node.child("days").children("day")) {
        const QByteArray text = QByteArray(day.attribute("date").value()).trimmed();
        // Dated days are written as "yyyyMMdd", such as 20040701.
        const QDate date = QDate::fromString(QString::fromLatin1(text), QStringLiteral("yyyyMMdd"));
        if (!date.isValid())
            m_xml.badValue(day, "date", "a date such as 20040701");
        const int type = dayType(day, "id");
        checkDayType(day, "id", type);
        calendar.dayTypeOfDate.insert(date, type);
    }
    // The index is the size before appending, which readCalendars relies on to find the calendar
    // just read.
    m_calendarOfId.insert(id, int(m_calendars.size()));
    m_calendars.append(calendar);
}

void Reading::readCalendars(const pugi::xml_node &root)
{
    // Day types are read before any calendar so that checkDayType can accept the ones the file
    // declares.
    for (const pugi::xml_node &type : root.child("calendars").child("day-types").children("day-type"))
        m_dayTypeNames.insert(dayType(type, "id"), m_xml.attribute(type, "name"));
    // Derived calendars sit inside their base; walked without recursion.
    QList<std::pair<pugi::xml_node, int>> pending;
    for (const pugi::xml_node &node : root.child("calendars").children("calendar"))
        pending.append({node, -1});
    // takeFirst makes this a queue: top-level calendars in file order first, then their children,
    // each knowing its parent's index.
    while (!pending.isEmpty()) {
        const auto [node, parent] = pending.takeFirst();
        readCalendar(node, parent);
        // readCalendar appends exactly one calendar, so the last index is the one just read.
        const int index = int(m_calendars.size()) - 1;
        for (const pugi::xml_node &child : node.children("calendar"))
            pending.append({child, index});
    }
    // Without calendars the working time keeps its default week and the model's calendars are left
    // untouched.
    if (m_calendars.isEmpty())
        return;
    // The root's calendar attribute names the project calendar; when missing or not a calendar's
    // id, it is the first calendar read, index 0.
    const int projectCalendar = m_calendarOfId.value(m_xml.integer(root, "calendar", -1), 0);
    m_workingTime.build(m_calendars, projectCalendar);
    setModelCalendars(projectCalendar);
}

void Reading::checkDayType(const pugi::xml_node &node, const char *name, int type) const
{
    // Unset, or one of Planner's own, or one the file declares.
    if (type < 0 || type == WorkingDayType || type == NonWorkingDayType || type == UseBaseDayType
        || m_dayTypeNames.contains(type))
        return;
    m_xml.damaged(node, QStringLiteral("%1 names day type %2, which the file does not declare")
                            .arg(QString::fromLatin1(name))
                            .arg(type));
}

Calendar Reading::modelCalendar(int index) const
{
    // The calendars are numbered from 1 in file order; a derived calendar
    // inherits the days it leaves to its base.
    const FileCalendar &file = m_calendars[index];
    Calendar calendar;
    calendar.uid = index + 1;
    calendar.name = file.name;
    calendar.baseUid = file.parent < 0 ? -1 : file.parent + 1;
    // Planner's day type 0 works from 8:00 to 17:00 with an hour's break
    // unless a calendar of the chain gives it other intervals.
    const auto intervalsOf = [&](int type) -> Intervals {
        for (int at = index; at >= 0; at = m_calendars[at].parent) {
            const auto own = m_calendars[at].intervalsOfDayType.constFind(type);
            if (own != m_calendars[at].intervalsOfDayType.constEnd())
                return *own;
        }
        return type == WorkingDayType ? DefaultWorkingDay : Intervals();
    };
    // Drops empty or reversed intervals, so a type whose intervals are all empty gives a
    // non-working day.
    const auto periodsOf = [&](int type) {
        QList<WorkingPeriod> periods;
        for (const auto &[start, end] : intervalsOf(type)) {
            if (end > start)
                periods << WorkingPeriod{int(start), int(end)};
        }
        return WorkingPeriods::merged(periods);
    };
    for (int day = 1; day <= 7; ++day) {
        int type = file.week[day];
        // Unset or deferring days are left out of a derived calendar so they come from its base.
        if (type < 0 || type == UseBaseDayType) {
            if (!calendar.isBase())
                continue; // inherited
            // A base calendar without a type for the day: Monday to Friday work.
            type = day <= 5 ? WorkingDayType : NonWorkingDayType;
        }
        const QList<WorkingPeriod> periods = periodsOf(type);
        // Qt numbers Sunday 7 and the model's days start at Sunday 0, so day % 7 maps Monday 1 to
        // 1 and Sunday 7 to 0.
        calendar.days[day % 7] = periods.isEmpty() ? CalendarDay::nonWorking() : CalendarDay::working(periods);
    }
    // Sorted so the exceptions come out in date order, which the hash does not keep.
    QList<QDate> dates = file.dayTypeOfDate.keys();
    std::sort(dates.begin(), dates.end());
    for (const QDate &date : std::as_const(dates)) {
        const int type = file.dayTypeOfDate.value(date);
        // A date deferring to the base is no exception of this calendar.
        if (type == UseBaseDayType)
            continue;
        CalendarException exception;
        // Planner's built-in types get a name only if the file declares them among its day types;
        // otherwise the exception's name is empty.
        exception.name = m_dayTypeNames.value(type);
        exception.from = date;
        exception.to = date;
        exception.periods = periodsOf(type);
        exception.working = !exception.periods.isEmpty();
        calendar.exceptions << exception;
    }
    return calendar;
}

void Reading::setModelCalendars(int projectCalendar)
{
    QList<Calendar> calendars;
    calendars.reserve(m_calendars.size());
    for (int index = 0; index < m_calendars.size(); ++index)
        calendars << modelCalendar(index);
    Project &project = m_builder.project();
    project.setCalendars(calendars);
    // UIDs are index + 1, as modelCalendar numbers them.
    project.setCalendarUid(projectCalendar + 1);
}

void Reading::readConstraint(const pugi::xml_node &node, Task &task) const
{
    // Only these five Planner names are known; any other is refused.
    static const std::pair<const char *, ConstraintType> types[] = {
        {"must-start-on", ConstraintType::MustStartOn},
        {"start-no-earlier-than", ConstraintType::StartNoEarlierThan},
        {"finish-no-later-than", ConstraintType::FinishNoLaterThan},
        {"as-soon-as-possible", ConstraintType::AsSoonAsPossible},
        {"as-late-as-possible", ConstraintType::AsLateAsPossible},
    };
    const char *type = node.attribute("type").value();
    for (const auto &[name, value] : types) {
        if (std::strcmp(type, name) == 0) {
            task.constraintType = value;
            // Only constraint kinds that take a date read the time attribute.
            if (constraintNeedsDate(value))
                task.constraintDate = dateTime(node, "time");
            return;
        }
    }
    m_xml.badValue(node, "type", "a constraint type Planner knows");
}

void Reading::readPredecessor(const pugi::xml_node &node, int successorUid)
{
    if (!node.attribute("predecessor-id"))
        m_xml.damaged(node, QStringLiteral("a predecessor of task %1 names no task").arg(successorUid));
    TaskLink link;
    link.predecessorUid = m_xml.integer(node, "predecessor-id", 0);
    const QString type = m_xml.attribute(node, "type");
    // An absent type leaves the link at its default type.
    if (!type.isEmpty() && !linkTypeFromText(type, &link.type))
        m_xml.badValue(node, "type", "FS, FF, SS or SF");
    // Planner writes lag in seconds: 86400 is 1440 minutes, a whole number of days, so
    // ElapsedDays; 5400 is 90 minutes, so ElapsedHours.
    const double lagSeconds = m_xml.real(node, "lag", 0);
    link.lag = lagSeconds / 60;
    if (DurationValue::beyondAnyPlan(link.lag))
        m_xml.badValue(node, "lag", "a lag a plan can hold");
    // Planner adds a lag to the predecessor's date as plain seconds, nights
    // and weekends included: an elapsed lag.
    link.lagUnit = std::fmod(link.lag, 24 * 60) == 0 ? DurationUnit::ElapsedDays : DurationUnit::ElapsedHours;
    // Called only after the successor itself went into the builder.
    m_builder.addLink(successorUid, link);
}

// Reads one task at the given outline level and hands it to the builder. The file's id becomes the
// UID, while the row ID counts tasks in reading order, which readTasks makes depth first in file
// order.
void Reading::readTask(const pugi::xml_node &node, int level)
{
    if (!node.attribute("id"))
        m_xml.damaged(node, QStringLiteral("a task has no id"));
    Task task;
    task.uid = m_xml.integer(node, "id", 0);
    task.id = m_builder.rowCount() + 1;
    task.name = m_xml.attribute(node, "name");
    task.outlineLevel = level;
    // Any nested task element makes this a summary.
    task.summary = bool(node.child("task"));
    const QString type = m_xml.attribute(node, "type");
    if (!type.isEmpty() && type != QLatin1String("normal") && type != QLatin1String("milestone"))
        m_xml.badValue(node, "type", "normal or milestone");
    task.milestone = type == QLatin1String("milestone");
    task.percentComplete = m_xml.integer(node, "percent-complete", 0);
    if (task.percentComplete < 0 || task.percentComplete > 100)
        m_xml.badValue(node, "percent-complete", "a percentage from 0 to 100");
    task.start = dateTime(node, "start");
    task.finish = dateTime(node, "end");
    // The file's duration is in seconds (28800 is 480 minutes); without one, a non-milestone
    // measures its working time between start and end on the project calendar, and a milestone
    // keeps the task's default.
    if (!m_xml.attribute(node, "duration").trimmed().isEmpty())
        task.duration.minutes = m_xml.real(node, "duration", 0) / 60;
    else if (!task.milestone)
        task.duration.minutes = m_workingTime.between(task.start, task.finish);
    if (task.duration.minutes < 0 || DurationValue::beyondAnyPlan(task.duration.minutes))
        m_xml.badValue(node, "duration", "a duration a plan can hold");
    task.duration.unit = DurationUnit::Days;
    if (const pugi::xml_node constraint = node.child("constraint"))
        readConstraint(constraint, task);
    if (const QString note = m_xml.attribute(node, "note"); !note.isEmpty())
        task.fields.append("Notes", note);
    // Task property definitions must already be read, which run() ensures.
    readPropertyValues(node, m_taskProperties, task.fields);

    // Only Added goes on; the other outcomes report the file as damaged.
    switch (m_builder.addTask(task)) {
    case PlanBuilder::Outcome::Added:
        break;
    case PlanBuilder::Outcome::DuplicateUid:
        m_xml.damaged(node, QStringLiteral("two tasks have id %1").arg(task.uid));
    case PlanBuilder::Outcome::OutlineLevelOutOfRange:
        m_xml.damaged(node, QStringLiteral("task %1 is nested more than %2 levels deep").arg(task.uid).arg(PlanBuilder::MaxOutlineLevel));
    }
    m_taskNodeOfUid.insert(task.uid, node);
    // Predecessors are read once the task is in the builder.
    for (const pugi::xml_node &predecessor : node.child("predecessors").children("predecessor"))
        readPredecessor(predecessor, task.uid);
}

// Planner's custom properties of tasks and resources: numbers and text; a
// kind Project XML spells otherwise (a date, a duration) is kept as the text
// Planner wrote.
void Reading::readPropertyDefinitions(const pugi::xml_node &root)
{
    // int, float and cost become Number; any other type name maps to Text.
    static const QHash<QString, CustomFields::Kind> kinds{
        {QStringLiteral("int"), CustomFields::Kind::Number},
        {QStringLiteral("float"), CustomFields::Kind::Number},
        {QStringLiteral("cost"), CustomFields::Kind::Number},
    };
    for (const pugi::xml_node &properties : root.children("properties")) {
        for (const pugi::xml_node &property : properties.children("property")) {
            const QString owner = m_xml.attribute(property, "owner");
            const bool ofTask = owner == QLatin1String("task");
            // Properties of other owners, such as the project, are skipped.
            if (!ofTask && owner != QLatin1String("resource"))
                continue;
            QHash<QString, CustomProperty> &known = ofTask ? m_taskProperties : m_resourceProperties;
            const QString name = m_xml.attribute(property, "name");
            // The first definition of a name wins; later ones are ignored.
            if (known.contains(name))
                continue;
            const CustomFields::Kind kind = kinds.value(m_xml.attribute(property, "type"), CustomFields::Kind::Text);
            const QString label = m_xml.attribute(property, "label");
            // The label, or the name when the label is empty, is what m_customFields defines; the
            // id it returns is what values are filed under.
            known.insert(name, {kind, m_customFields.define(ofTask ? CustomFields::Owner::Task : CustomFields::Owner::Resource,
                                                            kind, label.isEmpty() ? name : label)});
        }
    }
}

void Reading::readPropertyValues(const pugi::xml_node &owner, const QHash<QString, CustomProperty> &properties,
                                 FieldValues &fields) const
{
    // Values for names no definition declared are skipped; numbers go through numberText, text
    // stays as written.
    for (const pugi::xml_node &property : owner.child("properties").children("property")) {
        const auto custom = properties.constFind(m_xml.attribute(property, "name"));
        if (custom == properties.constEnd())
            continue;
        const QString value = m_xml.attribute(property, "value");
        CustomFields::addValue(fields, custom->fieldId,
                               custom->kind == CustomFields::Kind::Number ? CustomFields::numberText(value) : value);
    }
}

void Reading::readTasks(const pugi::xml_node &tasks)
{
    // Depth first in file order, without recursion: the nesting of a damaged
    // file may be deeper than any call stack.
    QList<std::pair<pugi::xml_node, int>> pending;
    // Children are pushed last to first so that takeLast pops the first: for A holding B and C,
    // then D, the reading order is A, B, C, D, at levels 1, 2, 2, 1.
    for (pugi::xml_node child = tasks.last_child(); child; child = child.previous_sibling()) {
        // Only element children named task count; text, comments and other elements are passed
        // over.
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
        // Taken from the count before insertion: the first resource gets UID 1, the second 2, in
        // file order, whatever their file ids.
        resource.uid = int(m_resourceUidOfId.size()) + 1;
        resource.id = resource.uid;
        resource.name = m_xml.attribute(node, "name");
        // Planner's resource types: 1 a worker, 2 material (Project XML: 1, 0).
        if (m_xml.attribute(node, "type").trimmed() == QLatin1String("2"))
            resource.fields.append("Type", QStringLiteral("0"));
        if (const QString initials = m_xml.attribute(node, "short-name"); !initials.isEmpty())
            resource.fields.append("Initials", initials);
        if (const auto group = m_groupNames.constFind(m_xml.attribute(node, "group")); group != m_groupNames.constEnd())
            resource.fields.append("Group", *group);
        if (const QString mail = m_xml.attribute(node, "email"); !mail.isEmpty())
            resource.fields.append("EmailAddress", mail);
        // Planner's rates are per hour, as Project XML's.
        for (const auto &[attribute, field] : {std::pair{"std-rate", "StandardRate"}, std::pair{"ovt-rate", "OvertimeRate"}}) {
            // numberText normalises the rate; an empty or zero rate is left out rather than
            // written as a field.
            if (const QString rate = CustomFields::numberText(m_xml.attribute(node, attribute)); !rate.isEmpty() && rate != u'0')
                resource.fields.append(field, rate);
        }
        if (const QString note = m_xml.attribute(node, "note"); !note.isEmpty())
            resource.fields.append("Notes", note);
        readPropertyValues(node, m_resourceProperties, resource.fields);
        // A calendar the file does not hold leaves the resource on the project's.
        const auto calendar = m_calendarOfId.constFind(m_xml.integer(node, "calendar", -1));
        if (calendar != m_calendarOfId.constEnd())
            resource.calendarUid = *calendar + 1;
        // The map's size numbers the next resource, so this insertion must come after the UID is
        // taken.
        m_resourceUidOfId.insert(fileId, resource.uid);
        m_builder.project().appendResource(resource);
    }
}

void Reading::readAllocations(const pugi::xml_node &allocations)
{
    for (const pugi::xml_node &node : allocations.children("allocation")) {
        // The task UID is passed to the builder as written; an allocation whose resource id the
        // file does not hold is skipped.
        const int taskUid = m_xml.integer(node, "task-id", -1);
        const auto resource = m_resourceUidOfId.constFind(m_xml.integer(node, "resource-id", -1));
        // Units are percent, 100 when absent, stored as a fraction: 50 becomes 0.5, 250 becomes
        // 2.5.
        const double units = m_xml.real(node, "units", 100.0);
        if (units < 0 || units > 100000)
            m_xml.badValue(node, "units", "units in percent");
        if (resource != m_resourceUidOfId.constEnd())
            m_builder.addAssignment(taskUid, Assignment{*resource, units / 100.0});
    }
}

Project Reading::run()
{
    const pugi::xml_node root = m_xml.load("project");
    m_builder.project().setTitle(m_xml.attribute(root, "name"));
    m_builder.project().setStart(dateTime(root, "project-start"));
    // Calendars come first: readTask measures durations with the working time they build.
    readCalendars(root);
    readPropertyDefinitions(root);
    readTasks(root.child("tasks"));
    // Groups are read before resources, which look their group's name up by id.
    for (const pugi::xml_node &group : root.child("resource-groups").children("group"))
        m_groupNames.insert(m_xml.attribute(group, "id"), m_xml.attribute(group, "name"));
    readResources(root.child("resources"));
    // Custom field definitions go into the project once every task and resource property has been
    // read.
    m_customFields.addTo(m_builder.project());
    // Allocations last: they find resources through m_resourceUidOfId.
    readAllocations(root.child("allocations"));
    Project project = m_builder.finish();
    // rowOnCycle gives the row of a task on a predecessor cycle, or a negative number when there
    // is none.
    const int circular = LinkCycles::rowOnCycle(project);
    if (circular >= 0) {
        const Task &task = project.task(circular);
        // Points at the task's element, or failing that the element recorded for the project
        // summary UID.
        const pugi::xml_node node = m_taskNodeOfUid.value(task.uid, m_taskNodeOfUid.value(PlanBuilder::ProjectSummaryUid));
        m_xml.damaged(node, QStringLiteral("the predecessors of task \"%1\" lead back to itself").arg(task.name));
    }
    return project;
}

} // namespace

bool PlannerReader::looksLikePlanner(const QByteArray &head)
{
    const QByteArray tag = XmlSource::rootTag(head);
    // Only the root tag in the first bytes is examined, so a project root without that attribute
    // is not taken.
    return XmlSource::tagIsNamed(tag, "project") && tag.contains("mrproject-version");
}

Project PlannerReader::read(const QByteArray &content, const QString &fileName)
{
    Reading reading(content, fileName);
    return reading.run();
}

} // namespace planhost
