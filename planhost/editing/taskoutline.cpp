/*
 * Outline queries on a Project's rows, where a task's subtree is the run of rows below it with a
 * deeper outline level, and blank rows are skipped. withSubtrees and outermost expand or reduce a
 * selection using subtreeEnd. updateSummariesAfterRemoval picks the span whose summary flags a
 * removal can change. levelAbove and levelsPossible check that each task is at most one level
 * deeper than the task above it.
 */
#include "taskoutline.h"

#include <algorithm>

namespace planhost {

int TaskOutline::subtreeEnd(const Project &project, int row)
{
    const Task &top = project.task(row);
    if (top.blank)
        return row;
    int last = row;
    for (int below = row + 1; below < project.taskCount(); ++below) {
        const Task &task = project.task(below);
        if (task.blank)
            continue;
        if (task.outlineLevel <= top.outlineLevel)
            break;
        last = below;
    }
    return last;
}

QList<int> TaskOutline::withSubtrees(const Project &project, QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    QList<int> all;
    int coveredUpTo = -1;
    for (const int row : rows) {
        // Rows already inside an earlier row's subtree are skipped, so no row is listed twice. For
        // example, rows {3, 4}, where row 3 has children 4 and 5, give {3, 4, 5}.
        if (row <= coveredUpTo)
            continue;
        const int end = subtreeEnd(project, row);
        for (int r = row; r <= end; ++r)
            all << r;
        coveredUpTo = end;
    }
    return all;
}

QList<int> TaskOutline::outermost(const Project &project, QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<int> roots;
    int coveredUpTo = -1;
    for (const int row : rows) {
        if (row <= coveredUpTo)
            continue;
        roots << row;
        coveredUpTo = subtreeEnd(project, row);
    }
    return roots;
}

void TaskOutline::updateSummariesAfterRemoval(Project &project, const QList<int> &removedRows)
{
    if (removedRows.isEmpty())
        return;
    // From the first gap to the row that now follows the last one.
    const int first = removedRows.first();
    // removedRows holds the old row numbers in ascending order. For example, removing {2, 5, 6}
    // refreshes rows 2 to 4, because old row 7 is now row 4.
    project.updateSummaryFlags(first, removedRows.last() - int(removedRows.size()) + 1);
}

int TaskOutline::levelAbove(const Project &project, int row)
{
    // Clamping to taskCount lets row be one past the end, for a task to be appended.
    for (int above = std::min(row, project.taskCount()) - 1; above >= 0; --above) {
        if (!project.task(above).blank)
            return project.task(above).outlineLevel;
    }
    return 0;
}

bool TaskOutline::levelsPossible(const Project &project, int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, project.taskCount() - 1);
    int above = levelAbove(project, first);
    for (int row = first; row <= last; ++row) {
        const Task &task = project.task(row);
        if (task.blank)
            continue;
        // A task may be at most one level deeper than the non-blank task above it, and never below
        // level 1. For example, after a level 1 task, the levels 2, 3, 2 pass, but 3 fails at
        // once.
        if (task.outlineLevel < 1 || task.outlineLevel > above + 1)
            return false;
        above = task.outlineLevel;
    }
    return true;
}

} // namespace planhost
