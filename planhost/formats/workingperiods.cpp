/*
 * Sorts a day's periods by start, then by end, and joins overlapping ones in one pass against the
 * last period kept.
 */
#include "workingperiods.h"

#include <algorithm>

namespace planhost {

QList<WorkingPeriod> WorkingPeriods::merged(QList<WorkingPeriod> periods)
{
    std::sort(periods.begin(), periods.end(), [](const WorkingPeriod &a, const WorkingPeriod &b) {
        return a.from < b.from || (a.from == b.from && a.to < b.to);
    });
    QList<WorkingPeriod> result;
    result.reserve(periods.size());
    // A period inside another adds nothing: after 480–720, a period 500–600 leaves 480–720, while
    // 600–780 would extend it to 780.
    for (const WorkingPeriod &period : std::as_const(periods)) {
        // Periods that only touch stay apart, as the file has them.
        if (!result.isEmpty() && period.from < result.last().to)
            result.last().to = std::max(result.last().to, period.to);
        else
            result << period;
    }
    return result;
}

} // namespace planhost
