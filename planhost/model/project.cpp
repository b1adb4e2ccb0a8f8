/*
 * Holds a plan's tasks in row order, with its resources and calendars, and answers lookups by
 * unique ID, by ID and by successor through indexes in m_index that even const lookups may build.
 * A row entry is stamped with the length of a shift log. Inserts and removals append shifts, moves
 * re-index only the rows that moved, and a lookup applies only the shifts logged after its entry.
 * Other task indexes are dropped with a flag and rebuilt on the next lookup. The text and link
 * setters check every entry and any cycle before they change a task.
 */
#include "project.h"

#include "failure.h"
#include "predecessortext.h"
#include "resourcenamestext.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace planhost {

namespace {

// Argument refusals carry InvalidArgument, while row-range errors carry InvalidProcedureCall.
[[noreturn]] void refuse(const QString &why)
{
    throw vantor::Failure(vantor::errors::InvalidArgument, why);
}

} // namespace

void Project::checkRow(int row) const
{
    // Messages number rows from 1, so row 0 is reported as task row 1.
    if (row < 0 || row >= taskCount())
        throw vantor::Failure(vantor::errors::InvalidProcedureCall,
                              QStringLiteral("There is no task row %1.").arg(row + 1));
}

namespace {
// Beyond this many shifts a lookup would walk, the rows are indexed afresh.
constexpr qsizetype MostShifts = 512;
} // namespace

void Project::indexRow(int row) const
{
    // The stamp is the current log length, so only shifts logged after this point move the entry.
    // Indexing row 5 with three shifts logged stores {5, 3}.
    m_index.rowByUid.insert(m_tasks[row].uid, {row, int(m_index.shifts.size())});
}

void Project::indexRowsFrom(int row) const
{
    // Clearing the log makes every earlier stamp meaningless, so every row must be indexed again,
    // not only the rows from `row` on.
    if (m_index.shifts.size() > MostShifts) {
        m_index.shifts.clear();
        row = 0;
    }
    for (; row < taskCount(); ++row)
        indexRow(row);
    // Rows below validRows are indexed. Rows from validRows on are indexed only when a lookup
    // needs them.
    m_index.validRows = taskCount();
}

void Project::shiftRows(int from, int by)
{
    // Rows from `from` on sit `by` rows further down than their entries say.
    if (from <= m_index.validRows) {
        // A change that starts exactly at validRows moves no indexed row, so only the count of
        // indexed rows changes. A change further down is ignored.
        if (from < m_index.validRows)
            m_index.shifts.append({from, by});
        m_index.validRows += by;
    }
}

int Project::rowOfUid(int uid) const
{
    if (m_index.validRows < taskCount() || m_index.shifts.size() > MostShifts)
        indexRowsFrom(m_index.shifts.size() > MostShifts ? 0 : m_index.validRows);
    const auto entry = m_index.rowByUid.constFind(uid);
    if (entry == m_index.rowByUid.constEnd())
        return -1;
    int row = entry->row;
    // Example: a task indexed at row 5 with stamp 0, followed by a row inserted at 2 ({2, +1}) and
    // rows 0 to 1 removed ({2, -2}). Row 5 becomes 6, then 4.
    for (qsizetype shift = entry->stamp; shift < m_index.shifts.size(); ++shift) {
        if (row >= m_index.shifts[shift].from)
            row += m_index.shifts[shift].by;
    }
    return row;
}

int Project::rowOfId(int id) const
{
    // IDs are normally row + 1; look there first.
    if (id >= 1 && id <= taskCount() && m_tasks[id - 1].id == id)
        return id - 1;
    if (!m_index.idsValid) {
        m_index.rowById.clear();
        // The first row of an ID wins, as a search from the top finds it.
        for (int row = taskCount() - 1; row >= 0; --row)
            m_index.rowById[m_tasks[row].id] = row;
        m_index.idsValid = true;
    }
    return m_index.rowById.value(id, -1);
}

