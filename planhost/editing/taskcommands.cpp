/*
 * Undo commands that replay editor changes to an EditTarget's project, with each change recorded
 * by the editor before the command is pushed. Each command keeps an m_applied flag that starts
 * true, so the first redo only clears it and returns, because the change is already in the
 * project. Later redo and undo calls re-apply or revert the change, refresh summary flags over the
 * rows it touched, and then notify the target of those rows. Tasks are found again by UID through
 * ChangeTasksCommand::restore, which the other commands also use to put back tasks that stayed but
 * changed.
 */
#include "taskcommands.h"

#include "taskoutline.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace planhost {

namespace {

// The rows of these tasks as one span, from the nearest task above the first
// (whose summary mark may follow a change of level) to the last.
void tellChanged(EditTarget &target, const QList<Task> &tasks)
{
    const Project &project = target.project();
    int low = INT_MAX;
    int high = -1;
    for (const Task &task : tasks) {
        const int row = project.rowOfUid(task.uid);
        if (row < 0)
            continue;
        low = std::min(low, row);
        high = std::max(high, row);
    }
    if (high < 0)
        return;
    // Step up past blank rows to the nearest real task above, because its summary mark may change
    // when a row below it changes level. If there is none, above ends at -1 and the span starts at
    // row 0.
    int above = low - 1;
    while (above >= 0 && project.task(above).blank)
        --above;
    target.rowsChanged(std::max(above, 0), high);
}

void updateSummariesAroundMove(Project &project, int first, int count, int destination)
{
    // The span covers both the old and the new place of the block plus its length. For example,
    // first 5, count 2 and destination 1 refresh rows 1 to 7.
    project.updateSummaryFlags(std::min(first, destination), std::max(first, destination) + count);
}

void applyResources(EditTarget &target, const ResourceChange &resources, bool after)
{
    // after picks which side of each pair is written: true for redo, false for undo.
    if (resources.changed)
        target.project().setResources(after ? resources.after : resources.before);
    if (resources.summaryChanged)
        target.project().setSummaryTaskFields(after ? resources.summaryAfter : resources.summaryBefore);
}

} // namespace

ChangeResourcesCommand::ChangeResourcesCommand(EditTarget &target, const QString &text, QList<Resource> before,
                                               QList<Resource> after, QUndoCommand *parent)
    : QUndoCommand(text, parent), m_target(target), m_before(std::move(before)), m_after(std::move(after))
{
}

void ChangeResourcesCommand::apply(EditTarget &target, const QList<Resource> &resources)
{
    target.project().setResources(resources);
    // Every row may show a resource name, so the whole table is reported. An empty project reports
    // nothing, because 0 to -1 is not a span.
    if (target.project().taskCount() > 0)
        target.rowsChanged(0, target.project().taskCount() - 1);
}

void ChangeResourcesCommand::undo()
{
    apply(m_target, m_before);
}

void ChangeResourcesCommand::redo()
{
    // std::exchange returns true only on the first call, which is the push of an already-made
    // change, and clears the flag so later redos replay it.
    if (std::exchange(m_applied, false))
        return;
    apply(m_target, m_after);
}

ChangeTasksCommand::ChangeTasksCommand(EditTarget &target, const QString &text, QList<Task> before, QList<Task> after,
                                       ResourceChange resources, QUndoCommand *parent)
    : QUndoCommand(text, parent), m_target(target), m_before(std::move(before)), m_after(std::move(after)),
      m_resources(std::move(resources))
{
}

void ChangeTasksCommand::restore(EditTarget &target, const QList<Task> &tasks, bool tell)
{
    Project &project = target.project();
    int low = INT_MAX;
    int high = -1;
    for (const Task &task : tasks) {
        const int row = project.rowOfUid(task.uid);
        if (row < 0)
            continue;
        const Task &held = project.task(row);
        // Compare with the held task before replacing it: only a change of level or blankness can
        // alter summary flags, so only those rows widen the span to refresh.
        if (held.outlineLevel != task.outlineLevel || held.blank != task.blank) {
            low = std::min(low, row);
            high = std::max(high, row);
        }
        project.replaceTask(row, task);
    }
    if (high >= 0)
        project.updateSummaryFlags(low, high);
    if (tell)
        tellChanged(target, tasks);
}

void ChangeTasksCommand::undo()
{
    applyResources(m_target, m_resources, false);
    restore(m_target, m_before);
}

void ChangeTasksCommand::redo()
{
    if (std::exchange(m_applied, false))
        return;
    applyResources(m_target, m_resources, true);
    restore(m_target, m_after);
}

InsertTasksCommand::InsertTasksCommand(EditTarget &target, const QString &text, QList<int> rows, QList<Task> tasks,
                                       ResourceChange resources, QUndoCommand *parent)
    : QUndoCommand(text, parent), m_target(target), m_rows(std::move(rows)), m_tasks(std::move(tasks)),
      m_resources(std::move(resources))
{
}

void InsertTasksCommand::undo()
{
    // Removal comes first so the project's rows match what updateSummariesAfterRemoval expects.
    // The resources go back to their before state only after the tasks that used them are gone.
    Project &project = m_target.project();
    project.removeTasks(m_rows);
    applyResources(m_target, m_resources, false);
    TaskOutline::updateSummariesAfterRemoval(project, m_rows);
    m_target.rowsRemoved(m_rows);
}

