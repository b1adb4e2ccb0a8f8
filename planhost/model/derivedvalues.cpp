/*
 * Keeps a task's work and cost, its summary rows' totals and its resources' totals in line with an
 * edit, using planhost's rule: work is units times duration, and cost is work times the standard
 * rate plus units times the cost per use. keptReason names the features that rule does not cover;
 * a task with any of them keeps its values as the file gave them. taskEdited and resourceEdited
 * follow a copy of the task through followWork, followAssignment and followTotals, and putFollowed
 * puts it back and hands the difference to its resources and summaries. tasksRemoving takes away
 * the totals of rows before they go.
 */
#include "derivedvalues.h"

#include "keptamounts.h"
#include "taskrules.h"
#include "xmlduration.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace planhost {

namespace {

// Task types as Project XML codes them.
enum class TaskType { FixedUnits = 0, FixedDuration = 1, FixedWork = 2 };

// Work within half a minute, money within a hundredth, is the same.
constexpr double WorkTolerance = 0.5;
// Money is held in hundredths, so 1.0 is one hundredth.
constexpr double CostTolerance = 1.0;

// Missing or empty text counts as zero. Text that XmlDuration parses is compared as minutes and
// any other text as a number, so "0" and a zero duration are both zero.
bool isZero(const FieldValues &values, std::string_view name)
{
    const QString text = values.value(name);
    if (text.isEmpty())
        return true;
    const auto minutes = XmlDuration::parse(text.toStdString());
    return minutes ? *minutes == 0 : text.toDouble() == 0;
}

// The task's own Type wins over the project's DefaultTaskType. Missing or unknown codes give Fixed
// Units, because toInt turns empty text into 0.
TaskType typeOf(const Project &project, const Task &task)
{
    const QString type = task.fields.contains("Type") ? task.fields.value("Type") : project.fields().value("DefaultTaskType");
    switch (type.toInt()) {
    case 1: return TaskType::FixedDuration;
    case 2: return TaskType::FixedWork;
    default: return TaskType::FixedUnits;
    }
}

bool effortDriven(const Task &task)
{
    return task.fields.value("EffortDriven") == u"1";
}

// The calendar the task is scheduled on.
int taskCalendarUid(const Project &project, const Task &task)
{
    // A task without its own calendar (-1) is scheduled on the project calendar.
    return task.calendarUid >= 0 ? task.calendarUid : project.projectCalendar().uid;
}

// Whether a resource works the task's working time: no calendar of its
// own, the task's, or one that only names the task's as its base.
bool worksTaskTime(const Project &project, const Resource &resource, int taskCalendar)
{
    // A resource without its own calendar, or with the task's calendar, works the task's time.
    if (resource.calendarUid < 0 || resource.calendarUid == taskCalendar)
        return true;
    const Calendar *calendar = project.calendarByUid(resource.calendarUid);
    // A derived calendar counts only when its base is the task's calendar and it changes nothing:
    // no exceptions, no work weeks, every day inherited.
    if (!calendar || calendar->baseUid != taskCalendar || !calendar->exceptions.isEmpty() || !calendar->workWeeks.isEmpty())
        return false;
    for (const CalendarDay &day : calendar->days) {
        if (day.kind != CalendarDay::Kind::Inherited)
            return false;
    }
    return true;
}

// More than one rate in the standard table (A): rates that change on dates.
bool hasDatedRates(const Resource &resource)
{
    // Rates without a RateTable value read as 0 and count as table A.
    int standardRates = 0;
    for (const FieldValues &rates : resource.fields.groups("Rates")) {
        for (const FieldValues &rate : rates.groups("Rate")) {
            if (rate.value("RateTable").toInt() == 0)
                ++standardRates;
        }
    }
    return standardRates > 1;
}

// The cost of an assignment of this work (minutes) and units, in hundredths.
double assignmentCost(const Resource *resource, double work, double units)
{
    // A resource the project does not have adds no cost.
    if (!resource)
        return 0;
    const double rate = resource->fields.value("StandardRate").toDouble();
    // 480 minutes at a standard rate of 50, units 1 and no cost per use gives 480 / 60 × 50 × 100
    // = 40000 hundredths.
    return work / 60 * rate * 100 + units * KeptAmounts::money(resource->fields, "CostPerUse");
}

// Puts an assignment's cost and remaining values in line with its work.
void followAssignment(const Project &project, Assignment &assignment)
{
    const double cost = assignmentCost(project.resourceByUid(assignment.resourceUid), assignment.work, assignment.units);
    FieldValues &values = assignment.fields;
    // Cost is always set; the other values only when the assignment already has them.
    KeptAmounts::setMoney(values, "Cost", cost);
    if (values.contains("RegularWork"))
        KeptAmounts::setMinutes(values, "RegularWork", assignment.work);
    if (values.contains("RemainingWork"))
        KeptAmounts::setMinutes(values, "RemainingWork", assignment.work - KeptAmounts::minutes(values, "ActualWork"));
    if (values.contains("RemainingCost"))
        KeptAmounts::setMoney(values, "RemainingCost", std::max(0.0, cost - KeptAmounts::money(values, "ActualCost")));
}

// Puts a task's own totals in line with its assignments (a task without
// any keeps its work).
void followTotals(Task &task)
{
    FieldValues &values = task.fields;
    // The cost is rebuilt from the fixed cost up, so a task without assignments ends with its
    // fixed cost alone.
    double cost = KeptAmounts::money(values, "FixedCost");
    if (!task.assignments.isEmpty()) {
        double work = 0;
        for (const Assignment &assignment : std::as_const(task.assignments)) {
            // Unknown work (negative) counts as none.
            work += std::max(0.0, assignment.work);
            cost += KeptAmounts::money(assignment.fields, "Cost");
        }
        KeptAmounts::setMinutes(values, "Work", work);
        if (values.contains("RegularWork"))
            KeptAmounts::setMinutes(values, "RegularWork", work);
        if (values.contains("RemainingWork"))
            KeptAmounts::setMinutes(values, "RemainingWork", work - KeptAmounts::minutes(values, "ActualWork"));
    }
    KeptAmounts::setMoney(values, "Cost", cost);
    if (values.contains("RemainingCost"))
        KeptAmounts::setMoney(values, "RemainingCost", std::max(0.0, cost - KeptAmounts::money(values, "ActualCost")));
}

// The totals that summary tasks and resources carry.
struct Totals
{
    double work = 0;
    double cost = 0;
    double remainingWork = 0;
    double remainingCost = 0;

