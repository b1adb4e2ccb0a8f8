#pragma once

#include "project.h"

#include <QList>
#include <QPair>
#include <QStringList>

namespace vantor::test {

// How whole a joined plan is, against its sources read on their own: the
// non-blank tasks of the joined plan, in order, are those of the sources.
struct JoinedPlanCheck
{
    int tasks = 0;
    // Calculated (the joined plan and every source on its own), the tasks
    // whose start and finish are those of their own file's calculation.
    int landed = 0;
    // The values of the tasks (typed members and every kept value) found
    // unchanged in the joined task, of all values the sources gave.
    int values = 0;
    int valuesKept = 0;
    // Tasks of a plan that starts after the joined plan, held at its start
    // (Start No Earlier Than): counted as kept.
    int held = 0;
    // One line per task that moved or lost a value, with what differs.
    QStringList misses;
};

// sources: each file's name and plan as planhost reads it. joined: the
// joined plan as saved and read again. The "Source file" values are checked
// against the file names, not counted as kept values.
JoinedPlanCheck checkJoinedPlan(const QList<QPair<QString, planhost::Project>> &sources, planhost::Project joined);

} // namespace vantor::test
