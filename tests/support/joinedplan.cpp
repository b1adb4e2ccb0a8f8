/*
 * Checks a joined plan against the plans it was built from. The non-blank tasks of joined are
 * paired in order with the non-blank tasks of each source in turn. Each pair is compared three
 * ways: by values flattened to "name=value" strings, by the Source file custom field, and by the
 * dates both get from Scheduler::calculate. Counts go into JoinedPlanCheck, and each pair that
 * differs adds one line to misses.
 */
#include "joinedplan.h"

#include "planmerge.h"
#include "scheduler.h"

namespace vantor::test {

namespace {

using planhost::FieldValues;
using planhost::Project;
using planhost::Task;

QString dates(const Task &task)
{
    // Gives "start/finish" in ISO form for the misses line.
    return task.start.toString(Qt::ISODate) + QLatin1Char('/') + task.finish.toString(Qt::ISODate);
}

// Every kept value of a task as "name=text" lines, groups flattened; the
// values that name other rows of the plan (assignments' and work's own
// identifiers) and the join's own field left out.
QStringList keptValues(const FieldValues &fields, int leaveOutFieldId, const QString &prefix = {})
{
    // Names are tested without their prefix, so a UID nested inside a group is left out as well.
    static const QStringList Identifiers{"UID", "TaskUID", "ResourceUID"};
    QStringList values;
    const QList<FieldValues::Entry> entries = fields.entries();
    for (const FieldValues::Entry &entry : entries) {
        const QString name = prefix + QString::fromUtf8(entry.name);
        if (entry.group) {
            const FieldValues children = entry.children();
            // A whole group is dropped when its own FieldID is the join's field; passing 0 turns
            // this off, since the test needs a nonzero id.
            if (leaveOutFieldId != 0 && children.value("FieldID").toInt() == leaveOutFieldId)
                continue;
            // Children carry the group name as prefix, e.g. "ExtendedAttribute.Value=..."; groups
            // with the same name give lines with the same prefix, and matching is then by text
            // alone.
            values << keptValues(children, leaveOutFieldId, name + QLatin1Char('.'));
        } else if (!Identifiers.contains(QString::fromUtf8(entry.name))) {
            values << name + QLatin1Char('=') + entry.text();
        }
    }
    return values;
}

QStringList taskValues(const Task &task, int leaveOutFieldId)
{
    // Predecessors and assignments enter this list only as counts; each assignment adds its own
    // lines below.
    QStringList values{
        QStringLiteral("Name=") + task.name,
        QStringLiteral("Duration=%1").arg(task.duration.minutes),
        QStringLiteral("Estimated=%1").arg(task.duration.estimated),
        QStringLiteral("Start=") + task.start.toString(Qt::ISODate),
        QStringLiteral("Finish=") + task.finish.toString(Qt::ISODate),
        QStringLiteral("OutlineLevel=%1").arg(task.outlineLevel),
        QStringLiteral("ConstraintType=%1").arg(int(task.constraintType)),
        QStringLiteral("ConstraintDate=") + task.constraintDate.toString(Qt::ISODate),
        QStringLiteral("PercentComplete=%1").arg(task.percentComplete),
        QStringLiteral("Milestone=%1").arg(task.milestone),
        QStringLiteral("Manual=%1").arg(task.manual),
        QStringLiteral("ActualStart=") + task.actualStart.toString(Qt::ISODate),
        QStringLiteral("ActualFinish=") + task.actualFinish.toString(Qt::ISODate),
        QStringLiteral("Predecessors=%1").arg(task.predecessors.size()),
        QStringLiteral("Assignments=%1").arg(task.assignments.size()),
    };
    for (const planhost::Assignment &assignment : task.assignments) {
        values << QStringLiteral("Assignment=%1 %2").arg(assignment.units).arg(assignment.work);
        values << keptValues(assignment.fields, 0, QStringLiteral("Assignment."));
    }
    values << keptValues(task.fields, leaveOutFieldId);
    return values;
}

} // namespace

JoinedPlanCheck checkJoinedPlan(const QList<QPair<QString, Project>> &sources, Project joined)
{
    JoinedPlanCheck check;
    // When this is 0, every task is reported as lacking its Source file.
    const int sourceField = planhost::PlanMerge::sourceFileDefinition(joined).value("FieldID").toInt();
    // Before calculation, the values as the sources had them.
    QList<int> joinedRows;
    // Rows are listed from the uncalculated plan, and the same index is then used to read
    // calculated.
    for (int row = 0; row < joined.taskCount(); ++row) {
        if (!joined.task(row).blank)
            joinedRows << row;
    }
    // Calculation runs on a copy, so made values come from the plan as saved.
    Project calculated = joined;
    planhost::Scheduler::calculate(calculated);

    int next = 0;
    for (const auto &[fileName, plan] : sources) {
        Project own = plan;
        // Each source is calculated on its own to give its home dates.
        planhost::Scheduler::calculate(own);
        for (int row = 0; row < plan.taskCount(); ++row) {
            if (plan.task(row).blank)
                continue;
            ++check.tasks;
            const QString where = QStringLiteral("%1 row %2 \"%3\"").arg(fileName).arg(row + 1).arg(plan.task(row).name);
            // next is not advanced here, so once joined runs out every later source task is also a
            // miss.
            if (next >= joinedRows.size()) {
                check.misses << where + QStringLiteral(": not in the joined plan");
                continue;
            }
            // next runs across sources, so the second source's first task pairs with the joined
            // row after the first source's last.
            const int joinedRow = joinedRows.at(next++);
            Task made = joined.task(joinedRow);
            // A later plan's free task is held at its own start, by rule.
            if (plan.task(row).constraintType == planhost::ConstraintType::AsSoonAsPossible
                && made.constraintType == planhost::ConstraintType::StartNoEarlierThan && made.constraintDate == plan.scheduleStart()) {
                // The source's constraint is put back on the copy so the constraint values compare
                // equal; the task is counted in held.
                ++check.held;
                made.constraintType = plan.task(row).constraintType;
                made.constraintDate = plan.task(row).constraintDate;
            }
            QStringList lost;
            const QStringList theirs = taskValues(plan.task(row), 0);
            // The join's own field group is left out of ours; it is checked separately below.
            QStringList ours = taskValues(made, sourceField);
            // Each match is removed from ours, so repeats must match one for one: "Assignment=1
            // 480" twice in theirs but once in ours gives one kept and one lost.
            for (const QString &value : theirs) {
                ++check.values;
                if (const qsizetype at = ours.indexOf(value); at >= 0) {
                    ++check.valuesKept;
                    ours.removeAt(at);
                } else {
                    lost << value;
                }
            }
            bool named = false;
            // named is true if any ExtendedAttribute carries the source FieldID with Value equal
            // to the file name.
            for (const FieldValues &value : made.fields.groups("ExtendedAttribute"))
                named = named || (value.value("FieldID").toInt() == sourceField && value.value("Value") == fileName);
            if (sourceField == 0 || !named)
                lost << QStringLiteral("\"Source file\" is not %1").arg(fileName);
            const Task &home = own.task(row);
            const Task &there = calculated.task(joinedRow);
            // The source row's own calculated dates are compared with the calculated joined row.
            const bool landed = home.start == there.start && home.finish == there.finish;
            if (landed)
                ++check.landed;
            else
                lost.prepend(QStringLiteral("calculated %1, at home %2").arg(dates(there), dates(home)));
            if (!lost.isEmpty())
                check.misses << where + QStringLiteral(": ") + lost.join(QStringLiteral("; "));
        }
    }
    return check;
}

} // namespace vantor::test
