#pragma once

#include "durationunit.h"

#include <QByteArray>
#include <QDateTime>
#include <optional>
#include <string_view>

namespace planhost {

// The value forms of MSPDI: duration format codes, durations as "PT8H0M0S",
// dates as "2014-10-17T08:00:00". Shared by the reader and the writer.
class MspdiFormat
{
public:
    // Codes 21 and 53 (and unknown codes) have no unit of their own.
    static std::optional<DurationUnit> unitOfCode(int code);
    // True for the codes of estimated units (35 to 44, 51, 52, 53).
    static bool isEstimatedCode(int code);
    // The code of a unit, its estimated variant when estimated.
    static int codeOf(DurationUnit unit, bool estimated);
    // The code of a duration shown in the project's own unit that its file
    // gave as "no unit of its own" (21, or 53 when estimated): that code
    // again while the duration still is so; otherwise codeOf().
    static int codeKeeping(int fileCode, DurationUnit unit, bool estimated, DurationUnit projectUnit);

    // Parses "PT8H0M0S", "PT7H30M0S", "P2DT4H", "PT0H0M30.5S", with an
    // optional leading "-"; days count 24 hours. Returns minutes.
    static std::optional<double> parseDuration(std::string_view text);
    // Writes minutes as "PT<h>H<m>M<s>S" in whole hours, minutes and seconds.
    static QByteArray formatDuration(double minutes);

    // Parses "YYYY-MM-DDTHH:MM:SS" (seconds and a trailing fraction optional)
    // as a local date-time; nullopt when malformed or no date a plan may
    // hold (see PlanDates).
    static std::optional<QDateTime> parseDateTime(std::string_view text);
    static QByteArray formatDateTime(const QDateTime &dateTime);
};

} // namespace planhost
