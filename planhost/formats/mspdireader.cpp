/*
 * Reads a plan in MSPDI (Project XML) form into a Project. MspdiReader::read builds one Reading
 * per call, which loads the document a section batch at a time through XmlSource and feeds a
 * PlanBuilder: the header first, then every calendar, then tasks and resources in file order, and
 * assignments last. Values the plan has members for are parsed strictly, and any bad value ends
 * the read through damaged(), which never returns. Elements planhost has no member for are stored
 * in FieldValues by keep() and keepUnwritten(), so they can be written back as they came.
 * PlanBuilder::finish() then yields the project, and its finish date is cleared when it only
 * repeats the tasks' own.
 */
#include "mspdireader.h"

#include "mspdiformat.h"
#include "mspdischema.h"
#include "nametable.h"
#include "planbuilder.h"
#include "planfileerror.h"
#include "xmlsource.h"
#include "predecessortext.h"
#include "workingcalendar.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <pugixml.hpp>
#include <string_view>

namespace planhost {

namespace {

using Kind = PlanFileError::Kind;

// Strips only space, tab, LF and CR from both ends; " 42\n" gives "42", and a text of nothing but
// these gives an empty view.
std::string_view trimmed(const char *text)
{
    std::string_view view(text);
    while (!view.empty() && (view.front() == ' ' || view.front() == '\t' || view.front() == '\n' || view.front() == '\r'))
        view.remove_prefix(1);
    while (!view.empty() && (view.back() == ' ' || view.back() == '\t' || view.back() == '\n' || view.back() == '\r'))
        view.remove_suffix(1);
    return view;
}

// Exact, case-sensitive match of an element's name; "uid" does not match "UID".
bool is(const pugi::xml_node &node, const char *name)
{
    return std::strcmp(node.name(), name) == 0;
}

// The children of a task the reader gives a member of the model.
// How the reader fills a task's member from a child: dates, flags and
// slack by the member the table names, the rest each in its own way.
enum class TaskField : quint8 {
    None, Date, Flag, Slack, CalendarUid, ConstraintType, Duration, DurationFormat, Estimated, Id, Name,
    OutlineLevel, PercentComplete, PredecessorLink,
};

// What a child of a task is, looked up once by its name: how it is read,
// into which member, and what the schema says of it in a task and in the
// project summary task (null for a name the schema does not know).
struct TaskChild
{
    // TaskField::None, the default, means the value is only kept, never read into a member.
    TaskField field = TaskField::None;
    // Only the member pointer matching field is set: date for Date, flag for Flag, slack for
    // Slack; the others stay null.
    QDateTime Task::*date = nullptr;
    bool Task::*flag = nullptr;
    double Task::*slack = nullptr;
    // These two are looked up separately because the same child may be written in one place and
    // not in the other, so what is kept depends on whether the task is the project summary.
    const MspdiSchema::Element *inTask = nullptr;
    const MspdiSchema::Element *inSummary = nullptr;
};

// The table is built once, on first use, as a function-local static. Every name the schema lists
// for a task or the summary task gets an entry carrying both schema lookups. The typed lists below
// then mark how the reader fills a member, so names the schema does not list are still read.
const NameTable<TaskChild> &taskChildren()
{
    static const NameTable<TaskChild> table = [] {
        using namespace std::string_view_literals;
        // Date children hold "YYYY-MM-DDTHH:MM:SS" text and are read with dateTime(), which
        // returns an invalid QDateTime for an empty element.
        static constexpr std::pair<std::string_view, QDateTime Task::*> Dates[] = {
            {"ActualStart"sv, &Task::actualStart}, {"ActualFinish"sv, &Task::actualFinish},
            {"ConstraintDate"sv, &Task::constraintDate}, {"EarlyStart"sv, &Task::earlyStart},
            {"EarlyFinish"sv, &Task::earlyFinish}, {"Finish"sv, &Task::finish}, {"LateStart"sv, &Task::lateStart},
            {"LateFinish"sv, &Task::lateFinish}, {"Start"sv, &Task::start},
        };
        static constexpr std::pair<std::string_view, bool Task::*> Flags[] = {
            {"Critical"sv, &Task::critical}, {"IsNull"sv, &Task::blank}, {"Milestone"sv, &Task::milestone},
            {"Manual"sv, &Task::manual}, {"Summary"sv, &Task::summary},
        };
        // Slack is given in tenths of a minute.
        static constexpr std::pair<std::string_view, double Task::*> Slacks[] = {
            {"FreeSlack"sv, &Task::freeSlack}, {"TotalSlack"sv, &Task::totalSlack},
        };
        static constexpr std::pair<std::string_view, TaskField> Others[] = {
            {"CalendarUID"sv, TaskField::CalendarUid}, {"ConstraintType"sv, TaskField::ConstraintType},
            {"Duration"sv, TaskField::Duration}, {"DurationFormat"sv, TaskField::DurationFormat},
            {"Estimated"sv, TaskField::Estimated}, {"ID"sv, TaskField::Id}, {"Name"sv, TaskField::Name},
            {"OutlineLevel"sv, TaskField::OutlineLevel}, {"PercentComplete"sv, TaskField::PercentComplete},
            {"PredecessorLink"sv, TaskField::PredecessorLink},
        };
        NameTable<TaskChild> result;
        // Each added entry carries both schema lookups. The returned reference lets the loops
        // below set the member pointer on the entry just inserted.
        auto add = [&](std::string_view name) -> TaskChild & {
            TaskChild child;
            child.inTask = MspdiSchema::element(MspdiSchema::Part::Task, name);
            child.inSummary = MspdiSchema::element(MspdiSchema::Part::SummaryTask, name);
            return result.insert(name, child);
        };
        // Schema names come first, so an element the reader does not fill still finds its schema
        // entry; later adds give the typed names their field.
        for (const std::string_view name : MspdiSchema::names(MspdiSchema::Part::Task))
            add(name);
        for (const std::string_view name : MspdiSchema::names(MspdiSchema::Part::SummaryTask))
            add(name);
        for (const auto &[name, member] : Dates) {
            TaskChild &child = add(name);
            child.field = TaskField::Date;
            child.date = member;
        }
        for (const auto &[name, member] : Flags) {
            TaskChild &child = add(name);
            child.field = TaskField::Flag;
            child.flag = member;
        }
        for (const auto &[name, member] : Slacks) {
            TaskChild &child = add(name);
            child.field = TaskField::Slack;
            child.slack = member;
        }
        for (const auto &[name, field] : Others)
            add(name).field = field;
        return result;
    }();
    return table;
}

// The state of one read; nothing outlives the call.
class Reading
{
public:
    // notices may be null; readCalendars then renames shared calendar UIDs without reporting it.
    Reading(const QByteArray &content, const QString &fileName, QStringList *notices)
        : m_xml(content, fileName, QString()), m_notices(notices)
    {
    }

