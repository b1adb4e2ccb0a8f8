#pragma once

#include "durationunit.h"

#include <cmath>

namespace planhost {

// A duration as a task holds it: working (or wall-clock) minutes, the unit it
// is shown in, and whether it is only an estimate.
struct DurationValue
{
    // The longest duration or lag, either way, that plan files can hold:
    // binary plans keep them in tenths of a minute as a 32-bit number, and
    // Project XML keeps lags so.
    static constexpr double MaxMinutes = 214748364.0;

    // Whether a number of minutes lies beyond what plan files can hold.
    static bool beyondAnyPlan(double minutes) { return std::abs(minutes) > MaxMinutes; }

    double minutes = 0;
    DurationUnit unit = DurationUnit::Days;
    bool estimated = false;

    bool operator==(const DurationValue &) const = default;
};

} // namespace planhost
