#pragma once

#include "byteview.h"
#include "durationunit.h"

#include <QDateTime>
#include <optional>

// How .mpp files encode dates and duration units.
namespace planhost::mpp::values {

// A date stored as a 16-bit time of day in 6-second units and a 16-bit day
// count from 1983-12-31; an invalid QDateTime for "none" or nonsense.
QDateTime dateFromWord(quint32 word);
// The same date as Project XML writes it ("2014-10-17T08:00:00"), made
// without the local time zone, which QDateTime looks up each time; null for
// "none" or nonsense.
QString dateTextFromWord(quint32 word);

// The unit of a duration or lag unit code (low 5 bits; 21 or an unknown
// code fall back to the project default).
DurationUnit unitFromCode(quint16 code, DurationUnit projectDefault);

// The Project XML code of a unit code that names no unit of its own but
// the project's (21, or 53 when estimated); nullopt for any other code.
std::optional<int> projectUnitCode(quint16 code);

// Whether a duration unit code carries the estimated mark.
bool estimatedFromCode(quint16 code);

// A NUL-terminated UTF-16LE text, as the settings and the variable data
// keep them; "" when there is none.
QString utf16Text(const ByteView &bytes);

// Minutes as Project XML writes a duration or work ("PT8H0M0S"), to the
// second, as the files keep them.
QString durationText(double minutes);

} // namespace planhost::mpp::values
