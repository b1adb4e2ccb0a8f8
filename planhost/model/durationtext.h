#pragma once

#include "durationvalue.h"
#include "worktime.h"

#include <QString>

namespace planhost {

// The text form of a duration: the amount in its display unit, the unit, and
// "?" when estimated ("1d?", "1 day?", "2.5 wks").
class DurationText
{
public:
    enum class Style {
        Abbreviated, // "1d", "3eh", "2w" as plan exports write them
        Long,        // "1 day", "3 ehrs", "2 wks" as the task table shows them
    };

    // Formats a duration; amounts keep at most two decimals.
    static QString format(const DurationValue &duration, const WorkTime &workTime,
                          Style style = Style::Long);

    // Parses a duration text in either style (or a bare number, taken in
    // defaultUnit); accepts "?" for estimated and "." or "," as decimal mark.
    // Throws vantor::Failure when the text is not a duration.
    static DurationValue parse(const QString &text, const WorkTime &workTime,
                               DurationUnit defaultUnit = DurationUnit::Days);

    // The unit word for a unit in a style, singular when amount is 1.
    static QString unitText(DurationUnit unit, Style style, double amount);
    // The unit a unit word names (any style, any case), or false when unknown.
    static bool unitFromText(const QString &word, DurationUnit *unit);
};

} // namespace planhost
