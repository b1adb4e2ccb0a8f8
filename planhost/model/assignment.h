#pragma once

namespace planhost {

// A resource working on a task: the resource's unique ID, its units
// (1 = 100 %) and its work in minutes (negative when the file gives none).
struct Assignment
{
    int resourceUid = 0;
    double units = 1.0;
    double work = -1;

    bool operator==(const Assignment &) const = default;
};

} // namespace planhost
