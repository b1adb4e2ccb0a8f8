/*
 * Converts between dates and wall seconds, counted from 1970-01-01 with every day SecondsPerDay
 * long and built from a moment's own date and clock time, and splits a stretch of seconds into
 * labelled timescale cells. The zoom in pixels per day picks the unit and step of both tiers.
 * cellStart snaps a moment back to its cell's start, nextCell steps to the next boundary, and
 * cells walks between them, giving each cell several labels, longest first, for the painter to
 * choose among.
 */
#include "timescale.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace planhost {

namespace {

// Julian day of 1970-01-01: wall seconds count from there.
constexpr qint64 EpochJulianDay = 2440588;

QDate dateOf(qint64 seconds)
{
    // floor keeps negative seconds on the previous day: -1 gives 1969-12-31.
    return QDate::fromJulianDay(EpochJulianDay + qint64(std::floor(double(seconds) / SecondsPerDay)));
}

qint64 secondsOf(const QDate &date)
{
    return (date.toJulianDay() - EpochJulianDay) * SecondsPerDay;
}

// The smallest step of a unit whose cells are at least minimumPixels wide.
int stepFor(TimeUnit unit, double pixelsPerDay, double minimumPixels)
{
    static const QList<int> hourSteps = {1, 2, 3, 6, 12};
    static const QList<int> yearSteps = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000};
    const double unitDays = unit == TimeUnit::Hour ? 1.0 / 24 : unit == TimeUnit::Day ? 1 : unit == TimeUnit::Week ? 7
                           : unit == TimeUnit::Month ? 30.4 : unit == TimeUnit::Quarter ? 91.3 : 365.25;
    const QList<int> &steps = unit == TimeUnit::Hour ? hourSteps : unit == TimeUnit::Year ? yearSteps : QList<int>{1};
    for (int step : steps)
        if (step * unitDays * pixelsPerDay >= minimumPixels)
            return step;
    return steps.last();
}

QString monthName(int month, QLocale::FormatType format)
{
    // C locale, so month names stay English whatever the system language.
    return QLocale::c().monthName(month, format);
}

} // namespace

qint64 wallSeconds(const QDateTime &moment)
{
    // Milliseconds are dropped.
    return secondsOf(moment.date()) + moment.time().msecsSinceStartOfDay() / 1000;
}

QDateTime fromWallSeconds(qint64 seconds)
{
    const qint64 day = qint64(std::floor(double(seconds) / SecondsPerDay));
    // floor keeps the remainder within one day, so addSecs never crosses midnight.
    return QDateTime(QDate::fromJulianDay(EpochJulianDay + day), QTime(0, 0).addSecs(int(seconds - day * SecondsPerDay)));
}

const QList<double> &TimeScale::zoomSteps()
{
    // Pixels per day, from about 1.8 pixels per year up to 1600 per day.
    static const QList<double> steps = {0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.4, 0.8, 1.5, 3, 5, 8, 12, 18, 26, 36,
                                        50, 72, 100, 150, 240, 360, 480, 720, 1080, 1600};
    return steps;
}

TimeTier TimeScale::upperTier() const
{
    // Thresholds match lowerTier's, so the tiers pair as day/hour, week/day, month/week, then
    // years over months, quarters or years.
    if (m_pixelsPerDay >= 240)
        return {TimeUnit::Day, 1};
    if (m_pixelsPerDay >= 14)
        return {TimeUnit::Week, 1};
    if (m_pixelsPerDay >= 1.2)
        return {TimeUnit::Month, 1};
    return {TimeUnit::Year, stepFor(TimeUnit::Year, m_pixelsPerDay, 40)};
}

TimeTier TimeScale::lowerTier() const
{
    if (m_pixelsPerDay >= 240)
        return {TimeUnit::Hour, stepFor(TimeUnit::Hour, m_pixelsPerDay, 26)};
    if (m_pixelsPerDay >= 14)
        return {TimeUnit::Day, 1};
    if (m_pixelsPerDay >= 1.2)
        return {TimeUnit::Week, 1};
    if (m_pixelsPerDay >= 0.25)
        return {TimeUnit::Month, 1};
    if (m_pixelsPerDay >= 0.08)
        return {TimeUnit::Quarter, 1};
    // Years below years: the lower tier in finer steps than the upper.
    const int upperStep = upperTier().step;
    const int lowerStep = stepFor(TimeUnit::Year, m_pixelsPerDay, 20);
    // At 0.005 px/day the upper step is 50 years; the lower at 20 px is 20 years, smaller, so it
    // is used; when equal, a fifth of the upper step, at least 1.
    return {TimeUnit::Year, lowerStep < upperStep ? lowerStep : std::max(1, upperStep / 5)};
}

