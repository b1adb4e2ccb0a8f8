/*
 * Turns a project's calendars into a working-time lookup and does scheduling arithmetic on it. The
 * constructor flattens a calendar and its bases into a default week, dated work weeks and per-day
 * exceptions, expanding exception ranges with datesOf. periods() answers for any Julian day:
 * exception first, then the covering work week, then the default week. Times are Moments, minutes
 * from the start of Julian day 0, so nextWorkStart, previousWorkEnd, addWork and workBetween walk
 * days as integers. workBetween caches running sums of daily work in members that const calls
 * change.
 */
#include "workingcalendar.h"

#include "failure.h"
#include "project.h"

#include <algorithm>
#include <limits>

namespace planhost {

namespace {

// A search for working time gives up after this many days without any:
// longer gaps only come from a calendar that has (almost) none.
constexpr qint64 MaxIdleDays = 20 * 366;
// No walk over the days goes further than this (some 2,700 years): a long
// duration on a calendar with little working time ends in an error, not a hang.
constexpr qint64 MaxWalkDays = 1000000;
// What one exception may expand to, however long its range.
constexpr int MaxExceptionDates = 100000;

// Rounds toward negative infinity, unlike C++ division: floorDiv(-1, 1440) is -1, so one minute
// before day 0 falls on day -1 at minute 1439.
qint64 floorDiv(qint64 value, qint64 divisor)
{
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// 0 = Sunday ... 6 = Saturday; Julian day 0 is a Monday.
int weekDayOf(qint64 julianDay)
{
    // Adding 7 and taking % again keeps days before 0 in 0..6: day -2 gives ((-1 % 7) + 7) % 7 =
    // 6, Saturday.
    return int(((julianDay + 1) % 7 + 7) % 7);
}

// Does a day of the month count as a "month item": 0 any day, 1 a weekday,
// 2 a weekend day, 3 to 9 Sunday to Saturday.
bool isMonthItem(const QDate &date, int item)
{
    // QDate numbers Monday 1 to Sunday 7; modulo 7 maps Sunday to 0 to match the item numbering.
    const int weekDay = date.dayOfWeek() % 7; // 0 = Sunday
    switch (item) {
    case 0:
        return true;
    case 1:
        return weekDay != 0 && weekDay != 6;
    case 2:
        return weekDay == 0 || weekDay == 6;
    default:
        return weekDay == item - 3;
    }
}

// The first, second, third, fourth (position 0 to 3) or last (4) day of the
// month that counts as the item.
QDate positionInMonth(int year, int month, int item, int position)
{
    QDate found;
    int seen = 0;
    const QDate first(year, month, 1);
    if (!first.isValid())
        return {};
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        const QDate date(year, month, day);
        if (!isMonthItem(date, item))
            continue;
        // Positions are 0-based; found keeps the latest match for the last-day case.
        if (seen++ == position)
            return date;
        found = date;
    }
    // Position 4 or more, when not reached, gives the last matching day; a missing first to fourth
    // match gives a null date.
    return position >= 4 ? found : QDate();
}

QDate dayInMonth(int year, int month, int day)
{
    const QDate first(year, month, 1);
    // Clamps to the month's length, so day 31 in a 30-day month becomes the 30th and a day below 1
    // becomes the 1st.
    return first.isValid() ? QDate(year, month, std::clamp(day, 1, first.daysInMonth())) : QDate();
}

// The periods within both lists (each in order, none overlapping).
QList<WorkingPeriod> sharedPeriods(const QList<WorkingPeriod> &first, const QList<WorkingPeriod> &second)
{
    QList<WorkingPeriod> shared;
    // Two pointers: the overlap of the current pair is kept when non-empty, then the period ending
    // first is passed. 480-720 and 780-1020 against 600-900 give 600-720 and 780-900.
    for (auto a = first.cbegin(), b = second.cbegin(); a != first.cend() && b != second.cend();) {
        const int from = std::max(a->from, b->from);
        const int to = std::min(a->to, b->to);
        if (from < to)
            shared.append({from, to});
        if (a->to < b->to)
            ++a;
        else
            ++b;
    }
    return shared;
}

} // namespace

QList<QDate> WorkingCalendar::datesOf(const CalendarException &exception)
{
    using Recurrence = CalendarException::Recurrence;
    QList<QDate> dates;
    const QDate from = exception.from;
    const QDate to = exception.to;
    if (!from.isValid() || !to.isValid() || to < from)
        return dates;
    // A count of occurrences caps the list, but never above MaxExceptionDates, however wide the
    // range.
    const int limit = exception.occurrences > 0 ? std::min(exception.occurrences, MaxExceptionDates) : MaxExceptionDates;
    const int period = std::max(1, exception.period);
    auto take = [&](const QDate &date) {
        // Recurring dates outside from..to (a week's days before from, a month's day before it)
        // are dropped here, as are null dates.
        if (date.isValid() && date >= from && date <= to && dates.size() < limit)
            dates << date;
    };
    auto full = [&] { return dates.size() >= limit; };

    switch (exception.recurrence) {
    case Recurrence::Daily:
    case Recurrence::EveryNDays: {
        const int step = period;
        for (qint64 day = from.toJulianDay(); day <= to.toJulianDay() && !full(); day += step)
            take(QDate::fromJulianDay(day));
        break;
    }
    case Recurrence::Weekly: {
        // Weeks run from Sunday; the first is the week of `from`.
        const qint64 firstSunday = from.toJulianDay() - weekDayOf(from.toJulianDay());
        // Bit d of daysOfWeek selects weekday d, bit 0 being Sunday; with period 2 every other
        // week from the first is used.
        for (qint64 week = firstSunday; week <= to.toJulianDay() && !full(); week += 7 * qint64(period)) {
            for (int day = 0; day < 7; ++day) {
                if (exception.daysOfWeek & (1 << day))
                    take(QDate::fromJulianDay(week + day));
            }
        }
        if (exception.daysOfWeek == 0)
            return {};
        break;
    }
    case Recurrence::MonthlyByDay:
    case Recurrence::MonthlyByPosition: {
        // Months count as year * 12 + month - 1, so adding period crosses year ends: March 2024 is
        // 24290, and period 12 lands on the next March.
        for (int index = from.year() * 12 + from.month() - 1; !full(); index += period) {
            const int year = index / 12, month = index % 12 + 1;
            if (QDate(year, month, 1) > to)
                break;
            take(exception.recurrence == Recurrence::MonthlyByDay
                     ? dayInMonth(year, month, exception.monthDay)
                     : positionInMonth(year, month, exception.monthItem, exception.monthPosition));
        }
        break;
    }
    case Recurrence::YearlyByDay:
    case Recurrence::YearlyByPosition: {
        // exception.month is 0-based and clamped into range; one date is produced per calendar
        // year, whatever the period.
        const int month = std::clamp(exception.month, 0, 11) + 1;
        for (int year = from.year(); year <= to.year() && !full(); ++year)
            take(exception.recurrence == Recurrence::YearlyByDay
                     ? dayInMonth(year, month, exception.monthDay)
                     : positionInMonth(year, month, exception.monthItem, exception.monthPosition));
        break;
    }
    }
    return dates;
}

WorkingCalendar WorkingCalendar::of(const Project &project, int calendarUid)
{
    // A UID with no calendar of the project falls back to the project's calendar.
    const Calendar *own = project.calendarByUid(calendarUid);
    return WorkingCalendar(project.calendars(), own ? *own : project.projectCalendar());
}

WorkingCalendar::WorkingCalendar(const QList<Calendar> &calendars, const Calendar &calendar)
{
    // The calendar and its bases, nearest first; a missing base or a circle
    // of bases ends the chain.
    QList<const Calendar *> chain{&calendar};
    for (int base = calendar.baseUid; base != -1 && chain.size() < 64;) {
        const auto found = std::find_if(calendars.begin(), calendars.end(),
                                        [&](const Calendar &c) { return c.uid == base; });
        if (found == calendars.end()
            || std::any_of(chain.begin(), chain.end(), [&](const Calendar *c) { return c->uid == base; }))
            break;
        chain << &*found;
        base = found->baseUid;
    }

    const Calendar standard = Calendar::standard();
    for (int day = 0; day < 7; ++day) {
        const CalendarDay *chosen = &standard.days[day];
        for (const Calendar *link : chain) {
            // Each weekday takes the first explicitly set day along the chain, nearest calendar
            // first, and the standard calendar's day when every link inherits it.
            if (link->days[day].kind != CalendarDay::Kind::Inherited) {
                chosen = &link->days[day];
                break;
            }
        }
        // Only a working day keeps its periods; any other kind counts as no work.
        m_week[day] = chosen->kind == CalendarDay::Kind::Working ? chosen->periods : QList<WorkingPeriod>();
        m_hasWorkingTime = m_hasWorkingTime || !m_week[day].isEmpty();
    }
    for (const Calendar *link : chain) {
        for (const CalendarWorkWeek &workWeek : link->workWeeks) {
            // A work week starts from the resolved default week and overrides only the days it
            // sets. The calendar's own weeks precede its bases', and weekOf takes the first
            // covering one, so the nearest calendar wins on overlaps.
            Week week{workWeek.from.toJulianDay(), workWeek.to.toJulianDay(), m_week};
            for (int day = 0; day < 7; ++day) {
                const CalendarDay &given = workWeek.days[day];
                if (given.kind != CalendarDay::Kind::Inherited)
                    week.days[day] = given.kind == CalendarDay::Kind::Working ? given.periods : QList<WorkingPeriod>();
                m_hasWorkingTime = m_hasWorkingTime || !week.days[day].isEmpty();
            }
            m_workWeeks << week;
        }
    }
    // The bases' exceptions first, so that the calendar's own win.
    for (auto link = chain.crbegin(); link != chain.crend(); ++link) {
        for (const CalendarException &exception : (*link)->exceptions) {
            const QList<WorkingPeriod> periods = exception.working ? exception.periods : QList<WorkingPeriod>();
            // Each expanded date maps to the exception's periods; a later insert for the same day
            // replaces an earlier one, within one calendar too.
            for (const QDate &date : datesOf(exception))
                m_exceptionDays.insert(date.toJulianDay(), periods);
            m_hasWorkingTime = m_hasWorkingTime || !periods.isEmpty();
        }
    }
    indexDays();
}

void WorkingCalendar::indexDays()
{
    // The sorted exception days let nextChangedDay binary-search the next one; m_weekWork is the
    // default week's working minutes, which workBetween adds per skipped week.
    m_exceptionDayList.assign(m_exceptionDays.keyBegin(), m_exceptionDays.keyEnd());
    std::sort(m_exceptionDayList.begin(), m_exceptionDayList.end());
    m_weekWork = 0;
    for (const QList<WorkingPeriod> &day : m_week) {
        for (const WorkingPeriod &period : day)
            m_weekWork += period.to - period.from;
    }
}

WorkingCalendar WorkingCalendar::intersection(const WorkingCalendar &first, const WorkingCalendar &second)
{
    WorkingCalendar shared;
    auto sharedWeek = [](const WeekDays &a, const WeekDays &b) {
        WeekDays days;
        for (int day = 0; day < 7; ++day)
            days[day] = sharedPeriods(a[day], b[day]);
        return days;
    };
    auto anyWork = [](const WeekDays &days) {
        return std::any_of(days.begin(), days.end(), [](const QList<WorkingPeriod> &day) { return !day.isEmpty(); });
    };
    shared.m_week = sharedWeek(first.m_week, second.m_week);
    shared.m_hasWorkingTime = anyWork(shared.m_week);
    // Work weeks of either calendar cut the dates into ranges over which
    // both keep the same week days.
    std::vector<qint64> bounds;
    // Each work week adds its first day and the day after its last, so neither calendar switches
    // week between two bounds: weeks 100-106 and 103-120 give ranges 100-102, 103-106, 107-120.
    for (const WorkingCalendar *calendar : {&first, &second}) {
        for (const Week &week : calendar->m_workWeeks) {
            bounds.push_back(week.from);
            bounds.push_back(week.to + 1);
        }
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    for (size_t at = 0; at + 1 < bounds.size(); ++at) {
        const qint64 day = bounds[at];
        const WeekDays &a = first.weekOf(day);
        const WeekDays &b = second.weekOf(day);
        if (&a == &first.m_week && &b == &second.m_week)
            continue;
        shared.m_workWeeks << Week{day, bounds[at + 1] - 1, sharedWeek(a, b)};
        shared.m_hasWorkingTime = shared.m_hasWorkingTime || anyWork(shared.m_workWeeks.back().days);
    }
    for (const WorkingCalendar *calendar : {&first, &second}) {
        // Every exception day of either calendar becomes one of the result, holding the overlap of
        // both calendars' periods that day; contains skips days already taken.
        for (const qint64 day : calendar->m_exceptionDayList) {
            if (shared.m_exceptionDays.contains(day))
                continue;
            const QList<WorkingPeriod> periods = sharedPeriods(first.periods(day), second.periods(day));
            shared.m_exceptionDays.insert(day, periods);
            shared.m_hasWorkingTime = shared.m_hasWorkingTime || !periods.isEmpty();
        }
    }
    shared.indexDays();
    return shared;
}

const WorkingCalendar::WeekDays &WorkingCalendar::weekOf(qint64 julianDay) const
{
    for (const Week &week : m_workWeeks) {
        if (julianDay >= week.from && julianDay <= week.to)
            return week.days;
    }
    return m_week;
}

qint64 WorkingCalendar::nextChangedDay(qint64 julianDay) const
{
    qint64 next = std::numeric_limits<qint64>::max();
    // The nearest day from julianDay on where the default week may stop applying: the next
    // exception day, a later work week's start, or julianDay itself inside a work week; the
    // maximum qint64 means none.
    const auto exception = std::lower_bound(m_exceptionDayList.cbegin(), m_exceptionDayList.cend(), julianDay);
    if (exception != m_exceptionDayList.cend())
        next = *exception;
    for (const Week &week : m_workWeeks) {
        if (julianDay >= week.from && julianDay <= week.to)
            return julianDay;
        if (week.from > julianDay)
            next = std::min(next, week.from);
    }
    return next;
}

WorkingCalendar::Moment WorkingCalendar::moment(const QDateTime &dateTime)
{
    const QTime time = dateTime.time();
    // Seconds and milliseconds are dropped, so 09:30:59 and 09:30 give the same moment.
    return dateTime.date().toJulianDay() * MinutesPerDay + time.hour() * 60 + time.minute();
}

QDateTime WorkingCalendar::dateTime(Moment moment)
{
    const qint64 day = floorDiv(moment, MinutesPerDay);
    const int minute = int(moment - day * MinutesPerDay);
    return QDateTime(QDate::fromJulianDay(day), QTime(minute / 60, minute % 60));
}

const QList<WorkingPeriod> &WorkingCalendar::periods(qint64 julianDay) const
{
    // An exception day wins over any week; the emptiness check spares a hash lookup on calendars
    // without exceptions.
    if (!m_exceptionDays.isEmpty()) {
        const auto found = m_exceptionDays.constFind(julianDay);
        if (found != m_exceptionDays.constEnd())
            return *found;
    }
    return weekOf(julianDay)[weekDayOf(julianDay)];
}

void WorkingCalendar::failNoWork(Moment near) const
{
    throw vantor::Failure(vantor::errors::MethodFailed,
                          QStringLiteral("The calendar has no working time within 20 years of %1.")
                              .arg(dateTime(near).toString(QStringLiteral("yyyy-MM-dd hh:mm"))));
}

WorkingCalendar::Moment WorkingCalendar::nextWorkStart(Moment at) const
{
    if (!m_hasWorkingTime)
        failNoWork(at);
    qint64 day = floorDiv(at, MinutesPerDay);
    int minute = int(at - day * MinutesPerDay);
    for (qint64 idle = 0; idle < MaxIdleDays; ++idle, ++day, minute = 0) {
        for (const WorkingPeriod &period : periods(day)) {
            // A moment at a period's end is not inside it: with periods 480-720 and 780-1020, 720
            // gives 780 and 600 gives 600.
            if (minute < period.to)
                return day * MinutesPerDay + std::max(minute, period.from);
        }
    }
    failNoWork(at);
    return at;
}

WorkingCalendar::Moment WorkingCalendar::previousWorkEnd(Moment at) const
{
    if (!m_hasWorkingTime)
        failNoWork(at);
    qint64 day = floorDiv(at, MinutesPerDay);
    int minute = int(at - day * MinutesPerDay);
    for (qint64 idle = 0; idle < MaxIdleDays; ++idle, --day, minute = int(MinutesPerDay)) {
        const QList<WorkingPeriod> &today = periods(day);
        for (auto period = today.crbegin(); period != today.crend(); ++period) {
            // The mirror of nextWorkStart: a moment at a period's start belongs to the gap before
            // it, so with 480-720 and 780-1020, 780 gives 720.
            if (minute > period->from)
                return day * MinutesPerDay + std::min(minute, period->to);
        }
    }
    failNoWork(at);
    return at;
}

bool WorkingCalendar::touchesWork(Moment at) const
{
    const qint64 day = floorDiv(at, MinutesPerDay);
    const int minute = int(at - day * MinutesPerDay);
    for (const WorkingPeriod &period : periods(day)) {
        // Both ends count, so 720 touches the period 480-720 although nextWorkStart treats it as
        // outside.
        if (minute >= period.from && minute <= period.to)
            return true;
    }
    return false;
}

WorkingCalendar::Moment WorkingCalendar::addWork(Moment from, qint64 minutes) const
{
    // Zero minutes returns from unchanged, even on a calendar without working time and even
    // outside working hours.
    if (minutes == 0)
        return from;
    if (!m_hasWorkingTime)
        failNoWork(from);
    qint64 day = floorDiv(from, MinutesPerDay);
    int minute = int(from - day * MinutesPerDay);
    qint64 left = minutes > 0 ? minutes : -minutes;
    // idle counts consecutive days without work and is reset by a worked day; walked caps the
    // whole walk at MaxWalkDays.
    for (qint64 idle = 0, walked = 0; idle < MaxIdleDays; ++walked) {
        if (walked > MaxWalkDays)
            throw vantor::Failure(vantor::errors::MethodFailed,
                                  QStringLiteral("The schedule runs beyond any date: %1 minutes of work from %2 "
                                                 "take more than 2,700 years on this calendar.")
                                      .arg(minutes)
                                      .arg(dateTime(from).toString(QStringLiteral("yyyy-MM-dd hh:mm"))));
        bool worked = false;
        if (minutes > 0) {
            for (const WorkingPeriod &period : periods(day)) {
                if (minute >= period.to)
                    continue;
                const int begin = std::max(minute, period.from);
                const qint64 available = period.to - begin;
                // Work ending exactly at a period's end returns that end, not the next start. From
                // 600 with 480-720 and 780-1020, 480 minutes use 120 and 240, and the last 120 end
                // at 600 the next day.
                if (left <= available)
                    return day * MinutesPerDay + begin + left;
                left -= available;
                worked = true;
            }
            ++day;
            minute = 0;
        } else {
            const QList<WorkingPeriod> &today = periods(day);
            for (auto period = today.crbegin(); period != today.crend(); ++period) {
                if (minute <= period->from)
                    continue;
                // Going back, periods are read last to first, each used from min(minute, to) down
                // to its start.
                const int end = std::min(minute, period->to);
                const qint64 available = end - period->from;
                if (left <= available)
                    return day * MinutesPerDay + end - left;
                left -= available;
                worked = true;
            }
            --day;
            minute = int(MinutesPerDay);
        }
        idle = worked ? 0 : idle + 1;
    }
    failNoWork(from);
    return from;
}

qint64 WorkingCalendar::workBefore(qint64 julianDay, int minute) const
{
    qint64 total = 0;
    // Working minutes of the day before minute: a period 480-720 and minute 600 give 120.
    for (const WorkingPeriod &period : periods(julianDay))
        total += std::max(0, std::min(minute, period.to) - period.from);
    return total;
}

qint64 WorkingCalendar::workUpTo(qint64 julianDay) const
{
    // Sums beyond a few centuries would cost more memory than they save.
    constexpr qint64 MaxSummedDays = 400 * 366;
    // m_workUpTo[i] holds the work from the start of m_firstSummedDay to the start of day
    // m_firstSummedDay + i; only differences are used, so the anchor does not matter.
    if (m_workUpTo.empty()) {
        m_firstSummedDay = julianDay;
        m_workUpTo.push_back(0);
    }
    if (julianDay < m_firstSummedDay) {
        // Growing backwards at least doubles the table, and old entries gain the new days' total
        // so entry 0 stays 0: 10 entries from day 100 and a call for 95 add days 90 to 99.
        const qint64 newFirst = std::min(julianDay, m_firstSummedDay - qint64(m_workUpTo.size()));
        const qint64 extra = m_firstSummedDay - newFirst;
        if (qint64(m_workUpTo.size()) + extra > MaxSummedDays)
            return -1;
        std::vector<qint64> sums(size_t(extra), 0);
        qint64 total = 0;
        for (qint64 at = 0; at < extra; ++at) {
            sums[size_t(at)] = total;
            total += workBefore(newFirst + at, int(MinutesPerDay));
        }
        for (qint64 &sum : m_workUpTo)
            sum += total;
        m_workUpTo.insert(m_workUpTo.begin(), sums.begin(), sums.end());
        m_firstSummedDay = newFirst;
    }
    const qint64 index = julianDay - m_firstSummedDay;
    if (index >= qint64(m_workUpTo.size())) {
        const qint64 wanted = std::max(index + 1, qint64(m_workUpTo.size()) * 2);
        if (wanted > MaxSummedDays)
            return -1;
        m_workUpTo.reserve(size_t(wanted));
        while (qint64(m_workUpTo.size()) < wanted) {
            const qint64 day = m_firstSummedDay + qint64(m_workUpTo.size()) - 1;
            m_workUpTo.push_back(m_workUpTo.back() + workBefore(day, int(MinutesPerDay)));
        }
    }
    return m_workUpTo[size_t(index)];
}

qint64 WorkingCalendar::workOfSpan(const QDateTime &start, const QDateTime &finish) const
{
    // An invalid, empty or reversed span and a calendar without working time give 0.
    if (!start.isValid() || !finish.isValid() || finish <= start || !m_hasWorkingTime)
        return 0;
    return workBetween(moment(start), moment(finish));
}

qint64 WorkingCalendar::workBetween(Moment from, Moment to) const
{
    if (to < from)
        return -workBetween(to, from);
    const qint64 firstDay = floorDiv(from, MinutesPerDay);
    const qint64 lastDay = floorDiv(to, MinutesPerDay);
    if (lastDay - firstDay > 7) {
        const qint64 first = workUpTo(firstDay);
        const qint64 last = first < 0 ? -1 : workUpTo(lastDay);
        // With the running sums: work up to the start of the last day plus its part before to,
        // less the same for the first day and from.
        if (first >= 0 && last >= 0)
            return last + workBefore(lastDay, int(to - lastDay * MinutesPerDay)) - first
                   - workBefore(firstDay, int(from - firstDay * MinutesPerDay));
    }
    // Near days one by one; beyond the running sums (spans of centuries)
    // the weeks no exception or work week changes are counted whole.
    qint64 total = 0;
    for (qint64 day = firstDay; day <= lastDay;) {
        if (day > firstDay) {
            // Whole weeks are skipped only up to the next changed day and never past lastDay, so
            // the remaining days, the partial last day included, go through the loop below.
            const qint64 weeks = (std::min(lastDay, nextChangedDay(day)) - day) / 7;
            if (weeks > 0) {
                total += weeks * m_weekWork;
                day += weeks * 7;
                continue;
            }
        }
        const int begin = day == firstDay ? int(from - day * MinutesPerDay) : 0;
        const int end = day == lastDay ? int(to - day * MinutesPerDay) : int(MinutesPerDay);
        for (const WorkingPeriod &period : periods(day))
            total += std::max(0, std::min(end, period.to) - std::max(begin, period.from));
        ++day;
    }
    return total;
}

} // namespace planhost
