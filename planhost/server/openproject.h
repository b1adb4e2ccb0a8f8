#pragma once

#include "planmerge.h"
#include "project.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace planhost {

// A project open in one planhost instance: its content, the file it came
// from ("" for a new project) and whether it has changes not yet saved.
struct OpenProject
{
    int id = 0; // stable while the project is open
    Project project;
    QString path;
    QString displayName; // "Project1" for a new one, else the file's name
    bool readOnly = false;
    bool modified = false;
    // The client that was building it through automation went away without
    // letting go of it: it may be incomplete. Cleared by a save.
    bool mayBeIncomplete = false;
    // Why the schedule could not be kept calculated after the last change
    // (the project calculates automatically); "" when it could.
    QString calculationProblem;
    // What the plan file held that planhost does not write (the reader's
    // notices): saving says so first. Cleared by a save.
    QStringList notWritten;
    // A join building this project through automation: its sources' maps
    // while it runs; then what it merged, renamed and could not carry.
    std::shared_ptr<PlanMerge> join;
    QStringList joinSummary;
};

} // namespace planhost
