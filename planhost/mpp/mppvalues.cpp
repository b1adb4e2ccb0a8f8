#include "mppvalues.h"

namespace planhost::mpp::values {

namespace {
constexpr int TicksPerDay = 24 * 60 * 60 / 6;
constexpr quint16 NoDay = 0xFFFF;
constexpr quint16 UnitMask = 0x1F;
constexpr quint16 EstimatedMark = 0x20;
} // namespace

QDateTime dateFromWord(quint32 word)
{
    const quint16 ticks = word & 0xFFFF;
    const quint16 days = word >> 16;
    if (days == NoDay || ticks >= TicksPerDay)
        return {};
    static const QDate epoch(1983, 12, 31);
    return QDateTime(epoch.addDays(days), QTime(0, 0).addSecs(int(ticks) * 6));
}

DurationUnit unitFromCode(quint16 code, DurationUnit projectDefault)
{
    const int unit = code & UnitMask;
    return isDurationUnitCode(unit) ? DurationUnit(unit) : projectDefault;
}

bool estimatedFromCode(quint16 code)
{
    return code & EstimatedMark;
}

} // namespace planhost::mpp::values
