#pragma once

#include "planfilechecks.h"

#include <QByteArray>
#include <QString>

// What the calendars and the schedule calculation promise about any plan the
// readers accept: calendars survive a save; working-time arithmetic is
// consistent (a day's work added and measured again gives the same minutes)
// or ends in an error; the calculation returns dates every automatically
// scheduled task can hold, or throws a failure that leaves the plan as it
// was. Shared by the fuzz targets and the tests that rerun their findings.
namespace vantor::fuzz {

// The promise the calendars in the bytes break, or "": the bytes read as
// Project XML, as MPX and as the calendar data of a binary .mpp file.
QString checkCalendarBytes(const QByteArray &bytes);
// The promise the calculation breaks on the plan in the bytes, or "".
QString checkScheduleBytes(PlanFormat format, const QByteArray &bytes);

} // namespace vantor::fuzz
