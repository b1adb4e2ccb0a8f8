#include "scheduler.h"

#include "assignmentshape.h"
#include "failure.h"
#include "keptamounts.h"
#include "plandates.h"
#include "project.h"
#include "workingcalendar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <vector>

namespace planhost {

namespace {

using Moment = WorkingCalendar::Moment;
constexpr Moment NoMoment = std::numeric_limits<Moment>::min();

// A task's calendar and a resource's, as one key.
quint64 calendarPair(int taskCalendarUid, int resourceCalendarUid)
{
    return quint64(quint32(taskCalendarUid)) << 32 | quint32(resourceCalendarUid);
}

QString dateText(Moment moment)
{
    return WorkingCalendar::dateTime(moment).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

// Does the calendar with this UID work exactly when the calendar `target`
// does: it is `target`, or derives from it changing nothing of its own.
bool worksAsCalendar(const Project &project, int calendarUid, int target)
{
    for (int depth = 0; depth < 64; ++depth) {
        if (calendarUid == target)
            return true;
        const Calendar *calendar = project.calendarByUid(calendarUid);
        if (!calendar || calendar->isBase() || !calendar->exceptions.isEmpty() || !calendar->workWeeks.isEmpty()
            || std::any_of(calendar->days.begin(), calendar->days.end(),
                           [](const CalendarDay &day) { return day.kind != CalendarDay::Kind::Inherited; }))
            return false;
        calendarUid = calendar->baseUid;
    }
    return false;
}

// The state of one calculation over the task rows of a project (blank rows
// left out): the outline, the links both ways, the calendars and the dates
// found so far, as plain arrays indexed by task.
class Calculation
{
public:
    explicit Calculation(const Project &project);

    // Orders the tasks so that every task comes after what drives it; false
    // when links form a loop (the message then says which tasks).
    bool order();
    QString loopMessage() const;

    void run();
    // Writes the dates into the project's tasks; throws, changing nothing,
    // when a date lies outside what a plan may hold.
    void store(Project &project) const;
    // Summaries and the project's summary row take their duration, percent
    // complete, work and cost from their children (given the dates about to
    // be stored).
    void rollUpValues(Project &project, const std::vector<Moment> &start, const std::vector<Moment> &finish) const;
    // The assignments worked apart take the dates they are worked on, so
    // that the next calculation (and the saved file) finds them there.
    void storeAssignmentDates(Task &entry, int i, Moment start) const;
    const QList<ScheduleConflict> &conflicts() const { return m_conflicts; }
    // Why the present dates of each task disagree with what drives it.
    QHash<int, QString> presentConflicts() const;

private:
    struct Link
    {
        int other = 0; // the predecessor (in m_predecessors) or successor
        // A copy beside the other task's index: the passes read links in
        // order, without a walk to each task's own list.
        TaskLink link;
    };
    // The part of a task one resource works, in working time of the
    // calendar it is worked on: how long after the task's start it begins
    // (a delay) and how long it lasts (the pauses of a split included).
    struct AssignmentSpan
    {
        const WorkingCalendar *calendar = nullptr;
        qint64 offset = 0;
        qint64 span = 0;
        // The task's assignment (its index), or for k >= 0 its k-th unnamed one as -1 - k.
        int source = 0;
    };

    const WorkingCalendar *calendarOfUid(int uid);
    // The working time both calendars share, made once per pair.
    const WorkingCalendar *sharedCalendar(int taskCalendarUid, int resourceCalendarUid);
    void findAssignmentSpans(int i, int projectCalendarUid, QHash<quint64, bool> &ownWorkingTime);
    // The finish of a task begun and not finished.
    Moment progressFinish(int i) const;

    const Task &task(int i) const { return *m_tasks[i]; }
    const WorkingCalendar &calendar(int i) const { return *m_calendarOf[i]; }
    qint64 lagOf(const TaskLink &link, int predecessor) const;
    bool lagElapsed(const TaskLink &link) const;
    Moment shift(Moment at, const TaskLink &link, int predecessor, int sign) const;

    Moment startAt(int i, Moment at) const;
    Moment finishAt(int i, Moment at) const;
    Moment finishFrom(int i, Moment start) const;
    Moment startFor(int i, Moment finish) const;
    Moment constraintMoment(int i) const;

    // The earliest start links and the parent allow (start bound, finish bound).
    void forwardBounds(int i, Moment &startBound, Moment &finishBound) const;
    void forwardTask(int i);
    void rollUp(int i, bool late);
    void backwardTask(int i);
    void slack(int i);
    void conflict(int i, const QString &reason);
    void checkRange(int i, std::initializer_list<Moment> moments) const;

    const Project &m_project;
    QList<const Task *> m_tasks;
    std::vector<int> m_rowOf;
    std::vector<int> m_parent;
    std::vector<char> m_summary;
    std::vector<std::vector<int>> m_children;
    std::vector<std::vector<Link>> m_predecessors;
    std::vector<std::vector<Link>> m_successors;
    std::vector<qint64> m_duration;
    std::vector<char> m_elapsed;
    std::vector<char> m_fixed; // manual or actual dates: kept as they are
    std::vector<int> m_order;  // node ids: task i opens as i, closes as n + i
    QList<int> m_loop;

    std::vector<std::unique_ptr<WorkingCalendar>> m_calendars;
    std::vector<const WorkingCalendar *> m_calendarOf;
    QHash<int, const WorkingCalendar *> m_calendarByUid;
    QHash<quint64, const WorkingCalendar *> m_sharedCalendars;
    // Tasks whose resources work on calendars other than the task's, or
    // whose assignments keep a saved shape: each assignment's part, the task
    // spanning them all. Empty for other tasks.
    std::vector<std::vector<AssignmentSpan>> m_assignmentSpans;
    const WorkingCalendar *m_projectCalendar = nullptr;

    Moment m_projectStart = 0;
    Moment m_projectFinish = 0;
    std::vector<Moment> m_start, m_finish;           // scheduled
    std::vector<Moment> m_childStartBound;            // summaries: the bound their children start from
    std::vector<Moment> m_lateStart, m_lateFinish;
    std::vector<Moment> m_childFinishBound;           // summaries: the bound their children finish by
    std::vector<double> m_totalSlack, m_freeSlack;
    QList<ScheduleConflict> m_conflicts;
};

Calculation::Calculation(const Project &project)
    : m_project(project)
{
    // Links name tasks by UID: the project's own index gives the row.
    std::vector<int> indexOfRow(size_t(project.taskCount()), -1);
    m_tasks.reserve(project.taskCount());
    m_rowOf.reserve(size_t(project.taskCount()));
    for (int row = 0; row < project.taskCount(); ++row) {
        const Task &entry = project.task(row);
        if (entry.blank)
            continue;
        indexOfRow[size_t(row)] = int(m_tasks.size());
        m_tasks << &entry;
        m_rowOf.push_back(row);
    }
    const int n = int(m_tasks.size());
    m_parent.assign(n, -1);
    m_summary.assign(n, 0);
    m_children.resize(n);
    m_predecessors.resize(n);
    m_successors.resize(n);
    m_duration.resize(n);
    m_elapsed.resize(n);
    m_fixed.assign(n, 0);

    // The outline: a task's parent is the nearest task above it one level up.
    std::vector<int> open; // the chain of tasks above, by level
    for (int i = 0; i < n; ++i) {
        const int level = std::max(1, task(i).outlineLevel);
        while (!open.empty() && std::max(1, task(open.back()).outlineLevel) >= level)
            open.pop_back();
        if (!open.empty()) {
            m_parent[i] = open.back();
            m_summary[open.back()] = 1;
            m_children[open.back()].push_back(i);
        }
        open.push_back(i);
    }
    for (int i = 0; i < n; ++i) {
        for (const TaskLink &link : task(i).predecessors) {
            const int row = project.rowOfUid(link.predecessorUid);
            const int found = row >= 0 ? indexOfRow[size_t(row)] : -1;
            if (found < 0)
                continue;
            m_predecessors[i].push_back({found, link});
            m_successors[found].push_back({i, link});
        }
    }

    m_calendars.push_back(std::make_unique<WorkingCalendar>(WorkingCalendar::of(project, -1)));
    m_projectCalendar = m_calendars.front().get();
    m_calendarOf.assign(n, m_projectCalendar);
    for (int i = 0; i < n; ++i) {
        const int uid = task(i).calendarUid;
        if (uid >= 0 && project.calendarByUid(uid))
            m_calendarOf[i] = calendarOfUid(uid);
    }
    for (int i = 0; i < n; ++i) {
        const Task &entry = task(i);
        m_elapsed[i] = isElapsed(entry.duration.unit);
        const bool manualDates = entry.manual && entry.start.isValid() && entry.finish.isValid();
        m_fixed[i] = !m_summary[i] && (manualDates || entry.actualStart.isValid());
        if (manualDates && !m_summary[i]) {
            const Moment start = WorkingCalendar::moment(entry.start);
            const Moment finish = WorkingCalendar::moment(entry.finish);
            m_duration[i] = m_elapsed[i] ? finish - start : calendar(i).workBetween(start, finish);
        } else {
            m_duration[i] = std::max<qint64>(0, std::llround(entry.duration.minutes));
        }
    }
    m_assignmentSpans.resize(n);
    const int projectCalendarUid = project.projectCalendar().uid;
    QHash<quint64, bool> ownWorkingTime; // by resource and task calendar UID
    for (int i = 0; i < n; ++i)
        findAssignmentSpans(i, projectCalendarUid, ownWorkingTime);
    for (const auto &calendar : m_calendars) {
        if (!calendar->hasWorkingTime())
            throw vantor::Failure(vantor::errors::MethodFailed,
                                  QStringLiteral("The schedule cannot be calculated: a calendar of the project "
                                                 "has no working time at all."));
    }
}

const WorkingCalendar *Calculation::calendarOfUid(int uid)
{
    const auto found = m_calendarByUid.constFind(uid);
    if (found != m_calendarByUid.constEnd())
        return *found;
    m_calendars.push_back(std::make_unique<WorkingCalendar>(WorkingCalendar::of(m_project, uid)));
    m_calendarByUid.insert(uid, m_calendars.back().get());
    return m_calendars.back().get();
}

const WorkingCalendar *Calculation::sharedCalendar(int taskCalendarUid, int resourceCalendarUid)
{
    const quint64 key = calendarPair(taskCalendarUid, resourceCalendarUid);
    const auto found = m_sharedCalendars.constFind(key);
    if (found != m_sharedCalendars.constEnd())
        return *found;
    const WorkingCalendar *taskCalendar = calendarOfUid(taskCalendarUid);
    auto shared = std::make_unique<WorkingCalendar>(
        WorkingCalendar::intersection(*taskCalendar, *calendarOfUid(resourceCalendarUid)));
    // Calendars that never meet leave the resource to the task's working
    // time rather than the task to none.
    const WorkingCalendar *chosen = taskCalendar;
    if (shared->hasWorkingTime()) {
        m_calendars.push_back(std::move(shared));
        chosen = m_calendars.back().get();
    }
    m_sharedCalendars.insert(key, chosen);
    return chosen;
}

// A task whose resources work on calendars of their own lasts, as in the
// desktop application, from the first moment one of them starts until the
// last one finishes its work (work over units of working time on its
// calendar); on a task with a calendar of its own a resource works when
// both calendars do, unless the task ignores its resources' calendars.
// Resources without a calendar (material ones) take no time. An assignment
// with a contour, a delay or a split keeps the span its saved dates give.
void Calculation::findAssignmentSpans(int i, int projectCalendarUid, QHash<quint64, bool> &ownWorkingTime)
{
    const Task &entry = task(i);
    if (m_summary[i] || m_elapsed[i] || entry.manual || m_duration[i] == 0)
        return;
    const bool ownTaskCalendar = m_calendarOf[i] != m_projectCalendar;
    const int taskCalendarUid = ownTaskCalendar ? entry.calendarUid : projectCalendarUid;
    const bool ignoresResources = ownTaskCalendar && entry.fields.value("IgnoreResourceCalendar") == u"1";
    const Moment taskStart = entry.start.isValid() ? WorkingCalendar::moment(entry.start) : NoMoment;
    std::vector<AssignmentSpan> parts;
    bool apart = false; // a resource's own working time or a saved shape
    auto addPart = [&](const WorkingCalendar *calendar, const FieldValues &fields, double plainSpan, int source) {
        const AssignmentShape shape = AssignmentShape::of(fields, *calendar, plainSpan);
        AssignmentSpan part{calendar, 0, 0, source};
        if (shape.keepsSavedSpan() && taskStart != NoMoment) {
            const Moment start = WorkingCalendar::moment(shape.start);
            part.offset = shape.delayed ? std::max<qint64>(0, calendar->workBetween(taskStart, start)) : 0;
            part.span = calendar->workBetween(start, WorkingCalendar::moment(shape.finish));
            apart = true;
        } else {
            // Far beyond any plan's length the calendar walk gives up with an error.
            if (!std::isfinite(plainSpan))
                return;
            part.span = std::llround(std::clamp(plainSpan, 0.0, 1e13));
        }
        parts.push_back(part);
    };
    for (int index = 0; index < entry.assignments.size(); ++index) {
        const Assignment &assignment = entry.assignments[index];
        const Resource *resource = m_project.resourceByUid(assignment.resourceUid);
        if (!resource || resource->calendarUid < 0 || !m_project.calendarByUid(resource->calendarUid)
            || !(assignment.units > 0))
            continue;
        const int resourceCalendarUid = resource->calendarUid;
        const quint64 key = calendarPair(taskCalendarUid, resourceCalendarUid);
        auto own = ownWorkingTime.constFind(key);
        if (own == ownWorkingTime.constEnd())
            own = ownWorkingTime.insert(key, !worksAsCalendar(m_project, resourceCalendarUid, taskCalendarUid));
        const WorkingCalendar *worked = &calendar(i);
        if (*own && !ignoresResources) {
            worked = ownTaskCalendar ? sharedCalendar(taskCalendarUid, resourceCalendarUid)
                                     : calendarOfUid(resourceCalendarUid);
            apart = apart || worked != &calendar(i);
        }
        addPart(worked, assignment.fields,
                assignment.work >= 0 ? assignment.work / assignment.units : double(m_duration[i]), index);
    }
    // A task no resource works keeps its unnamed assignment, which holds
    // its split: looked for only where the task's saved dates lie further
    // apart than its duration (most tasks of a large plan have one).
    if (entry.assignments.isEmpty() && taskStart != NoMoment && entry.finish.isValid()
        && calendar(i).workBetween(taskStart, WorkingCalendar::moment(entry.finish)) > m_duration[i]
        && entry.fields.contains("Assignment")) {
        const QList<FieldValues> unnamed = entry.fields.groups("Assignment");
        for (int k = 0; k < unnamed.size(); ++k)
            addPart(&calendar(i), unnamed[k], double(m_duration[i]), -1 - k);
    }
    if (apart)
        m_assignmentSpans[i] = std::move(parts);
}

Moment Calculation::progressFinish(int i) const
{
    const Task &entry = task(i);
    const Moment actualStart = WorkingCalendar::moment(entry.actualStart);
    if (m_elapsed[i] || !m_assignmentSpans[i].empty())
        return std::max(actualStart, finishFrom(i, actualStart));
    // The part done runs from the actual start; the rest from where the
    // work resumes: after a pause the file holds (its Stop where the part
    // done ends, its Resume later), else right after the part done.
    const WorkingCalendar &work = calendar(i);
    const qint64 done = std::llround(double(m_duration[i]) * std::clamp(entry.percentComplete, 0, 100) / 100.0);
    Moment resume = work.addWork(actualStart, done);
    const QDateTime stop = QDateTime::fromString(entry.fields.value("Stop"), Qt::ISODate);
    const QDateTime resumeAt = QDateTime::fromString(entry.fields.value("Resume"), Qt::ISODate);
    if (done > 0 && stop.isValid() && resumeAt.isValid() && WorkingCalendar::moment(stop) == resume)
        resume = std::max(resume, WorkingCalendar::moment(resumeAt));
    const qint64 left = m_duration[i] - done;
    return std::max(actualStart, left > 0 ? work.addWork(work.nextWorkStart(resume), left) : resume);
}

bool Calculation::order()
{
    const int n = int(m_tasks.size());
    // Node i opens task i (its start is fixed), node n + i closes it (its
    // finish is known): a summary opens before its children and closes after.
    std::vector<int> indegree(2 * size_t(n), 0);
    auto forEachEdge = [&](int node, auto &&visit) {
        if (node < n) {
            visit(n + node);
            for (int child : m_children[node])
                visit(child);
        } else {
            const int i = node - n;
            if (m_parent[i] >= 0)
                visit(n + m_parent[i]);
            for (const Link &successor : m_successors[i])
                visit(successor.other);
        }
    };
    for (int node = 0; node < 2 * n; ++node)
        forEachEdge(node, [&](int to) { ++indegree[to]; });
    m_order.clear();
    m_order.reserve(2 * size_t(n));
    for (int node = 0; node < 2 * n; ++node) {
        if (indegree[node] == 0)
            m_order.push_back(node);
    }
    for (size_t at = 0; at < m_order.size(); ++at) {
        forEachEdge(m_order[at], [&](int to) {
            if (--indegree[to] == 0)
                m_order.push_back(to);
        });
    }
    if (int(m_order.size()) == 2 * n)
        return true;
    // Keep what is left for the message: the tasks of the loop.
    m_loop.clear();
    std::vector<char> left(2 * size_t(n), 0);
    for (int node = 0; node < 2 * n; ++node)
        left[node] = indegree[node] > 0;
    // Walk back from a node left over through predecessors also left over
    // until one repeats: that stretch is a loop.
    std::vector<int> reverse;
    std::vector<std::vector<int>> into(2 * size_t(n));
    for (int node = 0; node < 2 * n; ++node) {
        if (left[node])
            forEachEdge(node, [&](int to) {
                if (left[to])
                    into[to].push_back(node);
            });
    }
    int node = 0;
    while (!left[node])
        ++node;
    std::vector<int> seenAt(2 * size_t(n), -1);
    std::vector<int> path;
    while (seenAt[node] < 0) {
        seenAt[node] = int(path.size());
        path.push_back(node);
        node = into[node].front();
    }
    for (size_t at = size_t(seenAt[node]); at < path.size(); ++at) {
        const int i = path[at] % n;
        if (!m_loop.contains(i))
            m_loop.prepend(i);
    }
    return false;
}

QString Calculation::loopMessage() const
{
    QStringList names;
    for (int i : m_loop.mid(0, 6))
        names << QStringLiteral("%1 (%2)").arg(task(i).id).arg(task(i).name);
    if (m_loop.size() > 6)
        names << QStringLiteral("…");
    return QStringLiteral("The schedule cannot be calculated: the links of tasks %1 form a loop.")
        .arg(names.join(QStringLiteral(", ")));
}

bool Calculation::lagElapsed(const TaskLink &link) const
{
    return isElapsed(link.lagUnit);
}

qint64 Calculation::lagOf(const TaskLink &link, int predecessor) const
{
    if (link.lagUnit == DurationUnit::Percent || link.lagUnit == DurationUnit::ElapsedPercent)
        return std::llround(link.lag / 100.0 * double(m_duration[predecessor]));
    return std::llround(link.lag);
}

// A moment moved by a link's lag (sign 1) or back by it (sign -1), in
// working time of the project's calendar or in elapsed time.
Moment Calculation::shift(Moment at, const TaskLink &link, int predecessor, int sign) const
{
    const qint64 lag = sign * lagOf(link, predecessor);
    if (lag == 0)
        return at;
    return lagElapsed(link) ? at + lag : m_projectCalendar->addWork(at, lag);
}

Moment Calculation::startAt(int i, Moment at) const
{
    if (m_elapsed[i])
        return at;
    if (m_duration[i] == 0 && calendar(i).touchesWork(at))
        return at;
    if (!m_assignmentSpans[i].empty()) {
        Moment first = std::numeric_limits<Moment>::max();
        for (const AssignmentSpan &part : m_assignmentSpans[i])
            first = std::min(first, part.calendar->nextWorkStart(at));
        return first;
    }
    return calendar(i).nextWorkStart(at);
}

Moment Calculation::finishAt(int i, Moment at) const
{
    if (m_elapsed[i])
        return at;
    if (m_duration[i] == 0 && calendar(i).touchesWork(at))
        return at;
    if (!m_assignmentSpans[i].empty()) {
        Moment last = std::numeric_limits<Moment>::min();
        for (const AssignmentSpan &part : m_assignmentSpans[i])
            last = std::max(last, part.calendar->previousWorkEnd(at));
        return last;
    }
    return calendar(i).previousWorkEnd(at);
}

Moment Calculation::finishFrom(int i, Moment start) const
{
    if (m_elapsed[i])
        return start + m_duration[i];
    if (!m_assignmentSpans[i].empty()) {
        Moment last = std::numeric_limits<Moment>::min();
        for (const AssignmentSpan &part : m_assignmentSpans[i])
            last = std::max(last, part.calendar->addWork(part.calendar->nextWorkStart(start), part.offset + part.span));
        return last;
    }
    return calendar(i).addWork(start, m_duration[i]);
}

Moment Calculation::startFor(int i, Moment finish) const
{
    if (m_elapsed[i])
        return finish - m_duration[i];
    if (!m_assignmentSpans[i].empty()) {
        Moment first = std::numeric_limits<Moment>::max();
        for (const AssignmentSpan &part : m_assignmentSpans[i])
            first = std::min(first,
                             part.calendar->addWork(part.calendar->previousWorkEnd(finish), -(part.offset + part.span)));
        return first;
    }
    return calendar(i).addWork(finish, -m_duration[i]);
}

Moment Calculation::constraintMoment(int i) const
{
    const Task &entry = task(i);
    if (!constraintNeedsDate(entry.constraintType) || !entry.constraintDate.isValid())
        return NoMoment;
    return WorkingCalendar::moment(entry.constraintDate);
}

void Calculation::conflict(int i, const QString &reason)
{
    m_conflicts << ScheduleConflict{task(i).uid, reason};
}

void Calculation::forwardBounds(int i, Moment &startBound, Moment &finishBound) const
{
    // A task starts with the project unless a constraint gives it a date
    // of its own, which may lie before the project's start.
    const ConstraintType type = task(i).constraintType;
    const bool ownDate = constraintMoment(i) != NoMoment
                         && (type == ConstraintType::StartNoEarlierThan || type == ConstraintType::FinishNoEarlierThan
                             || type == ConstraintType::MustStartOn || type == ConstraintType::MustFinishOn);
    startBound = ownDate ? std::numeric_limits<Moment>::min() / 2 : m_projectStart;
    finishBound = NoMoment;
    if (m_parent[i] >= 0)
        startBound = std::max(startBound, m_childStartBound[m_parent[i]]);
    for (const Link &predecessor : m_predecessors[i]) {
        const int p = predecessor.other;
        const TaskLink &link = predecessor.link;
        switch (link.type) {
        case LinkType::FinishToStart:
            startBound = std::max(startBound, shift(m_finish[p], link, p, 1));
            break;
        case LinkType::StartToStart:
            startBound = std::max(startBound, shift(m_start[p], link, p, 1));
            break;
        case LinkType::FinishToFinish:
            finishBound = std::max(finishBound, shift(m_finish[p], link, p, 1));
            break;
        case LinkType::StartToFinish:
            finishBound = std::max(finishBound, shift(m_start[p], link, p, 1));
            break;
        }
    }
}

void Calculation::forwardTask(int i)
{
    const Task &entry = task(i);
    Moment startBound = 0, finishBound = 0;
    forwardBounds(i, startBound, finishBound);
    const Moment date = constraintMoment(i);

    if (m_summary[i]) {
        // A summary's links and start constraints hold for its children; the
        // project's start is theirs to apply.
        if (startBound == m_projectStart && m_parent[i] < 0 && m_predecessors[i].empty())
            startBound = std::numeric_limits<Moment>::min() / 2;
        if (finishBound != NoMoment)
            startBound = std::max(startBound, finishBound);
        if (date != NoMoment && (entry.constraintType == ConstraintType::StartNoEarlierThan
                                 || entry.constraintType == ConstraintType::MustStartOn))
            startBound = std::max(startBound, date);
        m_childStartBound[i] = startBound;
        return;
    }
    if (m_fixed[i]) {
        if (entry.manual && entry.start.isValid() && entry.finish.isValid()) {
            m_start[i] = WorkingCalendar::moment(entry.start);
            m_finish[i] = WorkingCalendar::moment(entry.finish);
        } else {
            m_start[i] = WorkingCalendar::moment(entry.actualStart);
            m_finish[i] = entry.actualFinish.isValid() ? WorkingCalendar::moment(entry.actualFinish) : progressFinish(i);
        }
        return;
    }

    Moment start = startBound;
    // A finish its links set stands as it is (a finish at the start of a
    // working day is not moved back to the evening before).
    Moment drivenFinish = NoMoment;
    if (finishBound != NoMoment && startFor(i, finishBound) > startAt(i, start)) {
        start = startFor(i, finishBound);
        if (m_duration[i] > 0 && !m_elapsed[i])
            drivenFinish = finishBound;
    }
    const Moment linked = start;
    if (date != NoMoment) {
        switch (entry.constraintType) {
        case ConstraintType::StartNoEarlierThan:
            start = std::max(start, date);
            break;
        case ConstraintType::FinishNoEarlierThan:
            start = std::max(start, startFor(i, finishAt(i, date)));
            break;
        case ConstraintType::MustStartOn:
            start = date;
            if (startAt(i, linked) > date)
                conflict(i, QStringLiteral("Its links need a start on %1, after the date it must start on (%2).")
                                .arg(dateText(startAt(i, linked)), dateText(date)));
            break;
        case ConstraintType::MustFinishOn:
            start = startFor(i, finishAt(i, date));
            if (startAt(i, linked) > start)
                conflict(i, QStringLiteral("Its links need a start on %1, too late to finish on %2 as it must.")
                                .arg(dateText(startAt(i, linked)), dateText(date)));
            break;
        case ConstraintType::StartNoLaterThan:
            if (startAt(i, start) > date) {
                conflict(i, QStringLiteral("Its links need a start on %1, after its latest start %2.")
                                .arg(dateText(startAt(i, start)), dateText(date)));
                start = date;
            }
            break;
        case ConstraintType::FinishNoLaterThan:
            if (finishFrom(i, startAt(i, start)) > date) {
                conflict(i, QStringLiteral("Its links need a finish on %1, after its latest finish %2.")
                                .arg(dateText(finishFrom(i, startAt(i, start))), dateText(date)));
                start = startFor(i, finishAt(i, date));
            }
            break;
        default:
            break;
        }
    }
    m_start[i] = startAt(i, start);
    m_finish[i] = finishFrom(i, m_start[i]);
    if (drivenFinish != NoMoment && start == linked && m_finish[i] < drivenFinish)
        m_finish[i] = drivenFinish;
}

void Calculation::rollUp(int i, bool late)
{
    Moment first = std::numeric_limits<Moment>::max();
    Moment last = std::numeric_limits<Moment>::min();
    for (int child : m_children[i]) {
        first = std::min(first, late ? m_lateStart[child] : m_start[child]);
        last = std::max(last, late ? m_lateFinish[child] : m_finish[child]);
    }
    if (late) {
        m_lateStart[i] = first;
        m_lateFinish[i] = last;
    } else {
        m_start[i] = first;
        m_finish[i] = last;
    }
}

void Calculation::backwardTask(int i)
{
    const Task &entry = task(i);
    Moment finishBound = m_projectFinish;
    if (m_parent[i] >= 0)
        finishBound = std::min(finishBound, m_childFinishBound[m_parent[i]]);
    Moment startBound = std::numeric_limits<Moment>::max();
    for (const Link &successor : m_successors[i]) {
        const int s = successor.other;
        const TaskLink &link = successor.link;
        switch (link.type) {
        case LinkType::FinishToStart:
            finishBound = std::min(finishBound, shift(m_lateStart[s], link, i, -1));
            break;
        case LinkType::FinishToFinish:
            finishBound = std::min(finishBound, shift(m_lateFinish[s], link, i, -1));
            break;
        case LinkType::StartToStart:
            startBound = std::min(startBound, shift(m_lateStart[s], link, i, -1));
            break;
        case LinkType::StartToFinish:
            startBound = std::min(startBound, shift(m_lateFinish[s], link, i, -1));
            break;
        }
    }
    if (m_summary[i]) {
        if (startBound != std::numeric_limits<Moment>::max())
            finishBound = std::min(finishBound, startBound);
        m_childFinishBound[i] = finishBound;
        return;
    }
    Moment finish = finishBound;
    if (startBound != std::numeric_limits<Moment>::max())
        finish = std::min(finish, finishFrom(i, startAt(i, startBound)));
    const Moment date = constraintMoment(i);
    if (date != NoMoment) {
        switch (entry.constraintType) {
        case ConstraintType::MustStartOn:
            finish = finishFrom(i, date);
            break;
        case ConstraintType::MustFinishOn:
            finish = date;
            break;
        case ConstraintType::StartNoLaterThan:
            finish = std::min(finish, finishFrom(i, date));
            break;
        case ConstraintType::FinishNoLaterThan:
            finish = std::min(finish, date);
            break;
        default:
            break;
        }
    }
    m_lateFinish[i] = finishAt(i, finish);
    m_lateStart[i] = startFor(i, m_lateFinish[i]);
}

void Calculation::slack(int i)
{
    const WorkingCalendar &work = calendar(i);
    // Slack of a task in elapsed time is elapsed time too.
    auto between = [&](Moment from, Moment to) { return m_elapsed[i] ? to - from : work.workBetween(from, to); };
    const double total = double(std::min(between(m_start[i], m_lateStart[i]), between(m_finish[i], m_lateFinish[i])));
    m_totalSlack[i] = total;
    if (m_summary[i]) {
        m_freeSlack[i] = std::max(0.0, total);
        return;
    }
    double free = total;
    for (const Link &successor : m_successors[i]) {
        const int s = successor.other;
        const TaskLink &link = successor.link;
        Moment from = 0, to = 0;
        switch (link.type) {
        case LinkType::FinishToStart:
            from = shift(m_finish[i], link, i, 1), to = m_start[s];
            break;
        case LinkType::StartToStart:
            from = shift(m_start[i], link, i, 1), to = m_start[s];
            break;
        case LinkType::FinishToFinish:
            from = shift(m_finish[i], link, i, 1), to = m_finish[s];
            break;
        case LinkType::StartToFinish:
            from = shift(m_start[i], link, i, 1), to = m_finish[s];
            break;
        }
        free = std::min(free, double(between(from, to)));
    }
    m_freeSlack[i] = std::max(0.0, free);
}

void Calculation::run()
{
    const int n = int(m_tasks.size());
    m_start.assign(n, 0);
    m_finish.assign(n, 0);
    m_childStartBound.assign(n, 0);
    m_lateStart.assign(n, 0);
    m_lateFinish.assign(n, 0);
    m_childFinishBound.assign(n, 0);
    m_totalSlack.assign(n, 0);
    m_freeSlack.assign(n, 0);
    if (n == 0)
        return;

    // The project starts on its start date, else with its earliest task,
    // else today.
    const QDateTime start = m_project.scheduleStart();
    m_projectStart = WorkingCalendar::moment(start.isValid() ? start : QDateTime(QDate::currentDate(), QTime(8, 0)));

    const bool fromFinish = !m_project.scheduleFromStart() && m_project.finish().isValid();
    auto forward = [&] {
        for (int node : m_order) {
            if (node < n)
                forwardTask(node);
            else if (m_summary[node - n])
                rollUp(node - n, false);
        }
    };
    auto backward = [&] {
        for (auto at = m_order.crbegin(); at != m_order.crend(); ++at) {
            const int node = *at;
            if (node >= n)
                backwardTask(node - n);
            else if (m_summary[node])
                rollUp(node, true);
        }
    };
    if (fromFinish) {
        // Backward first from the finish date; the early dates then run from
        // the earliest late start, and the tasks take their late dates.
        m_projectFinish = WorkingCalendar::moment(m_project.finish());
        m_start.assign(n, m_projectFinish);
        m_finish.assign(n, m_projectFinish);
        backward();
        m_projectStart = *std::min_element(m_lateStart.begin(), m_lateStart.end());
        forward();
    } else {
        forward();
        m_projectFinish = *std::max_element(m_finish.begin(), m_finish.end());
        backward();
    }
    for (int i = 0; i < n; ++i)
        slack(i);
}

void Calculation::checkRange(int i, std::initializer_list<Moment> moments) const
{
    static const Moment first = WorkingCalendar::moment(QDateTime(PlanDates::firstDay(), QTime(0, 0)));
    static const Moment last = WorkingCalendar::moment(QDateTime(PlanDates::lastDay(), QTime(23, 59)));
    for (const Moment moment : moments) {
        if (moment >= first && moment <= last)
            continue;
        const bool late = moment > last;
        throw vantor::Failure(
            vantor::errors::MethodFailed,
            QStringLiteral("The schedule cannot be calculated: the dates of task %1 (UID %2) \"%3\" would reach %4, %5 %6, the %7 day "
                           "a plan may hold (%8). The plan is left as it was.")
                .arg(task(i).id)
                .arg(task(i).uid)
                .arg(task(i).name, dateText(moment), late ? QStringLiteral("after") : QStringLiteral("before"),
                     (late ? PlanDates::lastDay() : PlanDates::firstDay()).toString(Qt::ISODate),
                     late ? QStringLiteral("last") : QStringLiteral("first"), PlanDates::rangeText()));
    }
}

void Calculation::store(Project &project) const
{
    const bool fromFinish = !m_project.scheduleFromStart() && m_project.finish().isValid();
    // A plan scheduled from its start finishes with its tasks: a finish kept
    // from its file gives way to the calculated one.
    if (m_project.scheduleFromStart())
        project.setFinish(QDateTime());
    // Making a local date-time asks the system about its time zone: tasks
    // share most of their moments, so each is made once.
    QHash<Moment, QDateTime> made;
    auto dateTime = [&made](Moment moment) {
        auto found = made.constFind(moment);
        if (found == made.constEnd())
            found = made.insert(moment, WorkingCalendar::dateTime(moment));
        return *found;
    };
    const int n = int(m_tasks.size());
    std::vector<Moment> shownStart(n), shownFinish(n);
    for (int i = 0; i < n; ++i) {
        const Task &entry = task(i);
        Moment start = m_start[i], finish = m_finish[i];
        if (fromFinish && (!m_fixed[i] || m_summary[i])) {
            start = m_lateStart[i];
            finish = m_lateFinish[i];
        } else if (!m_fixed[i] && !m_summary[i] && entry.constraintType == ConstraintType::AsLateAsPossible) {
            // As late as the successors' dates allow: the free slack is used up.
            const qint64 free = std::llround(m_freeSlack[i]);
            finish = m_elapsed[i] ? finish + free : calendar(i).addWork(finish, free);
            start = startFor(i, finish);
        }
        shownStart[i] = start;
        shownFinish[i] = finish;
    }
    // All or nothing: a date no plan may hold stops the calculation before
    // any task changes.
    for (int i = 0; i < n; ++i)
        checkRange(i, {shownStart[i], shownFinish[i], m_start[i], m_finish[i], m_lateStart[i], m_lateFinish[i]});
    rollUpValues(project, shownStart, shownFinish);
    for (int i = 0; i < n; ++i) {
        Task &entry = project.taskAt(m_rowOf[i]);
        if (!entry.manual || m_summary[i]) {
            entry.start = dateTime(shownStart[i]);
            entry.finish = dateTime(shownFinish[i]);
        }
        entry.earlyStart = dateTime(m_start[i]);
        entry.earlyFinish = dateTime(m_finish[i]);
        entry.lateStart = dateTime(m_lateStart[i]);
        entry.lateFinish = dateTime(m_lateFinish[i]);
        entry.totalSlack = m_totalSlack[i];
        entry.freeSlack = m_freeSlack[i];
        entry.critical = m_totalSlack[i] <= 0 && entry.percentComplete < 100;
        if (!m_assignmentSpans[i].empty())
            storeAssignmentDates(entry, i, shownStart[i]);
    }
}

void Calculation::storeAssignmentDates(Task &entry, int i, Moment start) const
{
    const auto &parts = m_assignmentSpans[i];
    const bool anyUnnamed = std::any_of(parts.begin(), parts.end(), [](const AssignmentSpan &part) { return part.source < 0; });
    QList<FieldValues> unnamed = anyUnnamed ? entry.fields.groups("Assignment") : QList<FieldValues>();
    auto setDate = [](FieldValues &fields, std::string_view name, Moment moment) {
        if (fields.contains(name))
            fields.setValue(name, WorkingCalendar::dateTime(moment).toString(Qt::ISODate));
    };
    for (const AssignmentSpan &part : parts) {
        const WorkingCalendar &work = *part.calendar;
        const Moment begin = work.nextWorkStart(start);
        FieldValues &fields = part.source >= 0 ? entry.assignments[part.source].fields : unnamed[-1 - part.source];
        setDate(fields, "Start", part.offset > 0 ? work.nextWorkStart(work.addWork(begin, part.offset)) : begin);
        setDate(fields, "Finish", work.addWork(begin, part.offset + part.span));
    }
    if (anyUnnamed)
        entry.fields.setGroups("Assignment", unnamed);
}

// As the desktop application rolls them up (the project's summary row
// too): a summary lasts the working time it spans; its percent complete is
// the share of its children's durations done (each child's duration times
// its percent complete); its work and cost, actual and remaining, are its
// children's summed. Values its file did not hold stay away, and one that
// is already right keeps its text.
void Calculation::rollUpValues(Project &project, const std::vector<Moment> &start, const std::vector<Moment> &finish) const
{
    const int n = int(m_tasks.size());
    std::vector<double> duration(n);
    for (int i = 0; i < n; ++i)
        duration[i] = double(m_duration[i]);
    // A value the file did not hold stays away; one already right keeps its text.
    auto setMinutes = [](FieldValues &fields, std::string_view name, double minutes) {
        if (fields.contains(name) && std::abs(KeptAmounts::minutes(fields, name) - minutes) > 0.5)
            KeptAmounts::setMinutes(fields, name, minutes);
    };
    static constexpr std::string_view Works[] = {"Work", "ActualWork", "RemainingWork"};
    static constexpr std::string_view Costs[] = {"Cost", "ActualCost", "RemainingCost"};
    // A summary's values from its children's, given the working time it
    // spans; gives its percent complete. Own totals (a summary's own
    // assignments or fixed cost) add to its work and cost in ways no file
    // here shows: those totals then stay as they are.
    auto rollUpFrom = [&](const std::vector<int> &children, double span, FieldValues &values, bool ownTotals) {
        // Only the totals the summary holds are summed.
        std::array<bool, 3> holdsWork{}, holdsCost{};
        for (size_t k = 0; k < 3; ++k) {
            holdsWork[k] = !ownTotals && values.contains(Works[k]);
            holdsCost[k] = !ownTotals && values.contains(Costs[k]);
        }
        double total = 0, done = 0;
        bool allDone = true;
        std::array<double, 3> works{}, costs{};
        for (int child : children) {
            const Task &part = task(child);
            total += duration[child];
            done += duration[child] * part.percentComplete / 100.0;
            allDone = allDone && part.percentComplete >= 100;
            for (size_t k = 0; k < 3; ++k) {
                if (holdsWork[k])
                    works[k] += KeptAmounts::minutes(part.fields, Works[k]);
                if (holdsCost[k])
                    costs[k] += KeptAmounts::money(part.fields, Costs[k]);
            }
        }
        const int percent = total > 0 ? int(std::lround(100.0 * done / total)) : (allDone ? 100 : 0);
        const double actual = span * percent / 100.0;
        setMinutes(values, "ActualDuration", actual);
        setMinutes(values, "RemainingDuration", span - actual);
        for (size_t k = 0; k < 3; ++k) {
            if (holdsWork[k])
                setMinutes(values, Works[k], works[k]);
            if (holdsCost[k] && std::abs(KeptAmounts::money(values, Costs[k]) - costs[k]) > 0.5)
                KeptAmounts::setMoney(values, Costs[k], costs[k]);
        }
        if (values.contains("PercentWorkComplete") && holdsWork[1] && works[0] > 0)
            values.setValue("PercentWorkComplete", QString::number(std::lround(100.0 * works[1] / works[0])));
        return percent;
    };
    auto ownTotals = [](const FieldValues &values, bool assigned) {
        return assigned || values.value("FixedCost").toDouble() != 0;
    };
    // Children come below their summary: from the bottom up, each summary
    // finds its children done.
    for (int i = n - 1; i >= 0; --i) {
        if (!m_summary[i])
            continue;
        Task &entry = project.taskAt(m_rowOf[i]);
        duration[i] = m_elapsed[i] ? double(finish[i] - start[i]) : double(calendar(i).workBetween(start[i], finish[i]));
        // No longer than a plan file can hold, though children may span more.
        entry.duration.minutes = std::min(duration[i], DurationValue::MaxMinutes);
        entry.percentComplete = rollUpFrom(m_children[i], entry.duration.minutes, entry.fields,
                                           ownTotals(entry.fields, !entry.assignments.isEmpty()));
    }
    // The project's summary row spans the top-level tasks, on the project's
    // calendar.
    std::vector<int> topLevel;
    Moment first = std::numeric_limits<Moment>::max(), last = std::numeric_limits<Moment>::min();
    for (int i = 0; i < n; ++i) {
        if (m_parent[i] >= 0)
            continue;
        topLevel.push_back(i);
        first = std::min(first, start[i]);
        last = std::max(last, finish[i]);
    }
    FieldValues row = project.summaryTaskFields();
    if (topLevel.empty() || row.isEmpty())
        return;
    const double span = std::min(double(m_projectCalendar->workBetween(first, last)), DurationValue::MaxMinutes);
    setMinutes(row, "Duration", span);
    const int percent = rollUpFrom(topLevel, span, row, ownTotals(row, false));
    if (row.contains("PercentComplete") && row.value("PercentComplete").toInt() != percent)
        row.setValue("PercentComplete", QString::number(percent));
    if (row != project.summaryTaskFields())
        project.setSummaryTaskFields(row);
}

QHash<int, QString> Calculation::presentConflicts() const
{
    QHash<int, QString> reasons;
    const int n = int(m_tasks.size());
    auto momentOr = [](const QDateTime &value) { return value.isValid() ? WorkingCalendar::moment(value) : NoMoment; };
    for (int i = 0; i < n; ++i) {
        const Task &entry = task(i);
        const Moment start = momentOr(entry.start);
        const Moment finish = momentOr(entry.finish);
        if (start == NoMoment || finish == NoMoment)
            continue;
        QStringList found;
        for (const Link &predecessor : m_predecessors[i]) {
            const int p = predecessor.other;
            const Moment predecessorStart = momentOr(task(p).start);
            const Moment predecessorFinish = momentOr(task(p).finish);
            if (predecessorStart == NoMoment || predecessorFinish == NoMoment)
                continue;
            const TaskLink &link = predecessor.link;
            const bool fromFinish = link.type == LinkType::FinishToStart || link.type == LinkType::FinishToFinish;
            const bool toStart = link.type == LinkType::FinishToStart || link.type == LinkType::StartToStart;
            Moment need = shift(fromFinish ? predecessorFinish : predecessorStart, link, p, 1);
            // Work does not begin in a pause, so a start right after one, or
            // at its beginning (where other programs put a successor: the
            // predecessor's finish), is no conflict.
            const bool workStart = toStart && !m_elapsed[i] && m_duration[i] > 0;
            if (workStart)
                need = calendar(i).nextWorkStart(need);
            const Moment own = toStart ? start : finish;
            if ((workStart ? calendar(i).nextWorkStart(own) : own) < need)
                found << QStringLiteral("It %1 on %2, before its predecessor %3 (%4) allows (%5 link: %6).")
                             .arg(toStart ? QStringLiteral("starts") : QStringLiteral("finishes"), dateText(own))
                             .arg(task(p).id)
                             .arg(task(p).name, linkTypeText(link.type), dateText(need));
        }
        const Moment date = constraintMoment(i);
        if (date != NoMoment) {
            bool broken = false;
            switch (entry.constraintType) {
            case ConstraintType::MustStartOn:
                broken = start != date;
                break;
            case ConstraintType::MustFinishOn:
                broken = finish != date;
                break;
            case ConstraintType::StartNoEarlierThan:
                broken = start < date;
                break;
            case ConstraintType::StartNoLaterThan:
                broken = start > date;
                break;
            case ConstraintType::FinishNoEarlierThan:
                broken = finish < date;
                break;
            case ConstraintType::FinishNoLaterThan:
                broken = finish > date;
                break;
            default:
                break;
            }
            if (broken)
                found << QStringLiteral("Its dates break its constraint \"%1\" on %2.")
                             .arg(constraintTypeText(entry.constraintType), dateText(date));
        }
        if (!found.isEmpty())
            reasons.insert(entry.uid, found.join(QLatin1Char('\n')));
    }
    return reasons;
}

} // namespace

QList<ScheduleConflict> Scheduler::calculate(Project &project)
{
    Calculation calculation(project);
    if (!calculation.order())
        throw vantor::Failure(vantor::errors::MethodFailed, calculation.loopMessage());
    calculation.run();
    calculation.store(project);
    return calculation.conflicts();
}

QHash<int, QString> Scheduler::conflicts(const Project &project)
{
    try {
        Calculation calculation(project);
        QHash<int, QString> reasons = calculation.presentConflicts();
        return reasons;
    } catch (const vantor::Failure &) {
        // A calendar without working time: nothing can be said of the dates.
        return {};
    }
}

} // namespace planhost
