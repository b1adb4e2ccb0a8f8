/*
 * Loads an MSPDI twin with the program's own reader and compares a plan read from a binary sample
 * against it, returning one readable line per differing field. Every field is turned into text on
 * both sides and compared as strings, with a small local helper for dates, links and resource
 * names. Tasks are matched by row position, not by UID. The Allowances flags remove whole groups
 * of fields from the check.
 */
#include "twinplan.h"

#include "mspdireader.h"

#include <QFile>
#include <cmath>
#include <stdexcept>

namespace vantor::test {

using namespace planhost;

namespace {

// Invalid dates become "(none)", so two missing dates agree, while a missing date against a set
// one is reported.
QString show(const QDateTime &value)
{
    return value.isValid() ? value.toString(Qt::ISODate) : QStringLiteral("(none)");
}

// Links keep the task's predecessor order, so the same links in another order count as a
// difference.
QString linksText(const Task &task)
{
    QStringList parts;
    for (const TaskLink &link : task.predecessors)
        parts << QStringLiteral("%1 %2 %3min unit %4")
                     .arg(link.predecessorUid)
                     .arg(linkTypeText(link.type))
                     .arg(link.lag)
                     .arg(int(link.lagUnit));
    return parts.join(QStringLiteral("; "));
}

// A UID with no matching resource is shown as "?" followed by the UID, so the name lists can still
// be compared without a null resource.
QString resourceNames(const Project &project, const Task &task)
{
    QStringList names;
    for (const Assignment &assignment : task.assignments) {
        const Resource *resource = project.resourceByUid(assignment.resourceUid);
        names << (resource ? resource->name : QStringLiteral("?%1").arg(assignment.resourceUid));
    }
    return names.join(QLatin1Char(','));
}

} // namespace

Project readTwin(const QString &path)
{
    QFile file(path);
    // Only a failed open throws here; errors from the reader itself pass through unchanged.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the twin " + path.toStdString());
    return MspdiReader::read(file.readAll(), path);
}

QStringList compareWithTwin(const Project &read, const Project &twin, const Allowances &allowances,
                            const QString &fileLabel)
{
    QStringList differences;
    const Project &expected = twin;
    // Records only mismatches, formatted like: sample.mpp: row 3 (task UID 7): name: read "A",
    // twin "B".
    const auto differ = [&](const QString &where, const QString &field, const QString &got, const QString &want) {
        if (got != want)
            differences << QStringLiteral("%1: %2: %3: read \"%4\", twin \"%5\"")
                               .arg(fileLabel, where, field, got, want);
    };
    differ(QStringLiteral("project"), QStringLiteral("minutes per day"),
           QString::number(read.workTime().minutesPerDay), QString::number(expected.workTime().minutesPerDay));
    differ(QStringLiteral("project"), QStringLiteral("minutes per week"),
           QString::number(read.workTime().minutesPerWeek), QString::number(expected.workTime().minutesPerWeek));
    differ(QStringLiteral("project"), QStringLiteral("task slots"),
           QString::number(read.taskCount()), QString::number(expected.taskCount()));

    // Stops at the shorter task list, so extra rows show up only through the task slots line
    // above.
    for (int row = 0; row < std::min(read.taskCount(), expected.taskCount()); ++row) {
        const Task &got = read.task(row);
        const Task &want = expected.task(row);
        // Rows are numbered from one, and the UID comes from the twin's task, so the label still
        // names the expected task when the UIDs differ.
        const QString where = QStringLiteral("row %1 (task UID %2)").arg(row + 1).arg(want.uid);
        const auto field = [&](const char *name, const auto &a, const auto &b) {
            differ(where, QString::fromLatin1(name), a, b);
        };
        field("UID", QString::number(got.uid), QString::number(want.uid));
        field("ID", QString::number(got.id), QString::number(want.id));
        field("blank row", QString::number(got.blank), QString::number(want.blank));
        // A blank row on either side is checked only for UID, ID and the blank flag.
        if (got.blank || want.blank)
            continue;
        field("name", got.name, want.name);
        field("outline level", QString::number(got.outlineLevel), QString::number(want.outlineLevel));
        field("start", show(got.start), show(want.start));
        field("finish", show(got.finish), show(want.finish));
        // Durations within 0.05 minutes agree: 480.03 against 480 passes, 480.1 does not.
        if (std::abs(got.duration.minutes - want.duration.minutes) > 0.05)
            field("duration minutes", QString::number(got.duration.minutes), QString::number(want.duration.minutes));
        field("duration unit", QString::number(int(got.duration.unit)), QString::number(int(want.duration.unit)));
        field("estimated", QString::number(got.duration.estimated), QString::number(want.duration.estimated));
        // The start allowance is judged on the read task alone: a Start No Earlier Than constraint
        // dated exactly at its own start skips both constraint fields.
        const bool allowConstraint = allowances.constraints
                                     || (allowances.startConstraints
                                         && got.constraintType == ConstraintType::StartNoEarlierThan
                                         && got.constraintDate == got.start);
        if (!allowConstraint) {
            field("constraint type", QString::number(int(got.constraintType)), QString::number(int(want.constraintType)));
            field("constraint date", show(got.constraintDate), show(want.constraintDate));
        }
        field("early start", show(got.earlyStart), show(want.earlyStart));
        field("early finish", show(got.earlyFinish), show(want.earlyFinish));
        field("percent complete", QString::number(got.percentComplete), QString::number(want.percentComplete));
        field("actual start", show(got.actualStart), show(want.actualStart));
        // Other constraints move the late dates with them.
        if (!allowances.constraints) {
            field("late start", show(got.lateStart), show(want.lateStart));
            field("late finish", show(got.lateFinish), show(want.lateFinish));
        }
        field("summary", QString::number(got.summary), QString::number(want.summary));
        field("milestone", QString::number(got.milestone), QString::number(want.milestone));
        if (!allowances.critical)
            field("critical", QString::number(got.critical), QString::number(want.critical));
        field("links", linksText(got), linksText(want));
        // Each side looks up names in its own project, since resource UIDs may map differently in
        // the two files.
        field("resource names", resourceNames(read, got), resourceNames(expected, want));
    }
    return differences;
}

} // namespace vantor::test
