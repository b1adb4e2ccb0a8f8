#pragma once

#include "project.h"

#include <QSet>
#include <QString>
#include <QStringList>

// The XML twin of a binary sample, read into the plan model, and the
// comparison of a read plan with it field by field.
namespace vantor::test {

struct TwinPlan
{
    planhost::Project project;
    QSet<int> manualUids; // manually scheduled tasks
};

// Reads what the comparison needs of an MSPDI file; throws on a broken file.
TwinPlan readTwin(const QString &path);

// Which known differences between a binary file and its twin to allow.
struct Allowances
{
    bool constraints = false;        // every task's constraint
    bool manualConstraints = false;  // the constraint of manually scheduled tasks
};

// Every difference, each naming the file, the task and the field; empty when
// the plans agree.
QStringList compareWithTwin(const planhost::Project &read, const TwinPlan &twin,
                            const Allowances &allowances, const QString &fileLabel);

} // namespace vantor::test