    // Reads the whole document and returns the built project; call it once per Reading, since the
    // builder and the caches keep their state.
    Project run();

private:
    // Never returns: XmlSource reports the damage, naming the node, so every check below can stop
    // the read with a single call.
    [[noreturn]] void damaged(const pugi::xml_node &node, const QString &reason) const { m_xml.damaged(node, reason); }

    QString text(const pugi::xml_node &node) const;
    int integer(const pugi::xml_node &node, const QString &owner) const;
    double real(const pugi::xml_node &node, const QString &owner) const;
    int roundedWhole(const pugi::xml_node &node, const QString &owner) const;
    bool boolean(const pugi::xml_node &node, const QString &owner) const;
    double duration(const pugi::xml_node &node, const QString &owner) const;
    QDateTime dateTime(const pugi::xml_node &node, const QString &owner) const;
    [[noreturn]] void badValue(const pugi::xml_node &node, const QString &owner, const char *expected) const;
    // depth counts the levels of nesting below the first kept element and is checked against
    // MaxDepth.
    void keep(FieldValues &into, const pugi::xml_node &node, const FieldValues::Name &name, int depth = 0) const;
    void keep(FieldValues &into, const pugi::xml_node &node) const { keep(into, node, FieldValues::Name(node.name())); }
    void keepUnwritten(FieldValues &into, const pugi::xml_node &child, std::string_view name,
                       const MspdiSchema::Element *known) const;
    void keepUnwritten(FieldValues &into, MspdiSchema::Part part, const pugi::xml_node &node) const;

    void readHeader(const pugi::xml_node &root);
    bool topLevelAtZero(const pugi::xml_node &tasks);
    void readCalendars(const pugi::xml_node &section);
    Calendar readCalendar(const pugi::xml_node &node) const;
    QList<WorkingPeriod> readWorkingTimes(const pugi::xml_node &node, const QString &owner) const;
    int timeOfDay(const pugi::xml_node &node, const QString &owner, bool endOfDay) const;
    QDate date(const pugi::xml_node &node, const QString &owner) const;
    void readTask(const pugi::xml_node &node);
    TaskLink readLink(const pugi::xml_node &node, const QString &owner) const;
    void readResource(const pugi::xml_node &node);
    void readAssignment(const pugi::xml_node &node);
    double workBetween(const Task &task);

    // Holds the document and the position of each node, which damaged() and offsetOf() rely on.
    XmlSource m_xml;
    QStringList *m_notices;
    // Duplicate task UIDs are refused, and addTask reports them as an Outcome; links from a task
    // to itself are kept as the file gave them.
    PlanBuilder m_builder{{PlanBuilder::DuplicateUids::Refuse, PlanBuilder::SelfLinks::Keep}};
    // Maps each resource UID read so far to the resource count at that moment; readResource uses
    // it to refuse a UID seen twice, blank and built-in rows included.
    QHash<int, int> m_resourceByUid;
    // Some writers put top-level tasks at outline level 0 and write no
    // project summary: every task then sits one level deeper.
    bool m_topLevelAtZero = false;
    // Calendars a file gave one UID: the UID they shared, then the UIDs the
    // later ones were given; resources naming it take them in file order.
    QHash<int, QList<int>> m_calendarTwins;
    // For each shared calendar UID, how many resources have named it so far, which picks the next
    // entry of its list in m_calendarTwins.
    QHash<int, int> m_calendarTwinsNamed;
    // Every calendar UID after renaming; workBetween sends any other UID to the project's
    // calendar.
    QSet<int> m_calendarUids;
    // Working calendars already built for workBetween, keyed by calendar UID, with -1 for the
    // project's calendar.
    QHash<int, WorkingCalendar> m_workingCalendars;
    // The room a task's values are gathered in, one task after another.
    FieldValues m_taskKept;
    // The dates read last, by their text in the document.
    // Its own copy of the text: the document a date was read from is let go
    // batch by batch while the plan is read.
    struct RecentDate
    {
        // 32 characters are room for any date the format writes; a longer text is parsed but not
        // remembered.
        std::array<char, 32> text{};
        size_t size = 0;
        QDateTime value;
        bool holds(std::string_view other) const { return std::string_view(text.data(), size) == other; }
    };
    // A ring of four slots, written in turn; m_nextRecentDate is the slot the next new date
    // overwrites. Both are mutable because dateTime() is const.
    mutable std::array<RecentDate, 4> m_recentDates;
    mutable size_t m_nextRecentDate = 0;
};

// Texts without '&' need no decoding and are taken as UTF-8 directly; otherwise entity and
// character references are decoded, and a bad one ends the read naming the element.
QString Reading::text(const pugi::xml_node &node) const
{
    const char *raw = node.child_value();
    if (!std::strchr(raw, '&'))
        return QString::fromUtf8(raw);
    return XmlSource::decodeReferences(raw, QStringLiteral("in <%1>").arg(QString::fromUtf8(node.name())),
                                       QStringLiteral("plan files"),
                                       [&](const QString &message) { damaged(node, message); });
}

// Builds a message such as "<Duration> of task UID 5 is "abc", not a duration such as PT8H0M0S",
// with the value cut to 40 characters so a huge text does not flood it.
void Reading::badValue(const pugi::xml_node &node, const QString &owner, const char *expected) const
{
    damaged(node, QStringLiteral("<%1> of %2 is \"%3\", not %4")
                      .arg(QString::fromUtf8(node.name()), owner,
                           QString::fromUtf8(node.child_value()).left(40), QString::fromLatin1(expected)));
}

// Keeps an element planhost has no member for, as it came: its text, or
// the elements inside it.
void Reading::keep(FieldValues &into, const pugi::xml_node &node, const FieldValues::Name &name, int depth) const
{
    // Project XML nests a few levels deep; a file nesting far deeper is no plan.
    constexpr int MaxDepth = 32;
    // A depth of 33 or more ends the read, which also bounds the recursion below.
    if (depth > MaxDepth)
        damaged(node, QStringLiteral("<%1> is nested more deeply than any plan's elements").arg(QString::fromUtf8(node.name())));
    // One walk over the children finds both an element inside and the text
    // (child_value()'s: the first text or CDATA child).
    const char *raw = nullptr;
    // The first element child switches to group mode: it and every later element sibling are kept
    // as a group, and any text among them is dropped.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        const pugi::xml_node_type type = child.type();
        if (type == pugi::node_element) {
            FieldValues children;
            // Continues from the element just found rather than from the first child, so the text
            // nodes before it have already been looked at.
            for (; child; child = child.next_sibling()) {
                if (child.type() == pugi::node_element)
                    keep(children, child, FieldValues::Name(child.name()), depth + 1);
            }
            into.appendGroup(name.text(), children);
            return;
        }
        if (!raw && (type == pugi::node_pcdata || type == pugi::node_cdata))
            raw = child.value();
    }
    // An empty element such as <Notes/> is kept with an empty value, not dropped.
    if (!raw)
        raw = "";
    // Only a value containing '&' goes through text(), which decodes references; others are stored
    // as raw UTF-8 without a QString round trip.
    if (std::strchr(raw, '&'))
        into.append(name.text(), text(node));
    else
        into.appendUtf8(name, raw);
}

// Keeps a child element of a part unless the writer makes it from the model
// or gives it anyway (its default); known is what the schema says of it.
void Reading::keepUnwritten(FieldValues &into, const pugi::xml_node &child, std::string_view name,
                            const MspdiSchema::Element *known) const
{
    // Three cases. A name the schema does not know is kept under its own name. A known element the
    // writer makes is dropped. A known, unwritten element is dropped only when its trimmed text
    // equals a non-empty schema default, and is kept otherwise.
    if (!known)
        keep(into, child, FieldValues::Name(name));
    else if (!known->written
             && (known->defaultValue.empty() || trimmed(child.child_value()) != known->defaultValue))
        keep(into, child, known->name);
}

// Keeps each child element of a part that the writer does not make from
// the model.
void Reading::keepUnwritten(FieldValues &into, MspdiSchema::Part part, const pugi::xml_node &node) const
{
    // Only element children are considered; comments, text and processing instructions inside the
    // part are skipped.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string_view name = child.name();
        keepUnwritten(into, child, name, MspdiSchema::element(part, name));
    }
    // squeeze() is called only once something has been kept, so parts with nothing kept are left
    // untouched.
    if (!into.isEmpty())
        into.squeeze();
}

