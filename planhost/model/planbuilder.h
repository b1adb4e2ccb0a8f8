#pragma once

#include "project.h"

#include <QHash>
#include <QList>
#include <optional>

namespace planhost {

// Builds the project of one plan-file read. A reader hands it the rows in
// file order, then links and assignments as it meets them; the builder keeps
// the rules every format shares: blank slots, unique IDs (UID 0 is the
// project summary's), outline levels, assignments by task UID and links
// resolved once every row is known, one per pair of tasks. Where formats
// differ, the reader picks the rule through Options. A refused row is
// reported, not thrown: the reader throws, naming its own place in the file.
class PlanBuilder
{
public:
    // The UID of the project summary row: the project itself, never a row.
    static constexpr int ProjectSummaryUid = 0;
    // Task rows sit at outline levels 1 to MaxOutlineLevel; level 0 belongs to
    // blank slots and the project summary.
    static constexpr int MaxOutlineLevel = 1000;

    // A row whose UID an earlier row has.
    enum class DuplicateUids {
        Refuse,   // the file is damaged
        LastWins, // the later row replaces the earlier one and stands at its own place
    };
    // A task named as its own predecessor.
    enum class SelfLinks { Keep, Drop };

    struct Options
    {
        DuplicateUids duplicateUids = DuplicateUids::Refuse;
        SelfLinks selfLinks = SelfLinks::Keep;
    };

    // What became of a row.
    enum class Outcome {
        Added,
        DuplicateUid,           // refused: an earlier row has its UID
        OutlineLevelOutOfRange, // refused: a task outside levels 1 to MaxOutlineLevel
    };

    explicit PlanBuilder(Options options);

    // True for a level a file may give any row, blank slots and the project
    // summary included: 0 to MaxOutlineLevel.
    static bool isOutlineLevel(int level);

    // The project being built, for its header and resources. Rows, links and
    // assignments go through the members below.
    Project &project() { return m_project; }

    // Room for this many more rows, when a reader knows how many are coming.
    void reserveRows(int count)
    {
        m_rows.reserve(m_rows.size() + count);
        m_rowByUid.reserve(m_rowByUid.size() + count);
    }
    // The rows added so far; readers number a row the file gives no ID by it.
    int rowCount() const { return int(m_rowByUid.size()); }
    // True when a task row (not a blank slot) has this UID.
    bool holdsTask(int uid) const { return taskRow(uid) != nullptr; }
    // Keeps an assignment of a task to no resource of the project (the
    // task's work without a resource) with the task, whole, as a group
    // "Assignment" of its values; nothing when there is no such task.
    void addUnusedAssignment(int taskUid, const FieldValues &assignment);

    // The project summary row: its name becomes the project's title when the
    // project has none yet.
    void addProjectSummary(const Task &summary);
    // A task row as the file gives it, its predecessors named by UID.
    [[nodiscard]] Outcome addTask(const Task &task);
    // A blank slot: it keeps its UID and ID, nothing else.
    [[nodiscard]] Outcome addBlankSlot(int uid, int id, const FieldValues &fields = {});
    // Assigns a resource of the project to a task row; dropped when the row
    // is a blank slot or missing, or the resource unknown.
    void addAssignment(int taskUid, const Assignment &assignment);
    // A link read apart from its successor's row, its predecessor named by UID.
    void addLink(int successorUid, const TaskLink &link);
    // A link whose predecessor is named by task ID: the last task row with
    // that ID.
    void addLinkById(int successorUid, int predecessorId, const TaskLink &link);

    // Resolves the links and hands over the project; call it once, last.
    // Links from or to what is no task row (a blank slot, the project summary,
    // a UID or ID no row has) are dropped, and of the links between one pair
    // of tasks only the first the file gives is kept. A row that carries UID 0 takes the
    // next free UID, and the links to it follow.
    Project finish();

private:
    struct PendingLink
    {
        int successorUid = 0;
        std::optional<int> predecessorId; // none: link.predecessorUid names it
        TaskLink link;
    };

    Outcome add(Task row);
    Task *taskRow(int uid);
    const Task *taskRow(int uid) const;
    bool keepsLink(int successorUid, int predecessorUid) const;
    void moveRowOffSummaryUid();

    Options m_options;
    Project m_project;
    // Rows in file order; a row another replaced is empty.
    QList<std::optional<Task>> m_rows;
    QHash<int, int> m_rowByUid;
    QList<PendingLink> m_links;
};

} // namespace planhost
