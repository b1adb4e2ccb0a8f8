#pragma once

#include "calendar.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace planhost {
class Project;
}

namespace planhost::mpp {

class FixedTable;
class VarData;

// The calendars of a .mpp file: the calendar table (TBkndCal) lists each
// calendar's UID, its base and the resource it belongs to; its variable data
// holds the names of base calendars (key 1) and, for calendars that change
// anything, their week days and exceptions (key 8). Resource calendars take
// their resource's name. The exceptions are kept in their older form as well
// (WeekDay entries of type 0, among the calendar's values), as Project XML
// gives them from 2007 on. Data that does not fit is left out, never read
// past: a file whose calendars cannot be understood still opens, on the
// calendars that could.
class CalendarTable
{
public:
    // How one record of the table is laid out: the UID first (files up to
    // MPP14 by Project 2010), or last (MPP14 by Project 2013 and later).
    enum class Layout { UidFirst, UidLast };

    // Fills the project's calendars, the project's calendar (the base
    // calendar named projectCalendarName) and the resources' calendars.
    // withData: whether the file's calendar data is in the layout known
    // from MPP12 and MPP14 files; MPP9 files may hold it otherwise (none of
    // the samples holds any), so their calendars keep the standard week.
    static void read(const FixedTable &fixed, const VarData &var, Layout layout, bool withData,
                     const QString &projectCalendarName, Project &project);

    // A calendar's week days and exceptions from its data value (key 8);
    // base: whether "as by default" means the standard day (a base
    // calendar) or the base's day (a derived one).
    static void readCalendarData(const QByteArray &data, bool base, Calendar &calendar);
};

} // namespace planhost::mpp
