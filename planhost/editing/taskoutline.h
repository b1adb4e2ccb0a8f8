#pragma once

#include "project.h"

#include <QList>

namespace planhost {

// The outline of a project's rows: which rows belong under a task, and
// whether levels are possible (each task at most one level below the task
// above it; blank rows have no level and are passed over).
class TaskOutline
{
public:
    // The last row under the task in row: its subtasks and the blank rows
    // among them. A blank row's is itself.
    static int subtreeEnd(const Project &project, int row);
    // The rows given together with every row under them, ascending, each once.
    static QList<int> withSubtrees(const Project &project, QList<int> rows);
    // The rows given that are not under another of them, ascending.
    static QList<int> outermost(const Project &project, QList<int> rows);
    // True when every task from first to last (clamped to the rows) has a
    // possible level.
    static bool levelsPossible(const Project &project, int first, int last);
    // Summary marks where rows (ascending, as they were) were removed.
    static void updateSummariesAfterRemoval(Project &project, const QList<int> &removedRows);
    // The level of the nearest task above row, or 0 when there is none.
    static int levelAbove(const Project &project, int row);
};

} // namespace planhost
