/*
 * Converts between typed text and the task fields a user edits, in both directions. editText gives
 * the text an editor starts with, and set parses typed text into a task, throwing vantor::Failure
 * with a readable message on bad input. Dates are read by parseDate and written by dateText in the
 * C locale. A typed start or finish on an automatically scheduled task is held with a date
 * constraint so that a later calculation keeps it. Durations, predecessors and resource names are
 * parsed by Project and DurationText.
 */
#include "taskfieldtext.h"

#include "failure.h"
#include "taskrules.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace planhost {

namespace {

// Every refusal is an InvalidArgument failure. [[noreturn]] lets callers such as
// parseConstraintType end without a return after it.
[[noreturn]] void refuse(const QString &why)
{
    throw vantor::Failure(vantor::errors::InvalidArgument, why);
}

// A default time of day for a date typed without one, when the task had no date.
constexpr int DefaultStartHour = 8;

// Initials for each constraint type, matched without regard to case alongside the type's full
// name.
const struct
{
    ConstraintType type;
    const char *initials;
} constraintInitials[] = {
    {ConstraintType::AsSoonAsPossible, "ASAP"},     {ConstraintType::AsLateAsPossible, "ALAP"},
    {ConstraintType::MustStartOn, "MSO"},           {ConstraintType::MustFinishOn, "MFO"},
    {ConstraintType::StartNoEarlierThan, "SNET"},   {ConstraintType::StartNoLaterThan, "SNLT"},
    {ConstraintType::FinishNoEarlierThan, "FNET"},  {ConstraintType::FinishNoLaterThan, "FNLT"},
};

} // namespace

QString TaskFieldText::title(Field field)
{
    switch (field) {
    case Field::Name: return QStringLiteral("Task Name");
    case Field::Duration: return QStringLiteral("Duration");
    case Field::Start: return QStringLiteral("Start");
    case Field::Finish: return QStringLiteral("Finish");
    case Field::Predecessors: return QStringLiteral("Predecessors");
    case Field::ResourceNames: return QStringLiteral("Resource Names");
    case Field::PercentComplete: return QStringLiteral("% Complete");
    case Field::ConstraintType: return QStringLiteral("Constraint Type");
    case Field::ConstraintDate: return QStringLiteral("Constraint Date");
    }
    // This is reached only by a value outside the enum.
    return {};
}

QString TaskFieldText::dateText(const QDateTime &moment)
{
    // The C locale keeps weekday names and digits independent of the user's locale. An invalid
    // moment gives an empty string.
    return moment.isValid() ? QLocale::c().toString(moment, QStringLiteral("ddd yyyy-MM-dd")) : QString();
}

QDateTime TaskFieldText::parseDate(const QString &text, const QDateTime &fallback)
{
    // An optional weekday (ignored: the date says which day it is), the
    // date, an optional time.
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*(?:[A-Za-z]{2,9}\.?,?\s+)?(\d{4})-(\d{1,2})-(\d{1,2})(?:\s+(\d{1,2}):(\d{2}))?\s*$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        refuse(QStringLiteral("\"%1\" is not a date: type it as year-month-day, such as 2024-03-04.").arg(text.trimmed()));
    const int year = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    const int day = match.captured(3).toInt();
    const QDate date(year, month, day);
    // The error message names the problem. Month 13 gives "there is no month 13". 2023-02-30 gives
    // "February 2023 has no day 30".
    if (!date.isValid()) {
        if (month < 1 || month > 12)
            refuse(QStringLiteral("\"%1\" is not a date: there is no month %2.").arg(text.trimmed()).arg(month));
        refuse(QStringLiteral("\"%1\" is not a date: %2 has no day %3.")
                   .arg(text.trimmed(), QLocale::c().toString(QDate(year, month, 1), QStringLiteral("MMMM yyyy")))
                   .arg(day));
    }
    // Without a typed time, the fallback's time of day is kept, or 08:00 when there is no fallback
    // date.
    QTime time = fallback.isValid() ? fallback.time() : QTime(DefaultStartHour, 0);
    if (match.hasCaptured(4)) {
        time = QTime(match.captured(4).toInt(), match.captured(5).toInt());
        // The pattern allows hours up to 99 and minutes up to 99, so values such as 25:00 or 10:60
        // are caught here.
        if (!time.isValid())
            refuse(QStringLiteral("\"%1\" is not a time of day.").arg(match.captured(4) + u':' + match.captured(5)));
    }
    return QDateTime(date, time);
}

ConstraintType TaskFieldText::parseConstraintType(const QString &text)
{
    // simplified() collapses runs of spaces, so "must  start   on" still matches. A number is
    // tried first, and only codes that isConstraintTypeCode accepts are used.
    const QString typed = text.simplified();
    bool isNumber = false;
    const int code = typed.toInt(&isNumber);
    if (isNumber && isConstraintTypeCode(code))
        return ConstraintType(code);
    for (const auto &entry : constraintInitials) {
        if (typed.compare(QLatin1String(entry.initials), Qt::CaseInsensitive) == 0
            || typed.compare(constraintTypeText(entry.type), Qt::CaseInsensitive) == 0)
            return entry.type;
    }
    refuse(QStringLiteral("\"%1\" is not a constraint type: use a name such as \"Must Start On\" or its initials (MSO).")
               .arg(typed));
}

