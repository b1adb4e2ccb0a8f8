#pragma once

#include "plansession.h"
#include "projecteditor.h"
#include "windowdialogs.h"

class QMainWindow;
class QMenu;

namespace planhost {

// The Tools menu of a project's window: "Calculate Project" (F9), a step
// of the window's undo, and the project's "Calculate Automatically" switch,
// which follows the project. A plan that cannot be calculated, or
// constraints its links cannot meet, are shown as an error.
class ScheduleMenu
{
public:
    // Adds the menu to the window's menu bar; returns it.
    static QMenu *add(QMainWindow *window, PlanSession &session, int projectId, ProjectEditor &editor,
                      WindowDialogs &dialogs);
    // Calculates the project now; false (after telling why) when it cannot.
    static bool calculate(QWidget *window, const Project &project, ProjectEditor &editor, WindowDialogs &dialogs);
};

} // namespace planhost
