#include "project.h"

#include "failure.h"
#include "predecessortext.h"
#include "resourcenamestext.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace planhost {

namespace {

[[noreturn]] void refuse(const QString &why)
{
    throw vantor::Failure(vantor::errors::InvalidArgument, why);
}

} // namespace

void Project::checkRow(int row) const
{
    if (row < 0 || row >= taskCount())
        throw vantor::Failure(vantor::errors::InvalidProcedureCall,
                              QStringLiteral("There is no task row %1.").arg(row + 1));
}

int Project::rowOfUid(int uid) const
{
    // Task objects of the automation link find their row by UID on every
    // call, mostly for the same task several times in a row.
    const int hinted = m_uidHint.row;
    if (hinted >= 0 && hinted < taskCount() && m_tasks[hinted].uid == uid)
        return hinted;
    for (int row = 0; row < taskCount(); ++row) {
        if (m_tasks[row].uid == uid) {
            m_uidHint.row = row;
            return row;
        }
    }
    return -1;
}

int Project::rowOfId(int id) const
{
    // IDs are normally row + 1; look there first, then search.
    if (id >= 1 && id <= taskCount() && m_tasks[id - 1].id == id)
        return id - 1;
    for (int row = 0; row < taskCount(); ++row)
        if (m_tasks[row].id == id)
            return row;
    return -1;
}

int Project::nextTaskUid() const
{
    int highest = 0;
    for (const Task &task : m_tasks)
        highest = std::max(highest, task.uid);
    return highest + 1;
}

void Project::appendTask(const Task &task)
{
    m_tasks.append(task);
}

Task &Project::addTask(const QString &name)
{
    Task task;
    task.uid = nextTaskUid();
    task.id = taskCount() + 1;
    task.name = name;
    for (auto it = m_tasks.crbegin(); it != m_tasks.crend(); ++it) {
        if (!it->blank) {
            task.outlineLevel = it->outlineLevel;
            break;
        }
    }
    task.duration = {double(m_workTime.minutesPerDay), m_defaultDurationUnit, m_newTasksEstimated};
    task.start = m_start;
    task.finish = m_start;
    m_tasks.append(task);
    return m_tasks.last();
}

void Project::addBlankRow()
{
    Task slot;
    slot.uid = nextTaskUid();
    slot.id = taskCount() + 1;
    slot.blank = true;
    slot.outlineLevel = 0;
    m_tasks.append(slot);
}

void Project::removeTask(int row)
{
    checkRow(row);
    const int uid = m_tasks[row].uid;
    m_tasks.removeAt(row);
    for (Task &task : m_tasks)
        task.predecessors.removeIf([uid](const TaskLink &link) { return link.predecessorUid == uid; });
    renumber();
}

void Project::renumber()
{
    for (int row = 0; row < taskCount(); ++row)
        m_tasks[row].id = row + 1;
}

QString Project::predecessorsText(int row, DurationText::Style style) const
{
    checkRow(row);
    QList<PredecessorText::Entry> entries;
    for (const TaskLink &link : m_tasks[row].predecessors) {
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
    // added one by one have none, and then no walk (and no map of every
    // task) is needed.
    bool hasSuccessors = false;
    for (const Task &task : m_tasks) {
        for (const TaskLink &link : task.predecessors)
            hasSuccessors = hasSuccessors || link.predecessorUid == successorUid;
        if (hasSuccessors)
            break;
    }
    if (!hasSuccessors)
        return predecessorUids.contains(successorUid);

    // Walk up the predecessor chains; reaching the successor closes a circle.
    QHash<int, int> rowByUid;
    for (int row = 0; row < taskCount(); ++row)
        rowByUid.insert(m_tasks[row].uid, row);
    QSet<int> seen;
    QList<int> pending = predecessorUids;
    while (!pending.isEmpty()) {
        const int uid = pending.takeLast();
        if (uid == successorUid)
            return true;
        if (seen.contains(uid))
            continue;
        seen.insert(uid);
        const auto row = rowByUid.constFind(uid);
        if (row == rowByUid.constEnd())
            continue;
        for (const TaskLink &link : m_tasks[*row].predecessors)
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
    if (linkWouldCycle(m_tasks[row].uid, predecessorUids))
        refuse(QStringLiteral("These links would make task %1 its own predecessor.").arg(m_tasks[row].id));
    m_tasks[row].predecessors = links;
}

QString Project::resourceNamesText(int row) const
{
    checkRow(row);
    QList<ResourceNamesText::Entry> entries;
    for (const Assignment &assignment : m_tasks[row].assignments) {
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
    QList<Assignment> assignments;
    for (const ResourceNamesText::Entry &entry : entries)
        assignments << Assignment{resourceUidForName(entry.name), entry.units};
    m_tasks[row].assignments = assignments;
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
            m_tasks[above].summary = m_tasks[row].outlineLevel > m_tasks[above].outlineLevel;
            break;
        }
    }
    const Task *below = nextTaskBelow(row);
    m_tasks[row].summary = below && below->outlineLevel > m_tasks[row].outlineLevel;
}

void Project::updateSummaryFlags()
{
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
    m_resources.append(resource);
}

const Resource *Project::resourceByUid(int uid) const
{
    for (const Resource &resource : m_resources)
        if (resource.uid == uid)
            return &resource;
    return nullptr;
}

int Project::resourceUidForName(const QString &name)
{
    int highest = 0;
    for (const Resource &resource : m_resources) {
        if (resource.name == name)
            return resource.uid;
        highest = std::max(highest, resource.uid);
    }
    Resource resource;
    resource.uid = highest + 1;
    resource.id = int(m_resources.size()) + 1;
    resource.name = name;
    m_resources.append(resource);
    return resource.uid;
}

} // namespace planhost
