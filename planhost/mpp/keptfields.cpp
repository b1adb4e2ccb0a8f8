/*
 * Reads the fields that a plan file's task, resource and assignment tables keep, along with
 * baselines, custom fields and Props values, into FieldValues text in Project XML's element order.
 * Static tables give each element's field number and Encoding. Placed looks those numbers up once
 * per file in the FieldMap and marks a variable-data key that no row holds with -1. For each row,
 * read, readBaselines and readCustom pass every placed entry to valueOf; it sends values worked
 * out from several fields to derivedValueOf and the rest to valueAt, which reads the fixed record,
 * a FixedMeta bit or the variable data and hands the bytes to textOf. A null text means the row
 * holds no value and is left out, and because Placed keeps pointers to the Fields it was built
 * from, every table it is built on here is static.
 */
#include "keptfields.h"

#include "durationvalue.h"
#include "fieldnumbers.h"
#include "mppvalues.h"
#include "rtftext.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

namespace planhost::mpp {

namespace {

// Field numbers of the task table, in the order Project XML gives the
// elements, as the writer keeps the order of what it did not make.
const KeptFields::Field TaskFields[] = {
    {"Type", 128, KeptFields::Encoding::Number},
    {"CreateDate", 93, KeptFields::Encoding::Date},
    {"Priority", 25, KeptFields::Encoding::Number},
    {"StartText", 1285, KeptFields::Encoding::Text},
    {"FinishText", 1286, KeptFields::Encoding::Text},
    {"DurationText", 1287, KeptFields::Encoding::Text},
    {"Work", 0, KeptFields::Encoding::Work},
    {"Stop", 100, KeptFields::Encoding::Date},
    {"Resume", 99, KeptFields::Encoding::Date},
    {"EffortDriven", 132, KeptFields::Encoding::Bit},
    // A task is an inserted project when it names the project's file (26).
    {"IsSubproject", 26, KeptFields::Encoding::TextGiven},
    {"IsSubprojectReadOnly", 26, KeptFields::Encoding::NoTextZero},
    // Variances against baseline 0 (start 43, finish 44, work 1); a date's
    // variance is working time, known here only without a baseline.
    {"StartVariance", 43, KeptFields::Encoding::NoBaselineDate},
    {"FinishVariance", 44, KeptFields::Encoding::NoBaselineDate},
    {"WorkVariance", 0, KeptFields::Encoding::Difference, -1, 1},
    {"StartSlack", 438, KeptFields::Encoding::Integer},
    {"FinishSlack", 439, KeptFields::Encoding::Integer},
    // Costs as baselines and custom costs keep them (the samples' task
    // costs are all zero).
    {"FixedCost", 8, KeptFields::Encoding::Double},
    {"FixedCostAccrual", 200, KeptFields::Encoding::Number},
    {"PercentWorkComplete", 33, KeptFields::Encoding::Number},
    {"Cost", 5, KeptFields::Encoding::Double},
    // Overtime: actual (164) and remaining (165) work, costs (168 to 170).
    {"OvertimeCost", 168, KeptFields::Encoding::SparseDouble},
    {"OvertimeWork", 164, KeptFields::Encoding::WorkSum, -1, 165},
    {"ActualDuration", 28, KeptFields::Encoding::Duration},
    {"ActualCost", 7, KeptFields::Encoding::Double},
    {"ActualOvertimeCost", 169, KeptFields::Encoding::SparseDouble},
    {"ActualWork", 2, KeptFields::Encoding::Work},
    {"ActualOvertimeWork", 164, KeptFields::Encoding::SparseWork},
    {"RegularWork", 0, KeptFields::Encoding::WorkDifference, -1, 164, 165},
    {"RemainingDuration", 31, KeptFields::Encoding::Duration},
    {"RemainingCost", 10, KeptFields::Encoding::Double},
    {"RemainingWork", 4, KeptFields::Encoding::Work},
    {"RemainingOvertimeCost", 170, KeptFields::Encoding::SparseDouble},
    {"RemainingOvertimeWork", 165, KeptFields::Encoding::SparseWork},
    // Earned value: none without a baseline cost (6) and an actual cost (7).
    {"ACWP", 6, KeptFields::Encoding::NoCostEarnedValue, -1, 7},
    {"CV", 6, KeptFields::Encoding::NoCostEarnedValue, -1, 7},
    {"LevelingDelay", 20, KeptFields::Encoding::Integer},
    {"LevelingDelayFormat", 178, KeptFields::Encoding::Number},
    {"HideBar", 109, KeptFields::Encoding::Bit},
    {"Rollup", 82, KeptFields::Encoding::Bit},
    {"BCWS", 6, KeptFields::Encoding::NoCostEarnedValue, -1, 7},
    {"BCWP", 6, KeptFields::Encoding::NoCostEarnedValue, -1, 7},
};

// What the project summary keeps of the values rows keep as members, each
// after the element it follows in Project XML. Its calendar, critical flag
// and total slack are not among them: no map places them alike in every
// format.
struct SummaryOnlyField
{
    // Matched by exact string against a TaskFields element in summaryTaskFields(); a name that
    // matches none drops the field without notice.
    const char *after;
    KeptFields::Field field;
};
// Several entries may share one after, as EffortDriven does; they are inserted in this array's
// order, so Estimated comes before Milestone.
const SummaryOnlyField SummaryOnlyFields[] = {
    {"DurationText", {"Duration", 29, KeptFields::Encoding::Duration}},
    {"EffortDriven", {"Estimated", 181, KeptFields::Encoding::EstimatedMark}},
    {"EffortDriven", {"Milestone", 24, KeptFields::Encoding::Bit}},
    {"IsSubprojectReadOnly", {"EarlyStart", 37, KeptFields::Encoding::Date}},
    {"IsSubprojectReadOnly", {"EarlyFinish", 38, KeptFields::Encoding::Date}},
    {"IsSubprojectReadOnly", {"LateStart", 39, KeptFields::Encoding::Date}},
    {"IsSubprojectReadOnly", {"LateFinish", 40, KeptFields::Encoding::Date}},
    {"WorkVariance", {"FreeSlack", 21, KeptFields::Encoding::Integer}},
    {"FixedCostAccrual", {"PercentComplete", 32, KeptFields::Encoding::Number}},
    {"CV", {"ConstraintType", 17, KeptFields::Encoding::Number}},
};

// Uses the same field numbers (37, 38, 29) as EarlyStart, EarlyFinish and Duration of the summary,
// read as the same encodings.
const KeptFields::Field ManualScheduleFields[] = {
    {"ManualStart", 37, KeptFields::Encoding::Date},
    {"ManualFinish", 38, KeptFields::Encoding::Date},
    {"ManualDuration", 29, KeptFields::Encoding::Duration},
};

// Field numbers of the resource table, in Project XML's order.
const KeptFields::Field ResourceFields[] = {
    {"Initials", 2, KeptFields::Encoding::Text},
    {"Code", 10, KeptFields::Encoding::Text},
    {"Group", 3, KeptFields::Encoding::Text},
    {"WorkGroup", 272, KeptFields::Encoding::Number},
    {"EmailAddress", 35, KeptFields::Encoding::Text},
    {"MaxUnits", 4, KeptFields::Encoding::Units},
    {"AccrueAt", 19, KeptFields::Encoding::Number},
    {"Work", 13, KeptFields::Encoding::Work},
    {"RegularWork", 38, KeptFields::Encoding::Work},
    {"OvertimeWork", 16, KeptFields::Encoding::Work},
    {"ActualWork", 14, KeptFields::Encoding::Work},
    {"RemainingWork", 22, KeptFields::Encoding::Work},
    {"ActualOvertimeWork", 39, KeptFields::Encoding::Work},
    {"RemainingOvertimeWork", 40, KeptFields::Encoding::Work},
    {"PercentWorkComplete", 14, KeptFields::Encoding::Percent, -1, 13},
    {"Cost", 12, KeptFields::Encoding::Double},
    {"OvertimeRateFormat", 71, KeptFields::Encoding::Number},
    {"CostPerUse", 18, KeptFields::Encoding::Double},
    {"ActualCost", 11, KeptFields::Encoding::Double},
    {"RemainingCost", 21, KeptFields::Encoding::Double},
    {"WorkVariance", 13, KeptFields::Encoding::Difference, -1, 15},
    {"CostVariance", 12, KeptFields::Encoding::Difference, -1, 17},
    {"SV", 17, KeptFields::Encoding::NoCostEarnedValue, -1, 11},
    {"CV", 17, KeptFields::Encoding::NoCostEarnedValue, -1, 11},
    {"ACWP", 17, KeptFields::Encoding::NoCostEarnedValue, -1, 11},
    {"Notes", 20, KeptFields::Encoding::RichText},
    {"BCWS", 17, KeptFields::Encoding::NoCostEarnedValue, -1, 11},
    {"BCWP", 17, KeptFields::Encoding::NoCostEarnedValue, -1, 11},
    {"CreationDate", 726, KeptFields::Encoding::Date},
};

// Field numbers of the assignment table, in Project XML's order. Units and
// work have members of their own.
// The costs of work without a resource (its resource UID, field 2, names
// none) are 0, and it overallocates nobody; the files keep no assignment's
// costs.
const KeptFields::Field AssignmentFields[] = {
    {"PercentWorkComplete", 10, KeptFields::Encoding::Percent, -1, 8},
    {"ActualCost", 2, KeptFields::Encoding::NoResourceZero},
    {"ActualOvertimeCost", 2, KeptFields::Encoding::NoResourceZero},
    {"ActualOvertimeWork", 13, KeptFields::Encoding::SparseWork},
    {"ActualWork", 10, KeptFields::Encoding::Work},
    {"ACWP", 2, KeptFields::Encoding::NoResourceZero},
    {"Cost", 2, KeptFields::Encoding::NoResourceZero},
    {"CostVariance", 2, KeptFields::Encoding::NoResourceZero},
    {"CV", 2, KeptFields::Encoding::NoResourceZero},
    {"Finish", 21, KeptFields::Encoding::Date},
    {"LevelingDelayFormat", 55, KeptFields::Encoding::Number},
    {"Overallocated", 2, KeptFields::Encoding::NoResourceZero},
    {"OvertimeCost", 2, KeptFields::Encoding::NoResourceZero},
    {"OvertimeWork", 9, KeptFields::Encoding::SparseWork},
    {"RegularWork", 11, KeptFields::Encoding::Work},
    {"RemainingCost", 2, KeptFields::Encoding::NoResourceZero},
    {"RemainingOvertimeCost", 2, KeptFields::Encoding::NoResourceZero},
    {"RemainingOvertimeWork", 14, KeptFields::Encoding::SparseWork},
    {"RemainingWork", 12, KeptFields::Encoding::Work},
    {"Start", 20, KeptFields::Encoding::Date},
    {"Stop", 264, KeptFields::Encoding::Date},
    {"Resume", 24, KeptFields::Encoding::Date},
    // Units stand here.
    {"VAC", 2, KeptFields::Encoding::NoResourceZero},
    // Work stands here.
    {"BCWS", 2, KeptFields::Encoding::NoResourceZero},
    {"BCWP", 2, KeptFields::Encoding::NoResourceZero},
    {"CreationDate", 634, KeptFields::Encoding::Date},
};

// Baseline 0, then 1 to 10, whose fields follow one pattern from each one's start.
const KeptFields::Baseline TaskBaselines[] = {
    {0,
     {{"Start", 43, KeptFields::Encoding::Date},
      {"Finish", 44, KeptFields::Encoding::Date},
      {"Duration", 27, KeptFields::Encoding::Duration},
      {"Work", 1, KeptFields::Encoding::Work},
      {"Cost", 6, KeptFields::Encoding::Double}}},
    {1,
     {{"Start", 482, KeptFields::Encoding::Date},
      {"Finish", 483, KeptFields::Encoding::Date},
      {"Duration", 487, KeptFields::Encoding::Duration},
      {"Work", 485, KeptFields::Encoding::Work},
      {"Cost", 484, KeptFields::Encoding::Double}}},
    {2,
     {{"Start", 493, KeptFields::Encoding::Date},
      {"Finish", 494, KeptFields::Encoding::Date},
      {"Duration", 498, KeptFields::Encoding::Duration},
      {"Work", 496, KeptFields::Encoding::Work},
      {"Cost", 495, KeptFields::Encoding::Double}}},
    {3,
     {{"Start", 504, KeptFields::Encoding::Date},
      {"Finish", 505, KeptFields::Encoding::Date},
      {"Duration", 509, KeptFields::Encoding::Duration},
      {"Work", 507, KeptFields::Encoding::Work},
      {"Cost", 506, KeptFields::Encoding::Double}}},
    {4,
     {{"Start", 515, KeptFields::Encoding::Date},
      {"Finish", 516, KeptFields::Encoding::Date},
      {"Duration", 520, KeptFields::Encoding::Duration},
      {"Work", 518, KeptFields::Encoding::Work},
      {"Cost", 517, KeptFields::Encoding::Double}}},
    {5,
     {{"Start", 526, KeptFields::Encoding::Date},
      {"Finish", 527, KeptFields::Encoding::Date},
      {"Duration", 531, KeptFields::Encoding::Duration},
      {"Work", 529, KeptFields::Encoding::Work},
      {"Cost", 528, KeptFields::Encoding::Double}}},
    {6,
     {{"Start", 544, KeptFields::Encoding::Date},
      {"Finish", 545, KeptFields::Encoding::Date},
      {"Duration", 549, KeptFields::Encoding::Duration},
      {"Work", 547, KeptFields::Encoding::Work},
      {"Cost", 546, KeptFields::Encoding::Double}}},
    {7,
     {{"Start", 555, KeptFields::Encoding::Date},
      {"Finish", 556, KeptFields::Encoding::Date},
      {"Duration", 560, KeptFields::Encoding::Duration},
      {"Work", 558, KeptFields::Encoding::Work},
      {"Cost", 557, KeptFields::Encoding::Double}}},
    {8,
     {{"Start", 566, KeptFields::Encoding::Date},
      {"Finish", 567, KeptFields::Encoding::Date},
      {"Duration", 571, KeptFields::Encoding::Duration},
      {"Work", 569, KeptFields::Encoding::Work},
      {"Cost", 568, KeptFields::Encoding::Double}}},
    {9,
     {{"Start", 577, KeptFields::Encoding::Date},
      {"Finish", 578, KeptFields::Encoding::Date},
      {"Duration", 582, KeptFields::Encoding::Duration},
      {"Work", 580, KeptFields::Encoding::Work},
      {"Cost", 579, KeptFields::Encoding::Double}}},
    {10,
     {{"Start", 588, KeptFields::Encoding::Date},
      {"Finish", 589, KeptFields::Encoding::Date},
      {"Duration", 593, KeptFields::Encoding::Duration},
      {"Work", 591, KeptFields::Encoding::Work},
      {"Cost", 590, KeptFields::Encoding::Double}}},
};

// Props keys of the project's values. The last save's date is under
// 37753777 as well.
const KeptFields::Field ProjectProperties[] = {
    {"CreationDate", 37748742, KeptFields::Encoding::Date},
    {"LastSaved", 37748743, KeptFields::Encoding::Date},
    {"CurrencySymbol", 37748752, KeptFields::Encoding::Text},
    {"CurrencyCode", 37753787, KeptFields::Encoding::Text},
};

// How the files keep each kind of custom field.
struct CustomKind
{
    // Compared with "Duration" in customFieldsOf and turned into a FieldName such as "Text3" in
    // customFieldDefinitions.
    std::string_view prefix;
    KeptFields::Encoding encoding;
};
// The order here is the order of customFields() and of the definitions that customFieldDefinitions
// lists.
constexpr CustomKind CustomKinds[] = {
    {"Text", KeptFields::Encoding::Text},     {"Start", KeptFields::Encoding::Date},
    {"Finish", KeptFields::Encoding::Date},   {"Date", KeptFields::Encoding::Date},
    {"Flag", KeptFields::Encoding::Flag},     {"Number", KeptFields::Encoding::Double},
    {"Cost", KeptFields::Encoding::Double},   {"Duration", KeptFields::Encoding::Duration},
};

// A custom field's number in its table: its FieldID less the table's base.
constexpr qint64 FieldIdBases[] = {188743680, 205520896, 255852544};

// The display units of the tasks' Duration1-10.
constexpr qint64 TaskDurationUnitFields[] = {183, 184, 185, 337, 338, 339, 340, 341, 342, 343};

// Builds one Field per FieldID of the owner, kind by kind, with no element. The number kept is
// relative to the table: a FieldID 100 above the task base is stored as field number 100, and
// readCustom adds the base back.
std::vector<KeptFields::Field> customFieldsOf(CustomFieldIds::Owner owner)
{
    std::vector<KeptFields::Field> fields;
    for (const CustomKind &kind : CustomKinds) {
        const std::span<const int> ids = CustomFieldIds::of(owner, kind.prefix);
        for (size_t i = 0; i < ids.size(); ++i) {
            // Only the first ten task Duration fields get a display-unit field; any further ones,
            // and every resource or assignment duration, get -1 and write no DurationFormat.
            const bool withUnit = owner == CustomFieldIds::Owner::Task && kind.prefix == "Duration"
                                  && i < std::size(TaskDurationUnitFields);
            fields.push_back({nullptr, ids[i] - FieldIdBases[int(owner)], kind.encoding,
                              withUnit ? TaskDurationUnitFields[i] : -1});
        }
    }
    return fields;
}

// The text of one value at offset; null when it holds none.
QString textOf(KeptFields::Encoding encoding, const ByteView &bytes, qint64 offset)
{
    // Each case reads a fixed-width value at offset. A read that does not fit the bytes gives a
    // null text, so a field beyond a short record is left out rather than read as zero.
    switch (encoding) {
    case KeptFields::Encoding::Work:
    case KeptFields::Encoding::SparseWork: {
        quint64 bits = 0;
        if (!bytes.read(offset, &bits))
            return {};
        // The stored double is in thousandths of a minute: 480000 becomes 480 minutes. NaN,
        // infinity and work beyond any plan count as no value.
        const double minutes = std::bit_cast<double>(bits) / 1000;
        if (!std::isfinite(minutes) || DurationValue::beyondAnyPlan(minutes))
            return {};
        return values::durationText(minutes);
    }
    case KeptFields::Encoding::Duration: {
        // Tenths of a minute: 4800 becomes 480.0 minutes.
        qint32 tenths = 0;
        return bytes.read(offset, &tenths) ? values::durationText(tenths / 10.0) : QString();
    }
    case KeptFields::Encoding::Date: {
        quint32 word = 0;
        return bytes.read(offset, &word) ? values::dateTextFromWord(word) : QString();
    }
    // UnitCode is read the same way as Number; it has its own case only so that readCustom can ask
    // for a duration unit.
    case KeptFields::Encoding::Number:
    case KeptFields::Encoding::UnitCode: {
        quint16 number = 0;
        return bytes.read(offset, &number) ? QString::number(number) : QString();
    }
    case KeptFields::Encoding::Double:
    case KeptFields::Encoding::SparseDouble: {
        quint64 bits = 0;
        // A failed read turns into NaN, so the single isfinite check below covers both a short
        // record and a stored non-finite value.
        const double number = bytes.read(offset, &bits) ? std::bit_cast<double>(bits) : std::nan("");
        return std::isfinite(number) ? QString::number(number, 'g', 15) : QString();
    }
    case KeptFields::Encoding::Units: {
        quint64 bits = 0;
        // Hundredths of a percent: 10000 becomes 1, which Project XML gives as 100 %.
        const double units = bytes.read(offset, &bits) ? std::bit_cast<double>(bits) / 10000 : std::nan("");
        return std::isfinite(units) ? QString::number(units, 'g', 15) : QString();
    }
    case KeptFields::Encoding::Text: {
        // Takes everything from offset to the end of the bytes; an empty text turns into null so
        // that read() skips it.
        const QString text = values::utf16Text(bytes.mid(offset, bytes.size()));
        return text.isEmpty() ? QString() : text;
    }
    case KeptFields::Encoding::RichText: {
        const ByteView rest = bytes.mid(offset, bytes.size());
        // The RTF is copied into a QByteArray before RtfText turns it into plain text.
        const QString text = RtfText::plainText(QByteArray(rest.data(), rest.size()));
        return text.isEmpty() ? QString() : text;
    }
    case KeptFields::Encoding::NoResourceZero: {
        qint32 resource = 0;
        // Gives "0" only when the resource UID reads as fields::NoResource; an assignment with a
        // resource, or a failed read, gives no value.
        return bytes.read(offset, &resource) && resource == fields::NoResource ? QStringLiteral("0") : QString();
    }
    case KeptFields::Encoding::TextGiven:
    case KeptFields::Encoding::NoTextZero: {
        // Both encodings test only whether a UTF-16 text is present. TextGiven always answers "1"
        // or "0"; NoTextZero answers "0" only when the text is absent.
        const bool given = !values::utf16Text(bytes.mid(offset, bytes.size())).isEmpty();
        if (encoding == KeptFields::Encoding::TextGiven)
            return given ? QStringLiteral("1") : QStringLiteral("0");
        return given ? QString() : QStringLiteral("0");
    }
    case KeptFields::Encoding::EstimatedMark: {
        quint16 code = 0;
        // The 16-bit unit code is reduced to the estimated mark and written as "1" or "0".
        return bytes.read(offset, &code) ? QString::number(int(values::estimatedFromCode(code))) : QString();
    }
    case KeptFields::Encoding::Integer: {
        qint32 number = 0;
        return bytes.read(offset, &number) ? QString::number(number) : QString();
    }
    // These encodings never reach textOf with a meaning: Flag and Bit are answered by valueAt from
    // the meta bits, and the derived ones by derivedValueOf.
    case KeptFields::Encoding::Flag:
    case KeptFields::Encoding::Bit:
    case KeptFields::Encoding::Difference:
    case KeptFields::Encoding::WorkDifference:
    case KeptFields::Encoding::WorkSum:
    case KeptFields::Encoding::NoBaselineDate:
    case KeptFields::Encoding::NoCostEarnedValue:
    case KeptFields::Encoding::Percent:
        break;
    }
    return {};
}

using Place = FieldMap::Place;

// A field's number (a double) where the map places it; NaN when it has no
// place for it.
double numberAt(const Place &place, const FixedTable::Item &item, const VarData &var, quint32 uid)
{
    // Returns a raw double with no scaling, so work stays in thousandths of a minute and costs
    // stay as stored.
    quint64 bits = 0;
    if (place.kind == Place::Kind::Fixed)
        return item.record.read(place.at, &bits) ? std::bit_cast<double>(bits) : std::nan("");
    // A MetaBit place or one the map lacks gives NaN, which makes every sum or comparison built on
    // it fail.
    if (place.kind != Place::Kind::Var)
        return std::nan("");
    const ByteView bytes = place.at >= 0 ? var.view(uid, int(place.at)) : ByteView();
    // The variable data holds a number only when it is not 0.
    if (bytes.isEmpty())
        return 0.0;
    return bytes.read(0, &bits) ? std::bit_cast<double>(bits) : std::nan("");
}

// The text of a value at a place of the row, in the fixed record, among the
// FixedMeta item's bits or in the variable data; null when it holds none.
QString valueAt(KeptFields::Encoding encoding, const Place &place, const FixedTable::Item &item, const VarData &var,
                quint32 uid)
{
    // Flags and bits live only in the FixedMeta item, so a map that places them anywhere else
    // gives no value.
    if (encoding == KeptFields::Encoding::Flag || encoding == KeptFields::Encoding::Bit) {
        if (place.kind != Place::Kind::MetaBit)
            return {};
        if (item.metaBit(place.at))
            return QStringLiteral("1");
        // An unset Bit still writes "0", while an unset Flag writes nothing, as only a set flag
        // counts as a value.
        return encoding == KeptFields::Encoding::Bit ? QStringLiteral("0") : QString();
    }
    if (place.kind == Place::Kind::Fixed)
        return textOf(encoding, item.record, place.at);
    if (place.kind != Place::Kind::Var)
        return {};
    // A key no row of the table holds is placed at -1.
    const ByteView bytes = place.at >= 0 ? var.view(uid, int(place.at)) : ByteView();
    // A sparse field whose row has no variable value writes a zero work or cost instead of being
    // left out; any other encoding with empty bytes fails its read in textOf and gives null.
    if (bytes.isEmpty() && encoding == KeptFields::Encoding::SparseWork)
        return values::durationText(0);
    if (bytes.isEmpty() && encoding == KeptFields::Encoding::SparseDouble)
        return QStringLiteral("0");
    return textOf(encoding, bytes, 0);
}

// A value the application works out from several fields when it saves
// Project XML; null when the fields do not give it.
QString derivedValueOf(const KeptFields::Placed::Entry &entry, const FixedTable::Item &item, const VarData &var,
                       quint32 uid)
{
    // numberAt, so places of any kind can be mixed; a missing place becomes NaN and an absent
    // variable value becomes 0.
    const auto number = [&](const Place &place) { return numberAt(place, item, var, uid); };
    switch (entry.field->encoding) {
    case KeptFields::Encoding::Difference:
    case KeptFields::Encoding::WorkDifference:
    case KeptFields::Encoding::WorkSum: {
        // Difference and WorkDifference subtract the other fields and WorkSum adds them.
        // RegularWork is work 600000 less overtime 60000 and 0, which gives 540000.
        const double sign = entry.field->encoding == KeptFields::Encoding::WorkSum ? 1 : -1;
        double result = number(entry.place) + sign * number(entry.other);
        // Only RegularWork in the task table has a third field; every other derived entry has just
        // two terms.
        if (entry.field->thirdFieldNumber >= 0)
            result += sign * number(entry.third);
        // A term the map has no place for is NaN, which makes the whole result NaN, so the value
        // is left out instead of being guessed from one side.
        if (!std::isfinite(result))
            return {};
        // Difference writes the raw number, so a work variance stays in thousandths of a minute
        // (480000 less 420000 writes "60000"), while the work encodings divide by 1000 and write a
        // duration of minutes.
        return entry.field->encoding == KeptFields::Encoding::Difference ? QString::number(result, 'g', 15)
                                                                         : values::durationText(result / 1000);
    }
    case KeptFields::Encoding::NoBaselineDate:
        // A baseline the map has no place for is not known to be unset.
        if (entry.place.kind == Place::Kind::None)
            return {};
        // "0" only when the baseline date field exists and holds no date; a baseline date that is
        // present leaves the variance unwritten.
        return valueAt(KeptFields::Encoding::Date, entry.place, item, var, uid).isNull() ? QStringLiteral("0")
                                                                                          : QString();
    case KeptFields::Encoding::NoCostEarnedValue:
        // NaN compares unequal to 0, so a cost the map cannot place never gives "0"; absent
        // variable values count as 0 and do give it.
        return number(entry.place) == 0 && number(entry.other) == 0 ? QStringLiteral("0") : QString();
    case KeptFields::Encoding::Percent: {
        const double part = number(entry.place);
        const double whole = number(entry.other);
        if (!std::isfinite(part) || !std::isfinite(whole))
            return {};
        // Percent complete, rounded: 240000 of 480000 gives 50. A whole of 0 or less gives 0
        // rather than a division by zero.
        return QString::number(whole > 0 ? qRound(100 * part / whole) : 0);
    }
    default:
        return {};
    }
}

// The text of a field of the row; null when it holds none.
QString valueOf(const KeptFields::Placed::Entry &entry, const FixedTable::Item &item, const VarData &var, quint32 uid)
{
    // Sends an entry to derivedValueOf by its other field number or its NoBaselineDate encoding,
    // the only derived encoding without one. A derived encoding listed without otherFieldNumber
    // would fall through to textOf and never give a value.
    if (entry.field->otherFieldNumber >= 0 || entry.field->encoding == KeptFields::Encoding::NoBaselineDate)
        return derivedValueOf(entry, item, var, uid);
    return valueAt(entry.field->encoding, entry.place, item, var, uid);
}

} // namespace

// The span views the static table, so the Field pointers that Placed keeps stay valid.
std::span<const KeptFields::Field> KeptFields::taskFields()
{
    return TaskFields;
}

// Built once, on first call, and kept static so that spans of it and the pointers in Placed stay
// valid.
std::span<const KeptFields::Field> KeptFields::summaryTaskFields()
{
    static const std::vector<Field> fields = [] {
        std::vector<Field> merged;
        for (const Field &field : TaskFields) {
            merged.push_back(field);
            // Inner loop over all extras for each task field; the extras come right after the task
            // field they name, in their array's order.
            for (const SummaryOnlyField &extra : SummaryOnlyFields) {
                if (std::string_view(extra.after) == field.element)
                    merged.push_back(extra.field);
            }
        }
        return merged;
    }();
    return fields;
}

std::span<const KeptFields::Field> KeptFields::manualScheduleFields()
{
    return ManualScheduleFields;
}

std::span<const KeptFields::Field> KeptFields::resourceFields()
{
    return ResourceFields;
}

std::span<const KeptFields::Field> KeptFields::assignmentFields()
{
    return AssignmentFields;
}

std::span<const KeptFields::Baseline> KeptFields::taskBaselines()
{
    return TaskBaselines;
}

std::span<const KeptFields::Field> KeptFields::projectProperties()
{
    return ProjectProperties;
}

std::span<const KeptFields::Field> KeptFields::customFields(CustomFieldIds::Owner owner)
{
    // The three vectors are built on first use and indexed by int(owner), so each owner's list
    // keeps its address for all later Placed objects.
    static const std::vector<Field> all[] = {customFieldsOf(CustomFieldIds::Owner::Task),
                                             customFieldsOf(CustomFieldIds::Owner::Resource),
                                             customFieldsOf(CustomFieldIds::Owner::Assignment)};
    return all[int(owner)];
}

// Base that customFieldsOf subtracted and readCustom adds back.
qint64 KeptFields::fieldIdBase(CustomFieldIds::Owner owner)
{
    return FieldIdBases[int(owner)];
}

// Keeps &field for each entry, so fields must outlive this object; every table of KeptFields is
// static.
KeptFields::Placed::Placed(std::span<const Field> fields, const FieldMap &map, const VarData &var)
{
    m_entries.reserve(fields.size());
    const auto place = [&](qint64 fieldNumber) {
        // A negative field number (no unit, other or third field) gives a default Place, which the
        // readers treat as having no value.
        Place placed = fieldNumber >= 0 ? map.place(int(fieldNumber)) : Place();
        // No row holds a value there: no row needs to look.
        if (placed.kind == Place::Kind::Var && !var.holdsKey(int(placed.at)))
            placed.at = -1;
        return placed;
    };
    // Custom fields have a null element; they share this single empty name, since readCustom
    // writes them under FieldID rather than by name.
    static const FieldValues::Name unnamed("");
    for (const Field &field : fields) {
        // The name is built once per field here, not once per row in read().
        m_entries.push_back({&field, field.element ? FieldValues::Name(field.element) : unnamed,
                             place(field.fieldNumber), place(field.unitFieldNumber), place(field.otherFieldNumber),
                             place(field.thirdFieldNumber)});
    }
}

void KeptFields::Placed::leaveOut(std::initializer_list<std::string_view> elements)
{
    // Custom entries have no element and are never removed by name.
    std::erase_if(m_entries, [&](const Entry &entry) {
        return entry.field->element
               && std::find(elements.begin(), elements.end(), std::string_view(entry.field->element)) != elements.end();
    });
}

// Appends in the entries' order, which is Project XML's order for the built-in tables; a null text
// is skipped, so an absent value leaves no element.
void KeptFields::read(const Placed &fields, const FixedTable::Item &item, const VarData &var, quint32 uid,
                      FieldValues &values)
{
    for (const Placed::Entry &entry : fields.entries()) {
        const QString text = valueOf(entry, item, var, uid);
        if (text.isNull())
            continue;
        const QByteArray utf8 = text.toUtf8();
        // The text is converted to UTF-8 once and passed as a view of that buffer, which lives
        // until the call returns.
        values.appendUtf8(entry.name, std::string_view(utf8.constData(), size_t(utf8.size())));
    }
}

FieldValues KeptFields::readProperties(std::span<const Field> fields, const PropsBlock &props)
{
    FieldValues values;
    for (const Field &field : fields) {
        // Each field number holds a Props key. A missing key gives empty bytes, whose read fails,
        // so the property is left out.
        const QByteArray bytes = props.value(quint32(field.fieldNumber));
        const QString text = textOf(field.encoding, ByteView(bytes), 0);
        // An empty text is skipped here as well as a null one, unlike read(), which checks only
        // for null.
        if (!text.isEmpty())
            values.append(field.element, text);
    }
    return values;
}

// One Placed per entry of TaskBaselines, in order, so readBaselines can match index i to baseline
// number i.
std::vector<KeptFields::Placed> KeptFields::placeBaselines(const FieldMap &map, const VarData &var)
{
    std::vector<Placed> placed;
    for (const Baseline &baseline : TaskBaselines)
        placed.emplace_back(baseline.fields, map, var);
    return placed;
}

// Expects the vector from placeBaselines; i is limited by both sizes, so a shorter span just reads
// fewer baselines.
void KeptFields::readBaselines(std::span<const Placed> baselines, const FixedTable::Item &item, const VarData &var,
                               quint32 uid, FieldValues &values)
{
    // A zero cost or a zero duration counts as unset, so a baseline that holds only zeros writes
    // no group.
    static const QString zeros[] = {QStringLiteral("0"), QStringLiteral("PT0H0M0S")};
    for (size_t i = 0; i < baselines.size() && i < std::size(TaskBaselines); ++i) {
        FieldValues group;
        // Number goes first in the group even before any value is known; the group is thrown away
        // if no field gives a value.
        group.append("Number", QString::number(TaskBaselines[i].number));
        bool any = false;
        for (const Placed::Entry &entry : baselines[i].entries()) {
            const QString text = valueOf(entry, item, var, uid);
            // Baseline fields have no other field, so valueOf reads them directly through valueAt.
            if (text.isNull() || text == zeros[0] || text == zeros[1])
                continue;
            group.append(entry.field->element, text);
            any = true;
        }
        if (any)
            values.appendGroup("Baseline", group);
    }
}

// customFields must be the Placed built from customFields(owner), since fieldIdBase(owner) is
// added back to each entry's relative number.
void KeptFields::readCustom(CustomFieldIds::Owner owner, const Placed &customFields, const FixedTable::Item &item,
                            const VarData &var, quint32 uid, FieldValues &values)
{
    for (const Placed::Entry &entry : customFields.entries()) {
        const QString text = valueOf(entry, item, var, uid);
        if (text.isNull())
            continue;
        FieldValues group;
        // Adds the table base back: relative number 100 of a task field becomes 188743780.
        group.append("FieldID", QString::number(fieldIdBase(owner) + entry.field->fieldNumber));
        group.append("Value", text);
        if (entry.field->unitFieldNumber >= 0) {
            // The unit field is read as a 16-bit code; a unit that cannot be read leaves the group
            // without DurationFormat but keeps its Value.
            const QString unit = valueAt(Encoding::UnitCode, entry.unit, item, var, uid);
            if (!unit.isNull())
                group.append("DurationFormat", unit);
        }
        values.appendGroup("ExtendedAttribute", group);
    }
}

// usedFieldIds holds full FieldIDs, not the relative numbers of customFields(), since they are
// compared directly with CustomFieldIds.
FieldValues KeptFields::customFieldDefinitions(const QSet<int> &usedFieldIds)
{
    FieldValues definitions;
    // With no used FieldIDs the owners are not scanned at all and the result is empty.
    if (usedFieldIds.isEmpty())
        return definitions;
    for (const CustomFieldIds::Owner owner :
         {CustomFieldIds::Owner::Task, CustomFieldIds::Owner::Resource, CustomFieldIds::Owner::Assignment}) {
        for (const CustomKind &kind : CustomKinds) {
            const std::span<const int> ids = CustomFieldIds::of(owner, kind.prefix);
            for (size_t i = 0; i < ids.size(); ++i) {
                if (!usedFieldIds.contains(ids[i]))
                    continue;
                FieldValues definition;
                definition.append("FieldID", QString::number(ids[i]));
                // The name is the kind's prefix followed by the FieldID's 1-based position in its
                // list: the third Text id gives "Text3".
                definition.append("FieldName", QString::fromLatin1(kind.prefix.data(), qsizetype(kind.prefix.size()))
                                                   + QString::number(i + 1));
                definitions.appendGroup("ExtendedAttribute", definition);
            }
        }
    }
    return definitions;
}

} // namespace planhost::mpp