QString TaskFieldText::editText(const Project &project, int row, Field field)
{
    const Task &task = project.task(row);
    if (task.blank)
        return {};
    switch (field) {
    case Field::Name: return task.name;
    case Field::Duration: return project.durationText(row);
    case Field::Start: return dateText(task.start);
    case Field::Finish: return dateText(task.finish);
    case Field::Predecessors: return project.predecessorsText(row);
    case Field::ResourceNames: return project.resourceNamesText(row);
    case Field::PercentComplete: return QString::number(task.percentComplete);
    case Field::ConstraintType: return constraintTypeText(task.constraintType);
    // The constraint date is shown only for types that use one. Otherwise the cell starts empty.
    case Field::ConstraintDate: return constraintNeedsDate(task.constraintType) ? dateText(task.constraintDate) : QString();
    }
    return {};
}

namespace {

// A typed date of an automatically scheduled task is held by a constraint,
// as the desktop plan application does, so that the next calculation keeps
// it instead of putting the task back where its links alone would; a
// constraint of a date of its own stays.
void holdTypedDate(Task &task, ConstraintType type, const QDateTime &date)
{
    // The date is held only for automatically scheduled, non-summary tasks that have no dated
    // constraint yet, so an existing dated constraint is never replaced.
    if (task.manual || task.summary || constraintNeedsDate(task.constraintType))
        return;
    task.constraintType = type;
    task.constraintDate = date;
}

} // namespace

void TaskFieldText::set(Project &project, int row, Field field, const QString &text)
{
    // The message uses the row's id, not the row index.
    if (project.task(row).blank)
        refuse(QStringLiteral("Row %1 is a blank row: it holds no task.").arg(project.task(row).id));
    const Task &task = project.task(row);
    switch (field) {
    case Field::Name:
        project.taskAt(row).name = text;
        return;
    case Field::Duration: {
        const DurationValue duration = DurationText::parse(text, project.workTime(), project.defaultDurationUnit());
        if (duration.minutes < 0)
            refuse(QStringLiteral("\"%1\" is not a duration: a duration cannot be negative.").arg(text.trimmed()));
        project.taskAt(row).duration = duration;
        return;
    }
    case Field::Start: {
        const QDateTime start = parseDate(text, task.start);
        Task &changed = project.taskAt(row);
        // A task keeps its length when it moves.
        if (changed.start.isValid() && changed.finish.isValid())
            changed.finish = changed.finish.addSecs(changed.start.secsTo(start));
        changed.start = start;
        holdTypedDate(changed, ConstraintType::StartNoEarlierThan, start);
        return;
    }
    case Field::Finish: {
        // Without a finish, the start's time of day is used for a typed finish date that has no
        // time.
        const QDateTime finish = parseDate(text, task.finish.isValid() ? task.finish : task.start);
        if (task.start.isValid() && finish < task.start)
            refuse(QStringLiteral("The finish %1 is before the start %2.").arg(dateText(finish), dateText(task.start)));
        project.taskAt(row).finish = finish;
        holdTypedDate(project.taskAt(row), ConstraintType::FinishNoEarlierThan, finish);
        return;
    }
    case Field::Predecessors:
        project.setPredecessorsText(row, text);
        return;
    case Field::ResourceNames:
        project.setResourceNamesText(row, text);
        return;
    case Field::PercentComplete: {
        // A trailing % and the spaces around the number are dropped, so "50 %" is read as 50. The
        // value is rounded half away from zero, so 33.5 becomes 34.
        QString number = text.trimmed();
        if (number.endsWith(u'%'))
            number.chop(1);
        bool ok = false;
        const double percent = number.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(percent) || percent < 0 || percent > 100)
            refuse(QStringLiteral("\"%1\" is not a percentage from 0 to 100.").arg(text.trimmed()));
        project.taskAt(row).percentComplete = int(std::lround(percent));
        return;
    }
    case Field::ConstraintType: {
        Task &changed = project.taskAt(row);
        changed.constraintType = parseConstraintType(text);
        // This runs after the type is set, so the change of type can affect the rest of the task.
        TaskRules::constraintTypeChanged(changed);
        return;
    }
    case Field::ConstraintDate: {
        Task &changed = project.taskAt(row);
        // Clearing the date also clears the constraint, because as soon as possible is the type
        // that needs no date.
        if (text.trimmed().isEmpty()) {
            changed.constraintDate = {};
            changed.constraintType = ConstraintType::AsSoonAsPossible;
            return;
        }
        const QDateTime date = parseDate(text, changed.constraintDate.isValid() ? changed.constraintDate : changed.start);
        // A date needs a type that uses it: "start no earlier than" unless another is set.
        if (!constraintNeedsDate(changed.constraintType))
            changed.constraintType = ConstraintType::StartNoEarlierThan;
        changed.constraintDate = date;
        return;
    }
    }
}

} // namespace planhost
