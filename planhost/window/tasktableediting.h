#pragma once

#include "edittarget.h"
#include "plansession.h"
#include "projecteditor.h"
#include "windowdialogs.h"

#include <QHash>
#include <QObject>

class QAction;
class QMenu;
class QTableView;
class QWidget;

namespace planhost {

class OutlineModel;
class TaskTableModel;
class TaskCellDelegate;

// Editing in a plan window's task table: the Edit menu's commands with
// their keys, in-place editing of the cells, the clipboard, and undo. The
// changes themselves are the project editor's; this class finds the rows
// they apply to, puts the clipboard in between and shows what is refused
// through the window's dialogs. While an automation client writes to the
// project, the table is read-only and the commands are off.
class TaskTableEditing : public QObject
{
    Q_OBJECT
public:
    enum Command {
        Undo,
        Redo,
        Cut,
        Copy,
        Paste,
        InsertTask,
        DeleteTask,
        Indent,
        Outdent,
        MoveUp,
        MoveDown,
        LinkTasks,
        UnlinkTasks,
        TaskInformation,
        CommandCount
    };

    // The table shows the task model through the outline, which hides the
    // tasks of collapsed summaries: the commands work on task rows, mapped
    // from and to the rows the table shows.
    TaskTableEditing(PlanSession &session, int projectId, WindowDialogs &dialogs, QTableView *table,
                     TaskTableModel *model, OutlineModel *outline, QWidget *window);
    ~TaskTableEditing() override;

    ProjectEditor &editor() { return m_editor; }
    QAction *action(Command command) const { return m_actions[command]; }
    // Adds the commands to a menu, in groups.
    void fillMenu(QMenu *menu) const;

    // The task row a cell of the table shows.
    int taskRowOf(const QModelIndex &shown) const;
    // The rows with a selected cell, ascending, and in the order the user
    // selected them.
    QList<int> selectedRows() const;
    QList<int> rowsInSelectionOrder() const;

    // The text an editor of a cell starts with, and what typed text does
    // (a refusal is shown and the cell keeps its value).
    QString cellEditText(int row, int column) const;
    void commitCellText(int row, int column, const QString &text);
    // The delegate's commit: applied once the editor has closed, so a
    // message about it never interrupts the editor.
    void commitCellTextLater(int row, int column, const QString &text);
    // Opens the Task Information dialog of a task row; its OK is one undo step.
    void showTaskInformation(int row);

private:
    class Target;

    void run(const std::function<void()> &edit);
    void updateActions();
    void setLocked(bool locked);
    void trackSelection();
    void selectRows(int first, int count);
    // The table's cell of a task row, its summaries expanded to show it.
    QModelIndex shownIndex(int taskRow, int column) const;
    QList<int> rowsForCommand() const;
    // Whether rows may be deleted: asked first when subtasks not among
    // them would go with them.
    bool confirmDeletingSubtasks(const QList<int> &rows);

    PlanSession &m_session;
    int m_projectId;
    WindowDialogs &m_dialogs;
    QTableView *m_table;
    TaskTableModel *m_model;
    OutlineModel *m_outline;
    QWidget *m_window;
    std::unique_ptr<Target> m_target;
    ProjectEditor m_editor;
    TaskCellDelegate *m_delegate;
    QAction *m_actions[CommandCount] = {};
    // UIDs of the selected rows' tasks, in the order they were selected.
    QList<int> m_selectionOrder;
    // Why the schedule could not follow, as it stood at each index of the
    // undo stack: an undo or redo returns to a state and to what was said of it.
    void followUndoIndex(int index);
    QStringList m_calculationProblemAt;
    bool m_steppingThroughUndo = false;
};

} // namespace planhost
