/*
 * Finds a task on a circle of predecessor links by a depth-first walk over the project's rows,
 * with an explicit stack and three marks per row. Each row not yet reached starts a walk; a
 * predecessor found still OnPath closes a circle.
 */
#include "linkcycles.h"

#include <QList>

namespace planhost {

int LinkCycles::rowOnCycle(const Project &project)
{
    enum class Mark : char { Unseen, OnPath, Done };
    QList<Mark> marks(project.taskCount(), Mark::Unseen);
    // An explicit stack of (row, next predecessor to follow): a long chain of
    // links must not run out of call stack.
    QList<std::pair<int, int>> path;
    for (int start = 0; start < project.taskCount(); ++start) {
        if (marks[start] != Mark::Unseen)
            continue;
        path.append({start, 0});
        marks[start] = Mark::OnPath;
        while (!path.isEmpty()) {
            auto &[row, next] = path.last();
            const QList<TaskLink> &links = project.task(row).predecessors;
            if (next >= links.size()) {
                marks[row] = Mark::Done;
                path.removeLast();
                continue;
            }
            // A link whose predecessor UID names no row is skipped, so a dangling link never
            // counts as a circle.
            const int predecessor = project.rowOfUid(links[next++].predecessorUid);
            if (predecessor < 0 || marks[predecessor] == Mark::Done)
                continue;
            if (marks[predecessor] == Mark::OnPath)
                return predecessor;
            marks[predecessor] = Mark::OnPath;
            path.append({predecessor, 0});
        }
    }
    return -1;
}

} // namespace planhost
