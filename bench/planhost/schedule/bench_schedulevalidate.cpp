// The calculation against the desktop application itself: every plan file
// it saved under ../shared/plans and ../shared/mpp is read, every
// automatically scheduled task is moved a week later, the plan is
// calculated, and each task's Start and Finish are compared to the minute
// with the dates the file holds. Prints per file and in total how many
// match, and every mismatch with what sets the task apart; then how many
// match among the tasks resources work in ways of their own (their own
// calendars, units, contours, delays, splits, progress), and whether the
// summaries' rolled-up duration, percent complete, work and cost are the
// file's.
//
//   bench_schedulevalidate [SHARED_DIR]
#include "assignmentshape.h"
#include "planfilereader.h"
#include "planfileerror.h"
#include "scheduler.h"
#include "workingcalendar.h"
#include "xmlduration.h"

#include "failure.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <array>
#include <cstdio>

using namespace planhost;

namespace {

// What sets a task apart, as a hint to the cause of a mismatch.
QString traits(const Project &project, const Task &task, const QSet<int> &mismatchedUids)
{
    QStringList found;
    if (task.summary)
        found << QStringLiteral("summary");
    if (task.actualStart.isValid())
        found << QStringLiteral("actual start");
    if (task.percentComplete > 0)
        found << QStringLiteral("%1% complete").arg(task.percentComplete);
    if (task.constraintType != ConstraintType::AsSoonAsPossible)
        found << constraintTypeText(task.constraintType);
    if (isElapsed(task.duration.unit))
        found << QStringLiteral("elapsed duration");
    if (task.duration.minutes == 0)
        found << QStringLiteral("zero duration");
    if (task.calendarUid >= 0)
        found << QStringLiteral("own calendar %1").arg(task.calendarUid);
    if (!task.assignments.isEmpty())
        found << QStringLiteral("%1 assignment(s)").arg(task.assignments.size());
    for (const TaskLink &link : task.predecessors) {
        QString text = linkTypeText(link.type);
        if (link.lag != 0)
            text += QStringLiteral(" lag %1 (unit %2)").arg(link.lag).arg(int(link.lagUnit));
        const int row = project.rowOfUid(link.predecessorUid);
        if (row >= 0 && project.task(row).manual)
            text += QStringLiteral(" from a manual task");
        if (mismatchedUids.contains(link.predecessorUid))
            text += QStringLiteral(" from a mismatched task");
        found << text;
    }
    return found.isEmpty() ? QStringLiteral("plain task") : found.join(QStringLiteral(", "));
}

// MPX files written with a date format without times hold days only.
bool holdsTimes(const QString &path)
{
    // Paths not ending in .mpx are taken to hold times, so only MPX files can be compared to the
    // day instead of to the minute.
    if (!path.endsWith(QLatin1String(".mpx"), Qt::CaseInsensitive))
        return true;
    QFile file(path);
    // A file that cannot be opened here is treated as holding times, which keeps the comparison at
    // its strictest.
    if (!file.open(QIODevice::ReadOnly))
        return true;
    static const QRegularExpression time(QStringLiteral("\\d:\\d\\d"));
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        // Only lines beginning with "70," are examined; the first one with a digit, a colon and
        // two digits returns true, and a file with no such line returns false.
        if (line.startsWith("70,") && QString::fromLatin1(line).contains(time))
            return true;
    }
    return false;
}

// The ways resources work a task that the calculation must follow.
enum Kind { WithResources, OwnCalendar, OnTaskCalendar, Units, Contour, Delay, Split, Begun, KindCount };
// The names are indexed by Kind, so they must stay in the enum's order, and KindCount must stay
// last to size this array and the tallies in main.
const char *const KindNames[KindCount] = {
    "with resources", "a resource on a calendar of its own", "resources on a task with its own calendar",
    "units other than 100 %", "a work contour", "a delay", "a split", "begun (actual start)"};

