// Reading a large MSPDI plan: a generated file of 5,000 tasks in the element
// set the desktop application saves (summary tasks every tenth row, a link on
// most tasks, resources and assignments), read by planhost's front door and
// checked for well-formedness by xmllint --noout, alternately, in one run.
// Goal: the read takes at most 1.5 times xmllint's time (median of the runs).
// Then the peak memory of reading plans of 100,000 and 200,000 tasks (the
// joined plan the editing benchmarks use, saved as Project XML), each read
// in a process of its own; goal: a peak of at most three times the file's size.
//   bench_readmspdi [RUNS] [TASKS...]
#include "benchplan.h"
#include "benchsupport.h"
#include "mspdiwriter.h"
#include "planfilereader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int TaskCount = 5000;
constexpr int ResourceCount = 40;

// Builds one line: depth tabs, then the element holding value, then a newline. The value goes in
// unescaped, so callers must escape markup themselves, as taskXml does with "&amp;". For example,
// element("UID", "7", 3) gives three tabs and "<UID>7</UID>".
QByteArray element(const char *name, const QByteArray &value, int depth)
{
    return QByteArray(depth, '\t') + '<' + name + '>' + value + "</" + name + ">\n";
}

// The format has seconds and no time zone, and the T is a literal. For example, 17 October 2014 at
// 08:00 becomes "2014-10-17T08:00:00".
QByteArray dateText(const QDateTime &dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
}

// One task with the element set of a 2010 save, in schema order.
QByteArray taskXml(int uid, int level, bool summary, int predecessor, const QDateTime &start)
{
    // The finish is nine hours after the start, so a task starting at 08:00 finishes at 17:00,
    // while its Duration stays eight hours.
    const QDateTime finish = start.addSecs(9 * 3600);
    const QByteArray startText = dateText(start), finishText = dateText(finish);
    QByteArray xml = "\t\t<Task>\n";
    auto add = [&](const char *name, const QByteArray &value) { xml += element(name, value, 3); };
    add("UID", QByteArray::number(uid));
    // Adding 100000000000 keeps the suffix at twelve digits for every UID up to 5,000, so each
    // task gets a distinct GUID of the same length.
    add("GUID", QByteArray("8A1E35F0-0C3E-4B1D-9C1A-") + QByteArray::number(100000000000LL + uid));
    add("ID", QByteArray::number(uid));
    // Detail task names carry an escaped ampersand, so the reader has to decode an entity in 4,500
    // names.
    add("Name", "Task " + QByteArray::number(uid) + (summary ? " (phase)" : " &amp; follow-up"));
    add("Active", "1");
    add("Manual", "0");
    add("Type", "0");
    add("IsNull", "0");
    add("CreateDate", "2014-10-17T19:41:00");
    add("WBS", QByteArray::number(uid));
    add("OutlineNumber", QByteArray::number(uid));
    add("OutlineLevel", QByteArray::number(level));
    add("Priority", "500");
    add("Start", startText);
    add("Finish", finishText);
    add("Duration", summary ? "PT80H0M0S" : "PT8H0M0S");
    add("ManualStart", startText);
    add("ManualFinish", finishText);
    add("ManualDuration", "PT8H0M0S");
    add("DurationFormat", summary ? "21" : "53");
    add("Work", "PT8H0M0S");
    add("ResumeValid", "0");
    add("EffortDriven", "0");
    add("Recurring", "0");
    add("OverAllocated", "0");
    add("Estimated", summary ? "0" : "1");
    add("Milestone", "0");
    add("Summary", summary ? "1" : "0");
    add("DisplayAsSummary", "0");
    add("Critical", "0");
    add("IsSubproject", "0");
    add("IsSubprojectReadOnly", "0");
    add("ExternalTask", "0");
    add("EarlyStart", startText);
    add("EarlyFinish", finishText);
    add("LateStart", startText);
    add("LateFinish", finishText);
    add("StartVariance", "0");
    add("FinishVariance", "0");
    add("WorkVariance", "0");
    add("FreeSlack", "0");
    add("TotalSlack", "0");
    add("StartSlack", "0");
    add("FinishSlack", "0");
    add("FixedCost", "0");
    add("FixedCostAccrual", "3");
    // PercentComplete cycles from 0 to 100; for example, UID 150 gives 49.
    add("PercentComplete", QByteArray::number(uid % 101));
    add("PercentWorkComplete", "0");
    add("Cost", "0");
    add("OvertimeCost", "0");
    add("OvertimeWork", "PT0H0M0S");
    add("ActualDuration", "PT0H0M0S");
    add("ActualCost", "0");
    add("ActualOvertimeCost", "0");
    add("ActualWork", "PT0H0M0S");
    add("ActualOvertimeWork", "PT0H0M0S");
    add("RegularWork", "PT8H0M0S");
    add("RemainingDuration", "PT8H0M0S");
    add("RemainingCost", "0");
    add("RemainingWork", "PT8H0M0S");
    add("RemainingOvertimeCost", "0");
    add("RemainingOvertimeWork", "PT0H0M0S");
    add("ACWP", "0");
    add("CV", "0");
    // Every seventh UID gets constraint type 4, and only those tasks get a ConstraintDate, written
    // after CalendarUID. That is 714 of the 5,000 tasks.
    add("ConstraintType", uid % 7 == 0 ? "4" : "0");
    add("CalendarUID", "-1");
    if (uid % 7 == 0)
        add("ConstraintDate", startText);
    add("LevelAssignments", "1");
    add("LevelingCanSplit", "1");
    add("LevelingDelay", "0");
    add("LevelingDelayFormat", "8");
    add("IgnoreResourceCalendar", "0");
    add("HideBar", "0");
    add("Rollup", "0");
    add("BCWS", "0");
    add("BCWP", "0");
    add("PhysicalPercentComplete", "0");
    add("EarnedValueMethod", "0");
    // A link is written only when there is a predecessor. Its Type cycles 0 to 3 and its lag is 0,
    // 4800 or 9600. For example, UID 5 gets type 1 and lag 9600.
    if (predecessor > 0) {
        xml += "\t\t\t<PredecessorLink>\n";
        xml += element("PredecessorUID", QByteArray::number(predecessor), 4);
        xml += element("Type", QByteArray::number(uid % 4), 4);
        xml += element("CrossProject", "0", 4);
        xml += element("LinkLag", QByteArray::number((uid % 3) * 4800), 4);
        xml += element("LagFormat", "7", 4);
        xml += "\t\t\t</PredecessorLink>\n";
    }
    add("IsPublished", "1");
    add("CommitmentType", "0");
    xml += "\t\t</Task>\n";
    return xml;
}

