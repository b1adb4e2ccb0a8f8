#pragma once

#include "plansession.h"
#include "windowdialogs.h"

class QMainWindow;
class QMenu;

namespace planhost {

// The Tools menu of a project's window: "Calculate Project" (F9) and the
// project's "Calculate Automatically" switch. A plan that cannot be
// calculated, or constraints its links cannot meet, are shown as an error.
class ScheduleMenu
{
public:
    // Adds the menu to the window's menu bar; returns it.
    static QMenu *add(QMainWindow *window, PlanSession &session, int projectId, WindowDialogs &dialogs);
    // Calculates the project now; false (after telling why) when it cannot.
    static bool calculate(QWidget *window, PlanSession &session, int projectId, WindowDialogs &dialogs);
};

} // namespace planhost