    // The four totals as the values hold them; missing values read as whatever KeptAmounts gives
    // for them.
    static Totals of(const FieldValues &values)
    {
        return {KeptAmounts::minutes(values, "Work"), KeptAmounts::money(values, "Cost"), KeptAmounts::minutes(values, "RemainingWork"),
                KeptAmounts::money(values, "RemainingCost")};
    }
    Totals operator-(const Totals &other) const
    {
        return {work - other.work, cost - other.cost, remainingWork - other.remainingWork, remainingCost - other.remainingCost};
    }
    Totals operator+(const Totals &other) const
    {
        return {work + other.work, cost + other.cost, remainingWork + other.remainingWork, remainingCost + other.remainingCost};
    }
    bool isZero() const { return work == 0 && cost == 0 && remainingWork == 0 && remainingCost == 0; }

    // Adds these differences to the totals the values hold (none are added).
    void addTo(FieldValues &values) const
    {
        // Each total is changed only when it is non-zero and the values already hold it, so no
        // field is created.
        if (work != 0 && values.contains("Work"))
            KeptAmounts::setMinutes(values, "Work", KeptAmounts::minutes(values, "Work") + work);
        if (work != 0 && values.contains("RegularWork"))
            KeptAmounts::setMinutes(values, "RegularWork", KeptAmounts::minutes(values, "RegularWork") + work);
        if (cost != 0 && values.contains("Cost"))
            KeptAmounts::setMoney(values, "Cost", KeptAmounts::money(values, "Cost") + cost);
        if (remainingWork != 0 && values.contains("RemainingWork"))
            KeptAmounts::setMinutes(values, "RemainingWork", KeptAmounts::minutes(values, "RemainingWork") + remainingWork);
        if (remainingCost != 0 && values.contains("RemainingCost"))
            KeptAmounts::setMoney(values, "RemainingCost", KeptAmounts::money(values, "RemainingCost") + remainingCost);
    }
};

// The summary tasks above the task in row, and the project's summary row,
// carry the change of its totals.
// Rows in going are on their way out, and carry nothing.
void carryToSummaries(Project &project, int row, const Totals &change, TouchedTasks *touched,
                      const QSet<int> &going = {})
{
    // The walk goes up from the row. Each non-blank row with a lower outline level than the last
    // one found is the next summary, until level 1 is reached. For a level 3 task with rows of
    // levels 3, 2, 3 and 1 above it, the level 2 and level 1 rows carry the change.
    if (change.isZero())
        return;
    int level = project.task(row).outlineLevel;
    for (int above = row - 1; above >= 0 && level > 1; --above) {
        const Task &candidate = project.task(above);
        if (candidate.blank || candidate.outlineLevel >= level)
            continue;
        level = candidate.outlineLevel;
        // A summary that is going still lowers `level`, so the walk goes on to the summaries above
        // it.
        if (going.contains(above))
            continue;
        // touched keeps the summary before its totals change.
        if (touched)
            touched->keep(candidate);
        change.addTo(project.taskAt(above).fields);
    }
    // The project's summary row carries every change, whatever the task's level.
    FieldValues projectTotals = project.summaryTaskFields();
    change.addTo(projectTotals);
    project.setSummaryTaskFields(projectTotals);
}

// What an assignment adds to its resource's totals.
Totals assignmentTotals(const Assignment &assignment)
{
    Totals totals = Totals::of(assignment.fields);
    // The work comes from `work`, with unknown work as none; cost and remaining values come from
    // the fields.
    totals.work = std::max(0.0, assignment.work);
    return totals;
}

// The resources carry the change of their assignments' totals.
void carryToResources(Project &project, const QList<Assignment> &before, const QList<Assignment> &after)
{
    QHash<int, Totals> changes;
    for (const Assignment &assignment : before)
        changes[assignment.resourceUid] = changes.value(assignment.resourceUid) - assignmentTotals(assignment);
    for (const Assignment &assignment : after)
        changes[assignment.resourceUid] = changes.value(assignment.resourceUid) + assignmentTotals(assignment);
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const Resource *resource = project.resourceByUid(it.key());
        if (!resource || it.value().isZero())
            continue;
        FieldValues values = resource->fields;
        it.value().addTo(values);
        project.setResourceFields(it.key(), values);
    }
}