// Accepts an optional '-' and decimal digits only. "+5", "7.0", "" and values beyond int's range
// (from_chars reports result_out_of_range) all end the read.
int Reading::integer(const pugi::xml_node &node, const QString &owner) const
{
    const std::string_view value = trimmed(node.child_value());
    int result = 0;
    // from_chars reads nothing before the first digit, so surrounding whitespace must already be
    // gone; trimmed() does that above.
    const auto parsed = std::from_chars(value.data(), value.data() + value.size(), result);
    // The ptr check rejects trailing text, so "12abc" fails even though "12" parses.
    if (value.empty() || parsed.ec != std::errc() || parsed.ptr != value.data() + value.size())
        badValue(node, owner, "a whole number");
    return result;
}

// Rounds to the nearest whole number, halves away from zero: 21.73 gives 22 and 2.5 gives 3.
int Reading::roundedWhole(const pugi::xml_node &node, const QString &owner) const
{
    // Other writers give some header values with decimals (21.73 days a
    // month); the plan holds whole numbers of them.
    const double value = real(node, owner);
    // The ±1e6 bound keeps lround's result inside int before the callers check their own, narrower
    // ranges.
    if (value < -1e6 || value > 1e6)
        badValue(node, owner, "a number a plan can hold");
    return int(std::lround(value));
}

// Accepts decimals and exponents such as "1e3". "inf" and "nan" parse but are refused by isfinite,
// so later arithmetic never sees them.
double Reading::real(const pugi::xml_node &node, const QString &owner) const
{
    const std::string_view value = trimmed(node.child_value());
    double result = 0;
    const auto parsed = std::from_chars(value.data(), value.data() + value.size(), result);
    if (value.empty() || parsed.ec != std::errc() || parsed.ptr != value.data() + value.size()
        || !std::isfinite(result))
        badValue(node, owner, "a number");
    return result;
}

// Only the exact texts "1", "true", "0" and "false" count; "True" or "yes" end the read, since
// badValue does not return.
bool Reading::boolean(const pugi::xml_node &node, const QString &owner) const
{
    const std::string_view value = trimmed(node.child_value());
    if (value == "1" || value == "true")
        return true;
    if (value == "0" || value == "false")
        return false;
    badValue(node, owner, "0 or 1");
}

// Minutes are parsed by MspdiFormat::parseDuration, so "PT7H30M0S" gives 450. Values DurationValue
// says no plan can hold are refused, too.
double Reading::duration(const pugi::xml_node &node, const QString &owner) const
{
    const std::optional<double> minutes = MspdiFormat::parseDuration(node.child_value());
    if (!minutes)
        badValue(node, owner, "a duration such as PT8H0M0S");
    if (DurationValue::beyondAnyPlan(*minutes))
        badValue(node, owner, "a duration a plan can hold");
    return *minutes;
}

// An empty element gives an invalid QDateTime and is not an error; callers treat that as "no
// date".
QDateTime Reading::dateTime(const pugi::xml_node &node, const QString &owner) const
{
    const std::string_view text = trimmed(node.child_value());
    if (text.empty())
        return {};
    // A task gives the same few dates again and again (its start as early,
    // late and manual start too), and a local date costs a time-zone lookup.
    for (const RecentDate &recent : m_recentDates) {
        // A slot with size 0 has never been filled, so an empty text can never match it (and empty
        // texts returned earlier anyway).
        if (recent.size > 0 && recent.holds(text))
            return recent.value;
    }
    // Only a text that none of the four slots holds reaches the parse and its time-zone lookup.
    const std::optional<QDateTime> value = MspdiFormat::parseDateTime(text);
    if (!value)
        badValue(node, owner, "a date such as 2014-10-17T08:00:00");
    RecentDate &kept = m_recentDates[m_nextRecentDate];
    // A text longer than 32 characters is returned uncached, and the ring does not advance, so the
    // slot keeps its current date.
    if (text.size() <= kept.text.size()) {
        std::copy(text.begin(), text.end(), kept.text.begin());
        kept.size = text.size();
        kept.value = *value;
        // The fifth new date overwrites the first: slots are reused in order 0, 1, 2, 3, 0, ...
        m_nextRecentDate = (m_nextRecentDate + 1) % m_recentDates.size();
    }
    return *value;
}

