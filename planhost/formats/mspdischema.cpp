/*
 * Answers, for each part of a plan, three questions about a child element's name: its place among
 * its siblings, whether the writer makes it from the model, and what default it has. The constant
 * name arrays below are the source. table() merges one part's order list, written list and
 * defaults into a single NameTable of Element entries. partTable() builds all six tables once and
 * keeps them. Every lookup (element, rank, isWritten, isDefault) goes through that cached table,
 * while names() reads the arrays directly.
 */
#include "mspdischema.h"

#include "nametable.h"

#include <algorithm>
#include <iterator>

namespace planhost {

namespace {

using namespace std::string_view_literals;

// Each part's children in the order the application writes them (its 2010
// and later files; older files write a subset in the same order).
constexpr std::string_view ProjectOrder[] = {
    "SaveVersion"sv, "BuildNumber"sv, "UID"sv, "Name"sv, "GUID"sv, "Title"sv, "Subject"sv, "Category"sv, "Company"sv,
    "Manager"sv, "Author"sv, "CreationDate"sv, "Revision"sv, "LastSaved"sv, "ScheduleFromStart"sv, "StartDate"sv,
    "FinishDate"sv, "FYStartDate"sv, "CriticalSlackLimit"sv, "CurrencyDigits"sv, "CurrencySymbol"sv, "CurrencyCode"sv,
    "CurrencySymbolPosition"sv, "CalendarUID"sv, "DefaultStartTime"sv, "DefaultFinishTime"sv, "MinutesPerDay"sv,
    "MinutesPerWeek"sv, "DaysPerMonth"sv, "DefaultTaskType"sv, "DefaultFixedCostAccrual"sv, "DefaultStandardRate"sv,
    "DefaultOvertimeRate"sv, "DurationFormat"sv, "WorkFormat"sv, "EditableActualCosts"sv, "HonorConstraints"sv,
    "EarnedValueMethod"sv, "InsertedProjectsLikeSummary"sv, "MultipleCriticalPaths"sv, "NewTasksEffortDriven"sv,
    "NewTasksEstimated"sv, "SplitsInProgressTasks"sv, "SpreadActualCost"sv, "SpreadPercentComplete"sv,
    "TaskUpdatesResource"sv, "FiscalYearStart"sv, "WeekStartDay"sv, "MoveCompletedEndsBack"sv,
    "MoveRemainingStartsBack"sv, "MoveRemainingStartsForward"sv, "MoveCompletedEndsForward"sv,
    "BaselineForEarnedValue"sv, "AutoAddNewResourcesAndTasks"sv, "StatusDate"sv, "CurrentDate"sv,
    "MicrosoftProjectServerURL"sv, "Autolink"sv, "NewTaskStartDate"sv, "NewTasksAreManual"sv,
    "DefaultTaskEVMethod"sv, "ProjectExternallyEdited"sv, "ExtendedCreationDate"sv, "ActualsInSync"sv,
    "RemoveFileProperties"sv, "AdminProject"sv, "UpdateManuallyScheduledTasksWhenEditingLinks"sv,
    "KeepTaskOnNearestWorkingTimeWhenMadeAutoScheduled"sv, "Views"sv, "Filters"sv, "Groups"sv, "Tables"sv,
    "Maps"sv, "Reports"sv, "Drawings"sv, "DataLinks"sv, "VBAProjects"sv, "OutlineCodes"sv, "WBSMasks"sv,
    "ExtendedAttributes"sv, "Calendars"sv, "Tasks"sv, "Resources"sv, "Assignments"sv,
};

// Shared by the Task and SummaryTask parts, so a summary row's children rank exactly as an
// ordinary task's do.
constexpr std::string_view TaskOrder[] = {
    "UID"sv, "GUID"sv, "ID"sv, "Name"sv, "Active"sv, "Manual"sv, "Type"sv, "IsNull"sv, "CreateDate"sv, "Contact"sv,
    "WBS"sv, "WBSLevel"sv, "OutlineNumber"sv, "OutlineLevel"sv, "Priority"sv, "StartText"sv, "FinishText"sv,
    "DurationText"sv, "Start"sv, "Finish"sv, "Duration"sv, "ManualStart"sv, "ManualFinish"sv, "ManualDuration"sv,
    "DurationFormat"sv, "FreeformDurationFormat"sv, "Work"sv, "Stop"sv, "Resume"sv, "ResumeValid"sv,
    "EffortDriven"sv, "Recurring"sv, "OverAllocated"sv, "Estimated"sv, "Milestone"sv, "Summary"sv,
    "DisplayAsSummary"sv, "Critical"sv, "IsSubproject"sv, "IsSubprojectReadOnly"sv, "SubprojectName"sv,
    "ExternalTask"sv, "ExternalTaskProject"sv, "EarlyStart"sv, "EarlyFinish"sv, "LateStart"sv, "LateFinish"sv,
    "StartVariance"sv, "FinishVariance"sv, "WorkVariance"sv, "FreeSlack"sv, "TotalSlack"sv, "StartSlack"sv,
    "FinishSlack"sv, "FixedCost"sv, "FixedCostAccrual"sv, "PercentComplete"sv, "PercentWorkComplete"sv, "Cost"sv,
    "OvertimeCost"sv, "OvertimeWork"sv, "ActualStart"sv, "ActualFinish"sv, "ActualDuration"sv, "ActualCost"sv,
    "ActualOvertimeCost"sv, "ActualWork"sv, "ActualOvertimeWork"sv, "RegularWork"sv, "RemainingDuration"sv,
    "RemainingCost"sv, "RemainingWork"sv, "RemainingOvertimeCost"sv, "RemainingOvertimeWork"sv, "ACWP"sv, "CV"sv,
    "ConstraintType"sv, "CalendarUID"sv, "ConstraintDate"sv, "Deadline"sv, "LevelAssignments"sv,
    "LevelingCanSplit"sv, "LevelingDelay"sv, "LevelingDelayFormat"sv, "PreLeveledStart"sv, "PreLeveledFinish"sv,
    "Hyperlink"sv, "HyperlinkAddress"sv, "HyperlinkSubAddress"sv, "IgnoreResourceCalendar"sv, "Notes"sv,
    "HideBar"sv, "Rollup"sv, "BCWS"sv, "BCWP"sv, "PhysicalPercentComplete"sv, "EarnedValueMethod"sv,
    "PredecessorLink"sv, "ActualWorkProtected"sv, "ActualOvertimeWorkProtected"sv, "IsPublished"sv,
    "StatusManager"sv, "CommitmentStart"sv, "CommitmentFinish"sv, "CommitmentType"sv, "ExtendedAttribute"sv,
    "Baseline"sv, "OutlineCode"sv, "TimephasedData"sv,
};

constexpr std::string_view ResourceOrder[] = {
    "UID"sv, "GUID"sv, "ID"sv, "Name"sv, "Type"sv, "IsNull"sv, "Initials"sv, "Phonetics"sv, "NTAccount"sv,
    "MaterialLabel"sv, "Code"sv, "Group"sv, "WorkGroup"sv, "EmailAddress"sv, "Hyperlink"sv, "HyperlinkAddress"sv,
    "HyperlinkSubAddress"sv, "MaxUnits"sv, "PeakUnits"sv, "OverAllocated"sv, "AvailableFrom"sv, "AvailableTo"sv,
    "Start"sv, "Finish"sv, "CanLevel"sv, "AccrueAt"sv, "Work"sv, "RegularWork"sv, "OvertimeWork"sv, "ActualWork"sv,
    "RemainingWork"sv, "ActualOvertimeWork"sv, "RemainingOvertimeWork"sv, "PercentWorkComplete"sv,
    "StandardRate"sv, "StandardRateFormat"sv, "Cost"sv, "OvertimeRate"sv, "OvertimeRateFormat"sv,
    "OvertimeCost"sv, "CostPerUse"sv, "ActualCost"sv, "ActualOvertimeCost"sv, "RemainingCost"sv,
    "RemainingOvertimeCost"sv, "WorkVariance"sv, "CostVariance"sv, "SV"sv, "CV"sv, "ACWP"sv, "CalendarUID"sv,
    "Notes"sv, "BCWS"sv, "BCWP"sv, "IsGeneric"sv, "IsInactive"sv, "IsEnterprise"sv, "BookingType"sv,
    "ActualWorkProtected"sv, "ActualOvertimeWorkProtected"sv, "ActiveDirectoryGUID"sv, "CreationDate"sv,
    "CostCenter"sv, "IsCostResource"sv, "AssnOwner"sv, "AssnOwnerGuid"sv, "IsBudget"sv, "ExtendedAttribute"sv,
    "Baseline"sv, "OutlineCode"sv, "AvailabilityPeriods"sv, "Rates"sv, "TimephasedData"sv,
};

constexpr std::string_view AssignmentOrder[] = {
    "UID"sv, "GUID"sv, "TaskUID"sv, "ResourceUID"sv, "PercentWorkComplete"sv, "ActualCost"sv, "ActualFinish"sv,
    "ActualOvertimeCost"sv, "ActualOvertimeWork"sv, "ActualStart"sv, "ActualWork"sv, "ACWP"sv, "Confirmed"sv,
    "Cost"sv, "CostRateTable"sv, "RateScale"sv, "CostVariance"sv, "CV"sv, "Delay"sv, "Finish"sv,
    "FinishVariance"sv, "Hyperlink"sv, "HyperlinkAddress"sv, "HyperlinkSubAddress"sv, "WorkVariance"sv,
    "HasFixedRateUnits"sv, "FixedMaterial"sv, "LevelingDelay"sv, "LevelingDelayFormat"sv, "LinkedFields"sv,
    "Milestone"sv, "Notes"sv, "Overallocated"sv, "OvertimeCost"sv, "OvertimeWork"sv, "PeakUnits"sv,
    "RegularWork"sv, "RemainingCost"sv, "RemainingOvertimeCost"sv, "RemainingOvertimeWork"sv, "RemainingWork"sv,
    "ResponsePending"sv, "Start"sv, "Stop"sv, "Resume"sv, "StartVariance"sv, "Summary"sv, "SV"sv, "Units"sv,
    "UpdateNeeded"sv, "VAC"sv, "Work"sv, "WorkContour"sv, "BCWS"sv, "BCWP"sv, "BookingType"sv,
    "ActualWorkProtected"sv, "ActualOvertimeWorkProtected"sv, "CreationDate"sv, "AssnOwner"sv, "AssnOwnerGuid"sv,
    "BudgetCost"sv, "BudgetWork"sv, "ExtendedAttribute"sv, "Baseline"sv, "TimephasedData"sv,
};

// Only a calendar's direct children have a rank here; nested names such as WeekDay get none.
constexpr std::string_view CalendarOrder[] = {
    "UID"sv, "GUID"sv, "Name"sv, "IsBaseCalendar"sv, "IsBaselineCalendar"sv, "BaseCalendarUID"sv, "WeekDays"sv,
    "Exceptions"sv, "WorkWeeks"sv,
};

// What the writer makes from the model.
constexpr std::string_view ProjectWritten[] = {
    "SaveVersion"sv, "Name"sv, "Title"sv, "ScheduleFromStart"sv, "StartDate"sv, "FinishDate"sv, "CalendarUID"sv,
    "MinutesPerDay"sv, "MinutesPerWeek"sv, "DaysPerMonth"sv, "DurationFormat"sv, "NewTasksEstimated"sv,
    "Calendars"sv, "Tasks"sv, "Resources"sv, "Assignments"sv,
};

// "Assignment" has no entry in TaskOrder, so element(Task, "Assignment") finds an entry with rank
// -1 and written true.
constexpr std::string_view TaskWritten[] = {
    "UID"sv, "ID"sv, "Name"sv, "Manual"sv, "IsNull"sv, "OutlineNumber"sv, "OutlineLevel"sv, "Start"sv, "Finish"sv,
    "Duration"sv, "DurationFormat"sv, "Estimated"sv, "Milestone"sv, "Summary"sv, "Critical"sv, "EarlyStart"sv,
    "EarlyFinish"sv, "LateStart"sv, "LateFinish"sv, "FreeSlack"sv, "TotalSlack"sv, "PercentComplete"sv,
    "ActualStart"sv, "ActualFinish"sv, "ConstraintType"sv, "CalendarUID"sv, "ConstraintDate"sv,
    "PredecessorLink"sv,
    // A task's work without a resource, written among the assignments.
    "Assignment"sv,
};

constexpr std::string_view ResourceWritten[] = {"UID"sv, "ID"sv, "Name"sv, "IsNull"sv, "CalendarUID"sv};

constexpr std::string_view AssignmentWritten[] = {"UID"sv, "TaskUID"sv, "ResourceUID"sv, "Units"sv, "Work"sv};

constexpr std::string_view CalendarWritten[] = {
    "UID"sv, "Name"sv, "IsBaseCalendar"sv, "BaseCalendarUID"sv, "WeekDays"sv, "Exceptions"sv, "WorkWeeks"sv,
    // The exceptions' days in the older form, written inside WeekDays.
    "WeekDay"sv,
};

// Only these elements of the summary row count as written; any other task element found on that
// row is treated as kept, and addKept places it by TaskOrder.
constexpr std::string_view SummaryTaskWritten[] = {
    "UID"sv, "ID"sv, "Name"sv, "IsNull"sv, "OutlineNumber"sv, "OutlineLevel"sv, "Start"sv, "Finish"sv, "Summary"sv,
};

// isDefault compares text exactly, so "08:00:00" counts as the default start time but "8:00:00"
// does not, and the latter would be kept.
constexpr MspdiSchema::Default ProjectDefaults[] = {
    {"CurrencyCode"sv, "USD"sv},
    {"DefaultStartTime"sv, "08:00:00"sv},
    {"DefaultFinishTime"sv, "17:00:00"sv},
};

// A work resource.
constexpr MspdiSchema::Default ResourceDefaults[] = {{"Type"sv, "1"sv}};

using PartTable = NameTable<MspdiSchema::Element>;

// Views over two of the constant arrays above; the spans refer to static storage, so a copy of
// PartNames is cheap and never dangles.
struct PartNames
{
    std::span<const std::string_view> order;
    std::span<const std::string_view> written;
};

// By part, in the order of MspdiSchema::Part.
constexpr PartNames AllPartNames[] = {
    {ProjectOrder, ProjectWritten},       {TaskOrder, TaskWritten},         {ResourceOrder, ResourceWritten},
    {AssignmentOrder, AssignmentWritten}, {CalendarOrder, CalendarWritten}, {TaskOrder, SummaryTaskWritten},
};

// Ties the array length to the enum's last value, so indexing AllPartNames by int(part) in table()
// and names() stays inside the array for every part up to SummaryTask.
static_assert(std::size(AllPartNames) == size_t(MspdiSchema::Part::SummaryTask) + 1, "every part has its names");

// Builds one part's table in three passes. The passes set rank from each name's position in the
// order list, mark each name in the written list, and attach defaults. A name found only in the
// written list keeps rank -1. Example: for Task, "UID" ends with rank 0 and written true, while
// "Assignment" ends with rank -1 and written true.
PartTable table(MspdiSchema::Part part)
{
    PartTable result;
    auto entry = [&](std::string_view name) -> MspdiSchema::Element & {
        // A new entry starts unranked, unwritten and with no default, and carries the name
        // converted once into the model's vocabulary.
        return result.insert(name, MspdiSchema::Element{-1, false, {}, FieldValues::Name(name)});
    };
    const PartNames names = AllPartNames[int(part)];
    for (size_t i = 0; i < names.order.size(); ++i)
        entry(names.order[i]).rank = int(i);
    for (const std::string_view name : names.written)
        entry(name).written = true;
    for (const MspdiSchema::Default &value : MspdiSchema::defaults(part))
        entry(value.name).defaultValue = value.value;
    return result;
}

// The six tables are built on the first call, in a function-local static that the language
// initialises once, even under concurrent first calls. The initialisers must stay in the enum's
// order, because lookup indexes by int(part).
const PartTable &partTable(MspdiSchema::Part part)
{
    using Part = MspdiSchema::Part;
    static const PartTable all[] = {
        table(Part::Project),    table(Part::Task),     table(Part::Resource),
        table(Part::Assignment), table(Part::Calendar), table(Part::SummaryTask),
    };
    return all[int(part)];
}

} // namespace

// Every public lookup funnels through here, so each one is a single table search with no
// rebuilding.
const MspdiSchema::Element *MspdiSchema::element(Part part, std::string_view name)
{
    return partTable(part).find(name);
}

// Order list first, then written list, taken straight from the arrays. A name in both lists
// appears twice: for Task, "UID" appears at index 0 and again after the whole order list. Callers
// that need unique names must allow for that.
std::vector<std::string_view> MspdiSchema::names(Part part)
{
    const PartNames names = AllPartNames[int(part)];
    std::vector<std::string_view> result(names.order.begin(), names.order.end());
    result.insert(result.end(), names.written.begin(), names.written.end());
    return result;
}

// Returns -1 both for a name the part does not know and for a written-only name such as the task's
// "Assignment". A caller that orders by rank therefore cannot tell these two cases apart.
int MspdiSchema::rank(Part part, std::string_view name)
{
    const Element *known = element(part, name);
    return known ? known->rank : -1;
}

// False for unknown names, so anything the schema has never heard of counts as not written.
bool MspdiSchema::isWritten(Part part, std::string_view name)
{
    const Element *known = element(part, name);
    return known && known->written;
}

// Only the Project and Resource parts have defaults; every other part gets an empty span, and its
// isDefault is always false.
std::span<const MspdiSchema::Default> MspdiSchema::defaults(Part part)
{
    switch (part) {
    case Part::Project:
        return ProjectDefaults;
    case Part::Resource:
        return ResourceDefaults;
    default:
        return {};
    }
}

// Four values are appended in this order: UID, ID, Type, IsNull. Their Type of "1" equals the
// resource default, so isDefault(Resource, "Type", "1") holds for this row too.
FieldValues MspdiSchema::builtInResource()
{
    FieldValues resource;
    resource.append("UID", QStringLiteral("0"));
    resource.append("ID", QStringLiteral("0"));
    resource.append("Type", QStringLiteral("1"));
    resource.append("IsNull", QStringLiteral("0"));
    return resource;
}

// An empty default never matches, so a name without a default is never default, even against an
// empty value. Examples: isDefault(Resource, "Type", "1") is true, isDefault(Resource, "Type",
// "2") is false, and isDefault(Task, "Type", "1") is false because Task has no defaults.
bool MspdiSchema::isDefault(Part part, std::string_view name, std::string_view value)
{
    const Element *known = element(part, name);
    return known && !known->defaultValue.empty() && known->defaultValue == value;
}

} // namespace planhost
