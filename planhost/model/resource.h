#pragma once

#include "fieldvalues.h"

#include <QString>

namespace planhost {

// A resource of the project: its permanent unique ID, its row ID and its name.
struct Resource
{
    int uid = 0;
    int id = 0;
    QString name;
    int calendarUid = -1; // the resource's calendar, -1 for none
    // Everything else the plan file gave the resource: type, rates, costs,
    // custom fields, notes and the rest, as they came.
    FieldValues fields{};

    bool operator==(const Resource &) const = default;
};

} // namespace planhost
