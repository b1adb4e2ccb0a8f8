#include "mppvalues.h"

#include <cmath>
#include <cstdlib>

namespace planhost::mpp::values {

namespace {
constexpr int TicksPerDay = 24 * 60 * 60 / 6;
constexpr quint16 NoDay = 0xFFFF;
constexpr quint16 UnitMask = 0x1F;
constexpr quint16 EstimatedMark = 0x20;
constexpr quint16 ProjectUnit = 21;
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

std::optional<int> projectUnitCode(quint16 code)
{
    if ((code & UnitMask) != ProjectUnit)
        return std::nullopt;
    return code & (UnitMask | EstimatedMark);
}

bool estimatedFromCode(quint16 code)
{
    return code & EstimatedMark;
}

QString utf16Text(const ByteView &bytes)
{
    QString text;
    for (qint64 at = 0; at + 1 < bytes.size(); at += 2) {
        const quint16 unit = bytes.value<quint16>(at);
        if (unit == 0)
            break;
        text += QChar(unit);
    }
    return text;
}

QString durationText(double minutes)
{
    const long long seconds = std::llround(std::abs(minutes) * 60);
    return QStringLiteral("%1PT%2H%3M%4S")
        .arg(minutes < 0 ? QStringLiteral("-") : QString())
        .arg(seconds / 3600)
        .arg(seconds % 3600 / 60)
        .arg(seconds % 60);
}

} // namespace planhost::mpp::values
