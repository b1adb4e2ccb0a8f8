// How whole a join is, as a user runs it: the shared plan files (or the
// files given) joined by `vantor --join` through real planhost instances, the
// joined plan read back, and each task compared with its own file read by
// planhost: its values, and where the joined plan, calculated, puts it
// against its own file calculated.
//
//   bench_joinfidelity [--vantor PROGRAM] [--misses N] [FILE...]
#include "joinedplan.h"
#include "planfilereader.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace vantor;

namespace {

// Every shared plan file planhost reads, in a fixed order: the desktop
// application's own files first, then other programs'.
QStringList sharedPlanFiles()
{
    const QString shared = test::sharedDir();
    if (shared.isEmpty())
        return {};
    QStringList files;
    for (const QString &folder : {shared + "/plans", shared + "/mpp", shared + "/others"}) {
        QStringList found;
        QDirIterator walk(folder, QDir::Files, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString path = walk.next();
            const QString suffix = QFileInfo(path).suffix().toLower();
            // The .mpp files' XML twins are the same plans again.
            if (suffix == "md" || (folder.endsWith("/mpp") && suffix != "mpp"))
                continue;
            found << path;
        }
        found.sort();
        files << found;
    }
    return files;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QString vantor = test::programDir() + QStringLiteral("/vantor");
    int shownMisses = 25;
    QStringList files;
    const QStringList arguments = application.arguments().mid(1);
    for (qsizetype at = 0; at < arguments.size(); ++at) {
        if (arguments[at] == "--vantor" && at + 1 < arguments.size())
            vantor = arguments[++at];
        else if (arguments[at] == "--misses" && at + 1 < arguments.size())
            shownMisses = arguments[++at].toInt();
        else
            files << arguments[at];
    }
    if (files.isEmpty())
        files = sharedPlanFiles();

    // The files planhost reads on its own; the others are left out of the
    // join too, so that rows line up.
    QList<QPair<QString, planhost::Project>> sources;
    QStringList readable;
    for (const QString &file : files) {
        try {
            sources.append({QFileInfo(file).fileName(), planhost::readPlanFile(file)});
            readable << file;
        } catch (const std::exception &) {
            std::printf("left out (planhost does not read it): %s\n", qPrintable(QFileInfo(file).fileName()));
        }
    }
    if (sources.isEmpty()) {
        std::fprintf(stderr, "no plan files to join\n");
        return 2;
    }

    QTemporaryDir folder;
    const QString joinedPath = folder.filePath(QStringLiteral("joined.xml"));
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), folder.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), folder.filePath(QStringLiteral("state")));
    run.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    run.start(vantor, QStringList{QStringLiteral("--join"), joinedPath} + readable);
    if (!run.waitForFinished(30 * 60 * 1000)) {
        std::fprintf(stderr, "vantor --join did not end\n");
        return 2;
    }
    const double seconds = clock.elapsed() / 1000.0;
    std::printf("joined %lld files with vantor --join in %.1f s (exit status %d)\n", qint64(readable.size()), seconds,
                run.exitCode());

    planhost::Project joined;
    try {
        joined = planhost::readPlanFile(joinedPath);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "the joined plan cannot be read: %s\n", error.what());
        return 2;
    }
    const test::JoinedPlanCheck check = test::checkJoinedPlan(sources, joined);
    std::printf("tasks where their own file puts them, calculated: %d of %d (%.1f %%)\n", check.landed, check.tasks,
                check.tasks ? 100.0 * check.landed / check.tasks : 0.0);
    std::printf("task values kept: %d of %d (%.1f %%)\n", check.valuesKept, check.values,
                check.values ? 100.0 * check.valuesKept / check.values : 0.0);
    std::printf("tasks held at their later plan's start: %d\n", check.held);
    for (int i = 0; i < std::min<int>(shownMisses, check.misses.size()); ++i)
        std::printf("  %s\n", qPrintable(check.misses[i].left(400)));
    if (check.misses.size() > shownMisses)
        std::printf("  ... and %lld more tasks\n", qint64(check.misses.size() - shownMisses));
    return 0;
}