// Builds the whole document in memory, in this order: project fields, one base calendar, tasks,
// resources, then assignments.
QByteArray generatePlan()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<Project xmlns=\"http://schemas.microsoft.com/project\">\n";
    auto add = [&](const char *name, const QByteArray &value) { xml += element(name, value, 1); };
    add("SaveVersion", "14");
    add("Name", "large.xml");
    add("Title", "A large plan");
    add("ScheduleFromStart", "1");
    add("StartDate", "2014-10-17T08:00:00");
    add("CurrencyCode", "GBP");
    add("CalendarUID", "1");
    add("DefaultStartTime", "08:00:00");
    add("MinutesPerDay", "480");
    add("MinutesPerWeek", "2400");
    add("DaysPerMonth", "20");
    add("DurationFormat", "7");
    add("NewTasksEstimated", "1");
    xml += "\t<Calendars>\n\t\t<Calendar>\n\t\t\t<UID>1</UID>\n\t\t\t<Name>Standard</Name>\n"
           "\t\t\t<IsBaseCalendar>1</IsBaseCalendar>\n\t\t\t<BaseCalendarUID>-1</BaseCalendarUID>\n"
           "\t\t</Calendar>\n\t</Calendars>\n";
    xml += "\t<Tasks>\n";
    // The UID 0 task at outline level 0 is the project summary row, and it is written with only
    // five elements.
    xml += "\t\t<Task>\n\t\t\t<UID>0</UID>\n\t\t\t<ID>0</ID>\n\t\t\t<Name>A large plan</Name>\n"
           "\t\t\t<OutlineLevel>0</OutlineLevel>\n\t\t\t<Summary>1</Summary>\n\t\t</Task>\n";
    const QDateTime projectStart(QDate(2014, 10, 17), QTime(8, 0));
    for (int uid = 1; uid <= TaskCount; ++uid) {
        // UIDs 1, 11, 21 and so on are level-1 phases; the nine UIDs after each one are level-2
        // tasks. The first child of each phase (UID % 10 == 2) and the phases themselves have no
        // predecessor, and each other task links to the one before it. That gives 8 links per ten
        // rows, 4,000 in all. The start moves one calendar day every ten UIDs; for example, UID 25
        // starts on 2014-10-19 at 08:00.
        const bool summary = uid % 10 == 1;
        const int predecessor = summary || uid % 10 == 2 ? 0 : uid - 1;
        xml += taskXml(uid, summary ? 1 : 2, summary, predecessor, projectStart.addDays(uid / 10));
    }
    xml += "\t</Tasks>\n\t<Resources>\n";
    // Writes 41 resources, UIDs 0 to 40. UID 0 has no Name; assignments refer only to UIDs 1 to
    // 40.
    for (int uid = 0; uid <= ResourceCount; ++uid) {
        xml += "\t\t<Resource>\n";
        xml += element("UID", QByteArray::number(uid), 3);
        xml += element("ID", QByteArray::number(uid), 3);
        if (uid > 0)
            xml += element("Name", "Resource " + QByteArray::number(uid), 3);
        xml += element("Type", "1", 3);
        xml += element("IsNull", "0", 3);
        xml += "\t\t</Resource>\n";
    }
    xml += "\t</Resources>\n\t<Assignments>\n";
    // Phases get no assignment, so there are 4,500 assignments, each with the same UID as its
    // task. Odd UIDs get units of 1 and even UIDs 0.5.
    for (int uid = 1; uid <= TaskCount; ++uid) {
        if (uid % 10 == 1)
            continue;
        xml += "\t\t<Assignment>\n";
        xml += element("UID", QByteArray::number(uid), 3);
        xml += element("TaskUID", QByteArray::number(uid), 3);
        xml += element("ResourceUID", QByteArray::number(1 + uid % ResourceCount), 3);
        xml += element("Units", uid % 2 ? "1" : "0.5", 3);
        xml += element("Work", "PT8H0M0S", 3);
        xml += "\t\t</Assignment>\n";
    }
    xml += "\t</Assignments>\n</Project>\n";
    return xml;
}

