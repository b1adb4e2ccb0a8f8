#pragma once

namespace planhost {

// A resource working on a task: the resource's unique ID and its units
// (1 = 100 %).
struct Assignment
{
    int resourceUid = 0;
    double units = 1.0;

    bool operator==(const Assignment &) const = default;
};

} // namespace planhost
