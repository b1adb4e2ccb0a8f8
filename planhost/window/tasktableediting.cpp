/*
 * Connects a project's task table to a ProjectEditor. It builds the window's edit commands as
 * shortcut actions and maps the view's shown rows to task rows through the outline model. Typed
 * cell text reaches the editor one event-loop turn after the editor closes. Every command runs
 * through run(), so a vantor::Failure it throws becomes an error message. The nested Target lets
 * the editor change the session's project and tells the table model and outline each change. The
 * constructor and followUndoIndex record the calculation problem for each undo state and restore
 * it when undo or redo returns to that state. A lock from a client closes any open cell editor and
 * disables the editing commands.
 */
#include "tasktableediting.h"

#include "failure.h"
#include "outlinemodel.h"
#include "outlinenamedelegate.h"
#include "taskcelldelegate.h"
#include "taskclipboard.h"
#include "taskinformationdialog.h"
#include "taskoutline.h"
#include "tasktablemodel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QTableView>
#include <QTimer>
#include <QUndoStack>

namespace planhost {

namespace {

// The field each editable column shows.
bool fieldOfColumn(int column, TaskFieldText::Field *field)
{
    // Built once. Columns not listed, such as Id, make the function return false with *field
    // untouched.
    static const QHash<int, TaskFieldText::Field> fields = {
        {TaskTableModel::Name, TaskFieldText::Field::Name},
        {TaskTableModel::Duration, TaskFieldText::Field::Duration},
        {TaskTableModel::Start, TaskFieldText::Field::Start},
        {TaskTableModel::Finish, TaskFieldText::Field::Finish},
        {TaskTableModel::Predecessors, TaskFieldText::Field::Predecessors},
        {TaskTableModel::ResourceNames, TaskFieldText::Field::ResourceNames},
        {TaskTableModel::PercentComplete, TaskFieldText::Field::PercentComplete},
        {TaskTableModel::Constraint, TaskFieldText::Field::ConstraintType},
        {TaskTableModel::ConstraintDate, TaskFieldText::Field::ConstraintDate},
    };
    const auto found = fields.constFind(column);
    if (found == fields.constEnd())
        return false;
    *field = *found;
    return true;
}

} // namespace

// The window's project as the editor's target: each change is shown in the
// table and the chart at once and marks the project unsaved; the session
// calculates when the editor asks.
class TaskTableEditing::Target : public EditTarget
{
public:
    // Holds references only: the session, table model and outline must outlive it.
    Target(PlanSession &session, int projectId, TaskTableModel &model, OutlineModel &outline)
        : m_session(session), m_projectId(projectId), m_model(model), m_outline(outline)
    {
    }
    // Looked up on each call, so the editor always works on the session's current Project object.
    Project &project() override { return m_session.require(m_projectId).project; }
    void rowsChanged(int first, int last) override
    {
        m_model.showRowsChanged(first, last);
        changed();
    }
    void rowsInserted(const QList<int> &rows) override
    {
        m_model.showRowsInserted(rows);
        changed();
    }
    void rowsRemoved(const QList<int> &rows) override
    {
        m_model.showRowsRemoved(rows);
        changed();
    }
    void rowsMoved(int first, int count, int destination) override
    {
        m_model.showRowsMoved(first, count, destination);
        changed();
    }
    // A whole-project change, such as a replaced or restored project, is shown by the model in one
    // step.
    void projectReplaced() override
    {
        m_model.showProjectReplaced();
        changed();
    }
    // Calculation itself is left to the session; this only forwards.
    QList<ScheduleConflict> calculate() override { return m_session.calculate(m_projectId); }
    // Whether the editor recalculates after a change depends on the project's automatic setting in
    // the session.
    bool calculateAfterChange() override { return m_session.calculateAutomatically(m_projectId); }

private:
    void changed()
    {
        // Every kind of change ends here: the model expects the shown change, the session marks
        // the project modified, and the outline updates.
        m_model.expectShownChange();
        // The editor calculates itself, to keep what moved in the edit's step.
        m_session.markModified(m_projectId, PlanSession::AfterChange::CalculatedAlready);
        // Updated at once, so the outline's shown rows follow the task list before the next
        // command maps a selection to rows.
        m_outline.updateNow();
    }

