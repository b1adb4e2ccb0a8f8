/*
 * Reads an XML document and reports where an element's children break the child order listed for
 * that element's name, for checking files the writer saves. schemaOrder() maps a parent name to
 * its allowed children in order, repeats() names the children that may come several times in a
 * row, and violations() walks the document once with a stack of open elements, comparing each
 * child's place in its parent's list with the furthest place already reached. Children of elements
 * not listed in schemaOrder(), such as the contents of "Tasks" or "Calendars", and the root
 * element itself, are not checked.
 */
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
    // Built once on the first call and shared by all later calls; a child's index in its parent's
    // list is the place violations() compares.
    static const QHash<QString, QStringList> order{
        {QStringLiteral("Project"),
         {"SaveVersion", "BuildNumber", "UID", "Name", "GUID", "Title", "Subject", "Category", "Company", "Manager",
          "Author", "CreationDate", "Revision", "LastSaved", "ScheduleFromStart", "StartDate", "FinishDate",
          "FYStartDate", "CriticalSlackLimit", "CurrencyDigits", "CurrencySymbol", "CurrencyCode",
          "CurrencySymbolPosition", "CalendarUID", "DefaultStartTime", "DefaultFinishTime", "MinutesPerDay",
          "MinutesPerWeek", "DaysPerMonth", "DefaultTaskType", "DefaultFixedCostAccrual", "DefaultStandardRate",
          "DefaultOvertimeRate", "DurationFormat", "WorkFormat", "EditableActualCosts", "HonorConstraints",
          "EarnedValueMethod", "InsertedProjectsLikeSummary", "MultipleCriticalPaths", "NewTasksEffortDriven",
          "NewTasksEstimated", "SplitsInProgressTasks", "SpreadActualCost", "SpreadPercentComplete",
          "TaskUpdatesResource", "FiscalYearStart", "WeekStartDay", "MoveCompletedEndsBack",
          "MoveRemainingStartsBack", "MoveRemainingStartsForward", "MoveCompletedEndsForward",
          "BaselineForEarnedValue", "AutoAddNewResourcesAndTasks", "StatusDate", "CurrentDate",
          "MicrosoftProjectServerURL", "Autolink", "NewTaskStartDate", "NewTasksAreManual", "DefaultTaskEVMethod",
          "ProjectExternallyEdited", "ExtendedCreationDate", "ActualsInSync", "RemoveFileProperties", "AdminProject",
          "UpdateManuallyScheduledTasksWhenEditingLinks", "KeepTaskOnNearestWorkingTimeWhenMadeAutoScheduled",
          "Views", "Filters", "Groups", "Tables", "Maps", "Reports", "Drawings", "DataLinks", "VBAProjects",
          "OutlineCodes", "WBSMasks", "ExtendedAttributes", "Calendars", "Tasks", "Resources", "Assignments"}},
        {QStringLiteral("Calendar"), {"UID", "GUID", "Name", "IsBaseCalendar", "IsBaselineCalendar", "BaseCalendarUID", "WeekDays", "Exceptions", "WorkWeeks"}},
        {QStringLiteral("Exception"),
         {"EnteredByOccurrences", "TimePeriod", "Occurrences", "Name", "Type", "Period", "DaysOfWeek", "MonthItem",
          "MonthPosition", "Month", "MonthDay", "DayWorking", "WorkingTimes"}},
        {QStringLiteral("WorkWeek"), {"TimePeriod", "Name", "WeekDays"}},
        {QStringLiteral("WeekDay"), {"DayType", "DayWorking", "TimePeriod", "WorkingTimes"}},
        {QStringLiteral("WorkingTime"), {"FromTime", "ToTime"}},
        {QStringLiteral("Task"),
         {"UID", "GUID", "ID", "Name", "Active", "Manual", "Type", "IsNull", "CreateDate", "Contact", "WBS",
          "WBSLevel", "OutlineNumber", "OutlineLevel", "Priority", "StartText", "FinishText", "DurationText",
          "Start", "Finish", "Duration", "ManualStart", "ManualFinish", "ManualDuration", "DurationFormat",
          "FreeformDurationFormat", "Work", "Stop", "Resume", "ResumeValid", "EffortDriven", "Recurring",
          "OverAllocated", "Estimated", "Milestone", "Summary", "DisplayAsSummary", "Critical", "IsSubproject",
          "IsSubprojectReadOnly", "SubprojectName", "ExternalTask", "ExternalTaskProject", "EarlyStart",
          "EarlyFinish", "LateStart", "LateFinish", "StartVariance", "FinishVariance", "WorkVariance", "FreeSlack",
          "TotalSlack", "StartSlack", "FinishSlack", "FixedCost", "FixedCostAccrual", "PercentComplete",
          "PercentWorkComplete", "Cost", "OvertimeCost", "OvertimeWork", "ActualStart", "ActualFinish",
          "ActualDuration", "ActualCost", "ActualOvertimeCost", "ActualWork", "ActualOvertimeWork", "RegularWork",
          "RemainingDuration", "RemainingCost", "RemainingWork", "RemainingOvertimeCost", "RemainingOvertimeWork",
          "ACWP", "CV", "ConstraintType", "CalendarUID", "ConstraintDate", "Deadline", "LevelAssignments",
          "LevelingCanSplit", "LevelingDelay", "LevelingDelayFormat", "PreLeveledStart", "PreLeveledFinish",
          "Hyperlink", "HyperlinkAddress", "HyperlinkSubAddress", "IgnoreResourceCalendar", "Notes", "HideBar",
          "Rollup", "BCWS", "BCWP", "PhysicalPercentComplete", "EarnedValueMethod", "PredecessorLink",
          "ActualWorkProtected", "ActualOvertimeWorkProtected", "IsPublished", "StatusManager", "CommitmentStart",
          "CommitmentFinish", "CommitmentType", "ExtendedAttribute", "Baseline", "OutlineCode", "TimephasedData"}},
        {QStringLiteral("PredecessorLink"),
         {"PredecessorUID", "Type", "CrossProject", "CrossProjectName", "LinkLag", "LagFormat"}},
        {QStringLiteral("Resource"),
         {"UID", "GUID", "ID", "Name", "Type", "IsNull", "Initials", "Phonetics", "NTAccount", "MaterialLabel",
          "Code", "Group", "WorkGroup", "EmailAddress", "Hyperlink", "HyperlinkAddress", "HyperlinkSubAddress",
          "MaxUnits", "PeakUnits", "OverAllocated", "AvailableFrom", "AvailableTo", "Start", "Finish", "CanLevel",
          "AccrueAt", "Work", "RegularWork", "OvertimeWork", "ActualWork", "RemainingWork", "ActualOvertimeWork",
          "RemainingOvertimeWork", "PercentWorkComplete", "StandardRate", "StandardRateFormat", "Cost",
          "OvertimeRate", "OvertimeRateFormat", "OvertimeCost", "CostPerUse", "ActualCost", "ActualOvertimeCost",
          "RemainingCost", "RemainingOvertimeCost", "WorkVariance", "CostVariance", "SV", "CV", "ACWP",
          "CalendarUID", "Notes", "BCWS", "BCWP", "IsGeneric", "IsInactive", "IsEnterprise", "BookingType",
          "ActualWorkProtected", "ActualOvertimeWorkProtected", "ActiveDirectoryGUID", "CreationDate", "CostCenter",
          "IsCostResource", "AssnOwner", "AssnOwnerGuid", "IsBudget", "ExtendedAttribute", "Baseline", "OutlineCode",
          "AvailabilityPeriods", "Rates", "TimephasedData"}},
        {QStringLiteral("Assignment"),
         {"UID", "GUID", "TaskUID", "ResourceUID", "PercentWorkComplete", "ActualCost", "ActualFinish",
          "ActualOvertimeCost", "ActualOvertimeWork", "ActualStart", "ActualWork", "ACWP", "Confirmed", "Cost",
          "CostRateTable", "RateScale", "CostVariance", "CV", "Delay", "Finish", "FinishVariance", "Hyperlink",
          "HyperlinkAddress", "HyperlinkSubAddress", "WorkVariance", "HasFixedRateUnits", "FixedMaterial",
          "LevelingDelay", "LevelingDelayFormat", "LinkedFields", "Milestone", "Notes", "Overallocated",
          "OvertimeCost", "OvertimeWork", "PeakUnits", "RegularWork", "RemainingCost", "RemainingOvertimeCost",
          "RemainingOvertimeWork", "RemainingWork", "ResponsePending", "Start", "Stop", "Resume", "StartVariance",
          "Summary", "SV", "Units", "UpdateNeeded", "VAC", "Work", "WorkContour", "BCWS", "BCWP", "BookingType",
          "ActualWorkProtected", "ActualOvertimeWorkProtected", "CreationDate", "AssnOwner", "AssnOwnerGuid",
          "BudgetCost", "BudgetWork", "ExtendedAttribute", "Baseline", "TimephasedData"}},
    };
    // A reference to the static, so callers neither copy nor own it.
    return order;
}

