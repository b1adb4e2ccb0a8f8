#pragma once

#include "planfileaccess.h"

#include <QStringList>

namespace planhost {

class AutomationServer;
class PlanSession;

// Runs a visible planhost instance on a GUI event loop until it ends.
class InstanceRunner
{
public:
    // Takes over a session that was made visible: its windows, the
    // running-instance endpoint while it is shown, and its end once it is
    // neither shown nor used by any client.
    static int showWindows(int &argc, char **argv, PlanSession &session, AutomationServer &server);

    // Opens each file in a window, as desktop programs do; with no file, a
    // new, empty project. Fails with 1 when none of the files could be opened.
    static int openFiles(int &argc, char **argv, const QStringList &paths, PlanFileAccess &files);
};

} // namespace planhost