    PlanSession &m_session;
    int m_projectId;
    TaskTableModel &m_model;
    OutlineModel &m_outline;
};

TaskTableEditing::TaskTableEditing(PlanSession &session, int projectId, WindowDialogs &dialogs, QTableView *table,
                                   TaskTableModel *model, OutlineModel *outline, QWidget *window)
    : QObject(window), m_session(session), m_projectId(projectId), m_dialogs(dialogs), m_table(table), m_model(model),
      m_outline(outline), m_window(window), m_target(std::make_unique<Target>(session, projectId, *model, *outline)),
      m_editor(*m_target), m_delegate(new TaskCellDelegate(*this, this))
{
    m_table->setItemDelegate(m_delegate);
    // The name column draws the outline; its cells are edited as the others.
    if (auto *names = qobject_cast<OutlineNameDelegate *>(m_table->itemDelegateForColumn(TaskTableModel::Name)))
        names->setCellEditor(m_delegate);
    m_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // AnyKeyPressed lets typing over a selected cell start editing it.
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);

    const struct
    {
        Command command;
        const char *text;
        QKeySequence keys;
        std::function<void()> edit;
    } commands[] = {
        {Undo, QT_TR_NOOP("&Undo"), QKeySequence::Undo,
         [this] {
             // The flag is true only during the undo, so followUndoIndex restores instead of
             // recording. The rollback clears it even if undo throws.
             const QScopedValueRollback stepping(m_steppingThroughUndo, true);
             m_editor.undo();
         }},
        {Redo, QT_TR_NOOP("&Redo"), QKeySequence(Qt::CTRL | Qt::Key_Y),
         [this] {
             const QScopedValueRollback stepping(m_steppingThroughUndo, true);
             m_editor.redo();
         }},
        {Cut, QT_TR_NOOP("Cu&t"), QKeySequence::Cut,
         [this] {
             // The rows are serialised and described before cut removes them. The clipboard is set
             // only once cut has returned.
             const QList<int> rows = rowsForCommand();
             const QByteArray data = m_editor.copy(rows);
             auto *mime = new QMimeData;
             mime->setData(TaskClipboard::mimeType(), data);
             const Project &project = m_target->project();
             mime->setText(TaskClipboard::plainText(project, rows));
             m_editor.cut(rows);
             QApplication::clipboard()->setMimeData(mime);
         }},
        {Copy, QT_TR_NOOP("&Copy"), QKeySequence::Copy,
         [this] {
             const QList<int> rows = rowsForCommand();
             auto *mime = new QMimeData;
             mime->setData(TaskClipboard::mimeType(), m_editor.copy(rows));
             mime->setText(TaskClipboard::plainText(m_target->project(), rows));
             QApplication::clipboard()->setMimeData(mime);
         }},
        {Paste, QT_TR_NOOP("&Paste"), QKeySequence::Paste,
         [this] {
             const QMimeData *mime = QApplication::clipboard()->mimeData();
             // Thrown here and shown by run(), like any other failed command.
             if (!mime || !mime->hasFormat(TaskClipboard::mimeType()))
                 throw vantor::Failure(vantor::errors::InvalidArgument, tr("The clipboard holds no task rows to paste."));
             const QList<int> rows = selectedRows();
             // Paste goes before the first selected row, or after the last task when nothing is
             // selected. With rows {3, 5} selected, it lands at 3.
             const int at = rows.isEmpty() ? m_target->project().taskCount() : rows.first();
             // paste's result is given to selectRows as the count of rows starting at the paste
             // position.
             selectRows(at, m_editor.paste(at, mime->data(TaskClipboard::mimeType())));
         }},
        {InsertTask, QT_TR_NOOP("&Insert Task"), QKeySequence(Qt::Key_Insert),
         [this] {
             const QList<int> rows = selectedRows();
             // Insertion uses the same position rule as paste; the new task's name cell becomes
             // current.
             const int row = m_editor.insertTask(rows.isEmpty() ? m_target->project().taskCount() : rows.first());
             m_table->setCurrentIndex(shownIndex(row, TaskTableModel::Name));
         }},
        {DeleteTask, QT_TR_NOOP("&Delete Task"), QKeySequence(Qt::Key_Delete),
         [this] {
             const QList<int> rows = rowsForCommand();
             // A refused question leaves the tasks untouched.
             if (confirmDeletingSubtasks(rows))
                 m_editor.deleteTasks(rows);
         }},
        {Indent, QT_TR_NOOP("I&ndent"), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Right),
         [this] { m_editor.indent(rowsForCommand()); }},
        {Outdent, QT_TR_NOOP("&Outdent"), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Left),
         [this] { m_editor.outdent(rowsForCommand()); }},
        {MoveUp, QT_TR_NOOP("Move U&p"), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Up),
         [this] { m_editor.moveUp(rowsForCommand()); }},
        {MoveDown, QT_TR_NOOP("Move Do&wn"), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Down),
         [this] { m_editor.moveDown(rowsForCommand()); }},
        {LinkTasks, QT_TR_NOOP("&Link Tasks"), QKeySequence(Qt::CTRL | Qt::Key_F2),
         [this] { m_editor.link(rowsInSelectionOrder()); }},
        {UnlinkTasks, QT_TR_NOOP("Un&link Tasks"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F2),
         [this] { m_editor.unlink(rowsForCommand()); }},
        {TaskInformation, QT_TR_NOOP("Task &Information..."), QKeySequence(Qt::SHIFT | Qt::Key_F2),
         [this] {
             const int row = taskRowOf(m_table->currentIndex());
             const QList<int> rows = selectedRows();
             // The current cell's task wins; otherwise the first selected row is used; -1 is
             // ignored by showTaskInformation.
             showTaskInformation(row >= 0 ? row : rows.isEmpty() ? -1 : rows.first());
         }},
    };
    for (const auto &command : commands) {
        auto *action = new QAction(tr(command.text), window);
        action->setShortcut(command.keys);
        // The window's keys, also while the table has the focus; an open
        // cell editor keeps its own (Delete, Ctrl+Z) first.
        action->setShortcutContext(Qt::WindowShortcut);
        // A copy of the command's function, so each connection owns its own.
        const std::function<void()> edit = command.edit;
        connect(action, &QAction::triggered, this, [this, edit] { run(edit); });
        window->addAction(action);
        // m_actions is indexed by Command; fillMenu and updateActions read it back.
        m_actions[command.command] = action;
    }

    QUndoStack &stack = m_editor.undoStack();
    // One entry, for the undo stack's index 0: the problem the project had when the window opened.
    m_calculationProblemAt = {session.require(projectId).calculationProblem};
    connect(&stack, &QUndoStack::indexChanged, this, &TaskTableEditing::followUndoIndex);
    connect(&stack, &QUndoStack::indexChanged, this, &TaskTableEditing::updateActions);
    connect(&stack, &QUndoStack::undoTextChanged, this, &TaskTableEditing::updateActions);
    connect(&stack, &QUndoStack::redoTextChanged, this, &TaskTableEditing::updateActions);
    connect(&m_editor, &ProjectEditor::lockedChanged, this, &TaskTableEditing::setLocked);
    connect(&session, &PlanSession::clientChangeBegun, this, [this](int id) {
        // The editor hears only about client changes to this window's project.
        if (id == m_projectId)
            m_editor.clientChangeStarting();
    });
    connect(&session, &PlanSession::clientChangesEnded, this, [this](int id) {
        if (id == m_projectId)
            m_editor.clientChangesEnded();
    });
    // The ID column is the rows' header: a double-click there opens the task's information.
    connect(m_table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &shown) {
        if (shown.column() == TaskTableModel::Id)
            run([this, shown] { showTaskInformation(taskRowOf(shown)); });
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TaskTableEditing::trackSelection);
    // A model reset replaces the selection model's content, not the model.
    connect(m_outline, &QAbstractItemModel::modelReset, this, [this] { m_selectionOrder.clear(); });
    // A client already writing when the window opens: its changes from here on are one step.
    if (session.isClientChanging(projectId))
        m_editor.clientChangeStarting();
    // Sets the texts and enabled states before the first stack signal arrives.
    updateActions();
}

