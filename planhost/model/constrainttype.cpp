/*
 * Checks plan-file constraint codes and turns constraint types into their display names.
 */
#include "constrainttype.h"

namespace planhost {

bool isConstraintTypeCode(int code)
{
    // Any code outside 0 to 7 is not a constraint type.
    return code >= 0 && code <= 7;
}

QString constraintTypeText(ConstraintType type)
{
    switch (type) {
    case ConstraintType::AsSoonAsPossible:
        return QStringLiteral("As Soon As Possible");
    case ConstraintType::AsLateAsPossible:
        return QStringLiteral("As Late As Possible");
    case ConstraintType::MustStartOn:
        return QStringLiteral("Must Start On");
    case ConstraintType::MustFinishOn:
        return QStringLiteral("Must Finish On");
    case ConstraintType::StartNoEarlierThan:
        return QStringLiteral("Start No Earlier Than");
    case ConstraintType::StartNoLaterThan:
        return QStringLiteral("Start No Later Than");
    case ConstraintType::FinishNoEarlierThan:
        return QStringLiteral("Finish No Earlier Than");
    case ConstraintType::FinishNoLaterThan:
        return QStringLiteral("Finish No Later Than");
    }
    // A value outside the eight cases, such as one cast from code 8, gives an empty string.
    return {};
}

bool constraintNeedsDate(ConstraintType type)
{
    // Every other type fixes the task to a date.
    return type != ConstraintType::AsSoonAsPossible && type != ConstraintType::AsLateAsPossible;
}

} // namespace planhost
