#pragma once

#include "durationunit.h"

namespace planhost {

// A duration as a task holds it: working (or wall-clock) minutes, the unit it
// is shown in, and whether it is only an estimate.
struct DurationValue
{
    double minutes = 0;
    DurationUnit unit = DurationUnit::Days;
    bool estimated = false;

    bool operator==(const DurationValue &) const = default;
};

} // namespace planhost
