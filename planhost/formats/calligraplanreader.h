#pragma once

#include "project.h"

#include <QByteArray>
#include <QString>

namespace planhost {

// Reads Calligra Plan documents (.plan): a zip archive holding maindoc.xml,
// or that XML on its own, in the layouts of Plan 0.6 (tasks, resources and
// relations straight under <project>) and 0.7 (under <tasks>, <resources>,
// <relations>, with requests in <resource-requests>). Tasks keep their
// nesting, estimates, constraints, scheduled dates and completion; tasks
// with subtasks are summaries and tasks estimated at nothing milestones;
// relations keep type and lag; resources are matched by name. The document
// type declaration Plan writes (<!DOCTYPE plan>) is accepted; one with
// declarations inside it is refused, and nothing is expanded or fetched.
class CalligraPlanReader
{
public:
    // True when the first bytes are a zip archive or XML whose root element
    // is <plan> (or a work package's <planwork>).
    static bool looksLikePlan(const QByteArray &head);

    // Reads a whole file's content; fileName only names it in errors.
    // Throws PlanFileError naming the file and the place.
    static Project read(const QByteArray &content, const QString &fileName);
};

} // namespace planhost