int Project::nextTaskUid() const
{
    // The scan runs only after a removal may have taken the highest UID. Appends and inserts keep
    // the cached value current, and an empty project gives 1.
    if (!m_index.highestUidValid) {
        int highest = 0;
        for (const Task &task : m_tasks)
            highest = std::max(highest, task.uid);
        m_index.highestUid = highest;
        m_index.highestUidValid = true;
    }
    return m_index.highestUid + 1;
}

void Project::ensureSuccessors() const
{
    if (m_index.successorsValid)
        return;
    // The successor map is built once from every task's links; indexLinks and unindexLinks then
    // keep it in step. Callers add links only after this build, so the links are not counted
    // twice.
    m_index.successorsValid = true;
    for (const Task &task : m_tasks)
        for (const TaskLink &link : task.predecessors)
            m_index.successorsOf[link.predecessorUid].append(task.uid);
}

Project Project::valueCopy() const
{
    // Task lookups in the copy are rebuilt lazily. The flags set false make its highest UIDs and
    // successor lists be recomputed from the copied tasks.
    Project copy = *this;
    copy.m_index = Indexes{};
    copy.m_index.highestUidValid = false;
    copy.m_index.successorsValid = false;
    copy.m_index.highestAssignmentUidValid = false;
    // Resources are few: their index is built at once.
    for (qsizetype at = 0; at < m_resources.size(); ++at) {
        const Resource &resource = m_resources[at];
        if (!copy.m_index.resourceByUid.contains(resource.uid))
            copy.m_index.resourceByUid.insert(resource.uid, int(at));
        if (!copy.m_index.resourceUidByName.contains(resource.name))
            copy.m_index.resourceUidByName.insert(resource.name, resource.uid);
        copy.m_index.highestResourceUid = std::max(copy.m_index.highestResourceUid, resource.uid);
    }
    return copy;
}

void Project::indexLinks(int successorUid, const QList<TaskLink> &links)
{
    ensureSuccessors();
    for (const TaskLink &link : links)
        m_index.successorsOf[link.predecessorUid].append(successorUid);
}

void Project::unindexLinks(int successorUid, const QList<TaskLink> &links)
{
    ensureSuccessors();
    for (const TaskLink &link : links) {
        const auto successors = m_index.successorsOf.find(link.predecessorUid);
        if (successors == m_index.successorsOf.end())
            continue;
        successors->removeOne(successorUid);
        // Emptied lists are erased, so a key in successorsOf means the task has a successor, which
        // linkWouldCycle relies on.
        if (successors->isEmpty())
            m_index.successorsOf.erase(successors);
    }
}

void Project::appendTask(Task task)
{
    // Assignments are numbered before the task enters the list, so their UIDs raise the assignment
    // counter.
    numberAssignments(task);
    const int row = taskCount();
    // The new row is indexed at once only when every row above it is indexed, which keeps the
    // indexed rows a prefix. Otherwise the next lookup indexes it.
    if (m_index.validRows == row) {
        m_index.rowByUid.insert(task.uid, {row, int(m_index.shifts.size())});
        m_index.validRows = row + 1;
    }
    // The ID is added only if absent, so a row above that already holds the ID keeps it.
    if (m_index.idsValid && !m_index.rowById.contains(task.id))
        m_index.rowById.insert(task.id, row);
    m_index.highestUid = std::max(m_index.highestUid, task.uid);
    indexLinks(task.uid, task.predecessors);
    m_tasks.append(std::move(task));
}

void Project::setPredecessors(int row, const QList<TaskLink> &links)
{
    checkRow(row);
    Task &task = m_tasks[row];
    // Old links leave the index before the new ones enter, so a predecessor found in both lists
    // ends up listed once.
    unindexLinks(task.uid, task.predecessors);
    task.predecessors = links;
    indexLinks(task.uid, task.predecessors);
}

