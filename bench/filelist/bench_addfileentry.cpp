// Appending many entries to the file list, the way the folder intake does:
// no yield between entries, then one repaint of the window. Compared with
// appending the same paths to a plain QStringList in the same run.
#include "benchsupport.h"
#include "filelistview.h"
#include "listcommands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <cstdio>

using namespace vantor;

namespace {

// Paths cycle through 97 project folders and 13 subfolders, while the index keeps every file name
// distinct; for example, i = 100 gives project-3/subfolder-9/plan-100.mpp.
QStringList makePaths(int count)
{
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i)
        paths.append(QStringLiteral("/home/ann/plans/project-%1/subfolder-%2/plan-%3.mpp").arg(i % 97).arg(i % 13).arg(i));
    return paths;
}

// Times are in milliseconds. Peaks are growth in KiB over the resident size read just before the
// work.
struct Figures
{
    double listMs;
    long listPeakKiB;
    double plainMs;
    long plainPeakKiB;
};

// Times a plain QStringList append first, then AddFileEntry into a freshly built list. Each part's
// peak is VmHWM read after the work minus VmRSS read before it.
Figures measure(const QStringList &paths)
{
    Figures figures{};
    {
        bench::resetPeakMemory();
        const long before = bench::statusKiB("VmRSS");
        QElapsedTimer timer;
        timer.start();
        QStringList plain;
        for (const QString &path : paths)
            plain.append(path);
        figures.plainMs = timer.nsecsElapsed() / 1e6;
        figures.plainPeakKiB = bench::statusKiB("VmHWM") - before;
    }
    {
        QWidget window;
        window.resize(536, 321);
        // The window is the list's Qt parent, so the list is destroyed with it at the end of this
        // block.
        auto *list = new FileListView(&window);
        list->items().addColumn(QStringLiteral("MS Project File(s)"));
        list->setGeometry(8, 8, 456, 169);
        // The window is shown and pending events are handled before the timer starts, so the first
        // layout and paint are not counted.
        window.show();
        QCoreApplication::processEvents();
        bench::resetPeakMemory();
        const long before = bench::statusKiB("VmRSS");
        QElapsedTimer timer;
        timer.start();
        for (const QString &path : paths)
            AddFileEntry(*list, path);
        // Forces the one synchronous repaint that follows the intake; processEvents then flushes
        // whatever else is queued.
        window.repaint();
        QCoreApplication::processEvents();
        figures.listMs = timer.nsecsElapsed() / 1e6;
        figures.listPeakKiB = bench::statusKiB("VmHWM") - before;
        if (list->count() != paths.size())
            std::fprintf(stderr, "wrong count %d\n", list->count());
    }
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    // Falls back to the offscreen platform so the benchmark runs without a display; a value
    // already set is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::printf("%-10s %12s %12s %8s %14s %14s\n", "entries", "list ms", "plain ms", "ratio", "list peak KiB",
                "plain peak KiB");
    double previous = 0;
    for (int count : {100000, 200000}) {
        const QStringList paths = makePaths(count);
        // Best of three, to keep a stray scheduling hiccup out of the figure.
        Figures best = measure(paths);
        for (int round = 0; round < 2; ++round) {
            const Figures next = measure(paths);
            if (next.listMs < best.listMs)
                best.listMs = next.listMs, best.listPeakKiB = next.listPeakKiB;
            if (next.plainMs < best.plainMs)
                best.plainMs = next.plainMs;
        }
        std::printf("%-10d %12.1f %12.2f %8.1f %14ld %14ld\n", count, best.listMs, best.plainMs,
                    best.listMs / best.plainMs, best.listPeakKiB, best.plainPeakKiB);
        // previous is 0 for the first size, so the doubling factor appears only after the second
        // size; a value near 2.00 means time grows in proportion to the entry count.
        if (previous > 0)
            std::printf("doubling factor (list): %.2f\n", best.listMs / previous);
        previous = best.listMs;
    }
    return 0;
}
