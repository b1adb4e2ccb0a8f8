// The plan model at scale: a project built task by task as a join builds it
// through the automation server (a new task, its name, duration and dates,
// its outline level, its predecessors as text and its resource names as
// text), for N and 2N tasks, against appending the same finished tasks to a
// plain list in the same run. Goal: doubling the tasks costs at most 2.2
// times (linear is 2); each time is the best of three rounds. Also prints
// what a task costs in the model's memory (heap in use with the project
// built, per task, from the first round), and what saving the project as
// Project XML adds to the process's peak memory.
#include "benchsupport.h"
#include "mspdiwriter.h"
#include "project.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <malloc.h>
#include <cstdio>
#include <cstdlib>

using namespace planhost;

namespace {

constexpr int ResourceNames = 1000;
constexpr int Rounds = 3;
const QDateTime ProjectStart(QDate(2027, 1, 4), QTime(8, 0));

QString resourceName(int task)
{
    return QStringLiteral("Resource %1").arg(task % ResourceNames);
}

// Most tasks follow the one before; every tenth is a phase one level up.
QString predecessorText(int row)
{
    return row % 10 == 0 || row == 0 ? QString() : QStringLiteral("%1FS+1d").arg(row);
}

// Bytes of the heap in use now.
size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// Saves the project and prints the file's size and how far the peak
// resident size rose above the resident size before the save.
void saveAndMeasure(const Project &project)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("plan.xml"));
    vantor::bench::resetPeakMemory();
    const long before = vantor::bench::statusKiB("VmRSS");
    QElapsedTimer timer;
    timer.start();
    MspdiWriter::save(project, path);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const long peak = vantor::bench::statusKiB("VmHWM");
    std::printf("saving %d tasks: %.1f MB file in %.3f s, peak %.1f MB above the %.1f MB before\n", project.taskCount(),
                QFileInfo(path).size() / 1e6, seconds, (peak - before) / 1024.0, before / 1024.0);
}

double buildThroughModel(int count, double *bytesPerTask, bool save)
{
    const size_t before = heapInUse();
    QElapsedTimer timer;
    timer.start();
    Project project;
    project.setStart(ProjectStart);
    for (int row = 0; row < count; ++row) {
        Task &task = project.addTask(QStringLiteral("Task %1 of the joined plan").arg(row + 1));
        task.duration.minutes = 480;
        task.start = ProjectStart.addDays(row / 5);
        task.finish = task.start.addSecs(9 * 3600);
        project.setOutlineLevel(row, row % 10 == 0 ? 1 : 2);
        project.setPredecessorsText(row, predecessorText(row));
        project.setResourceNamesText(row, resourceName(row));
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    *bytesPerTask = double(heapInUse() - before) / count;
    if (save)
        saveAndMeasure(project);
    if (project.taskCount() != count)
        std::abort();
    return seconds;
}

double buildPlainList(int count)
{
    QElapsedTimer timer;
    timer.start();
    QList<Task> tasks;
    for (int row = 0; row < count; ++row) {
        Task task;
        task.uid = task.id = row + 1;
        task.name = QStringLiteral("Task %1 of the joined plan").arg(row + 1);
        task.duration.minutes = 480;
        task.start = ProjectStart.addDays(row / 5);
        task.finish = task.start.addSecs(9 * 3600);
        task.outlineLevel = row % 10 == 0 ? 1 : 2;
        if (!predecessorText(row).isEmpty())
            task.predecessors << TaskLink{row, LinkType::FinishToStart, 480, DurationUnit::Days};
        task.assignments << Assignment{row % ResourceNames + 1, 1.0};
        tasks.append(task);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (tasks.size() != count)
        std::abort();
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    std::printf("%-10s %12s %12s %8s %14s\n", "tasks", "model s", "plain s", "ratio", "model B/task");
    double modelSeconds[2] = {};
    for (int step = 0; step < 2; ++step) {
        const int tasks = count << step;
        // The best of a few rounds: one build takes a second or two, and a
        // single one swings with what else the machine is doing.
        double bytesPerTask = 0;
        double model = buildThroughModel(tasks, &bytesPerTask, false);
        double plain = buildPlainList(tasks);
        for (int round = 1; round < Rounds; ++round) {
            double unused = 0;
            model = std::min(model, buildThroughModel(tasks, &unused, false));
            plain = std::min(plain, buildPlainList(tasks));
        }
        modelSeconds[step] = model;
        std::printf("%-10d %12.3f %12.3f %8.2f %14.0f\n", tasks, model, plain, model / plain, bytesPerTask);
    }
    std::printf("doubling costs %.2f times (goal at most 2.2)\n", modelSeconds[1] / modelSeconds[0]);
    double unused = 0;
    buildThroughModel(count, &unused, true);
    return 0;
}
