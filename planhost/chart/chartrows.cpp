/*
 * Turns a project's tasks into the rows a chart shows and the time span of each. rebuild walks the
 * tasks once with a stack of open summaries. It gives each row a parent and level, hides rows
 * below collapsed summaries, and widens undated summaries to their children's spans. summarise
 * then derives the plan's range and the problems to report. update rereads dates in place only
 * when no outline or summary span would change.
 */
#include "chartrows.h"

#include "timescale.h"

#include <algorithm>

namespace planhost {

void ChartRows::rebuild()
{
    const int n = m_project ? m_project->taskCount() : 0;
    m_shown.clear();
    m_shown.reserve(n);
    m_shownUid.clear();
    m_shownUid.reserve(n);
    m_shownOf.assign(n, -1);
    m_parent.assign(n, -1);
    m_level.assign(n, 0);
    m_start.assign(n, NoTime);
    m_finish.assign(n, NoTime);

    const auto levelOf = [this](int row) { return std::max(1, m_project->task(row).outlineLevel); };
    // A blank row right after a task means that task has no children.
    const auto opensOutline = [&](int row) {
        return row + 1 < n && !m_project->task(row).blank && !m_project->task(row + 1).blank && levelOf(row + 1) > levelOf(row);
    };
    // A span passes up to a parent that has no dates of its own.
    const auto passUp = [&](int row) {
        const int parent = m_parent[row];
        if (parent < 0 || m_start[row] == NoTime || hasOwnDates(parent))
            return;
        // With min and max, a child whose dates are inverted still widens its parent over both of
        // them.
        const qint64 low = std::min(m_start[row], m_finish[row]), high = std::max(m_start[row], m_finish[row]);
        m_start[parent] = m_start[parent] == NoTime ? low : std::min(m_start[parent], low);
        m_finish[parent] = m_finish[parent] == NoTime ? high : std::max(m_finish[parent], high);
    };
    // Open summaries, deepest last; rows are hidden below the shallowest
    // collapsed one.
    std::vector<int> open;
    // Holds the level of the collapsed summary whose deeper rows are being skipped, or INT_MAX
    // while nothing is hidden.
    int hiddenBelowLevel = std::numeric_limits<int>::max();
    for (int row = 0; row < n; ++row) {
        const Task &task = m_project->task(row);
        // A blank row sits one level below the innermost open summary, so it never closes that
        // summary.
        const int level = task.blank ? (open.empty() ? 1 : levelOf(open.back()) + 1) : levelOf(row);
        // Summaries at or deeper than this level have ended; closing deepest first lets each pass
        // its whole span to its parent before the parent closes.
        while (!open.empty() && levelOf(open.back()) >= level)
            { const int closed = open.back(); open.pop_back(); passUp(closed); }
        if (level <= hiddenBelowLevel)
            hiddenBelowLevel = std::numeric_limits<int>::max();
        m_parent[row] = open.empty() ? -1 : open.back();
        if (level <= hiddenBelowLevel) {
            m_shownOf[row] = int(m_shown.size());
            m_shown.push_back(row);
            m_shownUid.push_back(task.uid);
            // The collapsed summary itself stays shown; deeper rows after it are hidden until the
            // walk returns to its level.
            if (opensOutline(row) && m_collapsedUids.contains(task.uid))
                hiddenBelowLevel = level;
        }
        // Blank rows keep level 0 and NoTime spans, and summarise and update read level 0 as
        // blank.
        if (task.blank)
            continue;
        m_level[row] = level;
        readSpan(row);
        // A summary passes its span up only when it closes, after its children have widened it.
        if (opensOutline(row))
            open.push_back(row);
        else
            passUp(row);
    }
    while (!open.empty())
        { const int closed = open.back(); open.pop_back(); passUp(closed); }
    summarise();
}

bool ChartRows::hasOwnDates(int taskRow) const
{
    const Task &task = m_project->task(taskRow);
    return task.start.isValid() || task.finish.isValid();
}

bool ChartRows::readSpan(int row)
{
    const Task &task = m_project->task(row);
    if (task.start.isValid() && task.finish.isValid()) {
        m_start[row] = wallSeconds(task.start);
        m_finish[row] = wallSeconds(task.finish);
    } else if (task.start.isValid() || task.finish.isValid()) {
        // One date alone: drawn as a point there.
        m_start[row] = m_finish[row] = wallSeconds(task.start.isValid() ? task.start : task.finish);
    } else {
        m_start[row] = m_finish[row] = NoTime;
        return false;
    }
    return true;
}

bool ChartRows::update(int firstTaskRow, int lastTaskRow)
{
    const int n = m_project ? m_project->taskCount() : 0;
    if (n != int(m_level.size()) || firstTaskRow < 0 || lastTaskRow >= n || firstTaskRow > lastTaskRow)
        return false;
    const auto drawnFromChildren = [this](int row) { return hasChildren(row) && !hasOwnDates(row); };
    for (int row = firstTaskRow; row <= lastTaskRow; ++row) {
        const Task &task = m_project->task(row);
        const int level = task.blank ? 0 : std::max(1, task.outlineLevel);
        // A changed level would move rows in the outline, and a row or ancestor drawn from its
        // children needs those spans gathered again; only rebuild does either.
        if (level != m_level[row] || drawnFromChildren(row))
            return false;
        for (int parent = m_parent[row]; parent >= 0; parent = m_parent[parent]) {
            if (drawnFromChildren(parent))
                return false;
        }
    }
    for (int row = firstTaskRow; row <= lastTaskRow; ++row) {
        if (!m_project->task(row).blank)
            readSpan(row);
        // Shown positions are unchanged, so only the UID at each shown slot is refreshed.
        if (m_shownOf[row] >= 0)
            m_shownUid[m_shownOf[row]] = m_project->task(row).uid;
    }
    summarise();
    return true;
}

void ChartRows::summarise()
{
    const int n = int(m_level.size());
    m_planStart = m_planFinish = NoTime;
    m_problems.clear();
    int undated = 0, inverted = 0, firstUndated = -1, firstInverted = -1;
    for (int row = 0; row < n; ++row) {
        if (m_level[row] == 0)
            continue;
        if (m_start[row] == NoTime) {
            // Only rows without children count as undated; an undated summary is reported through
            // its children.
            if (!hasChildren(row) && ++undated == 1)
                firstUndated = row;
            continue;
        }
        // Only a task's own two dates can be the wrong way round.
        if (m_finish[row] < m_start[row] && ++inverted == 1)
            firstInverted = row;
        const qint64 low = std::min(m_start[row], m_finish[row]), high = std::max(m_start[row], m_finish[row]);
        m_planStart = m_planStart == NoTime ? low : std::min(m_planStart, low);
        m_planFinish = m_planFinish == NoTime ? high : std::max(m_planFinish, high);
    }

    if (n == 0) {
        m_problems.append(QStringLiteral("The plan has no tasks."));
    } else if (m_planStart == NoTime) {
        m_problems.append(QStringLiteral("No task has dates: there is nothing to draw on the timeline."));
    } else {
        const auto idOf = [this](int row) { return m_project->task(row).id; };
        if (undated == 1)
            m_problems.append(QStringLiteral("Task %1 has no dates and is not drawn.").arg(idOf(firstUndated)));
        else if (undated > 1)
            m_problems.append(QStringLiteral("%1 tasks have no dates and are not drawn (the first is task %2).")
                                  .arg(undated).arg(idOf(firstUndated)));
        if (inverted == 1)
            m_problems.append(QStringLiteral("Task %1 finishes before it starts: it is marked, not drawn as a bar.")
                                  .arg(idOf(firstInverted)));
        else if (inverted > 1)
            m_problems.append(QStringLiteral("%1 tasks finish before they start (the first is task %2): they are "
                                             "marked, not drawn as bars.").arg(inverted).arg(idOf(firstInverted)));
        // Example: 36,525 days is exactly 100 years and does not raise the warning.
        const double years = double(m_planFinish - m_planStart) / SecondsPerDay / 365.25;
        if (years > 100)
            m_problems.append(QStringLiteral("The dates span %1 years (%2 to %3): zoomed to show all of them, bars "
                                             "shorter than a pixel are drawn one pixel wide.")
                                  .arg(qRound(years))
                                  .arg(fromWallSeconds(m_planStart).date().year())
                                  .arg(fromWallSeconds(m_planFinish).date().year()));
    }
}

bool ChartRows::hasChildren(int taskRow) const
{
    // Children follow their parent directly, so a row has children exactly when the next row's
    // parent is that row.
    return taskRow + 1 < int(m_parent.size()) && m_parent.at(taskRow + 1) == taskRow;
}

bool ChartRows::isCollapsed(int taskRow) const
{
    // A UID can stay in the set after its task loses its children; it counts as collapsed only
    // while it has some.
    return m_collapsedUids.contains(m_project->task(taskRow).uid) && hasChildren(taskRow);
}

void ChartRows::setCollapsed(int taskRow, bool collapsed)
{
    const int uid = m_project->task(taskRow).uid;
    if (collapsed == m_collapsedUids.contains(uid))
        return;
    if (collapsed)
        m_collapsedUids.insert(uid);
    else
        m_collapsedUids.remove(uid);
    rebuild();
}

void ChartRows::expandAll()
{
    m_collapsedUids.clear();
    rebuild();
}

void ChartRows::collapseAll()
{
    showToLevel(1);
}

void ChartRows::showToLevel(int level)
{
    m_collapsedUids.clear();
    for (int row = 0; row < m_project->taskCount(); ++row) {
        const Task &task = m_project->task(row);
        // Collapses every summary at that outline level or deeper, so rows are shown down to it.
        if (!task.blank && task.outlineLevel >= level && hasChildren(row))
            m_collapsedUids.insert(task.uid);
    }
    rebuild();
}

void ChartRows::reveal(int taskRow)
{
    bool changed = false;
    // Expands every ancestor so the row is shown; rebuild runs only if some ancestor was
    // collapsed.
    for (int parent = m_parent.at(taskRow); parent >= 0; parent = m_parent.at(parent))
        changed |= m_collapsedUids.remove(m_project->task(parent).uid);
    if (changed)
        rebuild();
}

bool ChartRows::finishesBeforeStart(int taskRow) const
{
    const Task &task = m_project->task(taskRow);
    // Reads the task's own dates, so a summary widened from its children never counts.
    return task.start.isValid() && task.finish.isValid() && task.finish < task.start;
}

} // namespace planhost
