#pragma once

#include "durationunit.h"
#include "linktype.h"

namespace planhost {

// A link held by the successor task. It names its predecessor by unique ID,
// so it survives renumbering of the rows.
struct TaskLink
{
    int predecessorUid = 0;
    LinkType type = LinkType::FinishToStart;
    // The lag in minutes (may be negative); for percent units, the percent of
    // the predecessor's duration.
    double lag = 0;
    DurationUnit lagUnit = DurationUnit::Days;

    bool operator==(const TaskLink &) const = default;
};

} // namespace planhost