// Reads the project's own children in file order; a repeated element overwrites the earlier value.
void Reading::readHeader(const pugi::xml_node &root)
{
    const QString owner = QStringLiteral("the project");
    // Starts from WorkTime's defaults, so any of the three values the file leaves out keeps its
    // default.
    WorkTime workTime;
    for (const pugi::xml_node &child : root.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (is(child, "Name")) {
            m_builder.project().setName(text(child));
        } else if (is(child, "Title")) {
            m_builder.project().setTitle(text(child));
        } else if (is(child, "StartDate")) {
            m_builder.project().setStart(dateTime(child, owner));
        } else if (is(child, "MinutesPerDay")) {
            workTime.minutesPerDay = roundedWhole(child, owner);
            // After rounding, a value must be 1 to 1440 minutes, one whole day; 1440.4 rounds to
            // 1440 and passes, while 0.4 rounds to 0 and fails.
            if (workTime.minutesPerDay <= 0 || workTime.minutesPerDay > 24 * 60)
                badValue(child, owner, "a number of minutes from 1 to 1440");
        } else if (is(child, "MinutesPerWeek")) {
            workTime.minutesPerWeek = roundedWhole(child, owner);
            if (workTime.minutesPerWeek <= 0 || workTime.minutesPerWeek > 7 * 24 * 60)
                badValue(child, owner, "a number of minutes from 1 to 10080");
        } else if (is(child, "DaysPerMonth")) {
            workTime.daysPerMonth = roundedWhole(child, owner);
            if (workTime.daysPerMonth <= 0 || workTime.daysPerMonth > 31)
                badValue(child, owner, "a number of days from 1 to 31");
        } else if (is(child, "DurationFormat")) {
            // A code with no unit of its own (21, 53 or an unknown number) leaves the project's
            // default unit as it was.
            if (const auto unit = MspdiFormat::unitOfCode(integer(child, owner)))
                m_builder.project().setDefaultDurationUnit(*unit);
        } else if (is(child, "NewTasksEstimated")) {
            m_builder.project().setNewTasksEstimated(boolean(child, owner));
        } else if (is(child, "ScheduleFromStart")) {
            m_builder.project().setScheduleFromStart(boolean(child, owner));
        } else if (is(child, "FinishDate")) {
            // The plan's own finish when it is scheduled from it; otherwise
            // the finish its last calculation found, kept until the next.
            m_builder.project().setFinish(dateTime(child, owner));
        } else if (is(child, "CalendarUID")) {
            m_builder.project().setCalendarUid(integer(child, owner));
        }
    }
    // Set once, after the loop, so the checked values are stored together.
    m_builder.project().setWorkTime(workTime);
    // Header children the writer does not make from the model are kept on the project for writing
    // back.
    keepUnwritten(m_builder.project().fields(), MspdiSchema::Part::Project, root);
}

// Reads one <PredecessorLink>. The type, lag and lag unit keep TaskLink's defaults when absent,
// but a link without <PredecessorUID> ends the read.
TaskLink Reading::readLink(const pugi::xml_node &node, const QString &owner) const
{
    TaskLink link;
    bool haveUid = false;
    int lagTenths = 0;
    for (const pugi::xml_node &child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (is(child, "PredecessorUID")) {
            link.predecessorUid = integer(child, owner);
            haveUid = true;
        } else if (is(child, "Type")) {
            const int type = integer(child, owner);
            // 0 to 3 are the four LinkType values, cast directly, so their order must match the
            // file's codes.
            if (type < 0 || type > 3)
                badValue(child, owner, "a link type from 0 to 3");
            link.type = LinkType(type);
        } else if (is(child, "LinkLag")) {
            lagTenths = integer(child, owner);
        } else if (is(child, "LagFormat")) {
            if (const auto unit = MspdiFormat::unitOfCode(integer(child, owner)))
                link.lagUnit = *unit;
        }
    }
    // The check comes after the loop, so <PredecessorUID> may appear anywhere among the link's
    // children.
    if (!haveUid)
        damaged(node, QStringLiteral("a link of %1 names no predecessor").arg(owner));
    // Lags are kept in tenths of a minute (tenths of a percent for percent lags).
    link.lag = lagTenths / 10.0;
    // Worked example: <LinkLag>4800</LinkLag> gives a lag of 480.0 minutes, 8 hours, in the lag's
    // unit.
    return link;
}

