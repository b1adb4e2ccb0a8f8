/*
 * Stores a list of named text values and nested groups in one byte array, so a plan's many
 * elements cost few allocations. Each entry holds a variable-length number for the name (its place
 * in a sorted vocabulary, or 0 followed by the spelled-out name), then a number holding the
 * payload length and a group bit, then the payload bytes. A group's payload is itself such a list.
 * walk decodes entries one after another, and every reader is built on it, taking the first match
 * by a linear scan. Setters rebuild the array and copy untouched entries byte for byte.
 */
#include "fieldvalues.h"

#include "nametable.h"

#include <algorithm>
#include <cstring>
#include <array>
#include <iterator>

namespace planhost {

namespace {

using namespace std::string_view_literals;

// The element names of plans, sorted by their bytes: a name found here is
// stored as its place in the list, any other one spelled out.
constexpr std::string_view Vocabulary[] = {
    "ACWP"sv, "AccrueAt"sv, "Active"sv, "ActualCost"sv, "ActualDuration"sv, "ActualFinish"sv,
    "ActualOvertimeCost"sv, "ActualOvertimeWork"sv, "ActualOvertimeWorkProtected"sv, "ActualStart"sv,
    "ActualWork"sv, "ActualWorkProtected"sv, "ActualsInSync"sv, "AdminProject"sv, "Alias"sv,
    "AppendNewValues"sv, "Assignment"sv, "Assignments"sv, "AssnOwner"sv, "Author"sv,
    "AutoAddNewResourcesAndTasks"sv, "Autolink"sv, "AvailabilityPeriod"sv, "AvailabilityPeriods"sv,
    "AvailableFrom"sv, "AvailableTo"sv, "AvailableUnits"sv, "BCWP"sv, "BCWS"sv, "BaseCalendarUID"sv,
    "Baseline"sv, "BaselineForEarnedValue"sv, "BookingType"sv, "BudgetCost"sv, "BudgetWork"sv,
    "BuildNumber"sv, "CV"sv, "CalculationType"sv, "Calendar"sv, "CalendarUID"sv, "Calendars"sv, "CanLevel"sv,
    "Category"sv, "Code"sv, "CodeMask"sv, "Comments"sv, "CommitmentType"sv, "Company"sv, "Confirmed"sv,
    "ConstraintDate"sv, "ConstraintType"sv, "Contact"sv, "Cost"sv, "CostPerUse"sv, "CostRateTable"sv,
    "CostVariance"sv, "CreateDate"sv, "CreationDate"sv, "Critical"sv, "CriticalSlackLimit"sv,
    "CrossProject"sv, "CrossProjectName"sv, "CurrencyCode"sv, "CurrencyDigits"sv, "CurrencySymbol"sv,
    "CurrencySymbolPosition"sv, "CurrentDate"sv, "DataLinks"sv, "DayType"sv, "DayWorking"sv, "DaysOfWeek"sv,
    "DaysPerMonth"sv, "Deadline"sv, "Default"sv, "DefaultFinishTime"sv, "DefaultFixedCostAccrual"sv,
    "DefaultOvertimeRate"sv, "DefaultStandardRate"sv, "DefaultStartTime"sv, "DefaultTaskEVMethod"sv,
    "DefaultTaskType"sv, "DefaultValue"sv, "DefaultVirtualMode"sv, "Delay"sv, "Description"sv,
    "DisplayAsSummary"sv, "Duration"sv, "DurationFormat"sv, "DurationText"sv, "EarlyFinish"sv, "EarlyStart"sv,
    "EarnedValueMethod"sv, "EditableActualCosts"sv, "EffortDriven"sv, "ElemType"sv, "EmailAddress"sv,
    "EnteredByOccurrences"sv, "EnterpriseOutlineCodeAlias"sv, "Estimated"sv, "Exception"sv, "Exceptions"sv,
    "ExtendedAttribute"sv, "ExtendedAttributes"sv, "ExtendedCreationDate"sv, "ExternalTask"sv,
    "ExternalTaskProject"sv, "FYStartDate"sv, "Field"sv, "FieldID"sv, "FieldName"sv, "Filter"sv, "Filters"sv,
    "Finish"sv, "FinishDate"sv, "FinishSlack"sv, "FinishText"sv, "FinishVariance"sv, "FiscalYearStart"sv,
    "FixedCost"sv, "FixedCostAccrual"sv, "FixedMaterial"sv, "Formula"sv, "FreeSlack"sv,
    "FreeformDurationFormat"sv, "FromDate"sv, "FromTime"sv, "GUID"sv, "Group"sv, "Groups"sv, "Guid"sv,
    "HasFixedRateUnits"sv, "HideBar"sv, "HonorConstraints"sv, "Hyperlink"sv, "HyperlinkAddress"sv,
    "HyperlinkSubAddress"sv, "ID"sv, "IgnoreResourceCalendar"sv, "Initials"sv,
    "InsertedProjectsLikeSummary"sv, "IsBaseCalendar"sv, "IsBaselineCalendar"sv, "IsBudget"sv,
    "IsCostResource"sv, "IsCustomized"sv, "IsEnterprise"sv, "IsEnterpriseCalendar"sv, "IsGeneric"sv,
    "IsInactive"sv, "IsNull"sv, "IsPublished"sv, "IsSubproject"sv, "IsSubprojectReadOnly"sv, "IsValid"sv,
    "KeepTaskOnNearestWorkingTimeWhenMadeAutoScheduled"sv, "Keywords"sv, "LagFormat"sv, "LastSaved"sv,
    "LateFinish"sv, "LateStart"sv, "Length"sv, "Level"sv, "LevelAssignments"sv, "LevelingCanSplit"sv,
    "LevelingDelay"sv, "LevelingDelayFormat"sv, "LinkLag"sv, "LinkedFields"sv, "LookupTable"sv, "Ltuid"sv,
    "Manager"sv, "Manual"sv, "ManualDuration"sv, "ManualFinish"sv, "ManualStart"sv, "Maps"sv, "Mask"sv,
    "Masks"sv, "MaterialLabel"sv, "MaxMultiValues"sv, "MaxUnits"sv, "MicrosoftProjectServerURL"sv,
    "Milestone"sv, "MinutesPerDay"sv, "MinutesPerWeek"sv, "Month"sv, "MonthDay"sv, "MonthItem"sv,
    "MonthPosition"sv, "MoveCompletedEndsBack"sv, "MoveCompletedEndsForward"sv, "MoveRemainingStartsBack"sv,
    "MoveRemainingStartsForward"sv, "MultiValue"sv, "MultipleCriticalPaths"sv, "NTAccount"sv, "Name"sv,
    "NewTaskStartDate"sv, "NewTasksAreManual"sv, "NewTasksEffortDriven"sv, "NewTasksEstimated"sv, "Notes"sv,
    "Number"sv, "Occurrences"sv, "OnlyTable"sv, "OutlineCode"sv, "OutlineCodes"sv, "OutlineLevel"sv,
    "OutlineNumber"sv, "OverAllocated"sv, "Overallocated"sv, "OvertimeCost"sv, "OvertimeRate"sv,
    "OvertimeRateFormat"sv, "OvertimeWork"sv, "ParentValueID"sv, "PeakUnits"sv, "PercentComplete"sv,
    "PercentWorkComplete"sv, "Period"sv, "Phonetics"sv, "PhysicalPercentComplete"sv, "PreLeveledFinish"sv,
    "PreLeveledStart"sv, "PredecessorLink"sv, "PredecessorUID"sv, "Prefix"sv, "Priority"sv,
    "ProjectExternallyEdited"sv, "Rate"sv, "RateScale"sv, "RateTable"sv, "Rates"sv, "RatesFrom"sv,
    "RatesTo"sv, "Recurring"sv, "RegularWork"sv, "RemainingCost"sv, "RemainingDuration"sv,
    "RemainingOvertimeCost"sv, "RemainingOvertimeWork"sv, "RemainingWork"sv, "RemoveFileProperties"sv,
    "Reports"sv, "Resource"sv, "ResourceUID"sv, "Resources"sv, "ResponsePending"sv, "RestrictValues"sv,
    "Resume"sv, "ResumeValid"sv, "Revision"sv, "Rollup"sv, "SV"sv, "SaveVersion"sv, "ScheduleFromStart"sv,
    "SecondaryGuid"sv, "SecondaryPID"sv, "Separator"sv, "Sequence"sv, "ShowIndent"sv,
    "SplitsInProgressTasks"sv, "SpreadActualCost"sv, "SpreadPercentComplete"sv, "StandardRate"sv,
    "StandardRateFormat"sv, "Start"sv, "StartDate"sv, "StartSlack"sv, "StartText"sv, "StartVariance"sv,
    "StatusDate"sv, "StatusManager"sv, "Stop"sv, "Subject"sv, "SubprojectName"sv, "Summary"sv,
    "SummaryTaskDefault"sv, "Table"sv, "Tables"sv, "Task"sv, "TaskUID"sv, "TaskUpdatesResource"sv, "Tasks"sv,
    "TimePeriod"sv, "TimephasedData"sv, "Title"sv, "ToDate"sv, "ToTime"sv, "TotalSlack"sv, "Type"sv, "UID"sv,
    "Unit"sv, "Units"sv, "UpdateManuallyScheduledTasksWhenEditingLinks"sv, "UpdateNeeded"sv, "UserDef"sv,
    "VAC"sv, "VBAProject"sv, "VBAProjects"sv, "Value"sv, "ValueID"sv, "ValueList"sv, "ValueListSortOrder"sv,
    "Values"sv, "View"sv, "Views"sv, "WBS"sv, "WBSLevel"sv, "WBSMasks"sv, "WeekDay"sv, "WeekDays"sv,
    "WeekStartDay"sv, "Work"sv, "WorkContour"sv, "WorkFormat"sv, "WorkGroup"sv, "WorkVariance"sv,
    "WorkWeek"sv, "WorkWeeks"sv, "WorkingTime"sv, "WorkingTimes"sv, "finish"sv, "start"sv,
};

// Two bytes of seven bits hold codes up to 16383, so every code, counting from 1, fits in two
// bytes.
static_assert(std::size(Vocabulary) < 16000, "a vocabulary code fits two bytes");

int vocabularyCode(std::string_view name)
{
    // Codes start at 1 because 0 marks a name spelled out in the entry.
    static const NameTable<int> codes = [] {
        NameTable<int> table;
        for (size_t i = 0; i < std::size(Vocabulary); ++i)
            table.insert(Vocabulary[i], int(i) + 1);
        return table;
    }();
    const int *found = codes.find(name);
    // A name not in the vocabulary gives 0.
    return found ? *found : 0;
}

// Decodes a number as putNumber writes it and moves at past it: the bytes 0xAC then 0x02 give 44
// plus 2 shifted left by seven, which is 300.
quint64 takeNumber(const char *&at)
{
    quint64 value = 0;
    for (int shift = 0;; shift += 7) {
        const uchar byte = uchar(*at++);
        value |= quint64(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return value;
    }
}

// The bytes of a number as takeNumber reads it: seven bits a byte, low
// bits first, the high bit set on all bytes but the last.
int numberSize(quint64 value)
{
    // 300 needs two bytes; any value below 128 needs one.
    int size = 1;
    for (; value >= 0x80; value >>= 7)
        ++size;
    return size;
}

char *putNumber(char *out, quint64 value)
{
    // Writes the low seven bits with the high bit set while more bits remain, then the last byte
    // without it; 300 becomes 0xAC, then 0x02.
    for (; value >= 0x80; value >>= 7)
        *out++ = char(value | 0x80);
    *out++ = char(value);
    return out;
}

// A view of the bytes without copying. It is valid only as long as bytes lives unchanged.
std::string_view view(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

} // namespace

FieldValues FieldValues::Entry::children() const
{
    FieldValues values;
    // Only a group has children; a value entry gives an empty list. The result shares the entry's
    // payload.
    if (group)
        values.m_data = payload;
    return values;
}

// Calls visit(entry, first byte, end byte) for each entry until it returns false.
template<typename Visit> void FieldValues::walk(Visit &&visit) const
{
    // The entries handed to visit point into m_data through fromRawData, so they are valid only
    // while m_data stays unchanged. walk itself copies nothing.
    const char *at = m_data.constData();
    const char *const end = at + m_data.size();
    while (at < end) {
        const char *const begin = at;
        Entry entry;
        const quint64 code = takeNumber(at);
        // Code 0 means the name follows as a length and its bytes. Any other code names vocabulary
        // entry code - 1.
        if (code == 0) {
            const qsizetype length = qsizetype(takeNumber(at));
            entry.name = QByteArray::fromRawData(at, length);
            at += length;
        } else {
            entry.name = QByteArray::fromRawData(Vocabulary[code - 1].data(), qsizetype(Vocabulary[code - 1].size()));
        }
        const quint64 header = takeNumber(at);
        // The low bit of the header tells a group from a value, and the rest is the payload
        // length: a five-byte value has header 10, a five-byte group has header 11.
        entry.group = header & 1;
        const qsizetype length = qsizetype(header >> 1);
        entry.payload = QByteArray::fromRawData(at, length);
        at += length;
        // begin and end span the whole entry, name and header included, so callers can copy it
        // unchanged.
        if (!visit(entry, qsizetype(begin - m_data.constData()), qsizetype(at - m_data.constData())))
            return;
    }
}

// Looks the name up once, so repeated appends under the same Name skip the search.
FieldValues::Name::Name(std::string_view name) : m_text(name), m_code(vocabularyCode(name)) {}

void FieldValues::appendEntry(std::string_view name, bool group, std::string_view payload)
{
    appendEntry(vocabularyCode(name), name, group, payload);
}

// One entry: the name's code (0, then the name spelled out, when it is not
// in the vocabulary), the payload's length and kind, the payload. Written
// in one piece: a plan of many tasks appends millions.
void FieldValues::appendEntry(int code, std::string_view name, bool group, std::string_view payload)
{
    // The size is worked out first, so the array grows once and the entry is written straight into
    // it.
    const quint64 header = (quint64(payload.size()) << 1) | (group ? 1 : 0);
    qsizetype size = numberSize(quint64(code)) + numberSize(header) + qsizetype(payload.size());
    // A spelled-out name adds its length number and its bytes.
    if (code == 0)
        size += numberSize(name.size()) + qsizetype(name.size());
    const qsizetype at = m_data.size();
    m_data.resize(at + size);
    char *out = putNumber(m_data.data() + at, quint64(code));
    if (code == 0) {
        out = putNumber(out, name.size());
        std::memcpy(out, name.data(), name.size());
        out += name.size();
    }
    out = putNumber(out, header);
    // An empty payload has nothing to copy; its header alone records length 0.
    if (!payload.empty())
        std::memcpy(out, payload.data(), payload.size());
}

QList<FieldValues::Entry> FieldValues::entries() const
{
    QList<Entry> result;
    walk([&](const Entry &entry, qsizetype, qsizetype) {
        // Copies of what points into the bytes: the entries may outlive them.
        const bool spelledOut = vocabularyCode(view(entry.name)) == 0;
        result.append(Entry{spelledOut ? QByteArray(entry.name.constData(), entry.name.size()) : entry.name, entry.group,
                            QByteArray(entry.payload.constData(), entry.payload.size())});
        return true;
    });
    return result;
}

void FieldValues::append(std::string_view name, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // Stored as UTF-8 under this name, as a value, never as a group.
    appendEntry(name, false, std::string_view(utf8.constData(), size_t(utf8.size())));
}

void FieldValues::reserve(qsizetype bytes)
{
    m_data.reserve(bytes);
}

void FieldValues::squeeze()
{
    m_data.squeeze();
}

FieldValues FieldValues::take()
{
    FieldValues taken;
    // The taken bytes are a fresh copy of the data, and this list is left empty.
    if (!m_data.isEmpty())
        taken.m_data = QByteArray(m_data.constData(), m_data.size());
    m_data.resize(0);
    return taken;
}

void FieldValues::appendUtf8(const Name &name, std::string_view text)
{
    // Uses the code that Name already looked up and stores the bytes as given, with no conversion.
    appendEntry(name.m_code, name.m_text, false, text);
}

void FieldValues::appendGroup(std::string_view name, const FieldValues &group)
{
    // The group's whole byte list becomes the payload of one group entry.
    appendEntry(name, true, std::string_view(group.m_data.constData(), size_t(group.m_data.size())));
}

bool FieldValues::contains(std::string_view name) const
{
    bool found = false;
    walk([&](const Entry &entry, qsizetype, qsizetype) {
        // Matches values and groups alike and stops at the first match.
        found = view(entry.name) == name;
        return !found;
    });
    return found;
}

QString FieldValues::value(std::string_view name) const
{
    QString result;
    walk([&](const Entry &entry, qsizetype, qsizetype) {
        // Groups are skipped; the first value with the name wins.
        if (entry.group || view(entry.name) != name)
            return true;
        result = entry.text();
        // A present but empty value comes back as an empty, non-null string, while an absent one
        // stays null, so callers can tell them apart.
        if (result.isNull())
            result = QLatin1String("");
        return false;
    });
    return result;
}

void FieldValues::setValue(std::string_view name, const QString &text)
{
    QByteArray entry;
    // A null text leaves entry empty, so every value with the name is dropped. Otherwise entry is
    // the single encoded entry.
    if (!text.isNull()) {
        FieldValues single;
        single.append(name, text);
        entry = single.m_data;
    }
    QByteArray rebuilt;
    bool placed = false;
    walk([&](const Entry &current, qsizetype begin, qsizetype end) {
        // The first value with the name is replaced where it stood, and later ones are dropped.
        // Groups with the same name and all other entries are copied unchanged.
        if (current.group || view(current.name) != name) {
            rebuilt.append(m_data.constData() + begin, end - begin);
        } else if (!placed) {
            rebuilt.append(entry);
            placed = true;
        }
        return true;
    });
    // A name not yet present is added at the end.
    if (!placed)
        rebuilt.append(entry);
    m_data = rebuilt;
}

void FieldValues::remove(std::string_view name)
{
    QByteArray rebuilt;
    walk([&](const Entry &current, qsizetype begin, qsizetype end) {
        // Drops values and groups with the name alike.
        if (view(current.name) != name)
            rebuilt.append(m_data.constData() + begin, end - begin);
        return true;
    });
    m_data = rebuilt;
}

QList<FieldValues> FieldValues::groups(std::string_view name) const
{
    QList<FieldValues> result;
    walk([&](const Entry &entry, qsizetype, qsizetype) {
        if (entry.group && view(entry.name) == name) {
            FieldValues group;
            // Each group's bytes are copied, so the result does not depend on this list.
            group.m_data = QByteArray(entry.payload.constData(), entry.payload.size());
            result.append(group);
        }
        return true;
    });
    return result;
}

void FieldValues::setGroups(std::string_view name, const QList<FieldValues> &groups)
{
    // The new groups are encoded together first. An empty list gives no bytes, which removes every
    // group with the name.
    FieldValues replacement;
    for (const FieldValues &group : groups)
        replacement.appendGroup(name, group);
    QByteArray rebuilt;
    bool placed = false;
    walk([&](const Entry &current, qsizetype begin, qsizetype end) {
        // All groups with the name are replaced at the place of the first one; values with the
        // name and all other entries stay.
        if (!current.group || view(current.name) != name) {
            rebuilt.append(m_data.constData() + begin, end - begin);
        } else if (!placed) {
            rebuilt.append(replacement.m_data);
            placed = true;
        }
        return true;
    });
    // With no group of the name yet, the new ones go at the end.
    if (!placed)
        rebuilt.append(replacement.m_data);
    m_data = rebuilt;
}

} // namespace planhost