void InsertTasksCommand::redo()
{
    if (std::exchange(m_applied, false))
        return;
    Project &project = m_target.project();
    // Resources are set before the tasks go in, so the inserted tasks can refer to resources added
    // with them. Inserting in ascending order works because each row in m_rows is the task's final
    // row. For example, rows {2, 4} put one task at 2, and then the next at 4, below it.
    applyResources(m_target, m_resources, true);
    for (int i = 0; i < m_rows.size(); ++i)
        project.insertTask(m_rows[i], m_tasks[i]);
    project.updateSummaryFlags(m_rows.first(), m_rows.last());
    m_target.rowsInserted(m_rows);
}

RemoveTasksCommand::RemoveTasksCommand(EditTarget &target, const QString &text, QList<int> rows, QList<Task> tasks,
                                       QList<Task> stayingBefore, QList<Task> stayingAfter, ResourceChange resources,
                                       QUndoCommand *parent)
    : QUndoCommand(text, parent), m_target(target), m_rows(std::move(rows)), m_tasks(std::move(tasks)),
      m_stayingBefore(std::move(stayingBefore)), m_stayingAfter(std::move(stayingAfter)), m_resources(std::move(resources))
{
}

void RemoveTasksCommand::undo()
{
    Project &project = m_target.project();
    for (int i = 0; i < m_rows.size(); ++i)
        project.insertTask(m_rows[i], m_tasks[i]);
    project.updateSummaryFlags(m_rows.first(), m_rows.last());
    // The removed tasks are inserted and reported first, and then the staying tasks are restored
    // by UID, which puts back their links to the removed tasks and their summary totals as they
    // were.
    applyResources(m_target, m_resources, false);
    m_target.rowsInserted(m_rows);
    ChangeTasksCommand::restore(m_target, m_stayingBefore);
}

void RemoveTasksCommand::redo()
{
    if (std::exchange(m_applied, false))
        return;
    Project &project = m_target.project();
    project.removeTasks(m_rows);
    TaskOutline::updateSummariesAfterRemoval(project, m_rows);
    applyResources(m_target, m_resources, true);
    m_target.rowsRemoved(m_rows);
    // This restore runs after the removal is reported, so the staying tasks are found by UID in
    // their shifted rows.
    ChangeTasksCommand::restore(m_target, m_stayingAfter);
}

MoveTasksCommand::MoveTasksCommand(EditTarget &target, const QString &text, int first, int count, int destination,
                                   QUndoCommand *parent)
    : QUndoCommand(text, parent), m_target(target), m_first(first), m_count(count), m_destination(destination)
{
}

void MoveTasksCommand::undo()
{
    // Calling moveTasks with first and destination swapped moves the block back. The summary span
    // is the same in both directions.
    m_target.project().moveTasks(m_destination, m_count, m_first);
    updateSummariesAroundMove(m_target.project(), m_first, m_count, m_destination);
    m_target.rowsMoved(m_destination, m_count, m_first);
}

void MoveTasksCommand::redo()
{
    if (std::exchange(m_applied, false))
        return;
    m_target.project().moveTasks(m_first, m_count, m_destination);
    updateSummariesAroundMove(m_target.project(), m_first, m_count, m_destination);
    m_target.rowsMoved(m_first, m_count, m_destination);
}

CalculationCommand::CalculationCommand(EditTarget &target, const QString &text) : QUndoCommand(text), m_target(target) {}

CalculationCommand *CalculationCommand::following(EditTarget &target, const QString &text, const QList<Task> &tasksBefore,
                                                  const QDateTime &finishBefore)
{
    const Project &project = target.project();
    std::unique_ptr<CalculationCommand> command(new CalculationCommand(target, text));
    // Only rows present both before and after are compared. A calculation keeps rows in place, so
    // the two counts normally match.
    const int count = std::min(project.taskCount(), int(tasksBefore.size()));
    int low = INT_MAX;
    int high = -1;
    for (int row = 0; row < count; ++row) {
        const Task &now = project.task(row);
        const Task &was = tasksBefore.at(row);
        // Untouched rows still share their data with the list as it was.
        if (&now == &was || now == was)
            continue;
        command->m_before << was;
        command->m_after << now;
        low = std::min(low, row);
        high = std::max(high, row);
    }
    command->m_finishBefore = finishBefore;
    command->m_finishAfter = project.finish();
    // Returning nullptr here lets the unique_ptr delete the empty command, so the caller pushes
    // nothing.
    if (high < 0 && finishBefore == project.finish())
        return nullptr;
    if (high >= 0)
        target.rowsChanged(low, high);
    return command.release();
}

void CalculationCommand::apply(const QList<Task> &tasks, const QDateTime &finish)
{
    m_target.project().setFinish(finish);
    ChangeTasksCommand::restore(m_target, tasks);
}

void CalculationCommand::undo()
{
    apply(m_before, m_finishBefore);
}

void CalculationCommand::redo()
{
    if (std::exchange(m_applied, false))
        return;
    apply(m_after, m_finishAfter);
}

ReplaceProjectCommand::ReplaceProjectCommand(EditTarget &target, const QString &text, Project other, QUndoCommand *parent)
    : QUndoCommand(text, parent), m_target(target), m_other(std::move(other))
{
}

void ReplaceProjectCommand::swap()
{
    // After the swap, m_other holds the state the project just left. Undo and redo are therefore
    // the same exchange, and each call flips between the two states.
    std::swap(m_target.project(), m_other);
    m_target.projectReplaced();
}

void ReplaceProjectCommand::undo()
{
    swap();
}

void ReplaceProjectCommand::redo()
{
    if (std::exchange(m_applied, false))
        return;
    swap();
}

} // namespace planhost