// Takes the list by value, so sorting leaves the caller's list alone. For an even count it returns
// the upper middle value. It needs at least one value, which main ensures by clamping runs to at
// least 1.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Wall-clock milliseconds of one xmllint --noout run, or -1 when it failed.
double timeXmllint(const QString &path)
{
    // The timer starts before the process is launched, so the time includes xmllint's start-up. A
    // run is counted as failed when it times out after 60 seconds, crashes, or exits with a
    // nonzero code.
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

// Reads one file in this process and prints its peak and held memory in
// KiB: the child's side of peakOfReading().
int readForPeak(const QString &path)
{
    // The plan is still held when the figures are read, so VmRSS includes it. The single line
    // "tasks peak held" is the format peakOfReading parses.
    const planhost::Project project = planhost::readPlanFile(path);
    std::printf("%d %ld %ld\n", project.taskCount(), vantor::bench::statusKiB("VmHWM"), vantor::bench::statusKiB("VmRSS"));
    return 0;
}

// The -1 defaults mark a read that was not measured. A tasks value of -1 can never equal a
// requested count, so reportPeaks treats it as a failure.
struct Peak
{
    int tasks = -1;
    long peakKiB = -1;
    long heldKiB = -1;
};

// The peak memory of a process of its own that reads path and holds the plan.
Peak peakOfReading(const QString &path)
{
    QProcess process;
    // Runs this same program with --peak, so main hands over to readForPeak. The high-water mark
    // then covers only that one read, not the plans generated and read earlier in this process.
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), path});
    Peak peak;
    // A time-out after 300 seconds or a nonzero exit leaves all three figures at -1.
    if (!process.waitForFinished(300000) || process.exitCode() != 0)
        return peak;
    // Any output other than exactly three space-separated figures also leaves the defaults.
    const QList<QByteArray> figures = process.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() == 3)
        peak = {figures[0].toInt(), figures[1].toLong(), figures[2].toLong()};
    return peak;
}

