#pragma once

#include "planwindow.h"

#include <QApplication>
#include <QTest>

namespace planhost::test {

// A plan window over a new project of the session that holds plan, shown
// and made the active window.
inline PlanWindow *showPlanWindow(PlanSession &session, WindowDialogs &dialogs, const Project &plan)
{
    OpenProject &open = session.addProject();
    open.project = plan;
    auto *window = new PlanWindow(session, open.id, dialogs);
    window->show();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        qWarning("the window did not become active");
    return window;
}

} // namespace planhost::test