TaskTableEditing::~TaskTableEditing()
{
    // The stack says it is cleared as the editor goes, after the members
    // that follow it here are gone.
    disconnect(&m_editor.undoStack(), nullptr, this, nullptr);
}

void TaskTableEditing::fillMenu(QMenu *menu) const
{
    // A separator comes between groups, never before the first when the menu starts empty.
    const QList<QList<Command>> groups = {{Undo, Redo},
                                          {Cut, Copy, Paste},
                                          {InsertTask, DeleteTask},
                                          {Indent, Outdent, MoveUp, MoveDown},
                                          {LinkTasks, UnlinkTasks},
                                          {TaskInformation}};
    for (const QList<Command> &group : groups) {
        if (!menu->isEmpty())
            menu->addSeparator();
        for (const Command command : group)
            menu->addAction(m_actions[command]);
    }
}

void TaskTableEditing::showTaskInformation(int row)
{
    const Project &project = m_target->project();
    // Nothing opens for a row out of range, a blank task, or while clients hold the editor locked.
    if (row < 0 || row >= project.taskCount() || project.task(row).blank || m_editor.isLocked())
        return;
    // The UID identifies the task, because its row can change while the non-blocking dialog is
    // open.
    const int uid = project.task(row).uid;
    auto *dialog = new TaskInformationDialog(project, row, [this, uid](const TaskInformationDialog::Changes &changes) {
        // The task may have moved while the dialog was open.
        const int at = m_target->project().rowOfUid(uid);
        // When the task has been deleted the dialog closes, dropping the changes.
        if (at < 0)
            return true;
        try {
            m_editor.setTaskFields(at, changes, tr("Task Information"));
            return true;
        } catch (const vantor::Failure &failure) {
            m_dialogs.showError(m_window, failure.description());
            // A refused change keeps the dialog open so the value can be corrected.
            return false;
        }
    }, m_window);
    // open() returns at once; the dialog deletes itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void TaskTableEditing::run(const std::function<void()> &edit)
{
    try {
        // Only vantor::Failure is caught; it becomes a message instead of leaving the slot.
        edit();
    } catch (const vantor::Failure &failure) {
        m_dialogs.showError(m_window, failure.description());
    }
}

void TaskTableEditing::followUndoIndex(int index)
{
    OpenProject *open = m_session.find(m_projectId);
    if (!open)
        return;
    if (!m_steppingThroughUndo) {
        // A new step: the states after it are gone.
        m_calculationProblemAt.resize(m_editor.undoStack().count() + 1);
        m_calculationProblemAt[index] = open->calculationProblem;
        return;
    }
    // value() returns an empty string for an index never recorded.
    const QString problem = m_calculationProblemAt.value(index);
    // The project is marked modified only when the restored problem differs.
    if (problem != open->calculationProblem) {
        open->calculationProblem = problem;
        m_model->expectShownChange();
        m_session.markModified(m_projectId, PlanSession::AfterChange::CalculatedAlready);
    }
}

void TaskTableEditing::updateActions()
{
    const QUndoStack &stack = m_editor.undoStack();
    const bool open = !m_editor.isLocked();
    // Undo and Redo show the next step's text, like "Undo Indent".
    m_actions[Undo]->setText(stack.canUndo() ? tr("&Undo %1").arg(stack.undoText()) : tr("&Undo"));
    m_actions[Redo]->setText(stack.canRedo() ? tr("&Redo %1").arg(stack.redoText()) : tr("&Redo"));
    m_actions[Undo]->setEnabled(open && stack.canUndo());
    m_actions[Redo]->setEnabled(open && stack.canRedo());
    // Commands from Cut to the end follow the lock. Copy changes nothing and stays enabled.
    for (int command = Cut; command < CommandCount; ++command) {
        if (command != Copy)
            m_actions[command]->setEnabled(open);
    }
}

void TaskTableEditing::setLocked(bool locked)
{
    if (locked)
        m_delegate->dropOpenEditor();
    else
        m_model->refresh(); // the clients' last changes shown before the user's own
    m_model->setEditable(!locked);
    updateActions();
}

void TaskTableEditing::trackSelection()
{
    const QList<int> rows = selectedRows();
    const Project &project = m_target->project();
    QList<int> uids;
    // Between the steps of a removal told run by run the view may still
    // count rows the project no longer has.
    for (const int row : rows) {
        if (row < project.taskCount())
            uids << project.task(row).uid;
    }
    // Keep the order of those still selected, then the new ones, top down.
    m_selectionOrder.removeIf([&uids](int uid) { return !uids.contains(uid); });
    for (const int uid : uids) {
        if (!m_selectionOrder.contains(uid))
            m_selectionOrder << uid;
    }
}

int TaskTableEditing::taskRowOf(const QModelIndex &shown) const
{
    // Rows beyond the outline's count, possible during a removal, give -1.
    return shown.isValid() && shown.row() < m_outline->rowCount() ? m_outline->taskRow(shown.row()) : -1;
}

QModelIndex TaskTableEditing::shownIndex(int taskRow, int column) const
{
    // reveal is called before rowOfTask, so the task has a shown row to index.
    m_outline->reveal(taskRow);
    return m_outline->index(m_outline->rowOfTask(taskRow), column);
}

QList<int> TaskTableEditing::selectedRows() const
{
    QList<int> rows;
    // selectedIndexes has one entry per cell, so three cells of row 4 give 4 three times; sort and
    // unique leave it once.
    for (const QModelIndex &index : m_table->selectionModel()->selectedIndexes()) {
        if (const int row = taskRowOf(index); row >= 0)
            rows << row;
    }
    // With no selection the current cell's task stands in.
    if (rows.isEmpty() && taskRowOf(m_table->currentIndex()) >= 0)
        rows << taskRowOf(m_table->currentIndex());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QList<int> TaskTableEditing::rowsForCommand() const
{
    const QList<int> rows = selectedRows();
    // Commands that need rows fail here with a message when none is selected.
    if (rows.isEmpty())
        throw vantor::Failure(vantor::errors::InvalidArgument, tr("Select a task first."));
    return rows;
}

bool TaskTableEditing::confirmDeletingSubtasks(const QList<int> &rows)
{
    const Project &project = m_target->project();
    // Counts the extra tasks a deletion takes with it: a summary with three subtasks gives 4 - 1 =
    // 3.
    const qsizetype subtasks = TaskOutline::withSubtrees(project, rows).size() - rows.size();
    // A deletion without subtasks is not questioned.
    if (subtasks <= 0)
        return true;
    const QString counted = subtasks == 1 ? tr("1 subtask") : tr("%1 subtasks").arg(subtasks);
    const QString question = rows.size() == 1 ? tr("\"%1\" is a summary task: deleting it also deletes its %2.")
                                                    .arg(project.task(rows.first()).name, counted)
                                              : tr("Deleting the selected tasks also deletes %1 under them.").arg(counted);
    return m_dialogs.askDeleteSubtasks(m_window, question);
}

QList<int> TaskTableEditing::rowsInSelectionOrder() const
{
    const Project &project = m_target->project();
    const QList<int> selected = selectedRows();
    QList<int> rows;
    for (const int uid : m_selectionOrder) {
        // Rows whose UID is gone or no longer selected are skipped.
        const int row = project.rowOfUid(uid);
        if (row >= 0 && selected.contains(row))
            rows << row;
    }
    // Rows selected in ways not seen (a reset) follow, top down.
    for (const int row : selected) {
        if (!rows.contains(row))
            rows << row;
    }
    return rows;
}

void TaskTableEditing::selectRows(int first, int count)
{
    // Nothing to select, and the current index stays.
    if (count <= 0)
        return;
    m_table->setCurrentIndex(shownIndex(first, TaskTableModel::Name));
    // The rows are together in the task list; in the table the tasks of a
    // collapsed summary among them are not shown.
    QItemSelection selection;
    // Shown rows are gathered into contiguous runs. If tasks 5–8 are shown at rows 4, 5, -1, 6,
    // that is one run from 4 to 6. Shown rows 4, 5 and 9 make two runs.
    int runStart = -1;
    int runEnd = -1;
    const auto selectRun = [&] {
        if (runStart >= 0)
            selection.select(m_outline->index(runStart, 0), m_outline->index(runEnd, m_outline->columnCount() - 1));
    };
    for (int row = first; row < first + count; ++row) {
        const int shown = m_outline->rowOfTask(row);
        if (shown < 0)
            continue;
        // A gap in the shown rows, or the very first shown row, closes the current run and starts
        // a new one.
        if (shown != runEnd + 1 || runStart < 0) {
            selectRun();
            runStart = shown;
        }
        runEnd = shown;
    }
    // The last run is added after the loop ends.
    selectRun();
    // Replaces the previous selection rather than adding to it.
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

QString TaskTableEditing::cellEditText(int row, int column) const
{
    TaskFieldText::Field field;
    const Project &project = m_target->project();
    if (row < 0 || row >= project.taskCount())
        return {};
    // A catalogue field inserted as a column takes precedence over the fixed columns.
    if (const CatalogueField *inserted = m_model->fieldOfColumn(column))
        return FieldCatalogue::taskText(project, row, *inserted);
    if (!fieldOfColumn(column, &field))
        return {};
    return TaskFieldText::editText(project, row, field);
}

void TaskTableEditing::commitCellText(int row, int column, const QString &text)
{
    if (const CatalogueField *inserted = m_model->fieldOfColumn(column)) {
        try {
            // Inserted fields go through setTaskFields like the information dialog; a failure
            // names the column's header.
            m_editor.setTaskFields(row, {{inserted, text}});
        } catch (const vantor::Failure &failure) {
            m_dialogs.showError(m_window, tr("%1: %2").arg(m_model->headerData(column, Qt::Horizontal).toString(),
                                                            failure.description()));
        }
        return;
    }
    TaskFieldText::Field field;
    if (!fieldOfColumn(column, &field))
        return;
    try {
        // A failure is prefixed with the field's title so the user knows which cell was refused.
        m_editor.setField(row, field, text);
    } catch (const vantor::Failure &failure) {
        m_dialogs.showError(m_window, tr("%1: %2").arg(TaskFieldText::title(field), failure.description()));
    }
}

void TaskTableEditing::commitCellTextLater(int row, int column, const QString &text)
{
    // By UID: the row may move before the commit runs.
    const Project &project = m_target->project();
    // A row outside the task list drops the text.
    if (row < 0 || row >= project.taskCount())
        return;
    const int uid = project.task(row).uid;
    // Deferred by one event-loop turn so the commit runs after the delegate has finished with its
    // editor. The UID is looked up again then, and a closed project or deleted task drops the
    // text.
    QTimer::singleShot(0, this, [this, uid, column, text] {
        const OpenProject *open = m_session.find(m_projectId);
        const int at = open ? open->project.rowOfUid(uid) : -1;
        if (at >= 0)
            commitCellText(at, column, text);
    });
}

} // namespace planhost