void reportPeaks(const QTemporaryDir &dir, const QList<int> &sizes)
{
    std::printf("\n%9s  %9s  %9s  %9s  %14s\n", "tasks", "file MB", "peak MB", "held MB", "peak / file");
    bool met = true;
    for (const int count : sizes) {
        const QString path = dir.filePath(QStringLiteral("joined%1.xml").arg(count));
        // The joined plan is built and saved in this process; only the reading happens in the
        // child.
        planhost::MspdiWriter::save(planhost::bench::joinedPlan(count), path);
        const double fileMB = QFileInfo(path).size() / 1e6;
        const Peak peak = peakOfReading(path);
        // A count mismatch, including the -1 of a failed child, marks the goal as not met and
        // skips the row.
        if (peak.tasks != count) {
            std::fprintf(stderr, "reading the plan of %d tasks failed (read %d)\n", count, peak.tasks);
            met = false;
            continue;
        }
        // Converts KiB to decimal MB, the same unit as fileMB. For example, 409600 KiB gives 419.4
        // MB.
        const double peakMB = peak.peakKiB * 1024 / 1e6;
        // The goal holds only if every size stays within the limit; a 150 MB file allows a peak of
        // up to 450 MB.
        met &= peakMB <= 3 * fileMB;
        std::printf("%9d  %9.1f  %9.1f  %9.1f  %14.2f\n", count, fileMB, peakMB, peak.heldKiB * 1024 / 1e6, peakMB / fileMB);
    }
    std::printf("peak of reading at most three times the file's size: %s\n", met ? "met" : "NOT met");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // The child mode is checked first, so a child started by peakOfReading never runs the timing
    // loop itself.
    if (argc == 3 && QByteArray(argv[1]) == "--peak")
        return readForPeak(QString::fromLocal8Bit(argv[2]));
    // The first argument sets the number of runs, default 11. atoi turns text that is not a number
    // into 0, which is then clamped to 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 11;
    QList<int> peakSizes;
    // Any further arguments are task counts for the peak phase, each at least 1.
    for (int at = 2; at < argc; ++at)
        peakSizes << std::max(1, atoi(argv[at]));
    if (peakSizes.isEmpty())
        peakSizes = {100000, 200000};

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.xml"));
    // An almost empty file whose xmllint time shows how much of xmllint's total is just process
    // start-up.
    const QString tiny = dir.filePath(QStringLiteral("tiny.xml"));
    {
        QFile file(path);
        // The files are closed at the end of this block, so their contents are on disk before
        // xmllint or the reader opens them.
        if (!file.open(QIODevice::WriteOnly) || file.write(generatePlan()) < 0)
            return 1;
        QFile small(tiny);
        if (!small.open(QIODevice::WriteOnly) || small.write("<Project/>\n") < 0)
            return 1;
    }

    QList<double> readMs, xmllintMs, startupMs;
    int tasks = 0;
    // Each run times xmllint, then the tiny file, then the in-process read, so both tools see the
    // same conditions from run to run.
    for (int run = 0; run < runs; ++run) {
        const double xmllint = timeXmllint(path);
        if (xmllint < 0) {
            std::fprintf(stderr, "xmllint --noout failed on the generated file (is libxml2-utils installed?)\n");
            return 1;
        }
        xmllintMs << xmllint;
        startupMs << timeXmllint(tiny);
        QElapsedTimer timer;
        timer.start();
        const planhost::Project project = planhost::readPlanFile(path);
        readMs << timer.nsecsElapsed() / 1e6;
        // Keeps the task count of the last run for the report line.
        tasks = project.taskCount();
    }

    const double read = median(readMs), xmllint = median(xmllintMs);
    std::printf("file: %d tasks, %.1f MB; median of %d runs\n", tasks, QFileInfo(path).size() / 1e6, runs);
    std::printf("%-34s %10.1f ms\n", "planhost read (readPlanFile)", read);
    std::printf("%-34s %10.1f ms\n", "xmllint --noout (whole process)", xmllint);
    std::printf("%-34s %10.1f ms\n", "  of which xmllint start-up", median(startupMs));
    // Compares the medians; for example, a read of 300 ms against an xmllint time of 250 ms gives
    // 1.20, which is met.
    std::printf("ratio %.2f (goal: at most 1.50) %s\n", read / xmllint, read / xmllint <= 1.5 ? "met" : "NOT met");
    // Flushes the timing lines out before the peak phase starts child processes.
    std::fflush(stdout);
    reportPeaks(dir, peakSizes);
    return 0;
}
