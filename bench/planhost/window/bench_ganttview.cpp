// The Gantt view on generated plans of 1,000, 10,000 and 100,000 tasks (in
// phases of ten, each task linked to the one before, resources on most):
//  - painting one full window of rows (table and chart, scrolled to the
//    middle of the plan), median CPU time of many repaints; goal: at 100,000 tasks at
//    most 1.3 times the cost at 1,000;
//  - opening the file to the window's first painted frame, against reading
//    the same file without a window (the floor), median of three each;
//    goal: at most 1.5 times the read at 100,000 tasks;
//  - the process's peak memory from opening the file to the last repaint,
//    against the file's size (goal: at most three times it), and what it
//    holds with the window open (goal: under 100 MB).
// Runs on the platform given (offscreen unless QT_QPA_PLATFORM or DISPLAY says).
#include "benchsupport.h"
#include "formatsfileaccess.h"
#include "ganttchartwidget.h"
#include "ganttview.h"
#include "mspdiwriter.h"
#include "planfilereader.h"
#include "plansession.h"
#include "planwindow.h"
#include "silentwindowdialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace planhost;

namespace {

Project generatePlan(int tasks)
{
    Project project;
    project.setName(QStringLiteral("bench"));
    const QDateTime start(QDate(2026, 1, 5), QTime(8, 0));
    for (int i = 0; i < tasks; ++i) {
        const bool summary = i % 10 == 0;
        Task &task = project.addTask(summary ? QStringLiteral("Phase %1").arg(i / 10 + 1)
                                             : QStringLiteral("Task %1 of phase %2").arg(i + 1).arg(i / 10 + 1));
        task.start = start.addDays(i / 10 * 7 + (summary ? 0 : (i % 10) / 2));
        task.finish = summary ? start.addDays(i / 10 * 7 + 5) : task.start.addSecs(9 * 3600);
        task.duration = {summary ? 2400.0 : 480.0, DurationUnit::Days, false};
        task.percentComplete = (i * 7) % 101;
        project.setOutlineLevel(project.taskCount() - 1, summary ? 1 : 2);
        if (!summary && i % 10 != 1)
            project.setPredecessorsText(i, QString::number(i));
        if (!summary && i % 3 != 0)
            project.setResourceNamesText(i, QStringLiteral("Resource %1").arg(i % 40 + 1));
    }
    project.updateSummaryFlags();
    return project;
}

// CPU time of this thread in milliseconds: repaints are timed by the work
// they do, not by how long a loaded machine keeps them waiting.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Catches the first paint of a widget.
struct PaintWatch : QObject
{
    bool eventFilter(QObject *, QEvent *event) override
    {
        painted |= event->type() == QEvent::Paint;
        return false;
    }
    bool painted = false;
};

struct Figures
{
    int tasks = 0;
    double fileMB = 0;
    double paintMs = 0;
    double chartPaintMs = 0;
    double readMs = 0;
    double firstFrameMs = 0;
    long peakKiB = 0;
    long heldKiB = 0;
};

Figures measure(const QString &path, int tasks)
{
    Figures figures;
    figures.tasks = tasks;
    SilentWindowDialogs dialogs;
    FormatsFileAccess files;
    QList<double> reads, frames;
    for (int round = 0; round < 3; ++round) {
        {
            QElapsedTimer timer;
            timer.start();
            const Project project = readPlanFile(path);
            reads.append(timer.nsecsElapsed() / 1e6);
            if (project.taskCount() != tasks)
                std::fprintf(stderr, "read %d tasks, not %d\n", project.taskCount(), tasks);
        }
        vantor::bench::resetPeakMemory();
        PlanSession session(files);
        QElapsedTimer timer;
        timer.start();
        const int id = session.openFile(path, true).id;
        auto *window = new PlanWindow(session, id, dialogs);
        PaintWatch watch;
        window->view()->chart()->viewport()->installEventFilter(&watch);
        window->resize(1280, 800);
        window->show();
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        frames.append(timer.nsecsElapsed() / 1e6);

        if (round == 2) {
            // One window of rows in the middle of the plan, painted again and again.
            QTableView *table = window->table();
            table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum() / 2);
            QCoreApplication::processEvents();
            QList<double> paints, chartPaints;
            for (int i = 0; i < 60; ++i) {
                const double start = threadCpuMs();
                window->view()->chart()->viewport()->repaint();
                chartPaints.append(threadCpuMs() - start);
                table->viewport()->repaint();
                paints.append(threadCpuMs() - start);
            }
            figures.paintMs = median(paints);
            figures.chartPaintMs = median(chartPaints);
            figures.peakKiB = vantor::bench::statusKiB("VmHWM");
            figures.heldKiB = vantor::bench::statusKiB("VmRSS");
        }
        window->view()->chart()->viewport()->removeEventFilter(&watch);
        window->closeWithoutAsking();
        delete window;
        QCoreApplication::processEvents();
    }
    figures.readMs = median(reads);
    figures.firstFrameMs = median(frames);
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // The view's remembered layout goes to a folder of the run's own.
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication application(argc, argv);
    QList<int> sizes = {1000, 10000, 100000};
    if (argc > 1)
        sizes = {QString::fromLocal8Bit(argv[1]).toInt()};

    QList<Figures> results;
    for (int tasks : sizes) {
        const QString path = home.filePath(QStringLiteral("plan%1.xml").arg(tasks));
        MspdiWriter::save(generatePlan(tasks), path);
        std::printf("plan of %d tasks: %.1f MB\n", tasks, QFileInfo(path).size() / 1e6);
        std::fflush(stdout);
        results.append(measure(path, tasks));
        results.back().fileMB = QFileInfo(path).size() / 1e6;
    }
    std::printf("\n%9s  %14s  %14s  %10s  %12s  %8s  %10s  %11s  %10s\n", "tasks", "paint rows ms", "(chart alone)",
                "read ms", "1st frame ms", "ratio", "peak MB", "peak / file", "held MB");
    for (const Figures &f : results)
        std::printf("%9d  %14.2f  %14.2f  %10.1f  %12.1f  %8.2f  %10.1f  %11.2f  %10.1f\n", f.tasks, f.paintMs,
                    f.chartPaintMs, f.readMs, f.firstFrameMs, f.firstFrameMs / f.readMs, f.peakKiB / 1024.0,
                    f.peakKiB * 1024 / 1e6 / f.fileMB, f.heldKiB / 1024.0);
    const Figures &largest = results.back();
    std::printf("\nat %d tasks: peak %.2f times the file's size (goal at most 3): %s; held %.1f MB (goal under 100): %s\n",
                largest.tasks, largest.peakKiB * 1024 / 1e6 / largest.fileMB,
                largest.peakKiB * 1024 / 1e6 <= 3 * largest.fileMB ? "met" : "NOT met", largest.heldKiB / 1024.0,
                largest.heldKiB / 1024.0 < 100 ? "met" : "NOT met");
    if (results.size() == 3) {
        const double paintRatio = results[2].paintMs / results[0].paintMs;
        const double frameRatio = results[2].firstFrameMs / results[2].readMs;
        std::printf("\npainting a window of rows at 100,000 tasks: %.2f times that at 1,000 (goal at most 1.30): %s\n",
                    paintRatio, paintRatio <= 1.3 ? "met" : "NOT met");
        std::printf("first frame of 100,000 tasks: %.2f times the read alone (goal at most 1.50): %s\n", frameRatio,
                    frameRatio <= 1.5 ? "met" : "NOT met");
    }
    return 0;
}