// Reads one task in two passes: the first finds the UID so that every later message can name the
// task, and the second reads and keeps each child. The task is then adjusted and handed to the
// builder, which may still refuse it.
void Reading::readTask(const pugi::xml_node &node)
{
    Task task;
    bool haveUid = false;
    bool haveId = false;
    bool haveEstimated = false;
    int durationCode = -1;
    bool haveDuration = false;
    pugi::xml_node levelNode;
    // Stops at the first <UID>; a second one is seen only by the main walk below and kept, not
    // read.
    for (const pugi::xml_node &child : node.children()) {
        if (child.type() == pugi::node_element && is(child, "UID")) {
            task.uid = integer(child, QStringLiteral("a task"));
            haveUid = true;
            break;
        }
    }
    // Without a UID the task cannot be linked or assigned to, so the read ends.
    if (!haveUid)
        damaged(node, QStringLiteral("a task has no <UID>"));
    const QString owner = QStringLiteral("task UID %1").arg(task.uid);

    // One walk over the children: each is looked up once, read into its
    // member, and kept unless the writer makes it.
    const bool projectSummary = task.uid == PlanBuilder::ProjectSummaryUid;
    // Children are handled in file order, so a repeated element overwrites the earlier value of
    // its member, except links, which accumulate.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string_view name = child.name();
        // One hash lookup gives both how the child is read and what the schema says of it.
        const TaskChild *known = taskChildren().find(name);
        switch (known ? known->field : TaskField::None) {
        case TaskField::None:
            break;
        case TaskField::Date:
            task.*known->date = dateTime(child, owner);
            break;
        case TaskField::Flag:
            task.*known->flag = boolean(child, owner);
            break;
        case TaskField::Slack:
            // Slack comes in tenths of a minute: 4800 becomes 480 minutes.
            task.*known->slack = real(child, owner) / 10.0;
            break;
        case TaskField::CalendarUid:
            task.calendarUid = integer(child, owner);
            break;
        case TaskField::ConstraintType: {
            const int type = integer(child, owner);
            // Codes outside the ConstraintType values are refused before the cast.
            if (!isConstraintTypeCode(type))
                badValue(child, owner, "a constraint type from 0 to 7");
            task.constraintType = ConstraintType(type);
            break;
        }
        case TaskField::Duration:
            task.duration.minutes = duration(child, owner);
            haveDuration = true;
            break;
        case TaskField::DurationFormat:
            durationCode = integer(child, owner);
            break;
        case TaskField::Estimated:
            task.duration.estimated = boolean(child, owner);
            haveEstimated = true;
            break;
        case TaskField::Id:
            task.id = integer(child, owner);
            // Predecessor texts name tasks by ID: links to a task with an
            // ID they cannot name could be neither shown nor joined.
            if (task.id < 0 || task.id > PredecessorText::MaxTaskId)
                badValue(child, owner, "a task ID");
            haveId = true;
            break;
        case TaskField::Name:
            task.name = text(child);
            break;
        case TaskField::OutlineLevel:
            task.outlineLevel = integer(child, owner);
            // isOutlineLevel bounds the value here; the builder checks later that a task's level
            // is at least 1, once levels written from 0 have been shifted.
            if (!PlanBuilder::isOutlineLevel(task.outlineLevel))
                badValue(child, owner, "an outline level");
            // Remembered so a later shift past MaxOutlineLevel can name this element.
            levelNode = child;
            break;
        case TaskField::PercentComplete:
            task.percentComplete = integer(child, owner);
            if (task.percentComplete < 0 || task.percentComplete > 100)
                badValue(child, owner, "a percentage from 0 to 100");
            break;
        case TaskField::PredecessorLink:
            task.predecessors << readLink(child, owner);
            break;
        }
        // Every element child goes through keepUnwritten, including the ones just read. Those the
        // writer makes are dropped there, and the rest gather in the shared m_taskKept until
        // take() hands them to the task.
        keepUnwritten(m_taskKept, child, name, known ? (projectSummary ? known->inSummary : known->inTask) : nullptr);
    }
    // Must run before the early return below, so the project summary's kept values leave
    // m_taskKept too and are not mixed into the next task.
    task.fields = m_taskKept.take();

    // The summary task skips the outline shift, the ID default and the duration handling below;
    // the project also keeps its fields for writing back.
    if (projectSummary) {
        m_builder.addProjectSummary(task);
        m_builder.project().setSummaryTaskFields(task.fields);
        return;
    }
    // For a blank row, the filtered fields gathered above are replaced by every child except UID,
    // ID and IsNull, which the writer gives from the slot itself.
    if (task.blank) {
        // A blank row's placeholder values mean nothing, but are its file's:
        // kept whole, to be written back as they came.
        task.fields = FieldValues();
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_element && !is(child, "UID") && !is(child, "ID") && !is(child, "IsNull"))
                keep(task.fields, child);
        }
    }
    // Some writers give every task a constraint date, 1970-01-01 where the
    // constraint needs none; it means nothing there.
    if (!constraintNeedsDate(task.constraintType))
        task.constraintDate = {};
    // Blank rows keep their level unchanged; any other task moves one level deeper, so level 0
    // becomes 1.
    if (m_topLevelAtZero && !task.blank) {
        // Refused at MaxOutlineLevel, because the shift would take the level past the highest a
        // plan allows.
        if (task.outlineLevel >= PlanBuilder::MaxOutlineLevel)
            badValue(levelNode, owner, "an outline level");
        ++task.outlineLevel;
    }
    // A task without <ID> takes the next row number; with 4 rows already built it gets ID 5.
    if (!haveId)
        task.id = m_builder.rowCount() + 1;
    PlanBuilder::Outcome outcome = PlanBuilder::Outcome::Added;
    if (task.blank) {
        outcome = m_builder.addBlankSlot(task.uid, task.id, task.fields);
    } else {
        // Some writers give no duration, only the dates.
        if (!haveDuration)
            task.duration.minutes = workBetween(task);
        // With no <DurationFormat>, durationCode stays -1; like 21, 53 or an unknown code it
        // yields no unit, so the project's default unit is used.
        const std::optional<DurationUnit> unit = MspdiFormat::unitOfCode(durationCode);
        task.duration.unit = unit ? *unit : m_builder.project().defaultDurationUnit();
        // An explicit <Estimated> wins over what the format code implies.
        if (!haveEstimated)
            task.duration.estimated = MspdiFormat::isEstimatedCode(durationCode);
        // "No unit of its own" is kept to be written again while it holds.
        if (!unit && MspdiFormat::codeKeeping(durationCode, task.duration.unit, task.duration.estimated,
                                              task.duration.unit) == durationCode)
            task.fields.append("DurationFormat", QString::number(durationCode));
        // The builder returns an outcome instead of failing itself, so the read can end naming
        // this task's element.
        outcome = m_builder.addTask(task);
    }
    switch (outcome) {
    case PlanBuilder::Outcome::Added:
        break;
    // damaged() never returns, so this case does not fall into the next one.
    case PlanBuilder::Outcome::DuplicateUid:
        damaged(node, QStringLiteral("two tasks have UID %1").arg(task.uid));
    case PlanBuilder::Outcome::OutlineLevelOutOfRange:
        // The element's value is 0 to 1000 by now; a task needs 1 or more.
        badValue(node.child("OutlineLevel"), owner, "an outline level of 1 or more");
    }
}

// Reads one resource. Blank, unnamed and built-in rows are kept whole instead of becoming
// resources; other resources keep only the children the writer does not make.
void Reading::readResource(const pugi::xml_node &node)
{
    Resource resource;
    bool haveUid = false;
    bool blank = false;
    for (const pugi::xml_node &child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (is(child, "UID")) {
            resource.uid = integer(child, QStringLiteral("a resource"));
            haveUid = true;
        } else if (is(child, "ID")) {
            resource.id = integer(child, QStringLiteral("a resource"));
        } else if (is(child, "Name")) {
            resource.name = text(child);
        } else if (is(child, "IsNull")) {
            blank = boolean(child, QStringLiteral("a resource"));
        } else if (is(child, "CalendarUID")) {
            resource.calendarUid = integer(child, QStringLiteral("a resource"));
        }
    }
    // A resource naming a shared calendar UID takes the next calendar of that UID in file order.
    // With twins {2, 4}, the first such resource keeps 2, and the second and any later ones get 4,
    // because the index is capped at the list's end.
    if (const auto twins = m_calendarTwins.constFind(resource.calendarUid); twins != m_calendarTwins.constEnd())
        resource.calendarUid = twins->at(std::min(m_calendarTwinsNamed[resource.calendarUid]++, int(twins->size()) - 1));
    // The UID check comes after the loop, so <UID> may appear anywhere among the children.
    if (!haveUid)
        damaged(node, QStringLiteral("a resource has no <UID>"));
    // Blank and built-in rows count here as well, so two rows of one UID end the read whatever
    // their kind.
    if (m_resourceByUid.contains(resource.uid))
        damaged(node, QStringLiteral("two resources have UID %1").arg(resource.uid));
    // The index stored is the resource count at this moment; the UID is recorded before the row is
    // known to become a resource.
    m_resourceByUid.insert(resource.uid, int(m_builder.project().resources().size()));
    // The built-in resource (UID 0, which some writers name "Unassigned" in
    // their language) and blank resource rows name nobody: they are kept
    // whole, to be saved as they came.
    if (blank || resource.name.isEmpty() || resource.uid == 0) {
        // Every element child is kept as it came, including UID and name, so the row can be saved
        // unchanged.
        FieldValues whole;
        for (const pugi::xml_node &child : node.children()) {
            if (child.type() == pugi::node_element)
                keep(whole, child);
        }
        // The writer gives a plan the plain built-in resource anyway.
        if (whole != MspdiSchema::builtInResource()) {
            // Copied out, appended and set back, since only the setter is used to change the
            // project's list.
            QList<FieldValues> unnamed = m_builder.project().unnamedResources();
            unnamed << whole;
            m_builder.project().setUnnamedResources(unnamed);
        }
        return;
    }
    keepUnwritten(resource.fields, MspdiSchema::Part::Resource, node);
    m_builder.project().appendResource(resource);
}

