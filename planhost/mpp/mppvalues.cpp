#include "mppvalues.h"

#include <QHash>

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

namespace {
// Writes number at out with at least digits digits; returns the end.
char *putNumber(char *out, long long number, int digits = 1)
{
    char reversed[24];
    int count = 0;
    do {
        reversed[count++] = char('0' + number % 10);
        number /= 10;
    } while (number > 0 || count < digits);
    while (count > 0)
        *out++ = reversed[--count];
    return out;
}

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
    // Written by hand: formatting is most of the time it takes.
    char text[32];
    char *end = putNumber(text, day.year(), 4);
    *end++ = '-';
    end = putNumber(end, day.month(), 2);
    *end++ = '-';
    end = putNumber(end, day.day(), 2);
    *end++ = 'T';
    end = putNumber(end, second / 3600, 2);
    *end++ = ':';
    end = putNumber(end, second / 60 % 60, 2);
    *end++ = ':';
    end = putNumber(end, second % 60, 2);
    return QString::fromLatin1(text, end - text);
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
    char *end = text;
    if (minutes < 0)
        *end++ = '-';
    *end++ = 'P';
    *end++ = 'T';
    end = putNumber(end, seconds / 3600);
    *end++ = 'H';
    end = putNumber(end, seconds % 3600 / 60);
    *end++ = 'M';
    end = putNumber(end, seconds % 60);
    *end++ = 'S';
    return QString::fromLatin1(text, end - text);
}

} // namespace planhost::mpp::values
