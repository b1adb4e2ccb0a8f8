// Reading large plans of other programs: a generated GanttProject file and a
// generated Planner file of 5,000 tasks each (a summary task every tenth row
// holding the nine after it, a link on most tasks, resources and their
// allocations, a calendar with holidays), read by planhost's front door and
// checked for well-formedness by xmllint --noout, alternately, in one run.
// Half the Planner tasks carry no duration, as older releases wrote them, so
// their working time comes from the calendar.
// Goal: each read takes at most 1.5 times xmllint's time (median of the runs).
#include "benchsupport.h"
#include "planfilereader.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// Generates 5,000 tasks: 500 phases and 4,500 tasks nested inside them.
constexpr int TaskCount = 5000;
// Both generators use 40 resources, numbered 0 to 39 in the gan file and 1 to 40 in the Planner
// file.
constexpr int ResourceCount = 40;

QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

// Builds the whole gan document in memory. The default week sets sat and sun to 1 and the weekdays
// to 0.
QByteArray generateGan()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><project name=\"A large plan\" company=\"\" webLink=\"\" "
                     "view-date=\"2024-05-19\" view-index=\"0\" gantt-divider-location=\"693\" "
                     "resource-divider-location=\"322\" version=\"3.3.3309\" locale=\"en\">\n"
                     "    <description/>\n    <calendars>\n        <day-types>\n            <day-type id=\"0\"/>\n"
                     "            <day-type id=\"1\"/>\n"
                     "            <default-week id=\"1\" name=\"default\" sun=\"1\" mon=\"0\" tue=\"0\" wed=\"0\" thu=\"0\" fri=\"0\" sat=\"1\"/>\n"
                     "            <only-show-weekends value=\"false\"/>\n            <overriden-day-types/>\n            <days/>\n"
                     "        </day-types>\n";
    // Adds a holiday on 24 December of each year from 2024 to 2028, plus one holiday entry with an
    // empty year.
    for (int year = 2024; year <= 2028; ++year)
        xml += "        <date year=\"" + number(year) + "\" month=\"12\" date=\"24\" type=\"HOLIDAY\"/>\n";
    xml += "        <date year=\"\" month=\"1\" date=\"1\" type=\"HOLIDAY\"/>\n    </calendars>\n    <tasks empty-milestones=\"true\">\n";
    const QDate start(2024, 5, 27);
    // Each summary task (id % 10 == 1) is opened without being closed, so the nine tasks after it
    // become its children. It is closed after the next id ending in 0, or after the last id. For
    // example, task 1 holds tasks 2 to 10.
    for (int id = 1; id <= TaskCount; ++id) {
        const bool summary = id % 10 == 1;
        const QByteArray indent = summary ? "        " : "            ";
        // Every task gets the same 32-character uid. The start moves one week every ten ids; for
        // example, id 25 starts on 2024-06-10. The duration is 10 for phases, 0 for ids ending in
        // 0, and 1 for all others.
        xml += indent + "<task id=\"" + number(id) + "\" uid=\"" + QByteArray(32, 'a') + "\" name=\"Task " + number(id)
               + (summary ? " (phase)" : " &amp; follow-up") + "\" color=\"#99ccff\" meeting=\"" + (id % 10 == 0 ? "true" : "false")
               + "\" start=\"" + start.addDays(id / 10 * 7).toString(Qt::ISODate).toLatin1() + "\" duration=\""
               + (summary ? "10" : id % 10 == 0 ? "0" : "1") + "\" complete=\"" + number(id % 101)
               + "\" expand=\"true\" cost-manual-value=\"0\" cost-calculated=\"false\">\n";
        // Dependencies point forward to id + 1. Phases, ids ending in 9 and the last id get none,
        // so each phase block has 8. For example, id 10 depends on 11 with type 3 and difference
        // 1.
        if (!summary && id % 10 != 9 && id < TaskCount)
            xml += indent + "    <depend id=\"" + number(id + 1) + "\" type=\"" + number(1 + id % 4) + "\" difference=\""
                   + number(id % 3) + "\" hardness=\"Strong\"/>\n";
        xml += indent + "    <customproperty taskproperty-id=\"tpc0\" value=\"false\"/>\n";
        // One task in ten carries a note, wrapped in CDATA.
        if (id % 10 == 5)
            xml += indent + "    <notes><![CDATA[Remember the details of task " + number(id) + "]]></notes>\n";
        if (!summary)
            xml += indent + "</task>\n";
        if (id % 10 == 0 || id == TaskCount)
            xml += "        </task>\n";
    }
    xml += "    </tasks>\n    <resources>\n";
    for (int id = 0; id < ResourceCount; ++id)
        xml += "        <resource id=\"" + number(id) + "\" name=\"Resource " + number(id)
               + "\" function=\"Default:1\" contacts=\"\" phone=\"0044 077345456\"/>\n";
    xml += "    </resources>\n    <allocations>\n";
    // Phases get no allocation. The resource is id % 40, which matches ids 0 to 39, and odd ids
    // load 100 while even ids load 50.
    for (int id = 1; id <= TaskCount; ++id) {
        if (id % 10 != 1)
            xml += "        <allocation task-id=\"" + number(id) + "\" resource-id=\"" + number(id % ResourceCount)
                   + "\" function=\"Default:1\" responsible=\"true\" load=\"" + (id % 2 ? "100.0" : "50.0") + "\"/>\n";
    }
    xml += "    </allocations>\n    <vacations/>\n    <previous/>\n    <roles roleset-name=\"Default\"/>\n</project>\n";
    return xml;
}