// Reads one assignment after all tasks and resources are in, so the resource lookup below sees
// every resource.
void Reading::readAssignment(const pugi::xml_node &node)
{
    const QString owner = QStringLiteral("an assignment");
    int taskUid = -1;
    int uid = -1;
    // -65535 is the default, so an assignment without <ResourceUID> goes the same way as one to
    // the unassigned resource.
    int resourceUid = -65535;
    double units = 1.0;
    // -1 means the file gave no <Work>; it is passed on as is, while a missing <Units> means 1.0.
    double work = -1;
    for (const pugi::xml_node &child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (is(child, "TaskUID"))
            taskUid = integer(child, owner);
        else if (is(child, "UID"))
            uid = integer(child, owner);
        else if (is(child, "ResourceUID"))
            resourceUid = integer(child, owner);
        else if (is(child, "Units"))
            units = real(child, owner);
        else if (is(child, "Work"))
            work = duration(child, owner);
    }
    // Unassigned tasks carry an assignment to resource -65535, which the
    // project does not have: the task keeps it whole (but for the task's
    // UID, which may change), to be saved as it came.
    if (!m_builder.project().resourceByUid(resourceUid)) {
        // Every child except TaskUID is kept, and the builder attaches the result to the task by
        // its UID.
        FieldValues whole;
        for (const pugi::xml_node &child : node.children()) {
            if (child.type() == pugi::node_element && std::strcmp(child.name(), "TaskUID") != 0)
                keep(whole, child);
        }
        m_builder.addUnusedAssignment(taskUid, whole);
        return;
    }
    // Fields start empty, and keepUnwritten below fills them with the children the writer does not
    // make.
    Assignment assignment{resourceUid, units, work, uid, {}};
    keepUnwritten(assignment.fields, MspdiSchema::Part::Assignment, node);
    m_builder.addAssignment(taskUid, assignment);
}

// Walks the task section once before the tasks are read. It answers false as soon as a task has
// UID 0, the project summary, and otherwise true when some non-blank task gives OutlineLevel 0.
bool Reading::topLevelAtZero(const pugi::xml_node &tasks)
{
    bool taskAtZero = false;
    XmlSource::Items items(m_xml, tasks, "Task");
    while (const pugi::xml_node node = items.next()) {
        // Only the text is compared: a UID written as "00" is not taken as the summary here.
        if (trimmed(node.child("UID").child_value()) == "0")
            return false;
        const std::string_view blank = trimmed(node.child("IsNull").child_value());
        // Blank rows are skipped: a blank row at level 0 alone does not make the whole plan shift.
        if (trimmed(node.child("OutlineLevel").child_value()) == "0" && blank != "1" && blank != "true")
            taskAtZero = true;
    }
    return taskAtZero;
}

// A missing node reads as empty text, so a missing date element gives an invalid QDate rather than
// an error.
QDate Reading::date(const pugi::xml_node &node, const QString &owner) const
{
    const QDateTime value = dateTime(node, owner);
    return value.isValid() ? value.date() : QDate();
}

// Takes exactly "HH:MM:SS" and returns minutes after midnight, dropping seconds: "17:30:45" gives
// 1050.
int Reading::timeOfDay(const pugi::xml_node &node, const QString &owner, bool endOfDay) const
{
    const std::string_view value = trimmed(node.child_value());
    int hours = 0, minutes = 0, seconds = 0;
    // The length and colon checks come first, so each from_chars reads two fixed digits; "8:00:00"
    // fails on length.
    const bool parsed = value.size() == 8 && value[2] == ':' && value[5] == ':'
                        && std::from_chars(value.data(), value.data() + 2, hours).ptr == value.data() + 2
                        && std::from_chars(value.data() + 3, value.data() + 5, minutes).ptr == value.data() + 5
                        && std::from_chars(value.data() + 6, value.data() + 8, seconds).ptr == value.data() + 8;
    // Hours above 23 are refused, so "24:00:00" ends the read; midnight as an end is written
    // "00:00:00".
    if (!parsed || hours > 23 || minutes > 59 || seconds > 59)
        badValue(node, owner, "a time such as 08:00:00");
    // Used as an end, "00:00:00" gives 1440, so 16:00 to 00:00 is a valid period of 480 minutes.
    const int result = hours * 60 + minutes;
    // A period that ends at midnight ends with the day.
    return endOfDay && result == 0 ? 24 * 60 : result;
}

// Reads the <WorkingTime> entries under node in minutes after midnight. A null node gives an empty
// list, and an entry missing either end is skipped.
QList<WorkingPeriod> Reading::readWorkingTimes(const pugi::xml_node &node, const QString &owner) const
{
    QList<WorkingPeriod> periods;
    for (const pugi::xml_node &time : node.children("WorkingTime")) {
        WorkingPeriod period;
        bool haveFrom = false, haveTo = false;
        for (const pugi::xml_node &child : time.children()) {
            if (is(child, "FromTime")) {
                period.from = timeOfDay(child, owner, false);
                haveFrom = true;
            } else if (is(child, "ToTime")) {
                period.to = timeOfDay(child, owner, true);
                haveTo = true;
            }
        }
        if (!haveFrom || !haveTo)
            continue;
        // A zero-length period is refused too: 09:00 to 09:00 ends the read.
        if (period.to <= period.from)
            damaged(time, QStringLiteral("a working time of %1 ends before it starts").arg(owner));
        periods << period;
    }
    // Sorted by start so overlaps need only be checked between neighbours.
    std::sort(periods.begin(), periods.end(), [](const WorkingPeriod &a, const WorkingPeriod &b) { return a.from < b.from; });
    // Periods that touch are allowed: 08:00–12:00 then 12:00–17:00 passes, while 08:00–12:00 then
    // 11:00–13:00 fails because 660 < 720.
    for (qsizetype i = 1; i < periods.size(); ++i) {
        if (periods[i].from < periods[i - 1].to)
            damaged(node, QStringLiteral("working times of %1 overlap").arg(owner));
    }
    return periods;
}

