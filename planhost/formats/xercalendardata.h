#pragma once

#include "calendar.h"

#include <QByteArrayView>
#include <QString>

namespace planhost {

// The week and the exceptions Primavera P6 keeps in a calendar's clndr_data:
// nested "(0||name(attributes)(children))" nodes, week days "1" (Sunday) to
// "7" under DaysOfWeek with their working periods "s|08:00|f|12:00", and
// exceptions "d|43650" (days since 1899-12-30) under Exceptions, each with
// the periods it works or none for a day off.
class XerCalendarData
{
public:
    // Fills the week and the exceptions of `calendar`. Days the data does
    // not name are inherited from the base calendar when `derived`, else
    // off. Returns what is wrong with the data, or an empty string.
    static QString read(QByteArrayView data, bool derived, Calendar *calendar);
};

} // namespace planhost