// Builds a compact UTC timestamp with the hour padded to two digits. For example, 27 May 2024 with
// hour 8 gives "20240527T080000Z".
QByteArray plannerDate(const QDate &date, int hour)
{
    return date.toString(QStringLiteral("yyyyMMdd")).toLatin1() + 'T' + QByteArray::number(hour).rightJustified(2, '0') + "0000Z";
}

// In the calendar, Monday to Friday are day type 0 and the weekend is type 1. The working day is
// overridden to 08:00–12:00 and 13:00–17:00, which is 8 hours and matches a work value of 28800
// seconds.
QByteArray generatePlanner()
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<project name=\"A large plan\" company=\"\" manager=\"\" phase=\"\" "
                     "project-start=\"20240527T000000Z\" mrproject-version=\"2\" calendar=\"1\">\n"
                     "  <properties/>\n  <phases/>\n  <calendars>\n    <day-types>\n"
                     "      <day-type id=\"0\" name=\"Working\" description=\"A default working day\"/>\n"
                     "      <day-type id=\"1\" name=\"Nonworking\" description=\"A default non working day\"/>\n"
                     "      <day-type id=\"2\" name=\"Use base\" description=\"Use day from base calendar\"/>\n    </day-types>\n"
                     "    <calendar id=\"1\" name=\"Default\">\n"
                     "      <default-week mon=\"0\" tue=\"0\" wed=\"0\" thu=\"0\" fri=\"0\" sat=\"1\" sun=\"1\"/>\n"
                     "      <overridden-day-types>\n        <overridden-day-type id=\"0\">\n"
                     "          <interval start=\"0800\" end=\"1200\"/>\n          <interval start=\"1300\" end=\"1700\"/>\n"
                     "        </overridden-day-type>\n      </overridden-day-types>\n      <days>\n";
    // 24 December of each year from 2024 to 2028 is marked as day type 1, a nonworking day.
    for (int year = 2024; year <= 2028; ++year)
        xml += "        <day date=\"" + number(year) + "1224\" type=\"day-type\" id=\"1\"/>\n";
    xml += "      </days>\n    </calendar>\n  </calendars>\n  <tasks>\n";
    const QDate start(2024, 5, 27);
    for (int id = 1; id <= TaskCount; ++id) {
        const bool summary = id % 10 == 1;
        const bool milestone = id % 10 == 0;
        // Phases end 11 days after they start, at 17:00. Milestones (ids ending in 0) start and
        // end on the same day at 08:00.
        const QDate first = start.addDays(id / 10 * 7);
        const QDate last = summary ? first.addDays(11) : first;
        const QByteArray indent = summary ? "    " : "      ";
        xml += indent + "<task id=\"" + number(id) + "\" name=\"Task " + number(id) + (summary ? " (phase)" : " &amp; follow-up")
               + "\" note=\"\" work=\"" + (milestone ? "0" : "28800") + "\"";
        // Only even ids carry a duration. Every milestone id is even, so milestones always get a
        // duration of 0.
        if (id % 2 == 0)
            xml += " duration=\"" + QByteArray(milestone ? "0" : "28800") + "\"";
        xml += " start=\"" + plannerDate(first, 8) + "\" end=\"" + plannerDate(last, milestone ? 8 : 17) + "\" work-start=\""
               + plannerDate(first, 8) + "\" percent-complete=\"" + number(id % 101) + "\" priority=\"0\" type=\""
               + (milestone ? "milestone" : "normal") + "\" scheduling=\"fixed-work\">\n";
        // Every seventh id gets a start-no-earlier-than constraint at 08:00 on its first day.
        if (id % 7 == 0)
            xml += indent + "  <constraint type=\"start-no-earlier-than\" time=\"" + plannerDate(first, 8) + "\"/>\n";
        // Each detail task except a phase's first child follows the id before it, finish-to-start.
        // The lag is 0, 1 or 2 hours in seconds; for example, id 5 follows id 4 with a lag of
        // 7200.
        if (!summary && id % 10 != 2)
            xml += indent + "  <predecessors>\n" + indent + "    <predecessor id=\"1\" predecessor-id=\"" + number(id - 1)
                   + "\" type=\"FS\" lag=\"" + number(id % 3 * 3600) + "\"/>\n" + indent + "  </predecessors>\n";
        if (!summary)
            xml += indent + "</task>\n";
        if (id % 10 == 0 || id == TaskCount)
            xml += "    </task>\n";
    }
    xml += "  </tasks>\n  <resource-groups/>\n  <resources>\n";
    // Resources are numbered 1 to 40, and allocations use 1 + id % 40, so they match exactly.
    for (int id = 1; id <= ResourceCount; ++id)
        xml += "    <resource id=\"" + number(id) + "\" name=\"Resource " + number(id)
               + "\" short-name=\"R\" type=\"1\" units=\"0\" email=\"\" note=\"\" std-rate=\"0\"/>\n";
    xml += "  </resources>\n  <allocations>\n";
    for (int id = 1; id <= TaskCount; ++id) {
        if (id % 10 != 1)
            xml += "    <allocation task-id=\"" + number(id) + "\" resource-id=\"" + number(1 + id % ResourceCount) + "\" units=\""
                   + (id % 2 ? "100" : "50") + "\"/>\n";
    }
    xml += "  </allocations>\n</project>\n";
    return xml;
}