Task &Project::addTask(const QString &name)
{
    Task task;
    task.uid = nextTaskUid();
    task.id = taskCount() + 1;
    task.name = name;
    // A new task takes the outline level of the last non-blank row. With no such row it keeps
    // Task's default level.
    for (auto it = m_tasks.crbegin(); it != m_tasks.crend(); ++it) {
        if (!it->blank) {
            task.outlineLevel = it->outlineLevel;
            break;
        }
    }
    // A new task lasts one working day, minutesPerDay minutes, in the default unit. It starts and
    // finishes at the project start.
    task.duration = {double(m_workTime.minutesPerDay), m_defaultDurationUnit, m_newTasksEstimated};
    task.start = m_start;
    task.finish = m_start;
    appendTask(std::move(task));
    return m_tasks.last();
}

void Project::addBlankRow()
{
    Task slot;
    slot.uid = nextTaskUid();
    slot.id = taskCount() + 1;
    slot.blank = true;
    slot.outlineLevel = 0;
    appendTask(std::move(slot));
}

void Project::removeTask(int row)
{
    removeTasks({row});
}

void Project::insertTask(int row, Task task)
{
    // row may equal taskCount, which appends the task.
    if (row < 0 || row > taskCount())
        throw vantor::Failure(vantor::errors::InvalidProcedureCall,
                              QStringLiteral("There is no task row %1.").arg(row + 1));
    // A UID above every other is new without a look.
    if ((!m_index.highestUidValid || task.uid <= m_index.highestUid) && rowOfUid(task.uid) >= 0)
        refuse(QStringLiteral("Unique ID %1 is taken.").arg(task.uid));
    m_index.highestUid = std::max(m_index.highestUid, task.uid);
    numberAssignments(task);
    // indexLinks runs before the insert, so a first build of the successor map does not also pick
    // up this task's links.
    indexLinks(task.uid, task.predecessors);
    m_tasks.insert(row, std::move(task));
    // The rows below move down one: a shift, not an entry each.
    if (row < m_index.validRows) {
        // The shift is logged before the new row is indexed, so the new row's stamp lies past it
        // and its own insertion does not move it.
        shiftRows(row, 1);
        indexRow(row);
    }
    renumberFrom(row);
}

void Project::removeTasks(const QList<int> &rows)
{
    if (rows.isEmpty())
        return;
    // Every row is checked before anything changes, so a bad or repeated row leaves the project as
    // it was.
    QList<bool> removed(taskCount(), false);
    int first = taskCount();
    for (const int row : rows) {
        checkRow(row);
        if (removed[row])
            refuse(QStringLiteral("Row %1 is named twice.").arg(row + 1));
        removed[row] = true;
        first = std::min(first, row);
    }
    // Links held by removed tasks first, so that only the successors that
    // stay are left in the index.
    for (const int row : rows)
        unindexLinks(m_tasks[row].uid, m_tasks[row].predecessors);
    for (const int row : rows) {
        const int uid = m_tasks[row].uid;
        // take both reads and drops the removed task's successor list. rowOfUid still works here
        // because no row has been erased yet.
        for (const int successorUid : m_index.successorsOf.take(uid)) {
            const int successorRow = rowOfUid(successorUid);
            if (successorRow >= 0)
                m_tasks[successorRow].predecessors.removeIf(
                    [uid](const TaskLink &link) { return link.predecessorUid == uid; });
        }
        if (uid >= m_index.highestUid)
            m_index.highestUidValid = false;
        m_index.rowByUid.remove(uid);
    }
    // Runs of removed rows, bottom first, each a shift of the rows below it.
    QList<QPair<int, int>> runs;
    for (int row = taskCount() - 1; row >= first; --row) {
        if (!removed[row])
            continue;
        int top = row;
        while (top > first && removed[top - 1])
            --top;
        runs.append({top, row});
        // Jumping to the top of the run makes the decrement continue above it. Removing rows 2, 3
        // and 7 gives the runs (7,7) then (2,3).
        row = top;
    }
    for (const auto &[top, bottom] : runs) {
        // Continuing the example, the shifts logged are {8, -1} then {4, -2}, so a task indexed at
        // row 9 is found at row 6. Erasing the lower run first keeps the upper run's rows in
        // place.
        m_tasks.erase(m_tasks.begin() + top, m_tasks.begin() + bottom + 1);
        if (top < m_index.validRows) {
            // When a run reaches past the indexed rows, the count of indexed rows is cut at the
            // run's top.
            if (bottom < m_index.validRows)
                shiftRows(bottom + 1, top - bottom - 1);
            else
                m_index.validRows = top;
        }
    }
    renumberFrom(first);
}

