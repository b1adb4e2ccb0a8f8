#pragma once

#include "project.h"

#include <QStringList>

namespace planhost {

// A whole plan as one automation value, for a join's source plans to travel
// from the instance that read them to the one that joins them: the plan as
// Project XML (so that every value planhost keeps goes along) with what its
// reader could not carry, compressed and in base64 text.
class PlanTransfer
{
public:
    struct Plan
    {
        Project project;
        QStringList notices;
    };

    // Throws vantor::Failure when the plan is too large for one value.
    static QString pack(const Project &project, const QStringList &notices);
    // Throws vantor::Failure for text that is no packed plan; fileName names
    // the plan in that message.
    static Plan unpack(const QString &text, const QString &fileName);
};

} // namespace planhost
