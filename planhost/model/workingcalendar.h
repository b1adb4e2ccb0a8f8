#pragma once

#include "calendar.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <array>
#include <vector>

namespace planhost {

class Project;

// The working time of one calendar of a project, its base calendars, work
// weeks and exceptions resolved, for arithmetic on moments. A moment is a
// count of minutes (day number * 1440 + minute of the day) on the plan's own
// wall clock, without zones.
class WorkingCalendar
{
public:
    using Moment = qint64;
    static constexpr Moment MinutesPerDay = 1440;

    // The calendar with this UID in the project, or the project's calendar
    // when it has none such.
    static WorkingCalendar of(const Project &project, int calendarUid);
    explicit WorkingCalendar(const QList<Calendar> &calendars, const Calendar &calendar);
    // The working time two calendars share: a resource on a task that has a
    // calendar of its own works when both do.
    static WorkingCalendar intersection(const WorkingCalendar &first, const WorkingCalendar &second);

    static Moment moment(const QDateTime &dateTime);
    static QDateTime dateTime(Moment moment);

    // The dates a recurring (or plain) exception falls on, in order.
    static QList<QDate> datesOf(const CalendarException &exception);

    // False when no day at all has working time (nothing can be scheduled).
    bool hasWorkingTime() const { return m_hasWorkingTime; }
    // The working periods of a day.
    const QList<WorkingPeriod> &periods(qint64 julianDay) const;

    // The first moment at or after `at` that starts a working minute.
    Moment nextWorkStart(Moment at) const;
    // The last moment at or before `at` that ends a working minute.
    Moment previousWorkEnd(Moment at) const;
    // True when `at` lies within working time or on either end of a period.
    bool touchesWork(Moment at) const;
    // The moment `minutes` of working time after `from` (before, if negative).
    Moment addWork(Moment from, qint64 minutes) const;
    // Working minutes from `from` to `to` (negative when `to` is earlier).
    qint64 workBetween(Moment from, Moment to) const;
    // The working minutes of a span a file gives only by its dates: 0 when
    // either is missing, the finish is not later or nothing is working time.
    qint64 workOfSpan(const QDateTime &start, const QDateTime &finish) const;

private:
    WorkingCalendar() = default;
    void failNoWork(Moment near) const;
    // The exception days in order and a plain week's work, once the days are set.
    void indexDays();
    // The first day at or after this one that an exception or a work week
    // changes (this day itself when it is such a day).
    qint64 nextChangedDay(qint64 julianDay) const;
    // Working minutes of a day before a minute of it.
    qint64 workBefore(qint64 julianDay, int minute) const;
    // Working minutes from the first day of the running sums to the start
    // of a day, or -1 when the day lies too far for them.
    qint64 workUpTo(qint64 julianDay) const;

    using WeekDays = std::array<QList<WorkingPeriod>, 7>;
    // The week days in force on a day: a work week's, else the plain week.
    const WeekDays &weekOf(qint64 julianDay) const;

    WeekDays m_week;
    struct Week
    {
        qint64 from;
        qint64 to;
        std::array<QList<WorkingPeriod>, 7> days;
    };
    QList<Week> m_workWeeks;
    QHash<qint64, QList<WorkingPeriod>> m_exceptionDays;
    // The exception days in order and a plain week's work, for counting
    // whole weeks beyond the running sums.
    std::vector<qint64> m_exceptionDayList;
    qint64 m_weekWork = 0;
    bool m_hasWorkingTime = false;
    // Running sums of working minutes per day, grown as days are asked for,
    // so that the work between two moments costs no walk over the days.
    mutable std::vector<qint64> m_workUpTo;
    mutable qint64 m_firstSummedDay = 0;
};

} // namespace planhost