void Project::moveTasks(int first, int count, int destination)
{
    if (count <= 0 || first < 0 || first + count > taskCount() || destination < 0 || destination + count > taskCount())
        throw vantor::Failure(vantor::errors::InvalidProcedureCall,
                              QStringLiteral("Rows %1 to %2 cannot move to row %3.").arg(first + 1).arg(first + count).arg(destination + 1));
    if (destination == first)
        return;
    const auto begin = m_tasks.begin();
    int low = 0;
    int high = 0;
    if (destination < first) {
        // Example: first 5, count 2, destination 1 brings rows 5 and 6 to rows 1 and 2 and moves
        // rows 1 to 4 to rows 3 to 6, so low is 1 and high is 7.
        std::rotate(begin + destination, begin + first, begin + first + count);
        low = destination;
        high = first + count;
    } else {
        std::rotate(begin + first, begin + first + count, begin + destination + count);
        low = first;
        high = destination + count;
    }
    // Only the rows in between moved: their IDs and index entries follow.
    for (int row = low; row < high; ++row) {
        m_tasks[row].id = row + 1;
        // Each moved row that is indexed gets a fresh entry and stamp instead of a logged shift.
        // Rows past validRows are left for lazy indexing.
        if (row < m_index.validRows)
            indexRow(row);
    }
    m_index.idsValid = false;
}

void Project::replaceTask(int row, Task task)
{
    checkRow(row);
    Task &held = m_tasks[row];
    if (held.uid != task.uid)
        refuse(QStringLiteral("Row %1 holds unique ID %2, not %3.").arg(row + 1).arg(held.uid).arg(task.uid));
    // The held task's links must leave the index before the task is overwritten. The row keeps its
    // ID, and because the UID is the same, its row entry stays valid.
    unindexLinks(held.uid, held.predecessors);
    indexLinks(task.uid, task.predecessors);
    task.id = held.id;
    held = std::move(task);
    // When the cached highest assignment UID is invalid, the next scan finds these UIDs anyway.
    if (m_index.highestAssignmentUidValid) {
        for (const Assignment &assignment : held.assignments)
            m_index.highestAssignmentUid = std::max(m_index.highestAssignmentUid, assignment.uid);
    }
}

namespace {

// The unique IDs a task's assignments hold, the kept work without a
// resource included.
template<typename Take> void eachAssignmentUid(const Task &task, Take take)
{
    for (const Assignment &assignment : task.assignments)
        take(assignment.uid);
    if (!task.fields.isEmpty()) {
        for (const FieldValues &kept : task.fields.groups("Assignment")) {
            bool valid = false;
            // A kept Assignment group counts only if its UID value reads as an integer.
            const int uid = kept.value("UID").toInt(&valid);
            if (valid)
                take(uid);
        }
    }
}

} // namespace

QList<FieldValues> Project::customFieldDefinitions() const
{
    QList<FieldValues> definitions;
    // Definitions from every ExtendedAttributes group are gathered into one list.
    for (const FieldValues &list : m_fields.groups("ExtendedAttributes"))
        definitions << list.groups("ExtendedAttribute");
    return definitions;
}

void Project::setCustomFieldDefinitions(const QList<FieldValues> &definitions)
{
    QList<FieldValues> lists = m_fields.groups("ExtendedAttributes");
    // The first ExtendedAttributes group keeps its other values, and only its definitions are
    // replaced. It is passed back as the only group.
    FieldValues list = lists.isEmpty() ? FieldValues{} : lists.first();
    list.setGroups("ExtendedAttribute", definitions);
    m_fields.setGroups("ExtendedAttributes", {list});
}

QDateTime Project::scheduleStart() const
{
    // Without a project start, the earliest start of a non-blank task is used, or an invalid
    // date-time if no task has one.
    if (m_start.isValid())
        return m_start;
    QDateTime earliest;
    for (const Task &task : m_tasks) {
        if (!task.blank && task.start.isValid() && (!earliest.isValid() || task.start < earliest))
            earliest = task.start;
    }
    return earliest;
}

