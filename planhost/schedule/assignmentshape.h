#pragma once

#include "fieldvalues.h"
#include "workingcalendar.h"

#include <QDateTime>

namespace planhost {

// How an assignment spreads its work over time beyond its units, as a plan
// file of the desktop plan application holds it: a work contour, a delay
// after the task's start, a split into parts with pauses between them. That
// application saves the assignment's dates with all of these applied, so an
// assignment so shaped keeps the span its saved dates give.
struct AssignmentShape
{
    int contour = 0;      // WorkContour: 0 flat, 1 back loaded ... 8 contoured
    bool delayed = false; // a Delay or LevelingDelay other than none
    bool split = false;   // its timephased work pauses during working time
    QDateTime start;      // the assignment's dates as saved
    QDateTime finish;

    // The shape of an assignment (or of the unnamed one a task without
    // resources keeps) from its values, pauses looked for on the calendar it
    // is worked on. Only saved dates further apart than its plain span (its
    // work over its units, in working minutes) can hold a pause: others are
    // not searched.
    static AssignmentShape of(const FieldValues &fields, const WorkingCalendar &calendar, double plainSpan);

    bool shaped() const { return contour != 0 || delayed || split; }
    // Shaped, with saved dates to take the span from.
    bool keepsSavedSpan() const { return shaped() && start.isValid() && finish.isValid() && finish >= start; }
};

} // namespace planhost
