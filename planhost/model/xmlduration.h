#pragma once

#include <QByteArray>
#include <optional>
#include <string_view>

namespace planhost {

// Durations in the form Project XML writes them ("PT8H0M0S"), which the
// model keeps for values without a member of their own (work, baselines).
class XmlDuration
{
public:
    // Parses "PT8H0M0S", "PT7H30M0S", "P2DT4H", "PT0H0M30.5S", with an
    // optional leading "-"; days count 24 hours. Returns minutes.
    static std::optional<double> parse(std::string_view text);
    // Writes minutes as "PT<h>H<m>M<s>S" in whole hours, minutes and seconds.
    static QByteArray format(double minutes);
};

} // namespace planhost
