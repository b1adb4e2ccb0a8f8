// The calculation at scale: a generated plan of N tasks with N links (every
// link type, lags in working and elapsed time, phases one level up, a few
// constraints) and resources on every third task (each resource on a
// calendar of its own as plan files give them, one of them on a night
// shift; some at half time), saved as Project XML; reading it back through the front door
// is the floor, calculating the plan read is measured next to it, for N and
// 2N, each the best of three rounds. Goal: the calculation takes at most half
// the read, and doubling the plan at most 2.2 times the time. Also prints
// the peak memory of a calculation above what the plan itself holds. Times
// are the CPU time of the process, so that other work on a shared machine
// does not blur the ratios.
//
//   bench_schedule [N]   (100000 by default)
#include "benchsupport.h"
#include "mspdiwriter.h"
#include "planfilereader.h"
#include "scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <cstdio>

using namespace planhost;

namespace {

constexpr int Rounds = 3;

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

Project generate(int count)
{
    Project project;
    const QDateTime start(QDate(2027, 1, 4), QTime(8, 0));
    project.setStart(start);
    // The standard calendar, a night shift, and one calendar per resource
    // based on one of them, as the desktop application saves them.
    constexpr int Resources = 40;
    QList<Calendar> calendars{Calendar::standard(1)};
    Calendar night;
    night.uid = 2;
    night.name = QStringLiteral("Night Shift");
    for (int day = 1; day <= 5; ++day)
        night.days[day] = CalendarDay::working({{0, 3 * 60}, {4 * 60, 8 * 60}, {23 * 60, 24 * 60}});
    night.days[0] = night.days[6] = CalendarDay::nonWorking();
    calendars << night;
    for (int uid = 1; uid <= Resources; ++uid) {
        Calendar own;
        own.uid = 2 + uid;
        own.name = QStringLiteral("Resource %1").arg(uid);
        own.baseUid = uid == Resources ? 2 : 1;
        calendars << own;
        project.appendResource(Resource{uid, uid, own.name, own.uid, {}});
    }
    project.setCalendars(calendars);
    int assignments = 0;
    quint32 seed = 12345;
    auto next = [&seed](quint32 range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    int links = 0;
    for (int row = 0; row < count; ++row) {
        Task task;
        task.uid = task.id = row + 1;
        task.name = QStringLiteral("Task %1 of the generated plan").arg(row + 1);
        const bool phase = row % 20 == 0;
        task.outlineLevel = phase ? 1 : 2;
        task.duration = {double(480 * (1 + next(5))), DurationUnit::Days, false};
        task.start = start;
        task.finish = start.addSecs(9 * 3600);
        // One link per task (two on the last row, so N links in all), to one
        // of the fifty rows above that is not the task's own phase.
        const int wanted = row == 0 ? 0 : (row == count - 1 ? 2 : 1);
        for (int k = 0; k < wanted; ++k) {
            int predecessorRow = row - 1 - int(next(std::min(row, 50)));
            if (predecessorRow == row - row % 20)
                --predecessorRow;
            if (predecessorRow < 0)
                continue;
            const LinkType type = LinkType(next(10) < 7 ? 1 : next(4));
            const bool elapsedLag = next(10) == 0;
            const double lag = next(4) == 0 ? double(int(next(960)) - 240) : 0;
            task.predecessors << TaskLink{predecessorRow + 1, type, lag,
                                          elapsedLag ? DurationUnit::ElapsedHours : DurationUnit::Hours};
            ++links;
        }
        if (!phase && row % 3 == 0) {
            const double units = next(4) == 0 ? 0.5 : 1.0;
            task.assignments << Assignment{1 + int(next(Resources)), units, task.duration.minutes * units, ++assignments};
        }
        if (row % 97 == 5) {
            task.constraintType = ConstraintType::StartNoEarlierThan;
            task.constraintDate = start.addDays(row / 40);
        }
        project.appendTask(task);
    }
    project.updateSummaryFlags();
    std::printf("generated %d tasks with %d links and %d assignments\n", count, links, assignments);
    return project;
}

struct Figures
{
    double readSeconds = 1e9;
    double calculateSeconds = 1e9;
    long peakAboveKiB = 0;
};

Figures measure(int count)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("plan.xml"));
    MspdiWriter::save(generate(count), path);
    Figures figures;
    for (int round = 0; round < Rounds; ++round) {
        double began = cpuSeconds();
        Project project = PlanFileReader::read(path);
        figures.readSeconds = std::min(figures.readSeconds, cpuSeconds() - began);

        vantor::bench::resetPeakMemory();
        const long before = vantor::bench::statusKiB("VmRSS");
        began = cpuSeconds();
        Scheduler::calculate(project);
        figures.calculateSeconds = std::min(figures.calculateSeconds, cpuSeconds() - began);
        figures.peakAboveKiB = std::max(figures.peakAboveKiB, vantor::bench::statusKiB("VmHWM") - before);
    }
    std::printf("%7d tasks: read %.3f s, calculate %.3f s CPU (%.2f of the read), peak %.1f MB above the plan read\n",
                count, figures.readSeconds, figures.calculateSeconds, figures.calculateSeconds / figures.readSeconds,
                figures.peakAboveKiB / 1024.0);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(100, atoi(argv[1])) : 100000;
    const Figures single = measure(count);
    const Figures twice = measure(2 * count);
    std::printf("calculation / read: %.2f and %.2f (goal: at most 0.5)\n",
                single.calculateSeconds / single.readSeconds, twice.calculateSeconds / twice.readSeconds);
    std::printf("doubling the plan: calculation x%.2f, read x%.2f (goal: at most 2.2)\n",
                twice.calculateSeconds / single.calculateSeconds, twice.readSeconds / single.readSeconds);
    std::printf("peak memory of the process: %.1f MB\n", vantor::bench::statusKiB("VmHWM") / 1024.0);
    return 0;
}
