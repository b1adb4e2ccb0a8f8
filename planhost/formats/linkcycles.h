#pragma once

#include "project.h"

namespace planhost {

// Finds links that close a circle (a task that would have to finish before
// itself starts), which plans read from other programs' files may hold when
// the file is damaged.
class LinkCycles
{
public:
    // The row of a task on a circle of links (a task linked to itself
    // included), or -1 when there is none. Linear in tasks and links.
    static int rowOnCycle(const Project &project);
};

} // namespace planhost
