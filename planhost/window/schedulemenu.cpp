#include "schedulemenu.h"

#include "failure.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace planhost {

bool ScheduleMenu::calculate(QWidget *window, PlanSession &session, int projectId, WindowDialogs &dialogs)
{
    QList<ScheduleConflict> conflicts;
    try {
        conflicts = session.calculate(projectId);
    } catch (const vantor::Failure &failure) {
        dialogs.showError(window, failure.description());
        return false;
    }
    if (conflicts.isEmpty())
        return true;
    QStringList lines;
    const OpenProject &open = session.require(projectId);
    for (const ScheduleConflict &conflict : std::as_const(conflicts).mid(0, 10)) {
        const int row = open.project.rowOfUid(conflict.uid);
        const QString name = row >= 0 ? QStringLiteral("%1 (%2)").arg(open.project.task(row).id).arg(open.project.task(row).name)
                                      : QString::number(conflict.uid);
        lines << QStringLiteral("Task %1: %2").arg(name, conflict.reason);
    }
    if (conflicts.size() > 10)
        lines << QStringLiteral("… and %1 more.").arg(conflicts.size() - 10);
    dialogs.showError(window, QStringLiteral("The schedule is calculated, but links and constraints disagree; "
                                             "the constraints were kept:\n\n")
                                  + lines.join(QLatin1Char('\n')));
    return true;
}

QMenu *ScheduleMenu::add(QMainWindow *window, PlanSession &session, int projectId, WindowDialogs &dialogs)
{
    QMenu *tools = window->menuBar()->addMenu(QObject::tr("&Tools"));
    tools->addAction(QObject::tr("&Calculate Project"), QKeySequence(Qt::Key_F9), window,
                     [window, &session, projectId, &dialogs] { calculate(window, session, projectId, dialogs); });
    QAction *automatic = tools->addAction(QObject::tr("Calculate &Automatically"));
    automatic->setCheckable(true);
    automatic->setChecked(session.require(projectId).project.calculatesAutomatically());
    QObject::connect(automatic, &QAction::toggled, window, [window, &session, projectId, &dialogs, automatic](bool on) {
        OpenProject *open = session.find(projectId);
        if (!open)
            return;
        open->project.setCalculatesAutomatically(on);
        // Switched on, the schedule is made consistent at once; a plan that
        // cannot be calculated leaves the switch off.
        if (on && !calculate(window, session, projectId, dialogs)) {
            open->project.setCalculatesAutomatically(false);
            automatic->setChecked(false);
        }
    });
    return tools;
}

} // namespace planhost
