#pragma once

#include "project.h"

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
};

// A target over a project of its own that nobody shows: tests and
// benchmarks drive the editor through it.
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
