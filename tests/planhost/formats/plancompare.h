/*
 * Turns two readings of one plan into a list of readable mismatch messages, and lets a test print
 * one task field as text. differences walks both projects' task slots in step by row index and
 * turns every field into a string first. A local lambda compares those strings and records a
 * message only when they differ. A mismatch in slot count returns one message at once, because the
 * rows could not be paired. fieldText maps a short field name to the same kinds of text. Both read
 * tasks only through Project::task and its text helpers, so every row they are given must be below
 * taskCount.
 */
#pragma once

// Comparing two readings of the same plan, task by task, naming the file and
// the task in every difference.
#include "project.h"

#include <QString>
#include <QStringList>

namespace plancompare {

// Sets how much of each date differences compares: Exact formats to the second, and DayOnly drops
// the time of day.
enum class Dates {
    Exact,   // both files carry times
    DayOnly, // one of them is MPX with dates only
};

// The differences between two projects' task slots (empty when they agree):
// IDs, unique IDs, blank rows, names, outline levels, durations and their
// text, dates, predecessor text, resource names, constraints, percent
// complete, summary and milestone flags; the estimated flag too unless
// compareEstimated is false (MPX has no estimated marker).
inline QStringList differences(const QString &label, const planhost::Project &expected,
                               const planhost::Project &actual, Dates dates, bool compareEstimated)
{
    using namespace planhost;
    // Collects the messages; an empty list on return means the two projects agree.
    QStringList found;
    // The message names the task by the expected project's ID, so a row whose IDs differ is still
    // reported under the expected one. For example, label "a.mpx", ID 3 and names "X" against "Y"
    // give: a.mpx, task ID 3: name is "Y", expected "X".
    auto differ = [&](int row, const char *what, const QString &want, const QString &got) {
        if (want != got)
            found << QStringLiteral("%1, task ID %2: %3 is \"%4\", expected \"%5\"")
                         .arg(label)
                         .arg(expected.task(row).id)
                         .arg(QString::fromLatin1(what), got, want);
    };
    // Rows are paired by index, so unequal counts make any pairing meaningless; returning here
    // also keeps task(row) from going past the shorter project.
    if (expected.taskCount() != actual.taskCount()) {
        found << QStringLiteral("%1: %2 task slots, expected %3").arg(label).arg(actual.taskCount()).arg(expected.taskCount());
        return found;
    }
    // With the day-only format, 2014-10-31 08:00 and 2014-10-31 00:00 both print as 2014-10-31 and
    // compare equal.
    const QString dateFormat = dates == Dates::Exact ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd");
    for (int row = 0; row < expected.taskCount(); ++row) {
        const Task &want = expected.task(row);
        const Task &got = actual.task(row);
        differ(row, "ID", QString::number(want.id), QString::number(got.id));
        differ(row, "unique ID", QString::number(want.uid), QString::number(got.uid));
        differ(row, "blank", QString::number(want.blank), QString::number(got.blank));
        // The blank flag is compared before this skip, so a blank row facing a non-blank one is
        // reported once and no further fields are compared for it.
        if (want.blank || got.blank)
            continue;
        differ(row, "name", want.name, got.name);
        differ(row, "outline level", QString::number(want.outlineLevel), QString::number(got.outlineLevel));
        // One decimal place hides differences below about 0.05 minute: 480.04 and 480.0 both print
        // as 480.0.
        differ(row, "duration minutes", QString::number(want.duration.minutes, 'f', 1),
               QString::number(got.duration.minutes, 'f', 1));
        const auto abbreviated = DurationText::Style::Abbreviated;
        // With compareEstimated the rendered abbreviated text and the estimated flag are compared;
        // without it only the unit is compared, as its enum integer.
        if (compareEstimated) {
            differ(row, "duration text", expected.durationText(row, abbreviated), actual.durationText(row, abbreviated));
            differ(row, "estimated", QString::number(want.estimated()), QString::number(got.estimated()));
        } else {
            differ(row, "duration unit", QString::number(int(want.duration.unit)), QString::number(int(got.duration.unit)));
        }
        differ(row, "start", want.start.toString(dateFormat), got.start.toString(dateFormat));
        differ(row, "finish", want.finish.toString(dateFormat), got.finish.toString(dateFormat));
        // Predecessors and resources are compared as each project's rendered text, so any
        // difference in the underlying links shows up as a text difference.
        differ(row, "predecessors", expected.predecessorsText(row, abbreviated), actual.predecessorsText(row, abbreviated));
        differ(row, "resource names", expected.resourceNamesText(row), actual.resourceNamesText(row));
        differ(row, "constraint type", QString::number(int(want.constraintType)), QString::number(int(got.constraintType)));
        differ(row, "constraint date", want.constraintDate.toString(dateFormat), got.constraintDate.toString(dateFormat));
        differ(row, "percent complete", QString::number(want.percentComplete), QString::number(got.percentComplete));
        differ(row, "summary", QString::number(want.summary), QString::number(got.summary));
        differ(row, "milestone", QString::number(want.milestone), QString::number(got.milestone));
    }
    return found;
}

// One value of a task as text, by a short field name (see the cases below).
inline QString fieldText(const planhost::Project &project, int row, const QString &field)
{
    using namespace planhost;
    // The task is looked up before the name is matched, so the row must be valid even for an
    // unknown field name.
    const Task &task = project.task(row);
    const auto abbreviated = DurationText::Style::Abbreviated;
    // The first matching name wins, and the names are matched case-sensitively.
    if (field == QLatin1String("uid"))
        return QString::number(task.uid);
    if (field == QLatin1String("blank"))
        return task.blank ? QStringLiteral("yes") : QStringLiteral("no");
    if (field == QLatin1String("duration"))
        return project.durationText(row, abbreviated);
    // Uses durationText's default style, where "duration" asks for the abbreviated one.
    if (field == QLatin1String("duration long"))
        return project.durationText(row);
    if (field == QLatin1String("predecessors"))
        return project.predecessorsText(row, abbreviated);
    if (field == QLatin1String("resources"))
        return project.resourceNamesText(row);
    // Start, finish and constraint dates print to the minute, unlike differences, which prints to
    // the second or the day.
    if (field == QLatin1String("start"))
        return task.start.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // The constraint type's name and its date, joined by one space.
    if (field == QLatin1String("constraint"))
        return constraintTypeText(task.constraintType) + u' '
               + task.constraintDate.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (field == QLatin1String("percent"))
        return QString::number(task.percentComplete);
    if (field == QLatin1String("level"))
        return QString::number(task.outlineLevel);
    if (field == QLatin1String("name"))
        return task.name;
    if (field == QLatin1String("finish"))
        return task.finish.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // Each flag is formatted as a number.
    if (field == QLatin1String("flags"))
        return QStringLiteral("summary %1 milestone %2 estimated %3").arg(task.summary).arg(task.milestone).arg(task.estimated());
    // An unknown name yields text rather than an error, so a misspelt field shows up in the
    // compared value.
    return QStringLiteral("unknown field ") + field;
}

} // namespace plancompare
