/*
 * makePlan builds a project from PlanRow lists in two passes: first it adds tasks and blank rows
 * with their outline levels, then it sets the predecessor texts, and last it renumbers and
 * refreshes the summary flags. writePlan saves that project through MspdiWriter.
 */
#include "testplans.h"

#include "mspdiwriter.h"

#include <QFileInfo>

namespace vantor::test {

planhost::Project makePlan(const QString &name, const QList<PlanRow> &rows)
{
    planhost::Project project;
    project.setName(name);
    project.setTitle(name);
    project.setStart(QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
    for (const PlanRow &row : rows) {
        if (row.name.isEmpty()) {
            project.addBlankRow();
            continue;
        }
        project.addTask(row.name);
        // The level goes to the task just added, the last index at that moment.
        project.setOutlineLevel(project.taskCount() - 1, row.level);
    }
    // Predecessors are set by row position in a second pass, once every row exists.
    for (int at = 0; at < rows.size(); ++at) {
        if (!rows[at].predecessors.isEmpty())
            project.setPredecessorsText(at, rows[at].predecessors);
    }
    project.renumber();
    project.updateSummaryFlags();
    return project;
}

QString writePlan(const QString &path, const QList<PlanRow> &rows)
{
    // The project is named after the file name with its extension, so "/tmp/a.xml" gives "a.xml".
    planhost::MspdiWriter::save(makePlan(QFileInfo(path).fileName(), rows), path);
    return path;
}

} // namespace vantor::test