// The children a part may hold many of.
inline const QStringList &repeats()
{
    // Consulted only when a child holds the same place as the one before it: two PredecessorLink
    // elements in a row pass, two Name elements are reported.
    static const QStringList names{"PredecessorLink", "ExtendedAttribute", "Baseline", "OutlineCode", "TimephasedData"};
    return names;
}

// Every place where an element's children leave schema order (or are not
// known to it); empty when the document keeps the order.
inline QStringList violations(const QByteArray &xml)
{
    // Messages in document order, followed by a parse error if there is one.
    QStringList found;
    QXmlStreamReader reader(xml);
    // One entry per open element, holding what its later children are compared with.
    struct Level
    {
        QString name;
        // Starts at -1 so that any listed child, even the one at place 0, may come first.
        int lastPosition = -1;
        // Named in the out-of-order message as the element that came before.
        QString lastChild;
    };
    QList<Level> stack;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QString name = reader.name().toString();
            // The root element has no parent to check it against.
            if (!stack.isEmpty()) {
                Level &parent = stack.last();
                const auto order = schemaOrder().constFind(parent.name);
                // Parents without a listed order are pushed below but their children pass
                // unchecked.
                if (order != schemaOrder().constEnd()) {
                    // Example in a Task: Start sits at place 18 and Name at place 3, so Name after
                    // Start gives "<Name> after <Start> in <Task>".
                    const int position = int(order->indexOf(name));
                    if (position < 0)
                        found << QStringLiteral("line %1: <%2> is not a child of <%3> here").arg(reader.lineNumber()).arg(name, parent.name);
                    else if (position < parent.lastPosition)
                        found << QStringLiteral("line %1: <%2> after <%3> in <%4>").arg(reader.lineNumber()).arg(name, parent.lastChild, parent.name);
                    else if (position == parent.lastPosition && !repeats().contains(name))
                        found << QStringLiteral("line %1: <%2> twice in <%3>").arg(reader.lineNumber()).arg(name, parent.name);
                    // Keeping the furthest place means one misplaced child does not lower the bar:
                    // after Name at 3 follows Start at 18, Duration at 20 still passes.
                    parent.lastPosition = std::max(parent.lastPosition, position);
                    parent.lastChild = name;
                }
            }
            // Every element is pushed, checked or not, so each end element pops its own entry.
            stack << Level{name, -1, QString()};
        } else if (reader.isEndElement()) {
            stack.removeLast();
        }
    }
    // The reader stops at the first error, so the message goes after whatever order messages were
    // found before it.
    if (reader.hasError())
        found << QStringLiteral("not well-formed: %1").arg(reader.errorString());
    // An empty list means the document parsed fully and every checked child came in order.
    return found;
}

} // namespace mspdiorder
