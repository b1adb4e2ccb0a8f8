#pragma once

#include "fieldvalues.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>

namespace planhost {

// A span of working time within one day, in minutes from midnight; `to` may
// be 1440 (midnight at the end of the day).
struct WorkingPeriod
{
    int from = 0;
    int to = 0;

    bool operator==(const WorkingPeriod &) const = default;
};

// What a calendar says about one kind of day: inherited from the base
// calendar, not working, or working during the periods given.
struct CalendarDay
{
    enum class Kind { Inherited, NonWorking, Working };
    Kind kind = Kind::Inherited;
    QList<WorkingPeriod> periods;

    static CalendarDay nonWorking() { return {Kind::NonWorking, {}}; }
    static CalendarDay working(QList<WorkingPeriod> periods) { return {Kind::Working, std::move(periods)}; }
    // 8:00-12:00 and 13:00-17:00.
    static QList<WorkingPeriod> standardPeriods();

    bool operator==(const CalendarDay &) const = default;
};

// Week days indexed from Sunday (0) to Saturday (6), as plan files count them.
using CalendarWeek = std::array<CalendarDay, 7>;

// A change of the working time on some dates: one range of days, or days
// recurring within the range. The recurrence fields keep the plan file's own
// codes so that a round trip gives them back unchanged.
struct CalendarException
{
    enum class Recurrence {
        Daily = 1,        // every `period` days (plain ranges: every day)
        YearlyByDay = 2,  // month `month` (0 = January), day `monthDay`
        YearlyByPosition = 3,
        MonthlyByDay = 4, // every `period` months, day `monthDay`
        MonthlyByPosition = 5,
        Weekly = 6,       // every `period` weeks on `daysOfWeek`
        EveryNDays = 7,   // every `period` days
    };

    QString name;
    QDate from;
    QDate to;
    bool working = false;
    QList<WorkingPeriod> periods;
    Recurrence recurrence = Recurrence::Daily;
    int occurrences = 0; // 0: bounded by `to` alone
    int period = 1;
    int daysOfWeek = 0;    // bit 0 = Sunday ... bit 6 = Saturday
    int monthItem = 0;     // 3 = Sunday ... 9 = Saturday
    int monthPosition = 0; // 0 = first ... 3 = fourth, 4 = last
    int month = 0;         // 0 = January
    int monthDay = 1;
    bool enteredByOccurrences = false;

    bool operator==(const CalendarException &) const = default;
};

// A work week: other week days for a range of dates.
struct CalendarWorkWeek
{
    QString name;
    QDate from;
    QDate to;
    CalendarWeek days;

    bool operator==(const CalendarWorkWeek &) const = default;
};

// A calendar of the project: a base calendar with its own week, or one
// derived from a base (a resource's, a task's) that changes some of it.
struct Calendar
{
    int uid = 0;
    QString name;
    int baseUid = -1; // -1: a base calendar
    CalendarWeek days;
    QList<CalendarException> exceptions;
    QList<CalendarWorkWeek> workWeeks;
    // Everything else the plan file gave the calendar, as it came.
    FieldValues fields{};

    bool isBase() const { return baseUid < 0; }
    // "Standard": Monday to Friday, 8:00-12:00 and 13:00-17:00.
    static Calendar standard(int uid = 1);

    bool operator==(const Calendar &) const = default;
};

} // namespace planhost