// Assignment work planhost's rule gives: units times the duration.
double ruleWork(const Task &task, const Assignment &assignment)
{
    // Units 0.5 on a 480 minute duration give 240 minutes.
    return assignment.units * task.duration.minutes;
}

// Sets the work and units of the task's assignments after an edit, as the
// task's type says; false where the desktop plan application would move
// something planhost does not (the duration of a fixed-units task whose
// units changed, the work an effort-driven task shares among resources
// that came or went).
bool followWork(const Project &project, Task &task, const Task &before)
{
    const TaskType type = typeOf(project, task);
    const bool durationChanged = task.duration.minutes != before.duration.minutes;
    // Only an effort-driven task that already had resources shares work among them.
    const bool shared = effortDriven(task) && !before.assignments.isEmpty();
    int kept = 0;
    for (Assignment &assignment : task.assignments) {
        const auto previous = std::find_if(before.assignments.cbegin(), before.assignments.cend(),
                                           [&](const Assignment &held) { return held.resourceUid == assignment.resourceUid; });
        if (previous == before.assignments.cend()) {
            // A new resource on an effort-driven task would take work from the others, which this
            // rule does not do.
            if (shared)
                return false;
            assignment.work = ruleWork(task, assignment);
            continue;
        }
        ++kept;
        if (previous->units != assignment.units) {
            // Only a fixed-duration task takes changed units into its work; any other type would
            // change its duration.
            if (type != TaskType::FixedDuration)
                return false;
            assignment.work = ruleWork(task, assignment);
        } else if (durationChanged && type == TaskType::FixedWork && assignment.work >= 0) {
            // Fixed work keeps the work and changes the units: 480 minutes over a new 960 minute
            // duration gives 0.5. A zero duration leaves the units as they were.
            if (task.duration.minutes > 0)
                assignment.units = assignment.work / task.duration.minutes;
        } else if (durationChanged || assignment.work < 0) {
            assignment.work = ruleWork(task, assignment);
        }
    }
    // Resources that went: an effort-driven task would hand their work to the rest.
    return !(shared && kept < before.assignments.size() && !task.assignments.isEmpty());
}

