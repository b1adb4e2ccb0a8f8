/*
 * Builds a project window's Tools menu and the schedule calculation behind it. calculate() asks
 * the editor to calculate. A thrown vantor::Failure becomes an error message and false, and
 * conflicts reported after a successful run become a warning and true. add() binds F9 to a lambda
 * that looks the project up each time it runs. It keeps the checkable "Calculate Automatically"
 * action and the project's flag in step both ways, blocking the action's signals whenever code
 * sets it, so setting it never starts a calculation.
 */
#include "schedulemenu.h"

#include "failure.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

namespace planhost {

bool ScheduleMenu::calculate(QWidget *window, const Project &project, ProjectEditor &editor, WindowDialogs &dialogs)
{
    QList<ScheduleConflict> conflicts;
    try {
        // Any Failure ends the calculation with nothing listed.
        conflicts = editor.calculate();
    } catch (const vantor::Failure &failure) {
        dialogs.showError(window, failure.description());
        return false;
    }
    if (conflicts.isEmpty())
        return true;
    QStringList lines;
    // At most ten conflicts are listed. With 13, ten lines follow, then "… and 3 more."
    for (const ScheduleConflict &conflict : std::as_const(conflicts).mid(0, 10)) {
        const int row = project.rowOfUid(conflict.uid);
        // A UID with no row in the project is shown by its number instead of its ID and name.
        const QString name = row >= 0 ? QStringLiteral("%1 (%2)").arg(project.task(row).id).arg(project.task(row).name)
                                      : QString::number(conflict.uid);
        lines << QStringLiteral("Task %1: %2").arg(name, conflict.reason);
    }
    if (conflicts.size() > 10)
        lines << QStringLiteral("… and %1 more.").arg(conflicts.size() - 10);
    dialogs.showError(window, QStringLiteral("The schedule is calculated, but links and constraints disagree; "
                                             "the constraints were kept:\n\n")
                                  + lines.join(QLatin1Char('\n')));
    // True, because the schedule was calculated; the conflicts are only reported.
    return true;
}

QMenu *ScheduleMenu::add(QMainWindow *window, PlanSession &session, int projectId, ProjectEditor &editor,
                         WindowDialogs &dialogs)
{
    QMenu *tools = window->menuBar()->addMenu(QObject::tr("&Tools"));
    const auto calculateNow = [window, &session, projectId, &editor, &dialogs] {
        const OpenProject *open = session.find(projectId);
        // A closed project counts as a calculation that did not happen.
        return open && calculate(window, open->project, editor, dialogs);
    };
    tools->addAction(QObject::tr("&Calculate Project"), QKeySequence(Qt::Key_F9), window, calculateNow);
    QAction *automatic = tools->addAction(QObject::tr("Calculate &Automatically"));
    automatic->setObjectName(QStringLiteral("calculateAutomatically"));
    automatic->setCheckable(true);
    // The project must be open when the menu is added.
    automatic->setChecked(session.require(projectId).project.calculatesAutomatically());
    // The switch follows the project, which an undo may put back whole.
    QObject::connect(&session, &PlanSession::projectChanged, automatic, [&session, projectId, automatic](int id) {
        if (const OpenProject *open = session.find(projectId); open && id == projectId) {
            // Without the blocker, setting the check would emit toggled and set the flag and
            // calculate again.
            const QSignalBlocker quiet(automatic);
            automatic->setChecked(open->project.calculatesAutomatically());
        }
    });
    // The window is the connection's context, so the handler goes when the window does.
    QObject::connect(automatic, &QAction::toggled, window, [&session, projectId, automatic, calculateNow](bool on) {
        OpenProject *open = session.find(projectId);
        if (!open)
            return;
        open->project.setCalculatesAutomatically(on);
        // Switched on, the schedule is made consistent at once; a plan that
        // cannot be calculated leaves the switch off.
        if (on && !calculateNow()) {
            open->project.setCalculatesAutomatically(false);
            // Blocked so that unchecking does not run this handler again.
            const QSignalBlocker quiet(automatic);
            automatic->setChecked(false);
        }
    });
    return tools;
}

} // namespace planhost
