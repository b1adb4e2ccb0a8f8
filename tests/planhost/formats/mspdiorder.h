#pragma once

// The element order the desktop application requires of MSPDI files: every
// level is a sequence. Used to check what the writer saves.
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>

namespace mspdiorder {

// Children in schema order, for the elements the writer produces.
inline const QHash<QString, QStringList> &schemaOrder()
{
    static const QHash<QString, QStringList> order{
        {QStringLiteral("Project"),
         {"SaveVersion", "BuildNumber", "UID", "Name", "GUID", "Title", "Subject", "Category", "Company", "Manager",
          "Author", "CreationDate", "Revision", "LastSaved", "ScheduleFromStart", "StartDate", "FinishDate",
          "FYStartDate", "CriticalSlackLimit", "CurrencyDigits", "CurrencySymbol", "CurrencyCode",
          "CurrencySymbolPosition", "CalendarUID", "DefaultStartTime", "DefaultFinishTime", "MinutesPerDay",
          "MinutesPerWeek", "DaysPerMonth", "DefaultTaskType", "DurationFormat", "WorkFormat", "NewTasksEstimated",
          "OutlineCodes", "WBSMasks", "ExtendedAttributes", "Calendars", "Tasks", "Resources", "Assignments"}},
        {QStringLiteral("Calendar"), {"UID", "Name", "IsBaseCalendar", "IsBaselineCalendar", "BaseCalendarUID", "WeekDays", "Exceptions", "WorkWeeks"}},
        {QStringLiteral("Exception"),
         {"EnteredByOccurrences", "TimePeriod", "Occurrences", "Name", "Type", "Period", "DaysOfWeek", "MonthItem",
          "MonthPosition", "Month", "MonthDay", "DayWorking", "WorkingTimes"}},
        {QStringLiteral("WorkWeek"), {"TimePeriod", "Name", "WeekDays"}},
        {QStringLiteral("WeekDay"), {"DayType", "DayWorking", "TimePeriod", "WorkingTimes"}},
        {QStringLiteral("WorkingTime"), {"FromTime", "ToTime"}},
        {QStringLiteral("Task"),
         {"UID", "GUID", "ID", "Name", "Active", "Manual", "Type", "IsNull", "CreateDate", "Contact", "WBS",
          "WBSLevel", "OutlineNumber", "OutlineLevel", "Priority", "Start", "Finish", "Duration", "ManualStart",
          "ManualFinish", "ManualDuration", "DurationFormat", "FreeformDurationFormat", "Work", "Estimated",
          "Milestone", "Summary", "DisplayAsSummary", "Critical", "IsSubproject", "IsSubprojectReadOnly", "SubprojectName",
          "ExternalTask", "ExternalTaskProject", "EarlyStart", "EarlyFinish", "LateStart", "LateFinish", "StartVariance",
          "FinishVariance", "WorkVariance", "FreeSlack", "TotalSlack", "StartSlack", "FinishSlack", "FixedCost",
          "FixedCostAccrual", "PercentComplete", "PercentWorkComplete", "Cost", "OvertimeCost", "OvertimeWork",
          "ActualStart", "ActualFinish", "ActualDuration", "ConstraintType", "CalendarUID",
          "ConstraintDate", "Deadline", "Notes", "PredecessorLink"}},
        {QStringLiteral("PredecessorLink"),
         {"PredecessorUID", "Type", "CrossProject", "CrossProjectName", "LinkLag", "LagFormat"}},
        {QStringLiteral("Resource"), {"UID", "ID", "Name", "Type", "IsNull", "CalendarUID"}},
        {QStringLiteral("Assignment"), {"UID", "TaskUID", "ResourceUID", "PercentWorkComplete", "Units", "Work"}},
    };
    return order;
}

// Every place where an element's children leave schema order (or are not
// known to it); empty when the document keeps the order.
inline QStringList violations(const QByteArray &xml)
{
    QStringList found;
    QXmlStreamReader reader(xml);
    struct Level
    {
        QString name;
        int lastPosition = -1;
        QString lastChild;
    };
    QList<Level> stack;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QString name = reader.name().toString();
            if (!stack.isEmpty()) {
                Level &parent = stack.last();
                const auto order = schemaOrder().constFind(parent.name);
                if (order != schemaOrder().constEnd()) {
                    const int position = int(order->indexOf(name));
                    if (position < 0)
                        found << QStringLiteral("line %1: <%2> is not a child of <%3> here").arg(reader.lineNumber()).arg(name, parent.name);
                    else if (position < parent.lastPosition)
                        found << QStringLiteral("line %1: <%2> after <%3> in <%4>").arg(reader.lineNumber()).arg(name, parent.lastChild, parent.name);
                    else if (position == parent.lastPosition && name != QLatin1String("PredecessorLink"))
                        found << QStringLiteral("line %1: <%2> twice in <%3>").arg(reader.lineNumber()).arg(name, parent.name);
                    parent.lastPosition = std::max(parent.lastPosition, position);
                    parent.lastChild = name;
                }
            }
            stack << Level{name, -1, QString()};
        } else if (reader.isEndElement()) {
            stack.removeLast();
        }
    }
    if (reader.hasError())
        found << QStringLiteral("not well-formed: %1").arg(reader.errorString());
    return found;
}

} // namespace mspdiorder
