/*
 * Keeps the windows of the session's projects in a list of guarded pointers. It creates one window
 * per project at start and one on each projectOpened, and follows the session's visible and active
 * state. A destroyed window leaves the list, and when the last one leaves, the session becomes
 * invisible. Closing everything on quit disconnects first, so that this does not happen then.
 */
#include "planwindows.h"

#include "planwindow.h"

namespace planhost {

PlanWindows::PlanWindows(PlanSession &session, WindowDialogs &dialogs, QObject *parent)
    : QObject(parent), m_session(session), m_dialogs(dialogs)
{
    // Projects already open when this object is built get their windows here.
    for (const auto &project : session.projects())
        addWindow(project->id);
    connect(&session, &PlanSession::projectOpened, this, &PlanWindows::addWindow);
    connect(&session, &PlanSession::visibleChanged, this, &PlanWindows::showAll);
    connect(&session, &PlanSession::activeChanged, this, [this](int id) {
        // Raising only while visible keeps hidden windows hidden.
        if (PlanWindow *window = windowOf(id); window && m_session.isVisible()) {
            window->raise();
            window->activateWindow();
        }
    });
}

PlanWindows::~PlanWindows()
{
    closeAllWithoutAsking();
}

QList<PlanWindow *> PlanWindows::windows() const
{
    QList<PlanWindow *> open;
    for (const auto &held : m_windows)
        if (auto *window = qobject_cast<PlanWindow *>(held.data()))
            open.append(window);
    return open;
}

PlanWindow *PlanWindows::windowOf(int projectId) const
{
    for (PlanWindow *window : windows())
        if (window->projectId() == projectId)
            return window;
    return nullptr;
}

void PlanWindows::addWindow(int projectId)
{
    // The window has no parent, so each one is a top-level window.
    auto *window = new PlanWindow(m_session, projectId, m_dialogs);
    m_windows.append(window);
    connect(window, &QObject::destroyed, this, [this, window] {
        // The guard of a widget being destroyed may not be cleared yet.
        m_windows.removeIf([window](const QPointer<QObject> &held) { return held.isNull() || held.data() == window; });
        // Every window the user could see is gone: nothing is shown any more.
        if (windows().isEmpty() && m_session.isVisible())
            m_session.setVisible(false);
    });
    if (m_session.isVisible())
        window->show();
}

void PlanWindows::showAll(bool visible)
{
    for (PlanWindow *window : windows())
        window->setVisible(visible);
}

void PlanWindows::closeAllWithoutAsking()
{
    for (PlanWindow *window : windows()) {
        // Disconnecting first keeps the destroyed handler from running, which would mark the
        // session invisible while it quits.
        disconnect(window, nullptr, this, nullptr);
        window->closeWithoutAsking();
        // The window is deleted at once rather than later by the event loop, so all windows are
        // gone on return.
        delete window;
    }
    m_windows.clear();
}

} // namespace planhost
