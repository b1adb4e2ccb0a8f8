/*
 * Converts between ISO 8601 style duration text and a count of minutes. parse trims whitespace,
 * reads an optional "-" and the required "P", then adds up number and designator pairs, with "T"
 * switching to the time designators. format writes any amount back using only hours, minutes and
 * seconds.
 */
#include "xmlduration.h"

#include <charconv>
#include <cmath>

namespace planhost {

namespace {

// Reads a non-negative decimal number at the front of text.
bool takeNumber(std::string_view &text, double *value)
{
    // Only digits and dots are taken, so signs and exponents fail; from_chars then rejects text
    // like "1.2.3" because it stops short of the end.
    std::size_t end = 0;
    while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.'))
        ++end;
    if (end == 0)
        return false;
    const auto result = std::from_chars(text.data(), text.data() + end, *value);
    if (result.ec != std::errc() || result.ptr != text.data() + end)
        return false;
    text.remove_prefix(end);
    return true;
}

} // namespace

std::optional<double> XmlDuration::parse(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // Empty text, or a lone "-", fails here as well.
    if (text.empty() || text.front() != 'P')
        return std::nullopt;
    text.remove_prefix(1);
    double minutes = 0;
    bool inTime = false;
    bool any = false;
    while (!text.empty()) {
        if (text.front() == 'T') {
            // A second "T" makes the text invalid.
            if (inTime)
                return std::nullopt;
            inTime = true;
            text.remove_prefix(1);
            continue;
        }
        double amount = 0;
        // A number with no designator after it, as in "PT8", fails.
        if (!takeNumber(text, &amount) || text.empty())
            return std::nullopt;
        const char designator = text.front();
        text.remove_prefix(1);
        any = true;
        // "M" means 30-day months before "T" and minutes after it: "P1M" gives 43200 and "PT1M"
        // gives 1.
        if (!inTime) {
            switch (designator) {
            case 'Y': minutes += amount * 365 * 24 * 60; break;
            case 'M': minutes += amount * 30 * 24 * 60; break;
            case 'W': minutes += amount * 7 * 24 * 60; break;
            case 'D': minutes += amount * 24 * 60; break;
            default: return std::nullopt;
            }
        } else {
            switch (designator) {
            case 'H': minutes += amount * 60; break;
            case 'M': minutes += amount; break;
            case 'S': minutes += amount / 60; break;
            default: return std::nullopt;
            }
        }
    }
    // "P" or "PT" with no parts fails, as does an amount so large that the sum becomes infinite.
    if (!any || !std::isfinite(minutes))
        return std::nullopt;
    return negative ? -minutes : minutes;
}

QByteArray XmlDuration::format(double minutes)
{
    const bool negative = minutes < 0;
    // The value is rounded to whole seconds and days fold into hours: 90.5 minutes gives 5430
    // seconds and "PT1H30M30S", and two days give "PT48H0M0S".
    const long long totalSeconds = std::llround(std::abs(minutes) * 60);
    const long long hours = totalSeconds / 3600;
    const long long restMinutes = (totalSeconds % 3600) / 60;
    const long long seconds = totalSeconds % 60;
    QByteArray text = negative ? "-PT" : "PT";
    text += QByteArray::number(hours) + 'H' + QByteArray::number(restMinutes) + 'M'
            + QByteArray::number(seconds) + 'S';
    return text;
}

} // namespace planhost