// Each Kind whose condition holds is returned, so one task can count under several kinds; the
// kinds come back in enum order.
QList<Kind> resourceKinds(const Project &project, const Task &task)
{
    QList<Kind> kinds;
    // Summaries return no kinds, so they never enter the per-kind tallies or the check of
    // assignment dates in main.
    if (task.summary)
        return kinds;
    // The task's own calendar is the baseline: each resource calendar is measured against the work
    // it gives over the task's span.
    const WorkingCalendar taskTime = WorkingCalendar::of(project, task.calendarUid);
    // The working amount over the task's saved start and finish, reused for every assignment in
    // the comparison below.
    const qint64 taskWork = taskTime.workOfSpan(task.start, task.finish);
    bool ownTime = false, units = false, contour = false, delay = false, split = false;
    // The lambda only ORs into the flags, so one contoured, delayed or split assignment is enough
    // to mark the whole task.
    auto shapeOf = [&](const FieldValues &fields, const WorkingCalendar &calendar, double plainSpan) {
        const AssignmentShape shape = AssignmentShape::of(fields, calendar, plainSpan);
        contour = contour || shape.contour != 0;
        delay = delay || shape.delayed;
        split = split || shape.split;
    };
    for (const Assignment &assignment : task.assignments) {
        const Resource *resource = project.resourceByUid(assignment.resourceUid);
        // A missing resource, or one without its own calendar, falls back to the task's calendar,
        // so it can never set ownTime.
        const WorkingCalendar resourceTime = resource && resource->calendarUid >= 0
                                                 ? WorkingCalendar::of(project, resource->calendarUid)
                                                 : taskTime;
        // Set when the resource calendar gives a different amount than the task calendar over the
        // same span.
        ownTime = ownTime || resourceTime.workOfSpan(task.start, task.finish) != taskWork;
        units = units || assignment.units != 1;
        // The span passed is work divided by units when work is known and units are positive. For
        // example, 960 minutes at 2 units gives 480; otherwise the task's duration minutes are
        // used.
        shapeOf(assignment.fields, resourceTime,
                assignment.work >= 0 && assignment.units > 0 ? assignment.work / assignment.units : task.duration.minutes);
    }
    // Assignment groups kept among the task's own fields have no resource, so they are shaped on
    // the task's calendar over the task's duration.
    for (const FieldValues &unnamed : task.fields.groups("Assignment"))
        shapeOf(unnamed, taskTime, task.duration.minutes);
    // The initializers follow Kind's order one for one; a leveling delay on the task counts as a
    // delay even when no assignment shape shows one.
    const bool found[KindCount] = {!task.assignments.isEmpty(),
                                   ownTime,
                                   !task.assignments.isEmpty() && task.calendarUid >= 0,
                                   units,
                                   contour,
                                   delay || task.fields.value("LevelingDelay").toDouble() != 0,
                                   split,
                                   task.actualStart.isValid()};
    for (int kind = 0; kind < KindCount; ++kind) {
        if (found[kind])
            kinds << Kind(kind);
    }
    return kinds;
}

// What a summary rolls up, as text to compare: duration, percent complete,
// work and cost, actual and remaining (cleared before the calculation, so
// that a match is the calculation's own). MPX files hold durations to a
// hundredth of their unit (a day, mostly), so there the duration counts to
// a hundredth of a day.
QString rolledUp(double durationMinutes, int percentComplete, const FieldValues &fields, bool hundredthsOfDays)
{
    // For MPX the minutes are rounded to the nearest multiple of 4.8, a hundredth of a 480-minute
    // day. For example, 1000 minutes gives round(208.33) = 208, times 4.8 = 998.4 minutes, which
    // prints as 16.64h.
    const double duration = hundredthsOfDays ? std::round(durationMinutes / 4.8) * 4.8 : durationMinutes;
    QStringList values{QStringLiteral("duration %1h").arg(duration / 60.0),
                       QStringLiteral("%1% complete").arg(percentComplete)};
    // Absent fields are left out rather than printed as zero. A duration that does not parse shows
    // as -1/60 hours, so it can only match another unparsable value.
    for (const char *name : {"Work", "ActualWork", "RemainingWork", "ActualDuration", "RemainingDuration"}) {
        if (fields.contains(name))
            values << QStringLiteral("%1 %2h").arg(QLatin1String(name))
                          .arg(XmlDuration::parse(fields.value(name).toStdString()).value_or(-1) / 60.0);
    }
    // Costs and percent of work complete are compared as printed doubles, so any difference down
    // to the printed precision is a mismatch.
    for (const char *name : {"Cost", "ActualCost", "RemainingCost", "PercentWorkComplete"}) {
        if (fields.contains(name))
            values << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(fields.value(name).toDouble());
    }
    return values.join(QStringLiteral(", "));
}

