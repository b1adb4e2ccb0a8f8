/*
 * Checks calendars and the schedule calculation on plans read from fuzzed bytes, and counts any
 * reader refusal as a kept promise. checkCalendarBytes tries the same bytes three ways: as Project
 * XML, as MPX, and as raw .mpp calendar data loaded into a base calendar and a calendar derived
 * from it. It runs checkCalendars on each plan that results. There, a Project XML save and read
 * must keep the calendars apart from their names and keep each resource's calendar UID. For UID -1
 * and for each calendar, the working-time arithmetic must also agree with itself.
 * checkScheduleBytes runs conflict detection and the calculation on a read plan, then checks
 * either the dates or that a failure left the plan untouched.
 */
#include "schedulechecks.h"

#include "calendartable.h"
#include "failure.h"
#include "mspdireader.h"
#include "mspdiwriter.h"
#include "planfilechecks.h"
#include "planfileerror.h"
#include "scheduler.h"
#include "workingcalendar.h"

namespace vantor::fuzz {

using planhost::Project;

namespace {

const QString InputName = QStringLiteral("fuzzed plan");

// The plan in the bytes, or false when the reader refuses them.
bool read(PlanFormat format, const QByteArray &bytes, Project *project)
{
    try {
        *project = readPlan(format, bytes, InputName);
    } catch (const planhost::PlanFileError &) {
        return false;
    }
    return true;
}

// The calendars without their names and their exceptions' names, which a
// save cleans of characters XML cannot hold (some readers let them in).
QList<planhost::Calendar> withoutNames(QList<planhost::Calendar> calendars)
{
    // The list is taken by value, so clearing names never touches the project's own calendars.
    for (planhost::Calendar &calendar : calendars) {
        calendar.name.clear();
        for (planhost::CalendarException &exception : calendar.exceptions)
            exception.name.clear();
    }
    return calendars;
}

// Calendars survive a save, and their working-time arithmetic holds.
QString checkCalendars(const Project &project)
{
    Project again;
    try {
        again = planhost::MspdiReader::read(planhost::MspdiWriter::toXml(project), QStringLiteral("saved plan"));
    } catch (const planhost::PlanFileError &error) {
        return QStringLiteral("calendars save as a file that cannot be opened: %1").arg(error.description());
    }
    // A plan without calendars has the standard one, which a save writes out.
    const QList<planhost::Calendar> before = project.calendars().isEmpty() ? QList{planhost::Calendar::standard()}
                                                                           : project.calendars();
    // Compared whole and in order once names are cleared on both sides, so any other field
    // difference, reordering or change in count is reported.
    if (withoutNames(again.calendars()) != withoutNames(before))
        return QStringLiteral("calendars changed on saving");
    for (const planhost::Resource &resource : project.resources()) {
        const planhost::Resource *saved = again.resourceByUid(resource.uid);
        // A resource missing after the save is not reported; only one that survives with a
        // different calendar UID is.
        if (saved && saved->calendarUid != resource.calendarUid)
            return QStringLiteral("resource UID %1 lost its calendar on saving").arg(resource.uid);
    }

    using Moment = planhost::WorkingCalendar::Moment;
    // A fixed starting moment keeps every run reproducible; each calendar searches for its first
    // working time from it.
    const Moment start = planhost::WorkingCalendar::moment(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    // UID -1 is checked alongside each calendar's own UID, so even a plan with no calendars gets
    // one arithmetic run.
    QList<int> uids{-1};
    for (const planhost::Calendar &calendar : project.calendars())
        uids << calendar.uid;
    for (int uid : uids) {
        const planhost::WorkingCalendar calendar = planhost::WorkingCalendar::of(project, uid);
        try {
            const Moment begin = calendar.nextWorkStart(start);
            // Three amounts are tried: one minute, 480 minutes and 7 × 1440 = 10080 minutes.
            // Example: if adding 480 minutes from begin reaches end, workBetween(begin, end) must
            // be exactly 480, and addWork(end, -480) must land at or before begin, never after it.
            for (qint64 minutes : {1LL, 480LL, 7 * 1440LL}) {
                const Moment end = calendar.addWork(begin, minutes);
                if (calendar.workBetween(begin, end) != minutes)
                    return QStringLiteral("calendar %1: %2 minutes added measure %3").arg(uid).arg(minutes).arg(calendar.workBetween(begin, end));
                if (calendar.addWork(end, -minutes) > begin)
                    return QStringLiteral("calendar %1: %2 minutes back do not reach the start").arg(uid).arg(minutes);
            }
        } catch (const vantor::Failure &failure) {
            // A failure is allowed during arithmetic on fuzzed calendars, but only with a reason.
            // It ends that calendar's run, and the next UID is still checked.
            if (failure.description().isEmpty())
                return QStringLiteral("calendar %1: a failure without a reason").arg(uid);
        }
    }
    return {};
}

} // namespace

QString checkCalendarBytes(const QByteArray &bytes)
{
    // The bytes as Project XML, as MPX text (base and resource calendars),
    // and as the calendar data of a binary .mpp file, of a base calendar and
    // of one derived from it.
    Project project;
    // The same project variable is reused. A refused read leaves it as it was but returns false,
    // so a stale project is never checked again.
    if (read(PlanFormat::Mspdi, bytes, &project)) {
        if (const QString problem = checkCalendars(project); !problem.isEmpty())
            return problem;
    }
    if (read(PlanFormat::Mpx, bytes, &project)) {
        if (const QString problem = checkCalendars(project); !problem.isEmpty())
            return QStringLiteral("MPX: ") + problem;
    }
    // The outcome of both reads is not tested; the two calendars are checked with whatever they
    // hold afterwards. The derived one names UID 1, the base, as its base.
    planhost::Calendar base = planhost::Calendar::standard(1);
    planhost::mpp::CalendarTable::readCalendarData(bytes, true, base);
    planhost::Calendar derived;
    derived.uid = 2;
    derived.name = QStringLiteral("derived");
    derived.baseUid = 1;
    planhost::mpp::CalendarTable::readCalendarData(bytes, false, derived);
    Project binary;
    binary.setCalendars({base, derived});
    // A single resource gives the save check a resource whose calendar UID must survive.
    binary.appendResource({1, 1, QStringLiteral("resource"), 2});
    if (const QString problem = checkCalendars(binary); !problem.isEmpty())
        return QStringLiteral(".mpp calendar data: ") + problem;
    return {};
}

QString checkScheduleBytes(PlanFormat format, const QByteArray &bytes)
{
    Project project;
    if (!read(format, bytes, &project))
        return {};
    // The copy is taken before conflicts and calculate both run, so a failure in either can be
    // checked for leaving the plan unchanged. The result of conflicts is discarded.
    const Project before = project;
    try {
        planhost::Scheduler::conflicts(project);
        planhost::Scheduler::calculate(project);
    } catch (const vantor::Failure &failure) {
        if (failure.description().isEmpty())
            return QStringLiteral("the calculation failed without a reason");
        // A failure that has a reason keeps the promise only if the plan still equals the copy.
        if (!(project == before))
            return QStringLiteral("a failed calculation changed the plan");
        return {};
    }
    if (!project.indexesAreConsistent())
        return QStringLiteral("the calculation left the plan's indexes out of step");
    for (const planhost::Task &task : project.tasks()) {
        // Blank and manually scheduled tasks are skipped. Every other task needs a valid start and
        // finish, with the finish not before the start, so a task whose finish equals its start
        // passes.
        if (task.blank || task.manual)
            continue;
        if (!task.start.isValid() || !task.finish.isValid() || task.finish < task.start)
            return QStringLiteral("task UID %1 calculated from %2 to %3")
                .arg(task.uid)
                .arg(task.start.toString(Qt::ISODate), task.finish.toString(Qt::ISODate));
    }
    return {};
}

} // namespace vantor::fuzz
