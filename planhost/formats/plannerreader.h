#pragma once

#include "project.h"

#include <QByteArray>
#include <QString>

namespace planhost {

// Reads GNOME Planner's XML files (.planner, and .mrproject from older
// releases) into a project: tasks with their nesting, start and end, their
// working time as duration (the file's own when it holds one, else the
// working time of the project calendar between start and end), completion,
// milestones, constraints, predecessors with type and lag, and resources with
// their allocations and units. Tasks keep the file's task IDs as unique IDs;
// rows are numbered in file order. Parsed as Project XML is: nothing is
// expanded or fetched.
class PlannerReader
{
public:
    // True when the first bytes show a Planner document: a root <project>
    // with an mrproject-version attribute.
    static bool looksLikePlanner(const QByteArray &head);

    // Reads a whole file's content; fileName only names it in errors.
    // Throws PlanFileError.
    static Project read(const QByteArray &content, const QString &fileName);
};

} // namespace planhost