QDateTime Project::tasksFinish() const
{
    QDateTime latest;
    for (const Task &task : m_tasks) {
        if (!task.blank && task.finish.isValid() && (!latest.isValid() || task.finish > latest))
            latest = task.finish;
    }
    // A finish earlier than the project start is raised to it. With no task finish, the result
    // stays invalid even when the project has a start.
    if (latest.isValid() && m_start.isValid() && latest < m_start)
        latest = m_start;
    return latest;
}

int Project::nextAssignmentUid() const
{
    if (!m_index.highestAssignmentUidValid) {
        int highest = 0;
        for (const Task &task : m_tasks)
            eachAssignmentUid(task, [&](int uid) { highest = std::max(highest, uid); });
        m_index.highestAssignmentUid = highest;
        m_index.highestAssignmentUidValid = true;
    }
    return m_index.highestAssignmentUid + 1;
}

// Gives the task's assignments that have none a unique ID, and notes the
// ones it has, so that the next are new. A task that needs no number is
// only noted (its kept work without a resource is looked at when a number
// is next needed), so that reading a plan walks no task's values twice.
void Project::numberAssignments(Task &task) const
{
    const bool needsNumbers = std::any_of(task.assignments.cbegin(), task.assignments.cend(),
                                          [](const Assignment &assignment) { return assignment.uid < 0; });
    if (!needsNumbers) {
        // Kept groups are not read here. Marking the cache invalid makes the next numbering scan
        // them.
        if (!task.fields.isEmpty())
            m_index.highestAssignmentUidValid = false;
        for (const Assignment &assignment : task.assignments)
            m_index.highestAssignmentUid = std::max(m_index.highestAssignmentUid, assignment.uid);
        return;
    }
    // Example: the highest UID in other tasks is 10, and this task holds 12 and -1. next starts at
    // 11 and is raised to 13 by the 12, the -1 takes 13, and the cache becomes 13.
    int next = nextAssignmentUid();
    // An ID of -1 is none: the next takes its place.
    eachAssignmentUid(task, [&](int uid) { next = std::max(next, uid + 1); });
    for (Assignment &assignment : task.assignments) {
        if (assignment.uid < 0)
            assignment.uid = next++;
    }
    m_index.highestAssignmentUid = next - 1;
}

QList<int> Project::successorUids(int uid) const
{
    return m_index.successorsOf.value(uid);
}

void Project::renumberFrom(int row)
{
    // Rows above `row` keep their IDs.
    for (; row < taskCount(); ++row)
        m_tasks[row].id = row + 1;
    m_index.idsValid = false;
}

void Project::renumber()
{
    for (int row = 0; row < taskCount(); ++row)
        m_tasks[row].id = row + 1;
    m_index.idsValid = false;
}

bool Project::indexesAreConsistent() const
{
    // The second project gets its indexes straight from appends, and the lookups here are compared
    // against it.
    Project rebuilt;
    for (const Task &task : m_tasks)
        rebuilt.appendTask(task);
    for (const Resource &resource : m_resources)
        rebuilt.appendResource(resource);
    auto sorted = [](QHash<int, QList<int>> successors) {
        for (QList<int> &list : successors)
            std::sort(list.begin(), list.end());
        return successors;
    };
    for (int row = 0; row < taskCount(); ++row) {
        // rowOfId is compared with the rebuilt project rather than with row, since a repeated ID
        // resolves to its first row in both.
        if (rowOfUid(m_tasks[row].uid) != row || rowOfId(m_tasks[row].id) != rebuilt.rowOfId(m_tasks[row].id))
            return false;
    }
    ensureSuccessors();
    // The rowOfUid calls above index every row, so any extra entry in rowByUid makes the sizes
    // differ. Successor lists are sorted first because edits append in a different order than a
    // fresh build.
    return m_index.rowByUid.size() == taskCount() && nextTaskUid() == rebuilt.nextTaskUid()
        && sorted(m_index.successorsOf) == sorted(rebuilt.m_index.successorsOf)
        && m_index.resourceByUid == rebuilt.m_index.resourceByUid
        && m_index.resourceUidByName == rebuilt.m_index.resourceUidByName
        && m_index.highestResourceUid == rebuilt.m_index.highestResourceUid;
}

