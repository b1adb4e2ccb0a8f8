/*
 * Detects a circle among (predecessor, successor) links by depth-first search over a compact
 * adjacency layout. find first gives the task numbers dense numbers, then builds a counting-sort
 * index of the links leaving each task. It then walks from each unvisited link source with an
 * explicit stack of frames, marking tasks Unseen, OnPath or Done. Reaching a task still on the
 * path means the link just taken closes a circle: that link's index is returned and, on request,
 * the path from the repeated task onward is copied out.
 */
#include "linkcircles.h"

#include <QHash>
#include <vector>

namespace planhost {

int LinkCircles::find(const QList<std::pair<int, int>> &links, QList<int> *circle)
{
    // Tasks numbered densely in order of appearance, and the links leaving
    // each in one flat array (outgoing[first[t]] to outgoing[first[t + 1]]):
    // a plan's thousands of links need no list of their own per task.
    QHash<int, int> indexOf;
    // Each link brings at most two new tasks, so twice the link count bounds the table.
    indexOf.reserve(links.size() * 2);
    std::vector<int> taskOf;
    // Gives a task its dense number, handing out the next free one on first sight, so taskOf maps
    // dense numbers back to the caller's task numbers.
    const auto index = [&](int task) {
        auto found = indexOf.constFind(task);
        if (found == indexOf.constEnd()) {
            found = indexOf.insert(task, int(taskOf.size()));
            taskOf.push_back(task);
        }
        return *found;
    };
    std::vector<std::pair<int, int>> dense(size_t(links.size()));
    for (qsizetype i = 0; i < links.size(); ++i)
        dense[size_t(i)] = {index(links[i].first), index(links[i].second)};
    const size_t taskCount = taskOf.size();
    // Counting sort: first[t + 1] counts the links leaving t, and the prefix sum below turns the
    // counts into start offsets. E.g. links 5→7, 7→5, 5→9 get dense tasks 0, 1, 2; the counts
    // [0,2,1,0] become [0,2,3,3], so task 0's links sit at 0..1 and task 1's at 2.
    std::vector<int> first(taskCount + 1, 0);
    for (const auto &link : dense)
        ++first[size_t(link.first) + 1];
    for (size_t task = 0; task < taskCount; ++task)
        first[task + 1] += first[task];
    std::vector<int> outgoing(dense.size());
    // filled is a write cursor per task, starting at each task's first slot; the post-increment
    // places each link index in its task's block in input order.
    std::vector<int> filled(first.begin(), first.end() - 1);
    for (size_t i = 0; i < dense.size(); ++i)
        outgoing[size_t(filled[size_t(dense[i].first)]++)] = int(i);

    enum : char { Unseen = 0, OnPath = 1, Done = 2 };
    std::vector<char> state(taskCount, Unseen);
    struct Frame
    {
        int task;
        int next; // position in outgoing
    };
    std::vector<Frame> path;
    // Starting only from link sources is enough: a task with no outgoing link cannot lie on a
    // circle.
    for (const auto &start : dense) {
        if (state[size_t(start.first)] != Unseen)
            continue;
        path.assign(1, {start.first, first[size_t(start.first)]});
        state[size_t(start.first)] = OnPath;
        while (!path.empty()) {
            Frame &frame = path.back();
            // All of this task's links are explored without finding a circle, so it is Done and is
            // not visited again.
            if (frame.next >= first[size_t(frame.task) + 1]) {
                state[size_t(frame.task)] = Done;
                path.pop_back();
                continue;
            }
            const int link = outgoing[size_t(frame.next++)];
            const int next = dense[size_t(link)].second;
            const char seen = state[size_t(next)];
            // A Done task leads into no circle, so its links are not walked twice, which keeps the
            // search linear in links.
            if (seen == Done)
                continue;
            if (seen == OnPath) {
                if (circle) {
                    circle->clear();
                    bool inCircle = false;
                    // The circle runs from the path's first occurrence of next up to its top, and
                    // next is then appended again to close it. For a self-link 4→4 the path is
                    // just [4], which gives the circle [4, 4].
                    for (const Frame &step : path) {
                        inCircle = inCircle || step.task == next;
                        if (inCircle)
                            *circle << taskOf[size_t(step.task)];
                    }
                    *circle << taskOf[size_t(next)];
                }
                return link;
            }
            state[size_t(next)] = OnPath;
            path.push_back({next, first[size_t(next)]});
        }
    }
    // No circle anywhere, which is also the result for an empty list.
    return -1;
}

} // namespace planhost
