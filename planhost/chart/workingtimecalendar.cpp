/*
 * Finds non-working time for a fixed week: Monday to Friday, working 8:00 to 12:00 and 13:00 to
 * 17:00, all else off. It walks the working periods day by day and reports each gap between them,
 * with days counted from wall-second zero.
 */
#include "workingtimecalendar.h"

#include "timescale.h"

#include <QDate>
#include <cmath>

namespace planhost {

namespace {
// The longest stretch without work: Friday 17:00 to Monday 8:00.
constexpr qint64 LongestBreak = (2 * 24 + 15) * 3600;
constexpr qint64 EpochJulianDay = 2440588;
} // namespace

void StandardWorkingTimeCalendar::nonWorkingTime(qint64 from, qint64 to, qint64 minimumSeconds,
                                                 const std::function<void(qint64, qint64)> &found) const
{
    // No stretch in this week is longer than LongestBreak, so a larger minimum can find nothing.
    if (minimumSeconds > LongestBreak || to <= from)
        return;
    // Three days of margin on each side is more than the 63-hour longest break, so a gap that
    // overlaps the window is reported with its true start and end rather than being cut at the
    // window's edge.
    const qint64 firstDay = qint64(std::floor(double(from) / SecondsPerDay)) - 3;
    const qint64 lastDay = qint64(std::floor(double(to) / SecondsPerDay)) + 3;
    // Walk the working periods; each gap between two of them is non-working.
    qint64 gapStart = firstDay * SecondsPerDay;
    const auto workFrom = [&](qint64 start, qint64 end) {
        if (start - gapStart >= minimumSeconds && start > from && gapStart < to)
            found(gapStart, start);
        gapStart = end;
    };
    for (qint64 day = firstDay; day <= lastDay; ++day) {
        // Adding EpochJulianDay turns the day count into the Julian day that QDate expects;
        // dayOfWeek runs from 1 (Monday) to 7 (Sunday).
        const int dayOfWeek = QDate::fromJulianDay(EpochJulianDay + day).dayOfWeek();
        if (dayOfWeek >= 6)
            continue;
        const qint64 midnight = day * SecondsPerDay;
        workFrom(midnight + 8 * 3600, midnight + 12 * 3600);
        workFrom(midnight + 13 * 3600, midnight + 17 * 3600);
    }
    // The last gap is closed at midnight after lastDay, which lies beyond the window's margin.
    const qint64 end = (lastDay + 1) * SecondsPerDay;
    if (end - gapStart >= minimumSeconds && gapStart < to)
        found(gapStart, end);
}

} // namespace planhost
