#pragma once

#include "project.h"

#include <QByteArray>
#include <QString>

namespace planhost {

// Reads GanttProject's XML files (.gan) into a project: tasks with their
// nesting (the nesting of the elements), start dates and durations in
// working days (finish dates follow from the file's weekends and holidays),
// completion, milestones, start-no-earlier-than constraints, dependencies
// with their type and lag (held by the predecessor in the file) and resources
// with their allocations. Tasks keep the file's task IDs as unique IDs; rows
// are numbered in file order. Parsed as Project XML is: nothing is expanded or
// fetched.
class GanttProjectReader
{
public:
    // The longest task or lag the reader takes, in days.
    static constexpr int MaxDays = 36500;

    // True when the first bytes show a GanttProject document: a root
    // <project> with GanttProject's own view attributes.
    static bool looksLikeGanttProject(const QByteArray &head);

    // Reads a whole file's content; fileName only names it in errors.
    // Throws PlanFileError.
    static Project read(const QByteArray &content, const QString &fileName);
};

} // namespace planhost
