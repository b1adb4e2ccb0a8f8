#pragma once

#include <QDateTime>
#include <QString>

namespace planhost {

// The dates a plan may hold. Project XML, the format planhost saves, spells
// years with four digits, so a date outside years 1 to 9999 could be saved
// but never read back: the readers refuse such dates, a calculation stops
// before it reaches one, and the writer never writes one.
class PlanDates
{
public:
    static constexpr int FirstYear = 1;
    static constexpr int LastYear = 9999;

    static QDate firstDay() { return QDate(FirstYear, 1, 1); }
    static QDate lastDay() { return QDate(LastYear, 12, 31); }

    // Whether a valid date (a date-time: its day) lies within the range.
    static bool holds(const QDate &date) { return date.isValid() && date >= firstDay() && date <= lastDay(); }
    static bool holds(const QDateTime &dateTime) { return holds(dateTime.date()); }

    // The range in words, for messages: "years 1 to 9999".
    static QString rangeText() { return QStringLiteral("years %1 to %2").arg(FirstYear).arg(LastYear); }
};

} // namespace planhost
