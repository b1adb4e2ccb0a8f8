/*
 * Collects one read's rows in file order, indexed by UID, holding links until finish, when every
 * row is known. finish filters and resolves links, keeps the first per predecessor, moves a row
 * off UID 0, numbers assignments lacking a UID and moves the rows into the project.
 */
#include "planbuilder.h"

#include <QSet>

#include <algorithm>

namespace planhost {

PlanBuilder::PlanBuilder(Options options)
    : m_options(options)
{
}

bool PlanBuilder::isOutlineLevel(int level)
{
    return level >= 0 && level <= MaxOutlineLevel;
}

const Task *PlanBuilder::taskRow(int uid) const
{
    const auto row = m_rowByUid.constFind(uid);
    // The index always points at a UID's latest row, never an emptied one; a blank slot reads as
    // no task, so links and assignments to it drop.
    if (row == m_rowByUid.constEnd() || m_rows[*row]->blank)
        return nullptr;
    return &*m_rows[*row];
}

Task *PlanBuilder::taskRow(int uid)
{
    return const_cast<Task *>(std::as_const(*this).taskRow(uid));
}

void PlanBuilder::addProjectSummary(const Task &summary)
{
    // A title set before, by the header or an earlier summary with a name, stands.
    if (m_project.title().isEmpty())
        m_project.setTitle(summary.name);
}

PlanBuilder::Outcome PlanBuilder::add(Task row)
{
    const auto earlier = m_rowByUid.constFind(row.uid);
    const bool duplicate = earlier != m_rowByUid.constEnd();
    // A duplicate is refused before its level is checked, so it reports DuplicateUid.
    if (duplicate && m_options.duplicateUids == DuplicateUids::Refuse)
        return Outcome::DuplicateUid;
    // Blank slots skip this check; their level is 0.
    if (!row.blank && (row.outlineLevel < 1 || row.outlineLevel > MaxOutlineLevel))
        return Outcome::OutlineLevelOutOfRange;
    // The earlier slot is emptied but kept, so the indices other UIDs map to stay valid; the new
    // row goes last, at its own place.
    if (duplicate)
        m_rows[*earlier].reset();
    // The size before the append is the new row's index; insert overwrites the earlier index of
    // this UID.
    m_rowByUid.insert(row.uid, int(m_rows.size()));
    m_rows.append(std::move(row));
    return Outcome::Added;
}

PlanBuilder::Outcome PlanBuilder::addTask(const Task &task)
{
    Task row = task;
    row.blank = false;
    return add(std::move(row));
}

PlanBuilder::Outcome PlanBuilder::addBlankSlot(int uid, int id, const FieldValues &fields)
{
    Task slot;
    slot.fields = fields;
    slot.uid = uid;
    slot.id = id;
    slot.blank = true;
    slot.outlineLevel = 0;
    return add(std::move(slot));
}

void PlanBuilder::addAssignment(int taskUid, const Assignment &assignment)
{
    Task *task = taskRow(taskUid);
    // Both must exist already, so resources and the task row go in before its assignments.
    if (task && m_project.resourceByUid(assignment.resourceUid))
        task->assignments << assignment;
}

void PlanBuilder::addUnusedAssignment(int taskUid, const FieldValues &assignment)
{
    if (Task *task = taskRow(taskUid))
        task->fields.appendGroup("Assignment", assignment);
}

void PlanBuilder::addLink(int successorUid, const TaskLink &link)
{
    // Only queued: its rows may not be read yet.
    m_links << PendingLink{successorUid, std::nullopt, link};
}

void PlanBuilder::addLinkById(int successorUid, int predecessorId, const TaskLink &link)
{
    m_links << PendingLink{successorUid, predecessorId, link};
}

bool PlanBuilder::keepsLink(int successorUid, int predecessorUid) const
{
    // A missing UID or a blank slot fails; a self-link stands only under SelfLinks::Keep.
    if (!taskRow(predecessorUid))
        return false;
    return m_options.selfLinks == SelfLinks::Keep || predecessorUid != successorUid;
}

namespace {

// One link per pair of tasks, as the desktop plan application allows: of
// the links a file gives from one predecessor, the first stands.
void keepFirstLinkPerPredecessor(QList<TaskLink> &links)
{
    if (links.size() < 2)
        return;
    // A short list is searched; a long one (a file may repeat a link a
    // million times) is kept in step with a set.
    constexpr qsizetype ShortList = 32;
    QSet<int> seen;
    qsizetype kept = 0;
    for (qsizetype at = 0; at < links.size(); ++at) {
        const int uid = links.at(at).predecessorUid;
        bool repeated = false;
        if (links.size() <= ShortList) {
            // links[0, kept) holds one link per predecessor so far; predecessors 3, 5, 3 keep 3,
            // 5.
            repeated = std::any_of(links.cbegin(), links.cbegin() + kept,
                                   [uid](const TaskLink &link) { return link.predecessorUid == uid; });
        } else {
            const qsizetype before = seen.size();
            seen.insert(uid);
            // A UID already in the set leaves its size unchanged.
            repeated = seen.size() == before;
        }
        if (!repeated)
            links[kept++] = links.at(at);
    }
    if (kept < links.size()) {
        links.resize(kept);
        links.squeeze();
    }
}

} // namespace

void PlanBuilder::moveRowOffSummaryUid()
{
    // Saved again, a task with UID 0 would read as the project summary.
    const auto zero = m_rowByUid.constFind(ProjectSummaryUid);
    if (zero == m_rowByUid.constEnd())
        return;
    int highest = 0;
    for (const std::optional<Task> &row : std::as_const(m_rows)) {
        if (row)
            highest = std::max(highest, row->uid);
    }
    // One above every live UID: rows 0, 4 and 9 give 10.
    const int fresh = highest + 1;
    // m_rowByUid still maps 0 here; finish looks up no row after this call.
    m_rows[*zero]->uid = fresh;
    for (std::optional<Task> &row : m_rows) {
        if (!row)
            continue;
        // Predecessors are resolved by now, so every link to UID 0 means this row.
        for (TaskLink &link : row->predecessors) {
            if (link.predecessorUid == ProjectSummaryUid)
                link.predecessorUid = fresh;
        }
    }
}

Project PlanBuilder::finish()
{
    // Links resolve on the UIDs the file gave; a row with UID 0 moves after.
    for (std::optional<Task> &row : m_rows) {
        // Links carried in the rows are checked against the rows as finally known.
        if (row)
            row->predecessors.removeIf([&](const TaskLink &link) { return !keepsLink(row->uid, link.predecessorUid); });
    }
    QHash<int, int> uidOfId; // of two task rows with one ID, the later
    for (const std::optional<Task> &row : std::as_const(m_rows)) {
        if (row && !row->blank)
            uidOfId.insert(row->id, row->uid);
    }
    for (const PendingLink &pending : std::as_const(m_links)) {
        TaskLink link = pending.link;
        // An ID no task row has drops the link.
        if (pending.predecessorId) {
            const auto uid = uidOfId.constFind(*pending.predecessorId);
            if (uid == uidOfId.constEnd())
                continue;
            link.predecessorUid = *uid;
        }
        Task *successor = taskRow(pending.successorUid);
        if (successor && keepsLink(successor->uid, link.predecessorUid))
            successor->predecessors << link;
    }
    for (std::optional<Task> &row : m_rows) {
        // Queued links were appended after each row's own, so a row's own link wins a repeat.
        if (row)
            keepFirstLinkPerPredecessor(row->predecessors);
    }
    moveRowOffSummaryUid();

    // Assignments the file gave no unique ID get the next free ones, after
    // every ID the file gave.
    const bool needsNumbers = std::any_of(m_rows.cbegin(), m_rows.cend(), [](const std::optional<Task> &row) {
        return row && std::any_of(row->assignments.cbegin(), row->assignments.cend(),
                                  [](const Assignment &assignment) { return assignment.uid < 0; });
    });
    int nextAssignmentUid = 1;
    for (const std::optional<Task> &row : std::as_const(m_rows)) {
        if (!row || !needsNumbers)
            continue;
        for (const Assignment &assignment : row->assignments)
            nextAssignmentUid = std::max(nextAssignmentUid, assignment.uid + 1);
        // Kept groups count too, so a new UID never equals a valid kept one: UIDs 3 and a kept 8
        // give 9, 10.
        if (!row->fields.isEmpty()) {
            for (const FieldValues &kept : row->fields.groups("Assignment")) {
                bool valid = false;
                const int uid = kept.value("UID").toInt(&valid);
                if (valid)
                    nextAssignmentUid = std::max(nextAssignmentUid, uid + 1);
            }
        }
    }
    for (std::optional<Task> &row : m_rows) {
        if (!row)
            continue;
        for (Assignment &assignment : row->assignments) {
            if (assignment.uid < 0)
                assignment.uid = nextAssignmentUid++;
        }
    }

    m_project.reserveTasks(m_project.taskCount() + int(m_rows.size()));
    for (std::optional<Task> &row : m_rows) {
        if (row)
            m_project.appendTask(std::move(*row));
    }
    m_rows.clear();
    m_rowByUid.clear();
    m_links.clear();
    return std::move(m_project);
}

} // namespace planhost