QString Project::predecessorsText(int row, DurationText::Style style) const
{
    checkRow(row);
    QList<PredecessorText::Entry> entries;
    for (const TaskLink &link : m_tasks[row].predecessors) {
        // Links whose predecessor has no row are left out, and each listed predecessor shows its
        // current ID.
        const int predecessorRow = rowOfUid(link.predecessorUid);
        if (predecessorRow < 0)
            continue;
        entries << PredecessorText::Entry{m_tasks[predecessorRow].id, link.type, link.lag, link.lagUnit};
    }
    return PredecessorText::format(entries, m_workTime, style);
}

bool Project::linkWouldCycle(int successorUid, const QList<int> &predecessorUids) const
{
    // Only a task that already has successors can close a circle; tasks being
    // added one by one have none, and then no walk is needed.
    ensureSuccessors();
    if (!m_index.successorsOf.contains(successorUid))
        return predecessorUids.contains(successorUid);

    // Walk up the predecessor chains; reaching the successor closes a circle.
    QSet<int> seen;
    QList<int> pending = predecessorUids;
    while (!pending.isEmpty()) {
        const int uid = pending.takeLast();
        if (uid == successorUid)
            return true;
        if (seen.contains(uid))
            continue;
        seen.insert(uid);
        const int row = rowOfUid(uid);
        if (row < 0)
            continue;
        for (const TaskLink &link : m_tasks[row].predecessors)
            pending << link.predecessorUid;
    }
    return false;
}

void Project::setPredecessorsText(int row, const QString &text)
{
    checkRow(row);
    if (m_tasks[row].blank)
        refuse(QStringLiteral("Row %1 is blank.").arg(row + 1));
    const QList<PredecessorText::Entry> entries
        = PredecessorText::parse(text, m_workTime, m_defaultDurationUnit);
    QList<TaskLink> links;
    QList<int> predecessorUids;
    for (const PredecessorText::Entry &entry : entries) {
        // IDs are resolved through rowOfId, so a repeated ID names its first row.
        const int predecessorRow = rowOfId(entry.taskId);
        if (predecessorRow < 0 || m_tasks[predecessorRow].blank)
            refuse(QStringLiteral("Task %1 is not a task of this project.").arg(entry.taskId));
        if (predecessorRow == row)
            refuse(QStringLiteral("Task %1 cannot be its own predecessor.").arg(entry.taskId));
        const int uid = m_tasks[predecessorRow].uid;
        if (predecessorUids.contains(uid))
            refuse(QStringLiteral("Task %1 is named twice.").arg(entry.taskId));
        predecessorUids << uid;
        links << TaskLink{uid, entry.type, entry.lag, entry.lagUnit};
    }
    // Every check runs before setPredecessors, so a refused text leaves the old links in place.
    if (linkWouldCycle(m_tasks[row].uid, predecessorUids))
        refuse(QStringLiteral("These links would make task %1 its own predecessor.").arg(m_tasks[row].id));
    setPredecessors(row, links);
}

void Project::setPredecessorLinks(int row, const QList<TaskLink> &links)
{
    checkRow(row);
    if (m_tasks[row].blank)
        refuse(QStringLiteral("Row %1 is blank.").arg(row + 1));
    QList<int> predecessorUids;
    for (const TaskLink &link : links) {
        // The same checks as for text, but on UIDs. The links are stored as given, lags and units
        // included.
        const int predecessorRow = rowOfUid(link.predecessorUid);
        if (predecessorRow < 0 || m_tasks[predecessorRow].blank)
            refuse(QStringLiteral("Unique ID %1 is not a task of this project.").arg(link.predecessorUid));
        if (predecessorRow == row)
            refuse(QStringLiteral("Task %1 cannot be its own predecessor.").arg(m_tasks[row].id));
        if (predecessorUids.contains(link.predecessorUid))
            refuse(QStringLiteral("Task %1 is named twice.").arg(m_tasks[predecessorRow].id));
        predecessorUids << link.predecessorUid;
    }
    if (linkWouldCycle(m_tasks[row].uid, predecessorUids))
        refuse(QStringLiteral("These links would make task %1 its own predecessor.").arg(m_tasks[row].id));
    setPredecessors(row, links);
}