// Builds one calendar: UID, name and base, then week days, exceptions and work weeks. It leaves
// UID clashes and broken base chains to readCalendars.
Calendar Reading::readCalendar(const pugi::xml_node &node) const
{
    Calendar calendar;
    const pugi::xml_node uid = node.child("UID");
    // damaged() does not return, so the integer() call below always has a node.
    if (!uid)
        damaged(node, QStringLiteral("a calendar has no <UID>"));
    calendar.uid = integer(uid, QStringLiteral("a calendar"));
    const QString owner = QStringLiteral("calendar UID %1").arg(calendar.uid);
    bool isBase = false;
    if (const pugi::xml_node base = node.child("IsBaseCalendar"))
        isBase = boolean(base, owner);
    if (const pugi::xml_node name = node.child("Name"))
        calendar.name = text(name);
    if (const pugi::xml_node base = node.child("BaseCalendarUID"))
        calendar.baseUid = integer(base, owner);
    // A calendar marked as a base, or one based on itself, gets no base; the loop in readCalendars
    // then has nothing to follow for it.
    if (isBase || calendar.baseUid == calendar.uid) {
        // -1 is what the writer gives a base calendar; another number (some
        // versions write 0) is kept.
        if (const pugi::xml_node base = node.child("BaseCalendarUID"); base && trimmed(base.child_value()) != "-1")
            calendar.fields.append("BaseCalendarUID", text(base));
        calendar.baseUid = -1;
    }
    // Runs before the days are read, so unwritten children are stored in the fields ahead of any
    // week-day entries kept below.
    keepUnwritten(calendar.fields, MspdiSchema::Part::Calendar, node);

    // A day without <DayWorking> keeps CalendarDay's default; a working day without periods takes
    // the standard periods.
    auto readDay = [&](const pugi::xml_node &day) {
        CalendarDay result;
        const pugi::xml_node working = day.child("DayWorking");
        if (!working)
            return result;
        if (!boolean(working, owner))
            return CalendarDay::nonWorking();
        QList<WorkingPeriod> periods = readWorkingTimes(day.child("WorkingTimes"), owner);
        return CalendarDay::working(periods.isEmpty() ? CalendarDay::standardPeriods() : periods);
    };
    // Exceptions kept as week-day entries of type 0 (older files); newer
    // files hold them under <Exceptions> as well, which then win.
    QList<CalendarException> dayExceptions;
    for (const pugi::xml_node &day : node.child("WeekDays").children("WeekDay")) {
        const pugi::xml_node type = day.child("DayType");
        if (!type)
            continue;
        // An unreadable <DayType> ends the read; one that is missing skips the entry.
        const int dayType = integer(type, owner);
        // Codes 1 to 7 fill the weekday slots 0 to 6 in the code's order.
        if (dayType >= 1 && dayType <= 7) {
            calendar.days[dayType - 1] = readDay(day);
        } else if (dayType == 0) {
            const pugi::xml_node period = day.child("TimePeriod");
            CalendarException exception;
            exception.from = date(period.child("FromDate"), owner);
            exception.to = date(period.child("ToDate"), owner);
            const CalendarDay kind = readDay(day);
            exception.working = kind.kind == CalendarDay::Kind::Working;
            exception.periods = kind.periods;
            if (exception.from.isValid() && exception.to.isValid() && exception.from <= exception.to)
                dayExceptions << exception;
        } else {
            badValue(type, owner, "a day type from 0 to 7");
        }
    }
    // When <Exceptions> is present, its entries replace the type-0 week days read above; those are
    // only kept raw for writing back.
    if (const pugi::xml_node exceptions = node.child("Exceptions")) {
        // The week-day form of the exceptions is kept as the file gave it.
        for (const pugi::xml_node &day : node.child("WeekDays").children("WeekDay")) {
            // Compared as trimmed text, so a type "0" entry is kept even when it gave no usable
            // dates.
            if (trimmed(day.child("DayType").child_value()) == "0")
                keep(calendar.fields, day);
        }
        // Unlike the week-day form, an <Exception> without a valid, ordered date range ends the
        // read instead of being dropped.
        for (const pugi::xml_node &entry : exceptions.children("Exception")) {
            CalendarException exception;
            for (const pugi::xml_node &child : entry.children()) {
                if (is(child, "Name")) {
                    exception.name = text(child);
                } else if (is(child, "TimePeriod")) {
                    exception.from = date(child.child("FromDate"), owner);
                    exception.to = date(child.child("ToDate"), owner);
                } else if (is(child, "DayWorking")) {
                    exception.working = boolean(child, owner);
                } else if (is(child, "WorkingTimes")) {
                    exception.periods = readWorkingTimes(child, owner);
                } else if (is(child, "Type")) {
                    const int type = integer(child, owner);
                    if (type < 1 || type > 7)
                        badValue(child, owner, "an exception type from 1 to 7");
                    exception.recurrence = CalendarException::Recurrence(type);
                } else if (is(child, "Occurrences")) {
                    // Negative occurrence counts are raised to 0, and periods below 1 to 1, so a
                    // recurrence always has a step of at least one.
                    exception.occurrences = std::max(0, integer(child, owner));
                } else if (is(child, "Period")) {
                    exception.period = std::max(1, integer(child, owner));
                } else if (is(child, "DaysOfWeek")) {
                    // Only the low seven bits are kept, one per weekday; any higher bits are
                    // discarded.
                    exception.daysOfWeek = integer(child, owner) & 0x7F;
                } else if (is(child, "MonthItem")) {
                    exception.monthItem = integer(child, owner);
                } else if (is(child, "MonthPosition")) {
                    exception.monthPosition = integer(child, owner);
                } else if (is(child, "Month")) {
                    exception.month = integer(child, owner);
                } else if (is(child, "MonthDay")) {
                    exception.monthDay = integer(child, owner);
                } else if (is(child, "EnteredByOccurrences")) {
                    exception.enteredByOccurrences = boolean(child, owner);
                }
            }
            // A working exception without times works the standard periods, as week days do.
            if (exception.working && exception.periods.isEmpty())
                exception.periods = CalendarDay::standardPeriods();
            if (!exception.from.isValid() || !exception.to.isValid() || exception.to < exception.from)
                damaged(entry, QStringLiteral("an exception of %1 has no range of dates").arg(owner));
            calendar.exceptions << exception;
        }
    } else {
        // Without <Exceptions>, the type-0 week days are the calendar's exceptions.
        calendar.exceptions = dayExceptions;
    }
    // Each work week replaces the weekdays it lists for its range of dates; weekdays it does not
    // list keep their defaults.
    for (const pugi::xml_node &entry : node.child("WorkWeeks").children("WorkWeek")) {
        CalendarWorkWeek week;
        week.name = text(entry.child("Name"));
        week.from = date(entry.child("TimePeriod").child("FromDate"), owner);
        week.to = date(entry.child("TimePeriod").child("ToDate"), owner);
        for (const pugi::xml_node &day : entry.child("WeekDays").children("WeekDay")) {
            const pugi::xml_node type = day.child("DayType");
            // A missing <DayType> reads as 0 and is refused, naming the week day itself because
            // there is no type element.
            const int dayType = type ? integer(type, owner) : 0;
            if (dayType < 1 || dayType > 7)
                badValue(type ? type : day, owner, "a day type from 1 to 7");
            week.days[dayType - 1] = readDay(day);
        }
        // A work week with missing or reversed dates is dropped silently, not refused.
        if (week.from.isValid() && week.to.isValid() && week.from <= week.to)
            calendar.workWeeks << week;
    }
    return calendar;
}

