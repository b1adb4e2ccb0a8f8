#include "mppvalues.h"

#include <QHash>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace planhost::mpp::values {

namespace {
constexpr int TicksPerDay = 24 * 60 * 60 / 6;
constexpr quint16 NoDay = 0xFFFF;
constexpr quint16 UnitMask = 0x1F;
constexpr quint16 EstimatedMark = 0x20;
constexpr quint16 ProjectUnit = 21;
} // namespace

namespace {
// The day and the second of the day a date word holds; false for none.
bool dayAndSecond(quint32 word, QDate *day, int *second)
{
    const quint16 ticks = word & 0xFFFF;
    const quint16 days = word >> 16;
    if (days == NoDay || ticks >= TicksPerDay)
        return false;
    static const QDate epoch(1983, 12, 31);
    *day = epoch.addDays(days);
    *second = int(ticks) * 6;
    return true;
}
} // namespace

QDateTime dateFromWord(quint32 word)
{
    // A local date looks up the time zone each time it is made; a plan
    // holds few distinct dates, made once here.
    thread_local QHash<quint32, QDateTime> made;
    if (const auto found = made.constFind(word); found != made.cend())
        return *found;
    QDate day;
    int second = 0;
    const QDateTime date = dayAndSecond(word, &day, &second) ? QDateTime(day, QTime(0, 0).addSecs(second)) : QDateTime();
    if (made.size() >= 4096)
        made.clear();
    made.insert(word, date);
    return date;
}

QString dateTextFromWord(quint32 word)
{
    QDate day;
    int second = 0;
    if (!dayAndSecond(word, &day, &second))
        return {};
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", day.year(), day.month(),
                                     day.day(), second / 3600, second / 60 % 60, second % 60);
    return QString::fromLatin1(text, length);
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
    char text[48];
    const int length = std::snprintf(text, sizeof text, "%sPT%lldH%lldM%lldS", minutes < 0 ? "-" : "", seconds / 3600,
                                     seconds % 3600 / 60, seconds % 60);
    return QString::fromLatin1(text, length);
}

} // namespace planhost::mpp::values