// Puts the task whose values followed an edit in row; the totals above it
// and its resources carry the change from the task as it was before.
void putFollowed(Project &project, int row, const Task &before, Task followed, TouchedTasks *touched)
{
    // The change is measured before the task is moved into its row; resources are carried first,
    // summaries after.
    const Totals change = Totals::of(followed.fields) - Totals::of(before.fields);
    carryToResources(project, before.assignments, followed.assignments);
    project.taskAt(row) = std::move(followed);
    carryToSummaries(project, row, change, touched);
}

bool sameResources(const QList<Assignment> &a, const QList<Assignment> &b)
{
    // The order and the units count, and work does not, so an edit of work alone leaves the
    // resources the same.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const Assignment &x, const Assignment &y) {
        return x.resourceUid == y.resourceUid && x.units == y.units;
    });
}

} // namespace

QString DerivedValues::keptReason(const Project &project, const Task &task)
{
    // A blank row has nothing to keep.
    if (task.blank)
        return {};
    QStringList reasons;
    // Each reason is listed once, however many assignments give it.
    const auto add = [&](const QString &reason) {
        if (!reasons.contains(reason))
            reasons << reason;
    };
    if (task.summary)
        add(QStringLiteral("a summary task takes its tasks' changes of work and cost and gives up deleted ones, "
                           "but does not take tasks moved, inserted or pasted"));
    if (isElapsed(task.duration.unit) && !task.assignments.isEmpty())
        add(QStringLiteral("an elapsed duration"));
    for (const FieldValues &unassigned : task.fields.groups("Assignment")) {
        if (!isZero(unassigned, "Work") || !isZero(unassigned, "Cost"))
            add(QStringLiteral("work that no resource of the project does"));
    }
    const int calendar = taskCalendarUid(project, task);
    for (const Assignment &assignment : task.assignments) {
        const FieldValues &values = assignment.fields;
        if (!isZero(values, "OvertimeWork") || !isZero(values, "ActualOvertimeWork"))
            add(QStringLiteral("overtime"));
        if (!isZero(values, "CostRateTable"))
            add(QStringLiteral("a cost rate table other than A"));
        if (!isZero(values, "WorkContour"))
            add(QStringLiteral("a work contour other than flat"));
        const Resource *resource = project.resourceByUid(assignment.resourceUid);
        if (!resource)
            continue;
        // Only a Type the resource gives and that is not "1" marks a material or cost resource; a
        // missing Type marks nothing.
        if (resource->fields.contains("Type") && resource->fields.value("Type") != u"1")
            add(QStringLiteral("a material or cost resource"));
        if (hasDatedRates(*resource))
            add(QStringLiteral("rates that change on dates"));
        if (!worksTaskTime(project, *resource, calendar))
            add(QStringLiteral("a resource working on a calendar of its own"));
    }
    return reasons.join(QStringLiteral("; "));
}

