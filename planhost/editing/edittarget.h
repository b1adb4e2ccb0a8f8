#pragma once

#include "project.h"
#include "scheduler.h"

#include <QList>

namespace planhost {

// Where edits land: the project they change, and whoever shows it, told
// after each change exactly which rows it touched (rows as the project has
// them after the change, removed rows as it had them before).
class EditTarget
{
public:
    virtual ~EditTarget() = default;

    virtual Project &project() = 0;

    virtual void rowsChanged(int first, int last) = 0;
    // Ascending.
    virtual void rowsInserted(const QList<int> &rows) = 0;
    // Ascending, as the rows were before the removal.
    virtual void rowsRemoved(const QList<int> &rows) = 0;
    // As Project::moveTasks.
    virtual void rowsMoved(int first, int count, int destination) = 0;
    // Anything may have changed.
    virtual void projectReplaced() = 0;

    // Calculates the schedule now (see Scheduler::calculate): throws,
    // changing nothing, when the plan cannot be calculated.
    virtual QList<ScheduleConflict> calculate() { return Scheduler::calculate(project()); }
    // Once a change is made: calculates the schedule when the project
    // calculates automatically. True when it ran; a plan that cannot be
    // calculated keeps its dates (and the target says why). Rows the
    // calculation moved are told by the editor, not by the target.
    virtual bool calculateAfterChange() { return false; }
};

// A target over a project of its own that nobody shows: tests and
// benchmarks drive the editor through it. It calculates when asked only.
class PlainEditTarget : public EditTarget
{
public:
    explicit PlainEditTarget(Project project = {}) : m_project(std::move(project)) {}
    Project &project() override { return m_project; }
    void rowsChanged(int, int) override {}
    void rowsInserted(const QList<int> &) override {}
    void rowsRemoved(const QList<int> &) override {}
    void rowsMoved(int, int, int) override {}
    void projectReplaced() override {}

private:
    Project m_project;
};

} // namespace planhost