// The working minutes from a task's start to its finish in its calendar.
double Reading::workBetween(const Task &task)
{
    // A UID no calendar has means the project's: one entry for all of them.
    const int uid = m_calendarUids.contains(task.calendarUid) ? task.calendarUid : -1;
    // Each calendar is built once and reused, because many tasks without a duration share one.
    auto calendar = m_workingCalendars.find(uid);
    if (calendar == m_workingCalendars.end())
        calendar = m_workingCalendars.insert(uid, WorkingCalendar::of(m_builder.project(), uid));
    // The builder's project already holds the calendars and header here, because run() reads them
    // before any task.
    return double(calendar->workOfSpan(task.start, task.finish));
}

// Reads all calendars, renames shared UIDs, then cuts broken base chains before setting them on
// the project.
void Reading::readCalendars(const pugi::xml_node &section)
{
    QList<Calendar> calendars;
    QHash<int, int> seen;
    int highestUid = 0;
    // The highest UID is tracked over all calendars, so renamed ones take numbers above every UID
    // in the file.
    XmlSource::Items items(m_xml, section, "Calendar");
    while (const pugi::xml_node node = items.next()) {
        calendars << readCalendar(node);
        highestUid = std::max(highestUid, calendars.back().uid);
    }
    // TaskJuggler gives the calendars of two resources of one name the same
    // UID: both are kept, the later one under a UID of its own.
    for (qsizetype at = 0; at < calendars.size(); ++at) {
        // Worked example: UIDs 1, 2, 2, 3 give a highest of 3. The second 2 becomes 4,
        // m_calendarTwins[2] becomes {2, 4}, and a notice is added when notices were given.
        Calendar &calendar = calendars[at];
        if (seen.contains(calendar.uid)) {
            // With the highest UID already at int's maximum, no new UID is free, so the clash ends
            // the read.
            if (highestUid == std::numeric_limits<int>::max())
                damaged(section, QStringLiteral("two calendars have UID %1").arg(calendar.uid));
            QList<int> &twins = m_calendarTwins[calendar.uid];
            if (twins.isEmpty())
                twins << calendar.uid;
            twins << ++highestUid;
            if (m_notices)
                *m_notices << QStringLiteral("Calendar \"%1\" had UID %2 as another calendar has; it is now UID %3.")
                                  .arg(calendar.name).arg(calendar.uid).arg(highestUid);
            calendar.uid = highestUid;
        }
        // Maps each UID, after renaming, to its index in calendars, which the chain walk below
        // uses to follow bases.
        seen.insert(calendar.uid, int(at));
        m_calendarUids.insert(calendar.uid);
    }
    // A base that is missing, or a chain of bases that closes a circle,
    // leaves the calendar on its own.
    for (Calendar &calendar : calendars) {
        // Bases are cut in place, so order matters: with A based on B and B based on A, A's walk
        // reaches A again and A loses its base. When B is walked afterwards, A has no base any
        // more, so B keeps A.
        QList<int> chain{calendar.uid};
        for (int base = calendar.baseUid; base != -1;) {
            const auto found = seen.constFind(base);
            // A base naming a UID no calendar has, or one already in the chain, makes the calendar
            // stand on its own.
            if (found == seen.constEnd() || chain.contains(base)) {
                calendar.baseUid = -1;
                break;
            }
            chain << base;
            base = calendars[*found].baseUid;
        }
    }
    m_builder.project().setCalendars(calendars);
}

// Reads the sections in a fixed order: header, calendars, then tasks and resources as they appear,
// then assignments. Each later step relies on what the earlier ones set.
Project Reading::run()
{
    // A large plan is read a task (resource, ...) at a time, never held
    // whole as a tree.
    const pugi::xml_node root = m_xml.load("Project", {{"Calendars", "Calendar"}, {"Tasks", "Task"},
                                                      {"Resources", "Resource"}, {"Assignments", "Assignment"}});
    // The header comes first, so default duration units and work time are set before any task uses
    // them.
    readHeader(root);
    // Searches only the bytes before the root element's start, where an XML processing instruction
    // would sit, for the manual-calculation marker; without it the plan calculates automatically.
    m_builder.project().setCalculatesAutomatically(
        !m_xml.content().left(m_xml.offsetOf(root)).contains(MspdiSchema::ManualCalculationInstruction));
    // Tasks without a duration take it from their calendar.
    if (const pugi::xml_node calendars = root.child("Calendars"))
        readCalendars(calendars);
    // Tasks and resources are read in the order the file gives their sections.
    for (const pugi::xml_node &section : root.children()) {
        if (section.type() != pugi::node_element)
            continue;
        if (is(section, "Tasks")) {
            // Decided before the tasks are read, because every task's outline level depends on it.
            m_topLevelAtZero = topLevelAtZero(section);
            XmlSource::Items tasks(m_xml, section, "Task");
            // Rows are reserved from the count of <Task> elements in the section.
            m_builder.reserveRows(int(tasks.count()));
            while (const pugi::xml_node node = tasks.next())
                readTask(node);
        } else if (is(section, "Resources")) {
            XmlSource::Items resources(m_xml, section, "Resource");
            while (const pugi::xml_node node = resources.next())
                readResource(node);
        }
    }
    // Read after the loop, whatever the section order, because assignments look up resources and
    // are attached to tasks by UID.
    if (const pugi::xml_node section = root.child("Assignments")) {
        XmlSource::Items assignments(m_xml, section, "Assignment");
        while (const pugi::xml_node node = assignments.next())
            readAssignment(node);
    }
    // finish() ends the builder's work; the adjustment below is made on the returned project.
    Project project = m_builder.finish();
    // A finish that is the tasks' own is no finish of the plan's.
    if (project.scheduleFromStart() && project.finish() == project.tasksFinish())
        project.setFinish(QDateTime());
    return project;
}

} // namespace

// True when the first non-whitespace byte, after an optional UTF-8 byte-order mark, is '<'; an
// empty or all-whitespace head gives false.
bool MspdiReader::looksLikeXml(const QByteArray &head)
{
    // The three bytes are the UTF-8 byte-order mark, skipped so the check sees the first real
    // character.
    qsizetype at = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < head.size() && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n'))
        ++at;
    return at < head.size() && head[at] == '<';
}

// Each call reads with a fresh Reading, so no state is carried from one file to the next; a
// damaged file ends the read through damaged().
Project MspdiReader::read(const QByteArray &content, const QString &fileName, QStringList *notices)
{
    Reading reading(content, fileName, notices);
    return reading.run();
}

} // namespace planhost
