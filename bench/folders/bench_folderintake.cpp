// "Add All Project Files In Folder" with the extension "*" on a generated
// tree, next to `find TREE -type f` on the same tree in the same run, then
// the same on a tree twice as large. Usage:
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

#include <fcntl.h>
#include <unistd.h>

using namespace vantor;

namespace {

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
    for (int i = 1; i < folders; ++i) {
        paths.append(paths.at((i - 1) / 8) + QStringLiteral("/folder-%1").arg(i));
        QDir().mkpath(paths.last());
    }
    static const char *const extensions[] = {"mpp", "mpp", "xml", "txt"};
    for (int i = 0; i < files; ++i) {
        const QByteArray name = QFile::encodeName(paths.at(i % folders)) + "/plan-" + QByteArray::number(i) + '.'
            + extensions[i % 4];
        const int file = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
        if (file >= 0)
            ::close(file);
    }
}

double timeFind(const QString &root)
{
    double best = 1e18;
    for (int run = 0; run < 3; ++run) {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        find.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f")});
        find.waitForFinished(-1);
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

struct IntakeFigures
{
    double ms = 1e18;
    long peakKiB = 0;
    int entries = 0;
    int reports = 0;
};

IntakeFigures timeIntake(const QString &root)
{
    IntakeFigures figures;
    for (int run = 0; run < 3; ++run) {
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
        intake.readSetting = [&](const QString &key, const QString &fallback) { return settings.value(key, fallback); };
        intake.saveSetting = [&](const QString &key, const QString &value) { settings.insert(key, value); };
        intake.setMousePointer = [&](int code) { window.setCursor(code == 11 ? Qt::WaitCursor : Qt::ArrowCursor); };

        bench::resetPeakMemory();
        const long before = bench::statusKiB("VmRSS");
        QElapsedTimer timer;
        timer.start();
        Guard guard(QStringLiteral("bench "), reporter);
        AddAllProjectFilesInFolder(*list, intake, guard);
        QCoreApplication::processEvents(); // the repaint that shows the new entries
        const double ms = timer.nsecsElapsed() / 1e6;
        if (ms < figures.ms) {
            figures.ms = ms;
            figures.peakKiB = bench::statusKiB("VmHWM") - before;
        }
        figures.entries = list->count();
        figures.reports = reporter.count;
    }
    return figures;
}

double measure(const QString &parent, int files, int folders)
{
    QTemporaryDir tree(parent + QStringLiteral("/vantor-bench-XXXXXX"));
    makeTree(tree.path(), files, folders);
    timeFind(tree.path()); // both start from a warm cache
    const double findMs = timeFind(tree.path());
    const IntakeFigures intake = timeIntake(tree.path());
    std::printf("%7d files in %5d folders: find %8.1f ms | intake %8.1f ms (%.2f x find), peak +%ld KiB, %d entries, "
                "%d reports\n",
                files, folders, findMs, intake.ms, intake.ms / findMs, intake.peakKiB, intake.entries, intake.reports);
    return intake.ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    int files = 50000;
    int folders = 2000;
    QString parent = QDir::tempPath();
    const QStringList arguments = application.arguments();
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments.at(i) == QLatin1String("--files"))
            files = arguments.at(i + 1).toInt();
        else if (arguments.at(i) == QLatin1String("--folders"))
            folders = arguments.at(i + 1).toInt();
        else if (arguments.at(i) == QLatin1String("--in"))
            parent = arguments.at(i + 1);
    }
    const double single = measure(parent, files, folders);
    const double twice = measure(parent, 2 * files, 2 * folders);
    std::printf("twice the tree takes %.2f times as long\n", twice / single);
    return 0;
}
