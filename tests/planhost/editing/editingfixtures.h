#pragma once

#include "project.h"

#include <QStringList>

namespace planhost::test {

// A small outline with links and a resource:
//   1 A            (summary)
//   2   B
//   3   C   after 2
//   4 D     after 3
//   5 E
inline Project editingSample()
{
    Project project;
    project.setStart(QDateTime(QDate(2024, 3, 4), QTime(8, 0)));
    for (const char *name : {"A", "B", "C", "D", "E"}) {
        Task &task = project.addTask(QString::fromLatin1(name));
        task.duration.estimated = false;
        task.start = QDateTime(QDate(2024, 3, 4), QTime(8, 0));
        task.finish = QDateTime(QDate(2024, 3, 4), QTime(17, 0));
    }
    project.setOutlineLevel(1, 2);
    project.setOutlineLevel(2, 2);
    project.setPredecessorsText(2, QStringLiteral("2"));
    project.setPredecessorsText(3, QStringLiteral("3"));
    project.setResourceNamesText(1, QStringLiteral("Ann"));
    project.updateSummaryFlags();
    return project;
}

// The outline in one line: each task's name and level, "<" and its
// predecessors when it has any; a blank row is "_", a nameless task "new".
inline QString outline(const Project &project)
{
    QStringList rows;
    for (int row = 0; row < project.taskCount(); ++row) {
        const Task &task = project.task(row);
        if (task.blank) {
            rows << QStringLiteral("_");
            continue;
        }
        QString text = (task.name.isEmpty() ? QStringLiteral("new") : task.name) + QString::number(task.outlineLevel);
        const QString links = project.predecessorsText(row);
        if (!links.isEmpty())
            text += u'<' + links;
        rows << text;
    }
    return rows.join(u' ');
}

} // namespace planhost::test
