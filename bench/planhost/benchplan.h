#pragma once

#include "plansession.h"
#include "project.h"

namespace planhost::bench {

inline const QDateTime JoinedPlanStart(QDate(2027, 1, 4), QTime(8, 0));

// A joined plan as the benchmarks of editing and recovery measure it: a
// summary every ten tasks, each other task linked to the one above, five
// tasks a day, and a thousand resources.
inline Project joinedPlan(int count)
{
    Project project;
    project.setStart(JoinedPlanStart);
    for (int row = 0; row < count; ++row) {
        Task &task = project.addTask(QStringLiteral("Task %1 of the joined plan").arg(row + 1));
        task.duration = {480, DurationUnit::Days, false};
        task.start = JoinedPlanStart.addDays(row / 5);
        task.finish = task.start.addSecs(9 * 3600);
        project.setOutlineLevel(row, row % 10 == 0 ? 1 : 2);
        if (row % 10 != 0)
            project.setPredecessorsText(row, QStringLiteral("%1FS+1d").arg(row));
        project.setResourceNamesText(row, QStringLiteral("Resource %1").arg(row % 1000));
    }
    project.updateSummaryFlags();
    return project;
}

// Files are never read or written: the benchmarks measure the window and
// the copies, not the disk.
class NoPlanFiles : public PlanFileAccess
{
public:
    Project read(const QString &) override { return {}; }
    void write(const Project &, const QString &) override {}
};

} // namespace planhost::bench
