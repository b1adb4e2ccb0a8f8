#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace planhost {

// The dates of MPX files, written the way the exporting machine's locale
// writes them (record 12): "Fri 17/10/14", "Thu 02/12/04 08:00",
// "11/03/14 01:00 PM", "14 November 2005 08:00", German "Fr 17.10.14" and
// "14. März 2005". A leading weekday is passed over; month names are English
// or German; two-digit years run from 1984 to 2083.
class MpxDate
{
public:
    // Record 12's date order: 0, 1 and 2.
    enum class Order { MonthDayYear, DayMonthYear, YearMonthDay };

    // How the exporting machine writes dates and times (record 12). "AM" and
    // "PM" are understood beside the texts given here.
    struct Form
    {
        Order order = Order::MonthDayYear;
        QString dateSeparator = QStringLiteral("/");
        QString timeSeparator = QStringLiteral(":");
        QString amText = QStringLiteral("AM");
        QString pmText = QStringLiteral("PM");
    };

    // A date with an optional time, defaultTime when it has none; nullopt
    // when the text is no date of this form or one no plan may hold
    // (see PlanDates).
    // "NA" is no date to it: the reader decides what an empty field means.
    static std::optional<QDateTime> parse(const QString &text, const Form &form, QTime defaultTime);
};

} // namespace planhost