QString Project::resourceNamesText(int row) const
{
    checkRow(row);
    QList<ResourceNamesText::Entry> entries;
    for (const Assignment &assignment : m_tasks[row].assignments) {
        // Assignments whose resource UID names no resource are left out of the text.
        if (const Resource *resource = resourceByUid(assignment.resourceUid))
            entries << ResourceNamesText::Entry{resource->name, assignment.units};
    }
    return ResourceNamesText::format(entries);
}

void Project::setResourceNamesText(int row, const QString &text)
{
    checkRow(row);
    if (m_tasks[row].blank)
        refuse(QStringLiteral("Row %1 is blank.").arg(row + 1));
    const QList<ResourceNamesText::Entry> entries = ResourceNamesText::parse(text);
    // A resource that stays keeps its assignment, with its work, cost and
    // the rest; only its units follow the text.
    const QList<Assignment> before = m_tasks[row].assignments;
    QList<Assignment> assignments;
    for (const ResourceNamesText::Entry &entry : entries) {
        // A name with no resource creates one here, before the rest of the text is used.
        const int resourceUid = resourceUidForName(entry.name);
        const auto kept = std::find_if(before.cbegin(), before.cend(), [&](const Assignment &assignment) {
            return assignment.resourceUid == resourceUid;
        });
        // An assignment new to the task is built from the resource UID and units.
        // numberAssignments below gives a UID to any assignment whose UID is negative.
        Assignment assignment = kept != before.cend() ? *kept : Assignment{resourceUid, entry.units};
        assignment.units = entry.units;
        assignments << assignment;
    }
    m_tasks[row].assignments = assignments;
    numberAssignments(m_tasks[row]);
}

QString Project::durationText(int row, DurationText::Style style) const
{
    checkRow(row);
    return DurationText::format(m_tasks[row].duration, m_workTime, style);
}

void Project::setOutlineLevel(int row, int level)
{
    checkRow(row);
    if (m_tasks[row].blank)
        refuse(QStringLiteral("Row %1 is blank.").arg(row + 1));
    // Example: if the nearest non-blank task above is at level 2, levels 1 to 3 are allowed. A
    // task with no task above may only be level 1.
    int highest = 1;
    for (int above = row - 1; above >= 0; --above) {
        if (!m_tasks[above].blank) {
            highest = m_tasks[above].outlineLevel + 1;
            break;
        }
    }
    if (level < 1 || level > highest)
        refuse(QStringLiteral("Outline level %1 is not possible for task %2.").arg(level).arg(m_tasks[row].id));
    m_tasks[row].outlineLevel = level;
    // A summary flag depends on the task and the next task below it, so only
    // this task's and the one above it can change.
    updateSummaryFlagsAround(row);
}

void Project::updateSummaryFlagsAround(int row)
{
    auto nextTaskBelow = [this](int from) -> const Task * {
        for (int below = from + 1; below < taskCount(); ++below) {
            if (!m_tasks[below].blank)
                return &m_tasks[below];
        }
        return nullptr;
    };
    for (int above = row - 1; above >= 0; --above) {
        if (!m_tasks[above].blank) {
            // Blank rows are skipped in both directions. With no task below, this row is no
            // summary.
            m_tasks[above].summary = m_tasks[row].outlineLevel > m_tasks[above].outlineLevel;
            break;
        }
    }
    const Task *below = nextTaskBelow(row);
    m_tasks[row].summary = below && below->outlineLevel > m_tasks[row].outlineLevel;
}

