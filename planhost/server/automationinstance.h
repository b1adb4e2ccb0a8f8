#pragma once

#include "planfileaccess.h"

#include <functional>

namespace planhost {

class AutomationServer;
class PlanSession;

// The run of an instance started for automation over an inherited socket:
// hidden, on a core event loop that never touches the display; it quits
// when its last client goes, unless it has been made visible. Made visible,
// it hands its session and server to showWindows, which runs the windows
// on a GUI event loop until the instance ends.
class AutomationInstance
{
public:
    using ShowWindows = std::function<int(int &argc, char **argv, PlanSession &session, AutomationServer &server)>;

    static int run(int &argc, char **argv, int socketFd, PlanFileAccess &files, const ShowWindows &showWindows);
};

} // namespace planhost
