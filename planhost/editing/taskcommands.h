#pragma once

#include "edittarget.h"

#include <QUndoCommand>

namespace planhost {

// The undo commands of the project editor. Each is pushed after the editor
// has made its change (and checked it), so its first redo does nothing;
// later ones and undo replay the change on the target. Tasks are found by
// UID, so a command holds whatever rows its tasks are in by then.

// The resources before and after a change that added some by name or
// carried totals of work and cost into them; and the project's summary row,
// whose totals a change may carry too.
struct ResourceChange
{
    bool changed = false;
    QList<Resource> before;
    QList<Resource> after;
    bool summaryChanged = false;
    FieldValues summaryBefore;
    FieldValues summaryAfter;
};

// Fields of some tasks changed: each task as it was and as it is.
class ChangeTasksCommand : public QUndoCommand
{
public:
    ChangeTasksCommand(EditTarget &target, const QString &text, QList<Task> before, QList<Task> after,
                       ResourceChange resources = {}, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

    // Puts the tasks back as given (by UID), with summary flags following
    // changed levels, and tells the target unless told not to (a change
    // taken back before anyone was told of it).
    static void restore(EditTarget &target, const QList<Task> &tasks, bool tell = true);

private:
    EditTarget &m_target;
    QList<Task> m_before;
    QList<Task> m_after;
    ResourceChange m_resources;
    bool m_applied = true;
};

// Fields of resources changed: the resources as they were and as they are.
class ChangeResourcesCommand : public QUndoCommand
{
public:
    ChangeResourcesCommand(EditTarget &target, const QString &text, QList<Resource> before, QList<Resource> after,
                           QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

    // Sets the resources and tells the target: every row may show a name that changed.
    static void apply(EditTarget &target, const QList<Resource> &resources);

private:
    EditTarget &m_target;
    QList<Resource> m_before;
    QList<Resource> m_after;
    bool m_applied = true;
};

// Tasks inserted at rows (ascending, each the row it has once all are in).
class InsertTasksCommand : public QUndoCommand
{
public:
    InsertTasksCommand(EditTarget &target, const QString &text, QList<int> rows, QList<Task> tasks,
                       ResourceChange resources = {}, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    EditTarget &m_target;
    QList<int> m_rows;
    QList<Task> m_tasks;
    ResourceChange m_resources;
    bool m_applied = true;
};

// Rows removed, with the links other tasks held to them and the work and
// cost summary tasks and resources carried for them.
class RemoveTasksCommand : public QUndoCommand
{
public:
    // rows ascending, tasks as they were; the tasks that stay but change
    // (successors, summary tasks) as they were before and are after.
    RemoveTasksCommand(EditTarget &target, const QString &text, QList<int> rows, QList<Task> tasks,
                       QList<Task> stayingBefore, QList<Task> stayingAfter, ResourceChange resources = {},
                       QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    EditTarget &m_target;
    QList<int> m_rows;
    QList<Task> m_tasks;
    QList<Task> m_stayingBefore;
    QList<Task> m_stayingAfter;
    ResourceChange m_resources;
    bool m_applied = true;
};

// A block of rows moved (as Project::moveTasks).
class MoveTasksCommand : public QUndoCommand
{
public:
    MoveTasksCommand(EditTarget &target, const QString &text, int first, int count, int destination,
                     QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    EditTarget &m_target;
    int m_first;
    int m_count;
    int m_destination;
    bool m_applied = true;
};

// What a calculation changed: the tasks it moved (or whose slack, critical
// flag or summary values it changed), as they were and are, and the
// project's finish. Rows stay where they are in a calculation.
class CalculationCommand : public QUndoCommand
{
public:
    // After a calculation of the target's project: the tasks that differ
    // from tasksBefore (the task list as it was, shared rather than copied)
    // go into the command, which then tells the target of their rows.
    // nullptr when the calculation changed nothing.
    static CalculationCommand *following(EditTarget &target, const QString &text, const QList<Task> &tasksBefore,
                                         const QDateTime &finishBefore);
    void undo() override;
    void redo() override;

private:
    CalculationCommand(EditTarget &target, const QString &text);
    void apply(const QList<Task> &tasks, const QDateTime &finish);

    EditTarget &m_target;
    QList<Task> m_before;
    QList<Task> m_after;
    QDateTime m_finishBefore;
    QDateTime m_finishAfter;
    bool m_applied = true;
};

// The whole project exchanged for another state of it: the changes an
// automation client made, taken back and made again as one step. Holds
// the state the project is not in, and swaps it in.
class ReplaceProjectCommand : public QUndoCommand
{
public:
    ReplaceProjectCommand(EditTarget &target, const QString &text, Project other, QUndoCommand *parent = nullptr);
    void undo() override;
    void redo() override;

private:
    void swap();

    EditTarget &m_target;
    Project m_other;
    bool m_applied = true;
};

} // namespace planhost