QString rolledUp(const Task &task, bool hundredthsOfDays)
{
    return rolledUp(task.duration.minutes, task.percentComplete, task.fields, hundredthsOfDays);
}

// What summaries roll up set to nothing, for the calculation to find again.
void clearRolledUp(FieldValues &fields)
{
    // Only fields already present are overwritten, so the cleared copy keeps the file's set of
    // keys and rolledUp prints the same names for both sides.
    for (const char *name : {"Duration", "Work", "ActualWork", "RemainingWork", "ActualDuration", "RemainingDuration"}) {
        if (fields.contains(name))
            fields.setValue(name, QStringLiteral("PT0H0M0S"));
    }
    for (const char *name : {"PercentComplete", "Cost", "ActualCost", "RemainingCost", "PercentWorkComplete"}) {
        if (fields.contains(name))
            fields.setValue(name, QStringLiteral("0"));
    }
}

// The project's summary row keeps its duration and percent complete among its values.
QString rolledUp(const Project &project)
{
    // Duration and percent complete come from the row's own values, not from a Task.
    const FieldValues &row = project.summaryTaskFields();
    // False is passed even for MPX files, so the project row's duration is compared unrounded.
    return rolledUp(XmlDuration::parse(row.value("Duration").toStdString()).value_or(-1),
                    row.value("PercentComplete").toInt(), row, false);
}

