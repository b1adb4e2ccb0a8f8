#pragma once

#include "fieldvalues.h"

namespace planhost {

// A resource working on a task: the resource's unique ID, its units
// (1 = 100 %), its work in minutes (negative when the file gives none) and
// its own unique ID among the project's assignments (-1 until the project
// gives it one).
struct Assignment
{
    int resourceUid = 0;
    double units = 1.0;
    double work = -1;
    int uid = -1;
    // Everything else the plan file gave the assignment (its unique ID, cost,
    // contour, delay, baselines, custom fields...), as it came.
    FieldValues fields{};

    bool operator==(const Assignment &) const = default;
};

} // namespace planhost