void Project::updateSummaryFlags(int first, int last)
{
    int row = std::clamp(first, 0, taskCount());
    // From the nearest task above, whose mark depends on the first.
    for (int above = row - 1; above >= 0; --above) {
        if (!m_tasks[above].blank) {
            row = above;
            break;
        }
    }
    Task *previous = nullptr;
    for (; row < taskCount(); ++row) {
        Task &task = m_tasks[row];
        if (task.blank)
            continue;
        if (previous)
            previous->summary = task.outlineLevel > previous->outlineLevel;
        previous = &task;
        // Once a task past `last` is reached, the task before it has its flag set and the walk
        // stops, since flags further down do not depend on the range.
        if (row > last)
            return;
    }
    // This is reached only when the walk ran to the end: the last task has none below it, so it is
    // never a summary.
    if (previous)
        previous->summary = false;
}

void Project::updateSummaryFlags()
{
    // Each non-blank task is a summary exactly when the next non-blank task is deeper.
    Task *previous = nullptr;
    for (Task &task : m_tasks) {
        if (task.blank)
            continue;
        if (previous)
            previous->summary = task.outlineLevel > previous->outlineLevel;
        previous = &task;
    }
    if (previous)
        previous->summary = false;
}

void Project::appendResource(const Resource &resource)
{
    // The first resource of a UID or a name is the one found.
    if (!m_index.resourceByUid.contains(resource.uid))
        m_index.resourceByUid.insert(resource.uid, int(m_resources.size()));
    if (!m_index.resourceUidByName.contains(resource.name))
        m_index.resourceUidByName.insert(resource.name, resource.uid);
    m_index.highestResourceUid = std::max(m_index.highestResourceUid, resource.uid);
    m_resources.append(resource);
}

void Project::setResources(const QList<Resource> &resources)
{
    // The resource indexes are cleared with the list, so appendResource rebuilds them from
    // nothing.
    m_resources.clear();
    m_index.resourceByUid.clear();
    m_index.resourceUidByName.clear();
    m_index.highestResourceUid = 0;
    for (const Resource &resource : resources)
        appendResource(resource);
}

void Project::setResourceCalendarUid(int resourceUid, int calendarUid)
{
    // An unknown UID is ignored. With repeated UIDs, only the first resource of that UID is
    // changed.
    const auto index = m_index.resourceByUid.constFind(resourceUid);
    if (index != m_index.resourceByUid.constEnd())
        m_resources[*index].calendarUid = calendarUid;
}

void Project::setResourceFields(int resourceUid, const FieldValues &fields)
{
    const auto index = m_index.resourceByUid.constFind(resourceUid);
    if (index != m_index.resourceByUid.constEnd())
        m_resources[*index].fields = fields;
}

const Resource *Project::resourceByUid(int uid) const
{
    const auto index = m_index.resourceByUid.constFind(uid);
    // The pointer points into m_resources, so appending a resource, as resourceUidForName may, can
    // leave it dangling.
    return index == m_index.resourceByUid.constEnd() ? nullptr : &m_resources[*index];
}

int Project::resourceUidForName(const QString &name)
{
    if (const auto uid = m_index.resourceUidByName.constFind(name); uid != m_index.resourceUidByName.constEnd())
        return *uid;
    Resource resource;
    // Example: resources with UIDs 3 and 7 give the new resource UID 8 and ID 3.
    resource.uid = m_index.highestResourceUid + 1;
    resource.id = int(m_resources.size()) + 1;
    resource.name = name;
    appendResource(resource);
    return resource.uid;
}

const Calendar *Project::calendarByUid(int uid) const
{
    for (const Calendar &calendar : m_calendars) {
        if (calendar.uid == uid)
            return &calendar;
    }
    return nullptr;
}

Calendar Project::projectCalendar() const
{
    // The order is the calendar named by the project's calendar UID, then the first base calendar,
    // then the standard calendar.
    if (const Calendar *named = calendarByUid(m_calendarUid))
        return *named;
    for (const Calendar &calendar : m_calendars) {
        if (calendar.isBase())
            return calendar;
    }
    return Calendar::standard();
}

} // namespace planhost