qint64 TimeScale::cellStart(const TimeTier &tier, qint64 seconds)
{
    const QDate date = dateOf(seconds);
    switch (tier.unit) {
    case TimeUnit::Hour: {
        const qint64 stepSeconds = 3600LL * tier.step;
        const qint64 day = secondsOf(date);
        // Hour steps count from midnight: with step 3, 07:30 snaps to 06:00.
        return day + (seconds - day) / stepSeconds * stepSeconds;
    }
    case TimeUnit::Day: return secondsOf(date);
    // dayOfWeek is 1 for Monday, so weeks begin on Monday.
    case TimeUnit::Week: return secondsOf(date.addDays(1 - date.dayOfWeek()));
    case TimeUnit::Month: return secondsOf(QDate(date.year(), date.month(), 1));
    case TimeUnit::Quarter: return secondsOf(QDate(date.year(), (date.month() - 1) / 3 * 3 + 1, 1));
    case TimeUnit::Year: {
        int year = date.year();
        // Rounds down to a multiple of step for negative years too: with step 5, 2023 gives 2020
        // and -3 gives -5.
        year -= ((year % tier.step) + tier.step) % tier.step;
        // QDate has no year 0, so a cell snapped to 0 starts at year 1.
        return secondsOf(QDate(year == 0 ? 1 : year, 1, 1));
    }
    }
    return seconds;
}

qint64 TimeScale::nextCell(const TimeTier &tier, qint64 start)
{
    const QDate date = dateOf(start);
    switch (tier.unit) {
    case TimeUnit::Hour: {
        // Steps restart at midnight, so a day always begins a cell.
        const qint64 next = start + 3600LL * tier.step;
        const qint64 nextDay = secondsOf(date.addDays(1));
        return std::min(next, nextDay);
    }
    case TimeUnit::Day: return secondsOf(date.addDays(1));
    case TimeUnit::Week: return secondsOf(date.addDays(7));
    case TimeUnit::Month: return secondsOf(date.addMonths(1));
    case TimeUnit::Quarter: return secondsOf(date.addMonths(3));
    case TimeUnit::Year: {
        // From year 1, which stands in for year 0, a multi-year step ends a year early so the next
        // cell lands on the step boundary: step 10 gives year 10.
        const int year = date.year() + tier.step - (date.year() == 1 && tier.step > 1 ? 1 : 0);
        return secondsOf(QDate(year, 1, 1));
    }
    }
    return start + SecondsPerDay;
}

QList<TimeCell> TimeScale::cells(const TimeTier &tier, qint64 from, qint64 to)
{
    QList<TimeCell> result;
    for (qint64 start = cellStart(tier, from); start < to;) {
        const qint64 end = nextCell(tier, start);
        // A boundary that does not move forward ends the walk instead of looping forever.
        if (end <= start)
            break;
        const QDate date = dateOf(start);
        TimeCell cell{start, end, {}};
        switch (tier.unit) {
        case TimeUnit::Hour: {
            const int hour = int((start - secondsOf(date)) / 3600);
            // Two forms, e.g. 07:00 and 7.
            cell.labels = {QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')), QString::number(hour)};
            break;
        }
        case TimeUnit::Day:
            cell.labels = {QLocale::c().toString(date, QStringLiteral("dddd d MMMM yyyy")),
                           QLocale::c().toString(date, QStringLiteral("ddd d MMM yyyy")),
                           QLocale::c().toString(date, QStringLiteral("ddd d")),
                           QLocale::c().dayName(date.dayOfWeek(), QLocale::ShortFormat).left(1)};
            break;
        case TimeUnit::Week:
            cell.labels = {QLocale::c().toString(date, QStringLiteral("'Week of' d MMMM yyyy")),
                           QLocale::c().toString(date, QStringLiteral("d MMM yyyy")),
                           QLocale::c().toString(date, QStringLiteral("d MMM")), QString::number(date.day())};
            break;
        case TimeUnit::Month:
            cell.labels = {monthName(date.month(), QLocale::LongFormat) + QLatin1Char(' ') + QString::number(date.year()),
                           monthName(date.month(), QLocale::ShortFormat) + QLatin1Char(' ') + QString::number(date.year()),
                           monthName(date.month(), QLocale::ShortFormat),
                           monthName(date.month(), QLocale::ShortFormat).left(1)};
            break;
        case TimeUnit::Quarter:
            cell.labels = {QStringLiteral("Q%1 %2").arg((date.month() - 1) / 3 + 1).arg(date.year()),
                           QStringLiteral("Q%1").arg((date.month() - 1) / 3 + 1)};
            break;
        case TimeUnit::Year:
            // A multi-year cell reads like 2020–2024 for step 5, with the first year alone as the
            // shorter form.
            cell.labels = {tier.step > 1 ? QStringLiteral("%1–%2").arg(date.year()).arg(date.year() + tier.step - 1)
                                         : QString::number(date.year()),
                           QString::number(date.year())};
            break;
        }
        result.append(cell);
        start = end;
    }
    return result;
}

} // namespace planhost
