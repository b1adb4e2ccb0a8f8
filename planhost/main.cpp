// planhost: the plan application. It opens plan files, holds projects and
// saves them; `planhost --save-as OUT IN` converts one file headless,
// `planhost FILE...` opens each file in a window (no FILE: a new, empty
// project, as a menu launcher starts it), and `--automation-fd N` serves
// automation over an inherited socket.
#include "failure.h"
#include "formatsfileaccess.h"
#include "automationinstance.h"
#include "mspdiwriter.h"
#include "planfilereader.h"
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
                     "       planhost --save-as OUT IN\n"
                     "       planhost --help | --version\n";

const char Help[] = "\n"
                    "Opens each plan FILE (Project XML, MPX or binary .mpp) in a window of its\n"
                    "own; with no FILE, opens a window with a new, empty project.\n"
                    "\n"
                    "  --save-as OUT IN  read IN and save it as Project XML under OUT,\n"
                    "                    without a window\n"
                    "  --help            show this text\n"
                    "  --version         show the version\n";

void printError(const QString &message)
{
    std::fprintf(stderr, "planhost: %s\n", qPrintable(message));
}

// Reads IN and saves it as MSPDI under OUT; nothing is written when IN
// cannot be read or OUT is no place for Project XML (another format's plan
// file or name). Returns the process exit code.
int runSaveAs(const QStringList &arguments)
{
    if (arguments.size() != 3) {
        printError(QStringLiteral("usage: planhost --save-as OUT IN"));
        return 2;
    }
    const QString output = arguments[1];
    const QString input = arguments[2];
    try {
        planhost::SaveTarget::check(output);
        const planhost::Project project = planhost::readPlanFile(input);
        planhost::MspdiWriter::save(project, output);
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

    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.front() == QLatin1String("--save-as"))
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
