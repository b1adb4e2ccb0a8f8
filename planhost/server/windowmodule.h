#pragma once

#include "planfileaccess.h"

#include <QStringList>

namespace planhost {

class AutomationServer;
class PlanSession;

// The windows of planhost live in a module beside the program
// (planhost_windows.so), loaded only when something is to be shown, so a
// hidden instance starts without the GUI libraries and never touches the
// display. Each call fails with exit code 1 and a message on standard error
// when the module cannot be loaded.
class WindowModule
{
public:
    // Shows the session's projects and runs until the instance ends.
    static int showWindows(int &argc, char **argv, PlanSession &session, AutomationServer &server);
    // Where a window could be shown: a running GUI, or a display (or a Qt
    // platform named in QT_QPA_PLATFORM) to start one on. Without one, Qt
    // would abort the process.
    static bool displayAvailable();

    // Opens each file in a window (none: a new, empty project) and runs until
    // the instance ends; without a display, says so and returns exit code 2.
    static int openFiles(int &argc, char **argv, const QStringList &paths, PlanFileAccess &files);

    // `planhost --export OUT IN`: draws the chart of IN into OUT without a window.
    static int exportChart(int &argc, char **argv, const QStringList &arguments, PlanFileAccess &files);

    // The module's file name, beside the running program.
    static QString modulePath();
};

} // namespace planhost
