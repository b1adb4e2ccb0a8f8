#pragma once

#include "plansession.h"
#include "windowdialogs.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace planhost {

class PlanWindow;

// Keeps one window per open project while the instance is visible: shows
// them when it becomes visible, hides them when it is hidden, adds one for
// each project opened and drops it when its project closes. When the user
// has closed the last window, the instance is no longer visible.
class PlanWindows : public QObject
{
    Q_OBJECT
public:
    PlanWindows(PlanSession &session, WindowDialogs &dialogs, QObject *parent = nullptr);
    ~PlanWindows() override;

    QList<PlanWindow *> windows() const;
    PlanWindow *windowOf(int projectId) const;

    // Closes every window without asking, as when the instance quits.
    void closeAllWithoutAsking();

private:
    void addWindow(int projectId);
    void showAll(bool visible);

    PlanSession &m_session;
    WindowDialogs &m_dialogs;
    // Held as plain objects: a window being destroyed is no PlanWindow any
    // more, and a guard of one would cast it to one.
    QList<QPointer<QObject>> m_windows;
};

} // namespace planhost
