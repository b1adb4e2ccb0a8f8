// planhost: the plan application. It opens plan files, holds projects and
// saves them; `planhost [--calculate] --save-as OUT IN` converts one file
// headless (calculating its schedule first when asked),
// `planhost --export OUT IN` draws its Gantt chart into a PDF, PNG or SVG file,
// `planhost FILE...` opens each file in a window (no FILE: a new, empty
// project, as a menu launcher starts it), and `--automation-fd N` serves
// automation over an inherited socket.
#include "failure.h"
#include "formatsfileaccess.h"
#include "automationinstance.h"
#include "mspdiwriter.h"
#include "planfilereader.h"
#include "scheduler.h"
#include "savetarget.h"
#include "windowmodule.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

const char Usage[] = "usage: planhost [FILE...]\n"
                     "       planhost [--calculate] --save-as OUT IN\n"
                     "       planhost --export OUT.pdf|OUT.png|OUT.svg IN\n"
                     "       planhost --help | --version\n";

const char Help[] = "\n"
                    "Opens each plan FILE (Project XML, MPX or binary .mpp; GanttProject .gan,\n"
                    "Planner .planner or .mrproject, ProjectLibre .pod, Primavera P6 XER,\n"
                    "Calligra Plan .plan) in a window of its\n"
                    "own; with no FILE, opens a window with a new, empty project.\n"
                    "\n"
                    "  --save-as OUT IN  read IN and save it as Project XML under OUT,\n"
                    "                    without a window\n"
                    "  --export OUT IN   read IN and draw its Gantt chart into OUT (PDF, PNG\n"
                    "                    or SVG, by OUT's extension), without a window\n"
                    "  --calculate       calculate the schedule before saving\n"
                    "  --help            show this text\n"
                    "  --version         show the version\n";

void printError(const QString &message)
{
    std::fprintf(stderr, "planhost: %s\n", qPrintable(message));
}

// Reads IN, calculates its schedule when asked, and saves it as MSPDI under
// OUT; nothing is written when IN cannot be read or calculated, or OUT is no
// place for Project XML (another format's plan file or name). Returns the
// process exit code.
int runSaveAs(QStringList arguments)
{
    const bool calculate = arguments.front() == QLatin1String("--calculate");
    if (calculate)
        arguments.removeFirst();
    if (arguments.size() != 3 || arguments.front() != QLatin1String("--save-as")) {
        printError(QStringLiteral("usage: planhost [--calculate] --save-as OUT IN"));
        return 2;
    }
    const QString output = arguments[1];
    const QString input = arguments[2];
    try {
        planhost::SaveTarget::check(output);
        QStringList notices;
        planhost::PlanFileReader::ReadOptions options;
        options.notices = &notices;
        planhost::Project project = planhost::PlanFileReader::read(input, options);
        if (calculate) {
            // Constraints the links cannot meet are reported; the rest is saved.
            for (const planhost::ScheduleConflict &conflict : planhost::Scheduler::calculate(project))
                printError(QStringLiteral("task UID %1: %2").arg(conflict.uid).arg(conflict.reason));
        }
        planhost::MspdiWriter::save(project, output);
        for (const QString &notice : std::as_const(notices))
            printError(QStringLiteral("note: \"%1\": %2").arg(input, notice));
    } catch (const vantor::Failure &failure) {
        printError(failure.description());
        return 1;
    } catch (const std::exception &failure) {
        printError(QStringLiteral("cannot convert \"%1\": %2").arg(input, QString::fromLocal8Bit(failure.what())));
        return 1;
    }
    return 0;
}

// The automation mode's socket: an inherited descriptor that is a socket.
int automationSocket(const char *text)
{
    char *end = nullptr;
    const long fd = std::strtol(text, &end, 10);
    struct stat info {};
    if (*text == '\0' || *end != '\0' || fd < 3 || fd > 1024 || ::fstat(int(fd), &info) != 0 || !S_ISSOCK(info.st_mode))
        return -1;
    return int(fd);
}

} // namespace

int main(int argc, char *argv[])
{
    // Started for automation: hidden, served over the inherited socket.
    if (argc == 3 && std::strcmp(argv[1], "--automation-fd") == 0) {
        const int fd = automationSocket(argv[2]);
        if (fd < 0) {
            std::fprintf(stderr, "planhost: --automation-fd needs an inherited socket\n");
            return 2;
        }
        planhost::FormatsFileAccess files;
        return planhost::AutomationInstance::run(argc, argv, fd, files, planhost::WindowModule::showWindows);
    }
    // planhost FILE...: each file in a window; no FILE, an empty project.
    if (argc == 1 || std::strncmp(argv[1], "--", 2) != 0) {
        QStringList paths;
        for (int i = 1; i < argc; ++i)
            paths.append(QFile::decodeName(argv[i]));
        planhost::FormatsFileAccess files;
        return planhost::WindowModule::openFiles(argc, argv, paths, files);
    }

    // The chart is drawn by the window module, on no display.
    if (std::strcmp(argv[1], "--export") == 0) {
        QStringList arguments;
        for (int i = 1; i < argc; ++i)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        planhost::FormatsFileAccess files;
        return planhost::WindowModule::exportChart(argc, argv, arguments, files);
    }
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.front() == QLatin1String("--save-as") || arguments.front() == QLatin1String("--calculate"))
        return runSaveAs(arguments);
    if (arguments == QStringList{QStringLiteral("--help")}) {
        std::fputs(Usage, stdout);
        std::fputs(Help, stdout);
        return 0;
    }
    if (arguments == QStringList{QStringLiteral("--version")}) {
        std::printf("planhost %s\n", PLANHOST_VERSION);
        return 0;
    }
    std::fputs(Usage, stderr);
    return 2;
}
