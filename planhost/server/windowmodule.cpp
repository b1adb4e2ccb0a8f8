/*
 * Loads the window module beside the program on first demand with dlopen, then calls its C entry
 * points, passing the session, the server or the file access through as pointers. Each public call
 * returns the entry's exit code, or 1 when the module or the entry cannot be found.
 */
#include "windowmodule.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <dlfcn.h>

namespace planhost {

namespace {

using ShowWindowsEntry = int (*)(int *, char **, PlanSession *, AutomationServer *);
using OpenFilesEntry = int (*)(int *, char **, const QStringList *, PlanFileAccess *);
using ExportChartEntry = int (*)(int *, char **, const QStringList *, PlanFileAccess *);

// The module's entry point, or nullptr after saying why.
void *entry(const char *name)
{
    // The handle is kept for the life of the process; after a failed load it stays null, so the
    // next call tries again.
    static void *module = nullptr;
    if (!module) {
        const QByteArray path = QFile::encodeName(WindowModule::modulePath());
        // RTLD_NOW resolves all of the module's symbols at load time, so an unresolved one fails
        // here; RTLD_LOCAL keeps the module's symbols from binding libraries loaded later.
        module = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            std::fprintf(stderr, "planhost: cannot load the windows: %s\n", ::dlerror());
            return nullptr;
        }
    }
    void *found = ::dlsym(module, name);
    if (!found)
        std::fprintf(stderr, "planhost: the window module has no %s\n", name);
    return found;
}

} // namespace

QString WindowModule::modulePath()
{
    // The program's own folder, known before any application object exists.
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return QFileInfo(program).absolutePath() + QStringLiteral("/planhost_windows.so");
}

int WindowModule::showWindows(int &argc, char **argv, PlanSession &session, AutomationServer &server)
{
    const auto show = reinterpret_cast<ShowWindowsEntry>(entry("planhost_show_windows"));
    return show ? show(&argc, argv, &session, &server) : 1;
}

bool WindowModule::displayAvailable()
{
    // A running QGuiApplication already has a display; otherwise one of the three environment
    // variables must be set.
    if (QCoreApplication::instance() && QCoreApplication::instance()->inherits("QGuiApplication"))
        return true;
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int WindowModule::openFiles(int &argc, char **argv, const QStringList &paths, PlanFileAccess &files)
{
    if (!displayAvailable()) {
        std::fprintf(stderr, "planhost: there is no display to show windows on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                             "planhost --save-as and --export work without one\n");
        return 2;
    }
    const auto open = reinterpret_cast<OpenFilesEntry>(entry("planhost_open_files"));
    return open ? open(&argc, argv, &paths, &files) : 1;
}

int WindowModule::exportChart(int &argc, char **argv, const QStringList &arguments, PlanFileAccess &files)
{
    // There is no display check here, because export draws without a window.
    const auto exportChart = reinterpret_cast<ExportChartEntry>(entry("planhost_export_chart"));
    return exportChart ? exportChart(&argc, argv, &arguments, &files) : 1;
}

} // namespace planhost
