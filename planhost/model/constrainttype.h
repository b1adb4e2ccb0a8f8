#pragma once

#include <QString>

namespace planhost {

// Scheduling constraints; the values are the plan file's codes 0 to 7.
enum class ConstraintType {
    AsSoonAsPossible = 0,
    AsLateAsPossible = 1,
    MustStartOn = 2,
    MustFinishOn = 3,
    StartNoEarlierThan = 4,
    StartNoLaterThan = 5,
    FinishNoEarlierThan = 6,
    FinishNoLaterThan = 7,
};

// True for 0 to 7.
bool isConstraintTypeCode(int code);
// "As Soon As Possible", "Must Start On", ...
QString constraintTypeText(ConstraintType type);
// True for the types that need a date (2 to 7).
bool constraintNeedsDate(ConstraintType type);

} // namespace planhost