QString text(const QDateTime &value)
{
    // Invalid dates print as "none", so a side without a date still shows in a mismatch line.
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd hh:mm")) : QStringLiteral("none");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // With no argument the shared folder beside the source tree is used.
    const QString shared = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QStringLiteral(VANTOR_SOURCE_DIR "/../shared");
    QStringList files;
    // Both folders are searched recursively for XML, MPX and MPP files.
    for (const QString &folder : {QStringLiteral("plans"), QStringLiteral("mpp")}) {
        QDirIterator it(shared + QLatin1Char('/') + folder, {QStringLiteral("*.xml"), QStringLiteral("*.mpx"),
                                                              QStringLiteral("*.mpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    // Sorting makes the order of files, and of the report, the same from run to run.
    files.sort();
    // No files at all ends with status 1 before anything is counted.
    if (files.isEmpty()) {
        std::fprintf(stderr, "no plan files under %s\n", qPrintable(shared));
        return 1;
    }

    int totalTasks = 0, totalMatched = 0, unreadable = 0;
    // Files calculated on calendars of their own (the rest on the standard one).
    int ownCalendars = 0, mppFiles = 0, mppOwnCalendars = 0;
    // Early and late dates, slack and the critical flag, where the file holds them.
    int slackTasks = 0, slackMatched = 0;
    QStringList slackLines;
    // Tasks by the ways resources work them: matched and in all.
    std::array<std::pair<int, int>, KindCount> kinds{};
    int summaries = 0, summariesMatched = 0;
    // The own dates of assignments worked apart from their task's calendar or shape.
    int assignmentDates = 0, assignmentDatesMatched = 0;
    QStringList summaryLines;
    for (const QString &path : files) {
        const QString name = QFileInfo(path).fileName();
        Project expected;
        // An unreadable file is counted and reported, and takes no part in any total except the
        // file count printed at the end.
        try {
            expected = PlanFileReader::read(path);
        } catch (const PlanFileError &error) {
            ++unreadable;
            std::printf("%-58s not read: %s\n", qPrintable(name), qPrintable(error.reason()));
            continue;
        }
        const bool binary = path.endsWith(QLatin1String(".mpp"), Qt::CaseInsensitive);
        mppFiles += binary;
        if (!expected.calendars().isEmpty()) {
            ++ownCalendars;
            // The bool adds 1 only for .mpp files with calendars, giving the share printed on the
            // last line.
            mppOwnCalendars += binary;
        }
        // The copy is what gets shifted and calculated; expected stays as read and serves as the
        // reference.
        Project moved = expected;
        QList<int> checked;
        // Checked rows are indices into both copies, which relies on the copy keeping the same
        // task order.
        for (int row = 0; row < moved.taskCount(); ++row) {
            Task &task = moved.taskAt(row);
            // Blank and manual tasks, and tasks missing either date, are neither moved nor
            // counted.
            if (task.blank || task.manual || !task.start.isValid() || !task.finish.isValid())
                continue;
            // Every checked task is moved a week later, so a match cannot come from dates left as
            // they were read.
            task.start = task.start.addDays(7);
            task.finish = task.finish.addDays(7);
            // Summaries also lose their rolled-up values, so any match in them must come from the
            // calculation.
            if (task.summary) {
                task.duration.minutes = 0;
                task.percentComplete = 0;
                clearRolledUp(task.fields);
            }
            checked << row;
        }
        // The project summary row is cleared in the same way and written back, since the copy
        // returned here is changed separately.
        FieldValues projectRow = moved.summaryTaskFields();
        clearRolledUp(projectRow);
        moved.setSummaryTaskFields(projectRow);
        QList<ScheduleConflict> conflicts;
        try {
            // Conflicts are only counted for the file's line; they do not affect whether a task
            // matches.
            conflicts = Scheduler::calculate(moved);
        } catch (const vantor::Failure &failure) {
            std::printf("%-58s not calculated: %s\n", qPrintable(name), qPrintable(failure.description()));
            totalTasks += int(checked.size());
            continue;
        }
        // Decided once per file: to the minute, or, for MPX files without times, by date alone.
        const bool minutes = holdsTimes(path);
        QSet<int> mismatchedUids;
        QStringList lines;
        int matched = 0;
        for (int row : std::as_const(checked)) {
            const Task &want = expected.task(row);
            const Task &got = moved.task(row);
            const bool same = minutes ? got.start == want.start && got.finish == want.finish
                                      : got.start.date() == want.start.date() && got.finish.date() == want.finish.date();
            // Kinds are read from the file's task, so they describe the plan as saved, not as
            // calculated.
            const QList<Kind> taskKinds = resourceKinds(expected, want);
            for (const Kind kind : taskKinds) {
                // Each pair is matched, then total; the bool adds 1 when the dates agree.
                kinds[kind].first += same;
                ++kinds[kind].second;
            }
            // Assignment dates are only checked for tasks that fall under more than one kind.
            if (taskKinds.size() > 1) {
                // Assignments are paired by position, up to the shorter of the two lists.
                for (qsizetype k = 0; k < want.assignments.size() && k < got.assignments.size(); ++k) {
                    const FieldValues &saved = want.assignments[k].fields;
                    // Assignments whose saved fields lack Start or Finish have nothing to compare
                    // and are not counted.
                    if (!saved.contains("Start") || !saved.contains("Finish"))
                        continue;
                    ++assignmentDates;
                    const FieldValues &calculated = got.assignments[k].fields;
                    // Dates are compared as the stored text, so a difference in format counts as a
                    // mismatch.
                    if (calculated.value("Start") == saved.value("Start") && calculated.value("Finish") == saved.value("Finish"))
                        ++assignmentDatesMatched;
                    else
                        lines << QStringLiteral("    ID %1 assignment %2: file %3 – %4, calculated %5 – %6")
                                     .arg(want.id).arg(k + 1)
                                     .arg(saved.value("Start"), saved.value("Finish"), calculated.value("Start"),
                                          calculated.value("Finish"));
                }
            }
            if (want.summary) {
                ++summaries;
                const bool mpx = path.endsWith(QLatin1String(".mpx"), Qt::CaseInsensitive);
                // Both sides are rounded in the same way, so the MPX rounding cannot by itself
                // cause a mismatch.
                if (rolledUp(got, mpx) == rolledUp(want, mpx))
                    ++summariesMatched;
                else
                    summaryLines << QStringLiteral("    %1 ID %2: %3 (file %4)").arg(name).arg(want.id)
                                        .arg(rolledUp(got, mpx), rolledUp(want, mpx));
            }
            if (same) {
                ++matched;
                continue;
            }
            // The uid is recorded before traits runs, and rows are visited in order, so "from a
            // mismatched task" only flags predecessors at earlier rows.
            mismatchedUids.insert(want.uid);
            lines << QStringLiteral("    ID %1 %2: file %3 – %4, calculated %5 – %6; %7")
                         .arg(want.id)
                         .arg(want.name.left(30), text(want.start), text(want.finish), text(got.start),
                              text(got.finish), traits(expected, want, mismatchedUids));
        }
        // A second pass over the same rows, once all dates are calculated, compares the early and
        // late dates, slack and the critical flag.
        for (int row : std::as_const(checked)) {
            const Task &want = expected.task(row);
            const Task &got = moved.task(row);
            // Only tasks whose file holds both an early start and a late finish are counted here.
            if (!want.earlyStart.isValid() || !want.lateFinish.isValid())
                continue;
            ++slackTasks;
            QStringList differ;
            if (got.earlyStart != want.earlyStart || got.earlyFinish != want.earlyFinish)
                differ << QStringLiteral("early %1 – %2 (file %3 – %4)")
                              .arg(text(got.earlyStart), text(got.earlyFinish), text(want.earlyStart), text(want.earlyFinish));
            if (got.lateStart != want.lateStart || got.lateFinish != want.lateFinish)
                differ << QStringLiteral("late %1 – %2 (file %3 – %4)")
                              .arg(text(got.lateStart), text(got.lateFinish), text(want.lateStart), text(want.lateFinish));
            // Total and free slack must agree exactly, with no rounding.
            if (got.totalSlack != want.totalSlack || got.freeSlack != want.freeSlack)
                differ << QStringLiteral("slack %1/%2 (file %3/%4)")
                              .arg(got.totalSlack).arg(got.freeSlack).arg(want.totalSlack).arg(want.freeSlack);
            if (got.critical != want.critical)
                differ << QStringLiteral("critical %1 (file %2)").arg(got.critical).arg(want.critical);
            if (differ.isEmpty())
                ++slackMatched;
            else
                slackLines << QStringLiteral("    %1 ID %2: %3").arg(name).arg(want.id).arg(differ.join(QStringLiteral("; ")));
        }
        // A file with a project summary row adds one more summary to the count, compared without
        // MPX rounding.
        if (!expected.summaryTaskFields().isEmpty()) {
            ++summaries;
            if (rolledUp(moved) == rolledUp(expected))
                ++summariesMatched;
            else
                summaryLines << QStringLiteral("    %1 project summary row: %2 (file %3)").arg(name, rolledUp(moved), rolledUp(expected));
        }
        // Totals are added after both passes; the per-file line gives the matched count against
        // the number of checked rows.
        totalTasks += int(checked.size());
        totalMatched += matched;
        std::printf("%-58s %4d of %4d match%s%s\n", qPrintable(name), matched, int(checked.size()),
                    minutes ? "" : " (to the day: the file holds no times)",
                    conflicts.isEmpty() ? "" : qPrintable(QStringLiteral(" (%1 constraint conflicts)").arg(conflicts.size())));
        // The lines include mismatched tasks and mismatched assignment dates, in row order.
        for (const QString &line : std::as_const(lines))
            std::printf("%s\n", qPrintable(line));
    }
    std::printf("\nEarly and late dates, total and free slack and the critical flag:\n");
    for (const QString &line : std::as_const(slackLines))
        std::printf("%s\n", qPrintable(line));
    std::printf("  %d of %d tasks whose file holds them match\n", slackMatched, slackTasks);
    std::printf("\nTasks by the ways resources work them (a task may count under several):\n");
    // A task can be counted under several kinds, so these totals can add up to more than the
    // number of tasks.
    for (int kind = 0; kind < KindCount; ++kind)
        std::printf("  %-45s %4d of %4d match\n", KindNames[kind], kinds[kind].first, kinds[kind].second);
    std::printf("  their assignments' own start and finish: %d of %d match\n", assignmentDatesMatched, assignmentDates);
    std::printf("\nSummaries' (and the project summary rows') duration, percent complete, work and cost rolled up:\n");
    for (const QString &line : std::as_const(summaryLines))
        std::printf("%s\n", qPrintable(line));
    std::printf("  %d of %d summaries match\n", summariesMatched, summaries);
    // A run with no checked tasks prints 0.0 % rather than dividing by zero.
    std::printf("\nTotal: %d of %d automatically scheduled tasks match to the minute (%.1f%%) in %lld files",
                totalMatched, totalTasks, totalTasks ? 100.0 * totalMatched / totalTasks : 0.0,
                static_cast<long long>(files.size()));
    // The not-read count is printed only when some file failed to read.
    std::printf("%s\n", unreadable ? qPrintable(QStringLiteral("; %1 not read").arg(unreadable)) : "");
    std::printf("Calendars: %d files calculated on their own calendars (%d of the %d .mpp files)\n", ownCalendars,
                mppOwnCalendars, mppFiles);
    // The exit status is 0 whatever the match rates, so mismatches are shown only in the printed
    // report.
    return 0;
}
