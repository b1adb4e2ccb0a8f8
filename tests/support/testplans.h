#pragma once

#include "project.h"

#include <QList>
#include <QString>

namespace vantor::test {

// One row of a test plan: a task with its outline level and its links
// as text, or a blank row when the name is empty.
struct PlanRow
{
    QString name{};
    int level = 1;
    QString predecessors{};
};

// A plan of these rows starting on 2 March 2026. Links are set once every
// row is there, so they may point forward.
planhost::Project makePlan(const QString &name, const QList<PlanRow> &rows);
// Saves such a plan as MSPDI at path, named after the file; returns path.
QString writePlan(const QString &path, const QList<PlanRow> &rows);

} // namespace vantor::test
