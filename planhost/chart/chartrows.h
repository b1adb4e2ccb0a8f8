#pragma once

#include "project.h"

#include <QSet>
#include <QStringList>
#include <vector>
#include <limits>

namespace planhost {

// The rows a chart and its table show: every task slot of a project except
// those inside a collapsed summary, with each row's span on the timeline
// (summaries without dates of their own span their children) and what the
// chart cannot draw. Built in one pass over the project; looking a row up
// either way costs nothing after that.
class ChartRows
{
public:
    static constexpr qint64 NoTime = std::numeric_limits<qint64>::min();

    ChartRows() = default;
    explicit ChartRows(const Project *project) : m_project(project) { rebuild(); }

    const Project *project() const { return m_project; }
    // Reads the project again (after it changed), keeping what is collapsed.
    void rebuild();
    // Reads these task slots again after their values changed (names, dates,
    // links), at the cost of the rows changed and one pass over the spans.
    // Returns false, changing nothing, when the change reaches the outline
    // (a level, a blank row, a summary drawn from its children): then the
    // rows must be rebuilt.
    bool update(int firstTaskRow, int lastTaskRow);

    // Shown rows.
    int count() const { return int(m_shown.size()); }
    int taskRow(int shownRow) const { return m_shown.at(shownRow); }
    // The UID of the task each shown row holds, as it was laid out.
    const std::vector<int> &shownUids() const { return m_shownUid; }
    // The shown row of a task slot, or -1 when a collapsed summary hides it.
    int shownRow(int taskRow) const { return m_shownOf.at(taskRow); }

    // Outline.
    int parentRow(int taskRow) const { return m_parent.at(taskRow); }
    bool hasChildren(int taskRow) const;
    bool isCollapsed(int taskRow) const;
    void setCollapsed(int taskRow, bool collapsed);
    void expandAll();
    void collapseAll();
    // Shows the outline down to this level (1: top-level tasks only).
    void showToLevel(int level);
    // Expands every summary above a task, so that it is shown.
    void reveal(int taskRow);

    // The span drawn for a task slot (wall seconds), NoTime when it has none.
    qint64 spanStart(int taskRow) const { return m_start.at(taskRow); }
    qint64 spanFinish(int taskRow) const { return m_finish.at(taskRow); }
    // The first and last moment of any task, NoTime for a plan without dates.
    qint64 planStart() const { return m_planStart; }
    qint64 planFinish() const { return m_planFinish; }
    // Tasks that cannot be drawn as they are, in words; empty when all can.
    QStringList problems() const { return m_problems; }
    // True when the task finishes before it starts (drawn as a mark).
    bool finishesBeforeStart(int taskRow) const;

private:
    // Plan span and problems, from the spans of every slot.
    void summarise();
    // A task's own span, from its dates; false when it has none.
    bool readSpan(int taskRow);
    bool hasOwnDates(int taskRow) const;

    const Project *m_project = nullptr;
    QSet<int> m_collapsedUids;
    std::vector<int> m_shown;
    std::vector<int> m_shownOf;
    std::vector<int> m_shownUid;
    std::vector<int> m_parent;
    std::vector<int> m_level; // as laid out; 0 for a blank row
    std::vector<qint64> m_start;
    std::vector<qint64> m_finish;
    qint64 m_planStart = NoTime;
    qint64 m_planFinish = NoTime;
    QStringList m_problems;
};

} // namespace planhost
