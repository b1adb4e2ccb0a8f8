/*
 * Carries out each user edit of a project and records it as one undo step. Each public edit first
 * refuses while automation holds the lock, checks the rows it is given, changes the project
 * through the EditTarget, tells the target which rows changed, and hands a command to push, which
 * joins it with the step of any calculation that follows. Field, outline and link edits go through
 * changeTasks, which snapshots the rows, puts them back if the change throws, and lets
 * DerivedValues update work and cost before the step is built. Insert, delete, move and paste
 * change the project directly and undo a refused change themselves.
 */
#include "projecteditor.h"

#include "derivedvalues.h"
#include "failure.h"
#include "taskclipboard.h"
#include "taskcommands.h"
#include "taskoutline.h"
#include "workingcalendar.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace planhost {

namespace {

// Every refusal in this file is an InvalidArgument failure carrying the message shown to the user.
[[noreturn]] void refuse(const QString &why)
{
    throw vantor::Failure(vantor::errors::InvalidArgument, why);
}

// Sorts and drops repeats, so callers can work from the first and last row: [4, 2, 4] gives [2,
// 4].
QList<int> sortedUnique(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace

ProjectEditor::ProjectEditor(EditTarget &target, QObject *parent) : QObject(parent), m_target(target) {}

ProjectEditor::~ProjectEditor() = default;

// copy does not call this, so clipboard data can still be taken while the editor is locked.
void ProjectEditor::checkUnlocked() const
{
    if (m_locked)
        refuse(tr("The project is being changed through automation: it can be edited once that is done."));
}

// The rows' tasks, the resources and the summary task fields are all taken before change runs, so
// a throw can put the tasks back; the resource list is restored only when its count differs.
void ProjectEditor::changeTasks(const QString &text, const QList<int> &rows, const std::function<void()> &change)
{
    QList<Task> before;
    for (const int row : rows)
        before << project().task(row);
    ResourceChange resources;
    resources.before = project().resources();
    resources.summaryBefore = project().summaryTaskFields();
    try {
        change();
    } catch (...) {
        if (project().resources().size() != resources.before.size())
            project().setResources(resources.before);
        // Nobody was told of the change yet, so nobody is told it went.
        ChangeTasksCommand::restore(m_target, before, false);
        throw;
    }
    // Work and cost follow what changed; the summary tasks whose totals
    // followed go into the step too.
    TouchedTasks touched;
    // touched starts with the edited tasks' uids; taskEdited gets each edited task's old state and
    // records in touched.before the further tasks whose totals it changed, which are appended to
    // before next.
    for (const Task &task : std::as_const(before))
        touched.uids.insert(task.uid);
    for (const Task &task : std::as_const(before))
        DerivedValues::taskEdited(project(), project().rowOfUid(task.uid), task, &touched);
    before << touched.before;
    // after is read by uid in the same order as before, so before[i] and after[i] always describe
    // the same task.
    QList<Task> after;
    for (const Task &task : before)
        after << project().task(project().rowOfUid(task.uid));
    // Resources are added by names and carry the totals of their work.
    resources.changed = project().resources() != resources.before;
    if (resources.changed)
        resources.after = project().resources();
    resources.summaryChanged = project().summaryTaskFields() != resources.summaryBefore;
    if (resources.summaryChanged)
        resources.summaryAfter = project().summaryTaskFields();
    // An edit that changed nothing, such as typing a field's current value, leaves no undo step.
    if (after == before && !resources.changed && !resources.summaryChanged)
        return;
    // Here restore runs without the false flag used on failure, so the target is told of every
    // changed row, including the summary rows DerivedValues changed, before the step is pushed.
    ChangeTasksCommand::restore(m_target, after);
    push(new ChangeTasksCommand(m_target, text, std::move(before), std::move(after), std::move(resources)));
}

void ProjectEditor::setField(int row, TaskFieldText::Field field, const QString &text)
{
    checkUnlocked();
    // Checked before changeTasks reads the row for its snapshot.
    if (row < 0 || row >= project().taskCount())
        refuse(tr("There is no row %1.").arg(row + 1));
    changeTasks(tr("Edit %1").arg(TaskFieldText::title(field)), {row},
                [&] { TaskFieldText::set(project(), row, field, text); });
}

void ProjectEditor::setTaskFields(int row, const QList<std::pair<const CatalogueField *, QString>> &values,
                                  const QString &text)
{
    checkUnlocked();
    if (row < 0 || row >= project().taskCount())
        refuse(tr("There is no row %1.").arg(row + 1));
    if (values.isEmpty())
        return;
    // With no step name given, the step is named after the first field only: "Edit Notes" even
    // when Cost is set in the same call.
    const QString name = !text.isEmpty() ? text : tr("Edit %1").arg(FieldCatalogue::title(project(), *values.first().first));
    // A refusal from any value throws out of the lambda and changeTasks restores the row, so
    // values already set from the list are undone as well.
    changeTasks(name, {row}, [&] {
        for (const auto &[field, typed] : values)
            FieldCatalogue::setTaskText(project(), row, *field, typed);
    });
}

void ProjectEditor::setResourceField(int index, const CatalogueField &field, const QString &text)
{
    checkUnlocked();
    // The resource is edited on a copy of the list, so a refused value throws before the project
    // changes.
    const QList<Resource> before = project().resources();
    if (index < 0 || index >= before.size())
        refuse(tr("There is no resource %1.").arg(index + 1));
    QList<Resource> after = before;
    FieldCatalogue::setResourceText(project(), after[index], field, text);
    if (after == before)
        return;
    const QString name = tr("Edit %1").arg(FieldCatalogue::title(project(), field));
    // Taken before apply, so a change to the summary row's totals can be recorded in the step.
    const FieldValues summaryBefore = project().summaryTaskFields();
    ChangeResourcesCommand::apply(m_target, after);
    // The costs of the resource's assignments follow its rates.
    TouchedTasks touched;
    // Given the resource as it was; touched.before collects the tasks whose assignment costs
    // DerivedValues changed.
    DerivedValues::resourceEdited(project(), before[index], touched);
    // With no task touched, a command holding only the resource lists is enough.
    if (touched.before.isEmpty()) {
        push(new ChangeResourcesCommand(m_target, name, before, after));
        return;
    }
    QList<Task> tasksAfter;
    for (const Task &task : std::as_const(touched.before))
        tasksAfter << project().task(project().rowOfUid(task.uid));
    // Tells the target of the tasks whose costs changed; the resource change rides in the same
    // task command, so one undo puts back both.
    ChangeTasksCommand::restore(m_target, tasksAfter);
    const bool summaryChanged = project().summaryTaskFields() != summaryBefore;
    push(new ChangeTasksCommand(m_target, name, std::move(touched.before), std::move(tasksAfter),
                                        ResourceChange{true, before, project().resources(), summaryChanged,
                                                       summaryBefore, project().summaryTaskFields()}));
}

int ProjectEditor::insertTask(int row)
{
    checkUnlocked();
    Project &plan = project();
    // A row past either end is clamped: -3 gives 0, and a row beyond the last gives taskCount(),
    // the end.
    row = std::clamp(row, 0, plan.taskCount());
    Task task;
    task.uid = plan.nextTaskUid();
    // One working day long in minutes: with 480 minutes a day the new task lasts 480 minutes,
    // shown in the project's default unit and estimated when new tasks are set to be.
    task.duration = {double(plan.workTime().minutesPerDay), plan.defaultDurationUnit(), plan.newTasksEstimated()};
    // At the project's start, lasting its duration there (a calculation
    // moves it on when links say otherwise).
    const QDateTime start = plan.scheduleStart();
    task.start = task.finish = start;
    // Without a valid start or any working time in the calendar, start and finish both stay at the
    // schedule start.
    if (const WorkingCalendar calendar = WorkingCalendar::of(plan, -1); start.isValid() && calendar.hasWorkingTime()) {
        // The start moves to the next working moment and the finish is that moment plus the
        // duration's working minutes, so a task placed outside working hours begins when work
        // does.
        const WorkingCalendar::Moment from = calendar.nextWorkStart(WorkingCalendar::moment(start));
        task.start = WorkingCalendar::dateTime(from);
        task.finish = WorkingCalendar::dateTime(calendar.addWork(from, std::llround(task.duration.minutes)));
    }
    // At the level of the task it is put above, so the outline stays as it was.
    task.outlineLevel = row < plan.taskCount() && !plan.task(row).blank ? plan.task(row).outlineLevel
                                                                        : std::max(1, TaskOutline::levelAbove(plan, row));
    // Summary flags are set before the command reads the task, so the command stores the task as
    // it stands with its flags.
    plan.insertTask(row, task);
    plan.updateSummaryFlags(row, row);
    m_target.rowsInserted({row});
    push(new InsertTasksCommand(m_target, tr("Insert Task"), {row}, {plan.task(row)}));
    return row;
}

int ProjectEditor::deleteTasks(const QList<int> &rows)
{
    checkUnlocked();
    Project &plan = project();
    // Every row is checked before anything changes, so one bad row refuses the whole delete.
    for (const int row : rows) {
        if (row < 0 || row >= plan.taskCount())
            refuse(tr("There is no row %1.").arg(row + 1));
    }
    // withSubtrees adds each row's descendants; an empty result removes nothing and leaves no
    // step.
    const QList<int> removed = TaskOutline::withSubtrees(plan, rows);
    if (removed.isEmpty())
        return 0;
    QList<Task> tasks;
    QSet<int> removedUids;
    for (const int row : removed) {
        tasks << plan.task(row);
        removedUids.insert(plan.task(row).uid);
    }
    // The tasks that stay but lose a link to a removed one...
    TouchedTasks staying;
    // Successors are found while the removed tasks are still in the project; a successor that is
    // itself being removed is left out, since its links go with it.
    for (const Task &task : tasks) {
        for (const int successorUid : plan.successorUids(task.uid)) {
            if (!removedUids.contains(successorUid))
                staying.keep(plan.task(plan.rowOfUid(successorUid)));
        }
    }
    // ...or give up the removed tasks' work and cost, as the resources and
    // the project's summary row do.
    ResourceChange resources{false, plan.resources(), {}, false, plan.summaryTaskFields(), {}};
    // Runs before removeTasks so the removed rows can still be read; the resource and summary
    // states on either side of it go into the command.
    DerivedValues::tasksRemoving(plan, removed, staying);
    resources.changed = plan.resources() != resources.before;
    resources.after = plan.resources();
    resources.summaryChanged = plan.summaryTaskFields() != resources.summaryBefore;
    resources.summaryAfter = plan.summaryTaskFields();
    // Rows shift once tasks are removed, so the staying tasks are found again by uid below.
    plan.removeTasks(removed);
    TaskOutline::updateSummariesAfterRemoval(plan, removed);
    m_target.rowsRemoved(removed);
    QList<Task> stayingAfter;
    for (const Task &task : std::as_const(staying.before))
        stayingAfter << plan.task(plan.rowOfUid(task.uid));
    // Tells the target of the staying tasks' new states now that the removed rows are gone.
    ChangeTasksCommand::restore(m_target, stayingAfter);
    push(new RemoveTasksCommand(m_target, removed.size() == 1 ? tr("Delete Task") : tr("Delete Tasks"), removed,
                                        std::move(tasks), std::move(staying.before), std::move(stayingAfter),
                                        std::move(resources)));
    return int(removed.size());
}

void ProjectEditor::changeLevels(const QString &text, const QList<int> &rows, int step)
{
    checkUnlocked();
    Project &plan = project();
    QList<int> roots;
    // Only the outermost selected rows are shifted, each carrying its subtree, so a selected child
    // under a selected parent is not moved twice; blank and out-of-range rows are dropped.
    for (const int row : TaskOutline::outermost(plan, rows)) {
        if (row >= 0 && row < plan.taskCount() && !plan.task(row).blank)
            roots << row;
    }
    if (roots.isEmpty())
        return;
    // Every row whose level may change is snapshotted, so a refusal after some roots have shifted
    // puts all of them back.
    const QList<int> affected = TaskOutline::withSubtrees(plan, roots);
    changeTasks(text, affected, [&] {
        for (const int root : roots) {
            const Task &task = plan.task(root);
            const int level = task.outlineLevel + step;
            // Indenting may go at most one level past what levelAbove gives: a level-2 task under
            // a level-2 task may become 3, but indenting it again to 4 is refused.
            if (step > 0 && level > TaskOutline::levelAbove(plan, root) + 1)
                refuse(tr("Task %1 cannot be indented: it would be two levels below the task above it.").arg(task.id));
            if (level < 1)
                refuse(tr("Task %1 is at the top level: it cannot be outdented.").arg(task.id));
            const int end = TaskOutline::subtreeEnd(plan, root);
            // The root and its subtree shift by step together; blank rows keep their level.
            for (int row = root; row <= end; ++row) {
                if (!plan.task(row).blank)
                    plan.taskAt(row).outlineLevel += step;
            }
        }
        // A last check over the whole span catches a row left too deep once all roots have
        // shifted.
        if (!TaskOutline::levelsPossible(plan, affected.first(), affected.last() + 1))
            refuse(tr("The outline cannot change so: a task would be two levels below the task above it."));
        plan.updateSummaryFlags(affected.first(), affected.last());
    });
}

void ProjectEditor::indent(const QList<int> &rows)
{
    changeLevels(tr("Indent"), rows, +1);
}

void ProjectEditor::outdent(const QList<int> &rows)
{
    changeLevels(tr("Outdent"), rows, -1);
}

void ProjectEditor::move(const QList<int> &givenRows, bool up)
{
    checkUnlocked();
    Project &plan = project();
    // The block runs from the first selected row to the furthest subtree end among the selection,
    // so everything between moves as one.
    const QList<int> rows = sortedUnique(givenRows);
    if (rows.isEmpty())
        return;
    if (rows.first() < 0 || rows.last() >= plan.taskCount())
        refuse(tr("There is no row %1.").arg(rows.last() + 1));
    const int first = rows.first();
    int end = first;
    for (const int row : rows)
        end = std::max(end, TaskOutline::subtreeEnd(plan, row));
    // Selecting rows 3 and 5 where row 5's subtree ends at 7 moves rows 3 to 7, a count of 5.
    const int count = end - first + 1;
    const Task &top = plan.task(first);
    // destination is the row the block's first task ends up on.
    int destination = first;
    if (up) {
        if (first == 0)
            refuse(tr("The first row cannot move up."));
        int neighbour = first - 1;
        // Past the tasks under the block above, to its top.
        if (!top.blank && !plan.task(neighbour).blank) {
            // With Summary at level 1 on row 0, A at 2 on row 1, A's child at 3 on row 2 and B at
            // 2 on row 3, moving B up walks past row 2 to row 1, so B lands above A.
            while (neighbour > 0 && (plan.task(neighbour).blank || plan.task(neighbour).outlineLevel > top.outlineLevel))
                --neighbour;
            // Stopping on a shallower task means it is the block's own summary task, so the block
            // is already first under it; moving A up in that example is refused.
            if (plan.task(neighbour).outlineLevel < top.outlineLevel)
                refuse(tr("Task %1 is the first task under its summary task: it cannot move up.").arg(top.id));
        }
        // Next to a blank row, or when the block starts with a blank row, the block moves up by
        // one row.
        destination = neighbour;
    } else {
        const int neighbour = end + 1;
        if (neighbour >= plan.taskCount())
            refuse(tr("The last row cannot move down."));
        const Task &below = plan.task(neighbour);
        // A shallower task below starts the next branch, so the block is already last under its
        // summary task.
        if (!top.blank && !below.blank && below.outlineLevel < top.outlineLevel)
            refuse(tr("Task %1 is the last task under its summary task: it cannot move down.").arg(top.id));
        // The block moves down by the size of the block below: with A on row 1 (child on 2) and a
        // childless B on row 3, destination is 1 + 0 + 1 = 2, and B ends on row 1.
        destination = first + TaskOutline::subtreeEnd(plan, neighbour) - neighbour + 1;
    }
    plan.moveTasks(first, count, destination);
    const int low = std::min(first, destination);
    const int high = std::max(end, destination + count - 1);
    // low and high span both the old and the new places; since this edit does not go through
    // changeTasks, a refused move is reversed here by moving the block back.
    if (!TaskOutline::levelsPossible(plan, low, high + 1)) {
        plan.moveTasks(destination, count, first);
        refuse(tr("The rows cannot move there: a task would be two levels below the task above it."));
    }
    plan.updateSummaryFlags(low, high);
    // The edit is announced and recorded as one block move, so no task snapshots are taken.
    m_target.rowsMoved(first, count, destination);
    push(new MoveTasksCommand(m_target, up ? tr("Move Up") : tr("Move Down"), first, count, destination));
}

void ProjectEditor::moveUp(const QList<int> &rows)
{
    move(rows, true);
}

void ProjectEditor::moveDown(const QList<int> &rows)
{
    move(rows, false);
}

void ProjectEditor::link(const QList<int> &rowsInOrder)
{
    checkUnlocked();
    Project &plan = project();
    QList<int> rows;
    // Repeats are dropped while the order of first appearance is kept, since that order decides
    // which task precedes which.
    for (const int row : rowsInOrder) {
        if (row < 0 || row >= plan.taskCount())
            refuse(tr("There is no row %1.").arg(row + 1));
        if (plan.task(row).blank)
            refuse(tr("Row %1 is a blank row: it cannot be linked.").arg(plan.task(row).id));
        if (!rows.contains(row))
            rows << row;
    }
    if (rows.size() < 2)
        refuse(tr("Select at least two tasks to link."));
    // Rows [5, 2, 7] make row 2 follow row 5 and row 7 follow row 2; a pair already linked by any
    // type is skipped, so linking twice adds nothing.
    changeTasks(tr("Link Tasks"), rows, [&] {
        for (int i = 1; i < rows.size(); ++i) {
            const int predecessorUid = plan.task(rows[i - 1]).uid;
            QList<TaskLink> links = plan.task(rows[i]).predecessors;
            if (std::any_of(links.cbegin(), links.cend(), [&](const TaskLink &held) { return held.predecessorUid == predecessorUid; }))
                continue;
            // New links are finish-to-start with no lag, the lag kept in the project's default
            // duration unit.
            links << TaskLink{predecessorUid, LinkType::FinishToStart, 0, plan.defaultDurationUnit()};
            plan.setPredecessorLinks(rows[i], links);
        }
    });
}

void ProjectEditor::unlink(const QList<int> &givenRows)
{
    checkUnlocked();
    Project &plan = project();
    const QList<int> rows = sortedUnique(givenRows);
    QSet<int> uids;
    // Blank rows are accepted in the selection but add no uid; a selection of only blank rows does
    // nothing.
    for (const int row : rows) {
        if (row < 0 || row >= plan.taskCount())
            refuse(tr("There is no row %1.").arg(row + 1));
        if (!plan.task(row).blank)
            uids.insert(plan.task(row).uid);
    }
    if (uids.isEmpty())
        return;
    // One task loses all its predecessors and its successors lose their links to it, so those
    // successor rows join the snapshot; with several tasks each selected row drops only
    // predecessors that are also selected.
    const bool alone = uids.size() == 1;
    // One task loses every link; several lose the links among them.
    QList<int> affected = rows;
    if (alone) {
        for (const int successorUid : plan.successorUids(*uids.cbegin()))
            affected << plan.rowOfUid(successorUid);
        affected = sortedUnique(affected);
    }
    const int aloneUid = alone ? *uids.cbegin() : -1;
    changeTasks(tr("Unlink Tasks"), affected, [&] {
        for (const int row : affected) {
            if (plan.task(row).blank)
                continue;
            const bool isAlone = plan.task(row).uid == aloneUid;
            QList<TaskLink> links = plan.task(row).predecessors;
            links.removeIf([&](const TaskLink &link) { return isAlone || uids.contains(link.predecessorUid); });
            // A row is replaced only when it lost a link, so rows without a matching link are not
            // counted as changed.
            if (links.size() != plan.task(row).predecessors.size())
                plan.replaceTask(row, [&] {
                    Task task = plan.task(row);
                    task.predecessors = links;
                    return task;
                }());
        }
    });
}

QByteArray ProjectEditor::copy(const QList<int> &rows) const
{
    const Project &plan = m_target.project();
    // Rows are widened to their subtrees before encoding, so the clipboard holds whole branches.
    return TaskClipboard::encode(plan, TaskOutline::withSubtrees(plan, rows));
}

QByteArray ProjectEditor::cut(const QList<int> &rows)
{
    checkUnlocked();
    const QByteArray data = copy(rows);
    // The macro makes the removal, with any calculation step push adds inside it, one undo step
    // named Cut; copy itself changes nothing.
    m_stack.beginMacro(tr("Cut"));
    deleteTasks(rows);
    m_stack.endMacro();
    return data;
}

int ProjectEditor::paste(int row, const QByteArray &data)
{
    checkUnlocked();
    // Decoding refuses damaged data before the project is touched.
    const QList<TaskClipboard::Row> copied = TaskClipboard::decode(data);
    Project &plan = project();
    row = std::clamp(row, 0, plan.taskCount());

    // New UIDs; links only among the pasted rows; levels shifted so the first
    // task takes the place of the row it is pasted above.
    QHash<int, int> newUid;
    // New uids are handed out in clipboard order: copied uids 10 and 12 become 40 and 41 when the
    // next free uid is 40.
    int nextUid = plan.nextTaskUid();
    for (const TaskClipboard::Row &entry : copied)
        newUid.insert(entry.task.uid, nextUid++);
    // firstLevel is the level of the first non-blank copied row; with only blank rows it stays 0
    // and no shift applies.
    int firstLevel = 0;
    for (const TaskClipboard::Row &entry : copied) {
        if (!entry.task.blank) {
            firstLevel = entry.task.outlineLevel;
            break;
        }
    }
    const int placeLevel = row < plan.taskCount() && !plan.task(row).blank ? plan.task(row).outlineLevel
                                                                           : std::max(1, TaskOutline::levelAbove(plan, row));
    // Rows copied from level 3 and pasted above a level-1 task get a shift of -2, so a level-4
    // child becomes level 2; any result below 1 is raised to 1.
    const int shift = firstLevel > 0 ? placeLevel - firstLevel : 0;

    ResourceChange resources;
    resources.before = plan.resources();
    QList<int> rows;
    QList<Task> tasks;
    for (const TaskClipboard::Row &entry : copied) {
        Task task = entry.task;
        task.uid = newUid.value(task.uid);
        if (!task.blank) {
            task.outlineLevel = std::max(1, task.outlineLevel + shift);
            QList<TaskLink> links;
            // Links to tasks outside the copied rows are dropped; the rest point at the new uids.
            for (TaskLink link : std::as_const(task.predecessors)) {
                if (!newUid.contains(link.predecessorUid))
                    continue;
                link.predecessorUid = newUid.value(link.predecessorUid);
                links << link;
            }
            task.predecessors = links;
            task.assignments.clear();
            // Assignments are rebuilt from resource names, since the clipboard carries names
            // rather than uids; the resource list was saved above so a refused paste can put it
            // back.
            for (const ResourceNamesText::Entry &resource : entry.resources)
                task.assignments << Assignment{plan.resourceUidForName(resource.name), resource.units};
        }
        // The pasted rows take consecutive places from row downward, in clipboard order.
        rows << row + int(tasks.size());
        tasks << task;
    }
    for (int i = 0; i < rows.size(); ++i)
        plan.insertTask(rows[i], tasks[i]);
    // The outline check covers the pasted rows; on failure those rows and the resource list taken
    // before are put back.
    if (!TaskOutline::levelsPossible(plan, row, row + int(rows.size()))) {
        plan.removeTasks(rows);
        plan.setResources(resources.before);
        refuse(tr("The rows cannot be pasted here: a task would be two levels below the task above it."));
    }
    plan.updateSummaryFlags(row, row + int(rows.size()) - 1);
    // Resources count as changed only when their number changed.
    resources.changed = plan.resources().size() != resources.before.size();
    if (resources.changed)
        resources.after = plan.resources();
    // Re-read after the summary flags are set, so the command holds the tasks as they now stand.
    for (int i = 0; i < rows.size(); ++i)
        tasks[i] = plan.task(rows[i]);
    m_target.rowsInserted(rows);
    push(new InsertTasksCommand(m_target, tr("Paste"), rows, std::move(tasks), std::move(resources)));
    return int(rows.size());
}

void ProjectEditor::push(QUndoCommand *command)
{
    // The task list as it was, shared until the calculation changes a row.
    const QList<Task> tasksBefore = project().tasks();
    const QDateTime finishBefore = project().finish();
    // The task list and finish are taken before calculateAfterChange() is asked, and
    // CalculationCommand::following builds the calculation's step from them; a null result pushes
    // the edit alone.
    CalculationCommand *calculation = m_target.calculateAfterChange()
                                          ? CalculationCommand::following(m_target, command->text(), tasksBefore, finishBefore)
                                          : nullptr;
    if (!calculation) {
        m_stack.push(command);
        return;
    }
    // One step: undone, the edit and every date it moved go back together.
    m_stack.beginMacro(command->text());
    m_stack.push(command);
    m_stack.push(calculation);
    m_stack.endMacro();
}

QList<ScheduleConflict> ProjectEditor::calculate()
{
    checkUnlocked();
    // The step is pushed only when following returns one; the conflicts are returned either way.
    const QList<Task> tasksBefore = project().tasks();
    const QDateTime finishBefore = project().finish();
    const QList<ScheduleConflict> conflicts = m_target.calculate();
    if (CalculationCommand *calculation = CalculationCommand::following(m_target, tr("Calculate Project"), tasksBefore, finishBefore))
        m_stack.push(calculation);
    return conflicts;
}

void ProjectEditor::undo()
{
    // Undo and redo change the project too, so they are refused while automation holds the lock.
    checkUnlocked();
    m_stack.undo();
}

void ProjectEditor::redo()
{
    checkUnlocked();
    m_stack.redo();
}

void ProjectEditor::clientChangeStarting()
{
    // Repeated calls while locked keep the first snapshot, so the step covers everything since the
    // first client change.
    if (m_locked)
        return;
    m_locked = true;
    // Shares the rows until the client's first change copies them once.
    m_beforeClients = project();
    emit lockedChanged(true);
}

void ProjectEditor::clientChangesEnded()
{
    if (!m_locked)
        return;
    m_locked = false;
    // The whole project is compared, so clients that changed nothing leave no step.
    if (m_beforeClients && !(*m_beforeClients == project()))
        m_stack.push(new ReplaceProjectCommand(m_target, clientChangesText(), std::move(*m_beforeClients)));
    m_beforeClients.reset();
    emit lockedChanged(false);
}

} // namespace planhost
