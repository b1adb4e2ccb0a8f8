/*
 * Converts between MSPDI integer duration-format codes and DurationUnit, where an estimated code
 * is the unit's code plus 32. It also reads and writes the XML duration and date-time text forms.
 * Durations are passed through to XmlDuration, and date-times are checked by hand.
 */
#include "mspdiformat.h"

#include "plandates.h"
#include "xmlduration.h"

#include <cmath>

namespace planhost {

std::optional<DurationUnit> MspdiFormat::unitOfCode(int code)
{
    // Estimated codes are shifted back to their plain unit, so 39 becomes 7 before the unit check;
    // other codes are checked as given.
    if (code >= 35 && code <= 44)
        code -= 32;
    else if (code == 51 || code == 52)
        code -= 32;
    if (isDurationUnitCode(code))
        return DurationUnit(code);
    return std::nullopt;
}

bool MspdiFormat::isEstimatedCode(int code)
{
    return (code >= 35 && code <= 44) || code == 51 || code == 52 || code == 53;
}

int MspdiFormat::codeKeeping(int fileCode, DurationUnit unit, bool estimated, DurationUnit projectUnit)
{
    // File code 21, or 53 when estimated, is kept only while the unit still equals the project's
    // unit; otherwise, for example, estimated unit 7 gives 39.
    const bool projectsOwn = fileCode == (estimated ? 53 : 21) && unit == projectUnit;
    return projectsOwn ? fileCode : codeOf(unit, estimated);
}

int MspdiFormat::codeOf(DurationUnit unit, bool estimated)
{
    const int code = int(unit);
    return estimated ? code + 32 : code;
}

namespace {

// Reads exactly count ASCII digits from position at; on a short text or a non-digit it fails and
// leaves value unchanged.
bool takeDigits(std::string_view text, std::size_t at, std::size_t count, int *value)
{
    if (at + count > text.size())
        return false;
    int result = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        result = result * 10 + (text[i] - '0');
    }
    *value = result;
    return true;
}

} // namespace

std::optional<double> MspdiFormat::parseDuration(std::string_view text)
{
    return XmlDuration::parse(text);
}

QByteArray MspdiFormat::formatDuration(double minutes)
{
    return XmlDuration::format(minutes);
}

std::optional<QDateTime> MspdiFormat::parseDateTime(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Requires a leading yyyy-MM-dd form; a date alone yields midnight.
    if (!takeDigits(text, 0, 4, &year) || text.size() < 10 || text[4] != '-' || text[7] != '-'
        || !takeDigits(text, 5, 2, &month) || !takeDigits(text, 8, 2, &day))
        return std::nullopt;
    if (text.size() > 10) {
        if (text[10] != 'T' || text.size() < 16 || text[13] != ':' || !takeDigits(text, 11, 2, &hour)
            || !takeDigits(text, 14, 2, &minute))
            return std::nullopt;
        if (text.size() > 16) {
            if (text[16] != ':' || !takeDigits(text, 17, 2, &second))
                return std::nullopt;
            // After the seconds, only a '.' at position 19 followed by digits is allowed, and the
            // fraction is dropped; a zone suffix fails.
            for (std::size_t i = 19; i < text.size(); ++i) {
                const char c = text[i];
                if (!(c == '.' && i == 19) && !(c >= '0' && c <= '9' && i > 19))
                    return std::nullopt;
            }
        }
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // Out-of-range fields such as month 13 give an invalid QDate or QTime and are rejected here.
    if (!PlanDates::holds(date) || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

QByteArray MspdiFormat::formatDateTime(const QDateTime &dateTime)
{
    // Writes whole seconds only, without fraction or zone.
    return dateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
}

} // namespace planhost
