#pragma once

#include <QList>
#include <utility>

namespace planhost {

// Finds a circle among links given as (predecessor, successor) pairs of task
// numbers, for readers of formats whose files could hold one: a plan cannot
// be scheduled around it. Iterative, so a long chain cannot exhaust the stack.
class LinkCircles
{
public:
    // The index of a link that closes a circle, with the tasks on the circle
    // in order (the first repeated at the end); -1 and nothing when there is
    // none. A task linked to itself is a circle of one.
    static int find(const QList<std::pair<int, int>> &links, QList<int> *circle);
};

} // namespace planhost
