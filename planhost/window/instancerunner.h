#pragma once

#include "planfileaccess.h"

#include <QStringList>

namespace planhost {

// Runs one planhost instance from start to end.
class InstanceRunner
{
public:
    // Exit code of an instance that was asked to quit.
    static constexpr int Quit = 0;

    // An instance started for automation over the inherited socket: hidden,
    // without touching the display, until a client makes it visible; it
    // quits when its last client goes unless it is visible.
    static int runForAutomation(int &argc, char **argv, int socketFd, PlanFileAccess &files);

    // An instance that opens each file in a window, as desktop programs do.
    // Fails with 1 when none of the files could be opened.
    static int runWithFiles(int &argc, char **argv, const QStringList &paths, PlanFileAccess &files);
};

} // namespace planhost