QString DerivedValues::differenceReason(const Project &project, const Task &task)
{
    const QString kept = keptReason(project, task);
    // Kept reasons come first; otherwise the first rule the stored values break is returned, and
    // an empty result means they follow it.
    if (!kept.isEmpty() || task.blank)
        return kept;
    double work = 0;
    double cost = KeptAmounts::money(task.fields, "FixedCost");
    for (const Assignment &assignment : task.assignments) {
        if (assignment.work < 0)
            return QStringLiteral("no work is known for some of its resources");
        const double expected = assignmentCost(project.resourceByUid(assignment.resourceUid), assignment.work, assignment.units);
        // Within the tolerances, 479.6 minutes still matches a rule work of 480.
        if (std::abs(assignment.work - ruleWork(task, assignment)) > WorkTolerance
            || std::abs(KeptAmounts::money(assignment.fields, "Cost") - expected) > CostTolerance)
            return QStringLiteral("its resources' work or cost is not their units times its duration at their rates");
        work += assignment.work;
        cost += expected;
    }
    if (!task.assignments.isEmpty() && std::abs(KeptAmounts::minutes(task.fields, "Work") - work) > WorkTolerance)
        return QStringLiteral("its work is not the sum of its resources' work");
    if (std::abs(KeptAmounts::money(task.fields, "Cost") - cost) > CostTolerance)
        return QStringLiteral("its cost is not its resources' cost and its fixed cost");
    return {};
}

void DerivedValues::taskEdited(Project &project, int row, const Task &before, TouchedTasks *touched)
{
    Task &task = project.taskAt(row);
    if (task.blank)
        return;
    const bool durationChanged = task.duration.minutes != before.duration.minutes;
    // TaskRules::durationChanged acts on the task in its row, before the copy below is made.
    if (durationChanged)
        TaskRules::durationChanged(task, before.duration.minutes);
    const bool resourcesChanged = !sameResources(task.assignments, before.assignments);
    const bool fixedCostChanged = task.fields.value("FixedCost") != before.fields.value("FixedCost");
    if (!durationChanged && !resourcesChanged && !fixedCostChanged)
        return;
    // A task without resources keeps its work, and its cost unless its fixed cost changed.
    if (task.assignments.isEmpty() && before.assignments.isEmpty() && !fixedCostChanged)
        return;
    // A task the rule does not cover keeps the values it has.
    if (!keptReason(project, task).isEmpty())
        return;
    // followWork works on a copy, so when it returns false the row keeps the edit as it was made.
    Task followed = task;
    if (!followWork(project, followed, before))
        return;
    for (Assignment &assignment : followed.assignments)
        followAssignment(project, assignment);
    followTotals(followed);
    putFollowed(project, row, before, std::move(followed), touched);
}

void DerivedValues::resourceEdited(Project &project, const Resource &before, TouchedTasks &touched)
{
    const Resource *after = project.resourceByUid(before.uid);
    // Only a change of the standard rate or the cost per use moves costs.
    if (!after || (after->fields.value("StandardRate") == before.fields.value("StandardRate")
                   && after->fields.value("CostPerUse") == before.fields.value("CostPerUse")))
        return;
    for (int row = 0; row < project.taskCount(); ++row) {
        const Task &task = project.task(row);
        const bool assigned = std::any_of(task.assignments.cbegin(), task.assignments.cend(),
                                          [&](const Assignment &assignment) { return assignment.resourceUid == before.uid; });
        if (!assigned || task.blank || !keptReason(project, task).isEmpty())
            continue;
        touched.keep(task);
        // A copy is needed because putFollowed replaces the row that `task` refers to.
        const Task held = task;
        Task followed = held;
        for (Assignment &assignment : followed.assignments) {
            // Only this resource's assignments with known work are costed again; the others keep
            // their cost.
            if (assignment.resourceUid == before.uid && assignment.work >= 0)
                followAssignment(project, assignment);
        }
        followTotals(followed);
        putFollowed(project, row, held, std::move(followed), &touched);
    }
}

void DerivedValues::tasksRemoving(Project &project, const QList<int> &rows, TouchedTasks &touched)
{
    // Summaries in `going` carry nothing because they leave too. This runs before the rows go,
    // since it reads them.
    const QSet<int> going(rows.cbegin(), rows.cend());
    for (const int row : rows) {
        const Task &task = project.task(row);
        // A summary's totals are those of the tasks under it, which go with it.
        if (task.blank || task.summary)
            continue;
        // Each task leaves with the negation of its own totals.
        const Totals change = Totals{} - Totals::of(task.fields);
        carryToResources(project, task.assignments, {});
        carryToSummaries(project, row, change, &touched, going);
    }
}

} // namespace planhost
