// "Add All Project Files In Folder" with the extension "*" on a generated
// tree, next to `find TREE -type f` on the same tree in the same run, then
// the same on a tree twice as large. Both are timed by the wall clock and by
// the processor time they use (which a busy machine disturbs less); each
// figure is the best of five runs. Usage:
//   bench_folderintake [--files N] [--folders M] [--in PARENT]
#include "benchsupport.h"
#include "filelistview.h"
#include "filesystem.h"
#include "folderintake.h"
#include "guard.h"
#include "scripteddialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>

#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace vantor;

namespace {

// Counts the failures the scan reports instead of showing them; main prints the count as
// "reports".
class CountingReporter : public FailureReporter
{
public:
    void reportFailure(const QString &, int, const Failure &) override { ++count; }
    int count = 0;
};

// Folder i > 0 lies in folder (i - 1) / 8, so the tree is a few levels deep;
// the files are spread evenly, with a few extensions.
void makeTree(const QString &root, int files, int folders)
{
    QStringList paths{root};
    // paths[i] holds folder i, and its parent is paths[(i - 1) / 8]. Folders 1 to 8 therefore lie
    // in the root, and folder 9 lies in folder 1, since (9 - 1) / 8 = 1.
    for (int i = 1; i < folders; ++i) {
        paths.append(paths.at((i - 1) / 8) + QStringLiteral("/folder-%1").arg(i));
        QDir().mkpath(paths.last());
    }
    // "mpp" is listed twice, so with i % 4 half of the files end in .mpp, a quarter in .xml and a
    // quarter in .txt.
    static const char *const extensions[] = {"mpp", "mpp", "xml", "txt"};
    for (int i = 0; i < files; ++i) {
        // File i goes into folder i % folders; with 2000 folders, file 2001 lands in folder 1.
        // Files are created empty.
        const QByteArray name = QFile::encodeName(paths.at(i % folders)) + "/plan-" + QByteArray::number(i) + '.'
            + extensions[i % 4];
        const int file = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
        if (file >= 0)
            ::close(file);
    }
}

// Times are the minimum over these runs; the intake's peak memory is the maximum.
constexpr int Runs = 5;

// User plus system processor time of this process so far, in milliseconds.
double processorMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// User plus system time of the children that have ended and been waited for. The difference across
// one run gives that find's share.
double childrenProcessorMs()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct FindFigures
{
    // Both start this high so the first run's value replaces them under std::min.
    double ms = 1e18;
    double processorMs = 1e18;
};

FindFigures timeFind(const QString &root)
{
    FindFigures figures;
    for (int run = 0; run < Runs; ++run) {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        const double processorBefore = childrenProcessorMs();
        QElapsedTimer timer;
        timer.start();
        find.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f")});
        // Waits without a time limit, so the child has been reaped before its usage is read.
        find.waitForFinished(-1);
        figures.ms = std::min(figures.ms, timer.nsecsElapsed() / 1e6);
        figures.processorMs = std::min(figures.processorMs, childrenProcessorMs() - processorBefore);
    }
    return figures;
}

struct IntakeFigures
{
    double ms = 1e18;
    double processorMs = 1e18;
    long peakKiB = 0;
    int entries = 0;
    int reports = 0;
};

// Each run builds a new window and list. It feeds scripted answers in the order the intake asks
// for them: the extension "*", then the root folder.
IntakeFigures timeIntake(const QString &root)
{
    IntakeFigures figures;
    for (int run = 0; run < Runs; ++run) {
        QWidget window;
        window.resize(536, 321);
        auto *list = new FileListView(&window);
        list->items().addColumn(QStringLiteral("MS Project File(s)"));
        list->setGeometry(8, 8, 456, 169);
        window.show();
        QCoreApplication::processEvents();

        ScriptedDialogs dialogs;
        dialogs.inputAnswers.enqueue(QStringLiteral("*"));
        dialogs.folderAnswers.enqueue(root);
        LocalFileSystem fileSystem;
        CountingReporter reporter;
        QMap<QString, QString> settings;
        FolderIntake intake;
        intake.dialogs = &dialogs;
        intake.fileSystem = &fileSystem;
        intake.scanReporter = &reporter;
        intake.owner = &window;
        // Settings live in a local map, so nothing is saved between runs.
        intake.readSetting = [&](const QString &key, const QString &fallback) { return settings.value(key, fallback); };
        intake.saveSetting = [&](const QString &key, const QString &value) { settings.insert(key, value); };
        // Code 11 shows the wait cursor; any other code restores the arrow.
        intake.setMousePointer = [&](int code) { window.setCursor(code == 11 ? Qt::WaitCursor : Qt::ArrowCursor); };

        bench::resetPeakMemory();
        const long before = bench::statusKiB("VmRSS");
        const double processorBefore = processorMs();
        QElapsedTimer timer;
        timer.start();
        // The guard is built inside the timed span, so its cost counts toward the intake.
        Guard guard(QStringLiteral("bench "), reporter);
        AddAllProjectFilesInFolder(*list, intake, guard);
        QCoreApplication::processEvents(); // the repaint that shows the new entries
        const double ms = timer.nsecsElapsed() / 1e6;
        figures.processorMs = std::min(figures.processorMs, processorMs() - processorBefore);
        figures.peakKiB = std::max(figures.peakKiB, bench::statusKiB("VmHWM") - before);
        figures.ms = std::min(figures.ms, ms);
        // The entry and report counts come from the last run.
        figures.entries = list->count();
        figures.reports = reporter.count;
    }
    return figures;
}

struct Measured
{
    double ms;
    double processorMs;
};

// The tree lives in a temporary folder under parent and is removed when tree goes out of scope.
// The first find run is discarded so that both find and the intake read from a warm cache.
Measured measure(const QString &parent, int files, int folders)
{
    QTemporaryDir tree(parent + QStringLiteral("/vantor-bench-XXXXXX"));
    makeTree(tree.path(), files, folders);
    timeFind(tree.path()); // both start from a warm cache
    const FindFigures find = timeFind(tree.path());
    const IntakeFigures intake = timeIntake(tree.path());
    std::printf("%7d files in %5d folders, %d entries, %d reports, peak +%ld KiB\n", files, folders, intake.entries,
                intake.reports, intake.peakKiB);
    std::printf("    wall:      find %8.1f ms | intake %8.1f ms = %.2f x find\n", find.ms, intake.ms,
                intake.ms / find.ms);
    std::printf("    processor: find %8.1f ms | intake %8.1f ms = %.2f x find\n", find.processorMs,
                intake.processorMs, intake.processorMs / find.processorMs);
    return {intake.ms, intake.processorMs};
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    int files = 50000;
    int folders = 2000;
    QString parent = QDir::tempPath();
    const QStringList arguments = application.arguments();
    // Options are read in flag and value pairs. A flag with no value after it is ignored, and an
    // unknown flag is skipped together with its value.
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments.at(i) == QLatin1String("--files"))
            files = arguments.at(i + 1).toInt();
        else if (arguments.at(i) == QLatin1String("--folders"))
            folders = arguments.at(i + 1).toInt();
        else if (arguments.at(i) == QLatin1String("--in"))
            parent = arguments.at(i + 1);
    }
    const Measured single = measure(parent, files, folders);
    // Doubles both files and folders; ratios near 2.00 mean the intake grows in proportion to the
    // tree's size.
    const Measured twice = measure(parent, 2 * files, 2 * folders);
    std::printf("twice the tree takes %.2f times as long (processor time %.2f times)\n", twice.ms / single.ms,
                twice.processorMs / single.processorMs);
    return 0;
}
