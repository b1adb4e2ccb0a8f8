// planhost: the plan application. It opens plan files, holds projects and
// saves them; `planhost [--calculate] --save-as OUT IN` converts one file
// headless (calculating its schedule first when asked),
// `planhost --export OUT IN` draws its Gantt chart into a PDF, PNG or SVG file,
// `planhost FILE...` opens each file in a window (no FILE: a new, empty
// project, as a menu launcher starts it), and `--automation-fd N` serves
// automation over an inherited socket.
#include "failure.h"
#include "filename.h"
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
#include <algorithm>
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
                    "  -h, --help        show this text\n"
                    "  -v, --version     show the version\n"
                    "  --                take what follows as files, even when it starts with -\n";

const char SaveAsUsage[] = "usage: planhost [--calculate] --save-as OUT IN";
const char ExportUsage[] = "usage: planhost --export OUT.pdf|OUT.png|OUT.svg IN";

void printError(const QString &message)
{
    std::fprintf(stderr, "planhost: %s\n", qPrintable(message));
}

// What the arguments ask for. Options may stand anywhere before "--";
// every path goes through FileName, so a name keeps its bytes.
struct CommandLine
{
    enum class Mode { Windows, SaveAs, Export };
    Mode mode = Mode::Windows;
    bool calculate = false;
    bool help = false;
    bool version = false;
    // The first argument that looks like an option and is none of ours.
    QByteArray unknown;
    // A mode given twice, or without its OUT.
    bool misused = false;
    QString output;
    // IN, or the files to open.
    QStringList paths;
};

// Options without a value, by each name they go by.
const struct
{
    const char *name;
    bool CommandLine::*flag;
} Flags[] = {
    {"-h", &CommandLine::help},
    {"--help", &CommandLine::help},
    {"-v", &CommandLine::version},
    {"--version", &CommandLine::version},
    {"--calculate", &CommandLine::calculate},
};

// Options that choose what planhost does, followed by OUT.
const struct
{
    const char *name;
    CommandLine::Mode mode;
} Modes[] = {
    {"--save-as", CommandLine::Mode::SaveAs},
    {"--export", CommandLine::Mode::Export},
};

CommandLine parse(int argc, char **argv)
{
    CommandLine line;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (!options || argument[0] != '-' || argument[1] == '\0') {
            line.paths.append(planhost::FileName::decode(argument));
            continue;
        }
        if (std::strcmp(argument, "--") == 0) {
            options = false;
            continue;
        }
        const auto flag = std::find_if(std::begin(Flags), std::end(Flags),
                                       [argument](const auto &known) { return std::strcmp(known.name, argument) == 0; });
        const auto mode = std::find_if(std::begin(Modes), std::end(Modes),
                                       [argument](const auto &known) { return std::strcmp(known.name, argument) == 0; });
        if (flag != std::end(Flags)) {
            line.*(flag->flag) = true;
        } else if (mode != std::end(Modes)) {
            line.misused = line.misused || line.mode != CommandLine::Mode::Windows || i + 1 >= argc;
            line.mode = mode->mode;
            if (i + 1 < argc)
                line.output = planhost::FileName::decode(argv[++i]);
        } else if (line.unknown.isEmpty()) {
            line.unknown = argument;
        }
    }
    return line;
}

// Reads IN, calculates its schedule when asked, and saves it as MSPDI under
// OUT; nothing is written when IN cannot be read or calculated, or OUT is no
// place for Project XML (see SaveTarget). Returns the process exit code.
int runSaveAs(const QString &output, const QString &input, bool calculate)
{
    try {
        planhost::SaveTarget::check(output, planhost::SaveTarget::Content::ProjectXml, input);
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

    const CommandLine line = parse(argc, argv);
    if (line.help) {
        std::fputs(Usage, stdout);
        std::fputs(Help, stdout);
        return 0;
    }
    if (line.version) {
        std::printf("planhost %s\n", PLANHOST_VERSION);
        return 0;
    }
    if (!line.unknown.isEmpty()) {
        std::fprintf(stderr, "planhost: unknown option '%s'\n", line.unknown.constData());
        std::fputs(Usage, stderr);
        return 2;
    }
    switch (line.mode) {
    case CommandLine::Mode::Windows: {
        // planhost FILE...: each file in a window; no FILE, an empty project.
        if (line.calculate) {
            printError(QString::fromLatin1(SaveAsUsage));
            return 2;
        }
        planhost::FormatsFileAccess files;
        return planhost::WindowModule::openFiles(argc, argv, line.paths, files);
    }
    case CommandLine::Mode::SaveAs: {
        if (line.misused || line.paths.size() != 1) {
            printError(QString::fromLatin1(SaveAsUsage));
            return 2;
        }
        QCoreApplication app(argc, argv);
        return runSaveAs(line.output, line.paths.front(), line.calculate);
    }
    case CommandLine::Mode::Export: {
        if (line.misused || line.calculate || line.paths.size() != 1) {
            printError(QString::fromLatin1(ExportUsage));
            return 2;
        }
        // The chart is drawn by the window module, on no display.
        const QStringList arguments{QStringLiteral("--export"), line.output, line.paths.front()};
        planhost::FormatsFileAccess files;
        return planhost::WindowModule::exportChart(argc, argv, arguments, files);
    }
    }
    return 2;
}