// Sorts a copy and returns the upper middle value. It needs at least one value, which main
// ensures.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Wall-clock milliseconds of one xmllint --noout run, or -1 when it failed.
double timeXmllint(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

// Times one file; false when something failed.
bool measure(const char *label, const QString &path, int runs)
{
    QList<double> readMs, xmllintMs;
    int tasks = 0;
    for (int run = 0; run < runs; ++run) {
        const double xmllint = timeXmllint(path);
        if (xmllint < 0) {
            std::fprintf(stderr, "xmllint --noout failed on the generated %s file (is libxml2-utils installed?)\n", label);
            return false;
        }
        xmllintMs << xmllint;
        QElapsedTimer timer;
        timer.start();
        const planhost::Project project = planhost::readPlanFile(path);
        readMs << timer.nsecsElapsed() / 1e6;
        tasks = project.taskCount();
    }
    const double read = median(readMs), xmllint = median(xmllintMs);
    std::printf("%s file: %d tasks, %.1f MB; median of %d runs\n", label, tasks, QFileInfo(path).size() / 1e6, runs);
    std::printf("  %-32s %10.1f ms\n", "planhost read (readPlanFile)", read);
    std::printf("  %-32s %10.1f ms\n", "xmllint --noout (whole process)", xmllint);
    std::printf("  ratio %.2f (goal: at most 1.50) %s\n", read / xmllint, read / xmllint <= 1.5 ? "met" : "NOT met");
    // The result depends only on the last run reading all 5,000 tasks; the ratio is printed but
    // never decides it.
    return tasks == TaskCount;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // The first argument sets the number of runs, default 11 and at least 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 11;

    QTemporaryDir dir;
    const QString gan = dir.filePath(QStringLiteral("large.gan"));
    const QString planner = dir.filePath(QStringLiteral("large.planner"));
    // A short write of either file ends the program with 1 before any timing.
    for (const auto &[path, content] : {std::pair{gan, generateGan()}, std::pair{planner, generatePlanner()}}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return 1;
    }
    // The && means the Planner file is measured only if the gan measurement succeeded.
    const bool ok = measure("GanttProject", gan, runs) && measure("Planner", planner, runs);
    return ok ? 0 : 1;
}
