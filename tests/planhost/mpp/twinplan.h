#pragma once

#include "project.h"

#include <QString>
#include <QStringList>

// The XML twin of a binary sample, read by the MSPDI reader, and the
// comparison of a read plan with it field by field.
namespace vantor::test {

// Reads an MSPDI file with the program's own reader; throws PlanFileError.
planhost::Project readTwin(const QString &path);

// Which known differences between a binary file and its twin to allow.
struct Allowances
{
    bool constraints = false;        // every task's constraint
    // "Start No Earlier Than" its start where the twin has another constraint:
    // how manually scheduled tasks look when saved to an older format.
    bool startConstraints = false;
    bool critical = false; // every task's critical flag, which the 2010 format keeps where planhost does not read
};

// Every difference, each naming the file, the task and the field; empty when
// the plans agree.
QStringList compareWithTwin(const planhost::Project &read, const planhost::Project &twin,
                            const Allowances &allowances, const QString &fileLabel);

} // namespace vantor::test
