#include "linkcircles.h"

#include <QHash>
#include <vector>

namespace planhost {

int LinkCircles::find(const QList<std::pair<int, int>> &links, QList<int> *circle)
{
    QHash<int, QList<int>> outgoing; // task to indexes of its links to successors
    for (qsizetype i = 0; i < links.size(); ++i)
        outgoing[links[i].first] << int(i);
    enum : char { Unseen = 0, OnPath = 1, Done = 2 };
    QHash<int, char> state;
    struct Frame
    {
        int task;
        qsizetype next;
    };
    for (const std::pair<int, int> &start : links) {
        if (state.value(start.first) != Unseen)
            continue;
        std::vector<Frame> path{{start.first, 0}};
        state[start.first] = OnPath;
        while (!path.empty()) {
            Frame &frame = path.back();
            const auto out = outgoing.constFind(frame.task);
            if (out == outgoing.constEnd() || frame.next >= out->size()) {
                state[frame.task] = Done;
                path.pop_back();
                continue;
            }
            const int link = (*out)[frame.next++];
            const int next = links[link].second;
            const char seen = state.value(next);
            if (seen == Done)
                continue;
            if (seen == OnPath) {
                if (circle) {
                    circle->clear();
                    bool inCircle = false;
                    for (const Frame &step : path) {
                        inCircle = inCircle || step.task == next;
                        if (inCircle)
                            *circle << step.task;
                    }
                    *circle << next;
                }
                return link;
            }
            state[next] = OnPath;
            path.push_back({next, 0});
        }
    }
    return -1;
}

} // namespace planhost
