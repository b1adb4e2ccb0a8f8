#pragma once

#include "byteview.h"
#include "customfieldids.h"
#include "fieldmap.h"
#include "fieldvalues.h"
#include "fixedtable.h"
#include "propsblock.h"
#include "vardata.h"

#include <QSet>

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace planhost::mpp {

// The fields of a table that the model keeps as text (FieldValues), each
// found where the file's own field map puts it and written in the form
// Project XML gives it. Every row was checked against the XML twins that
// the desktop plan application saved of the same plans, in MPP9, MPP12 and
// both MPP14 layouts (resources' custom fields: the samples of 2013 have
// none). Older maps have no place for some: baselines 1 to 10 in MPP9,
// resources' creation dates before MPP14, assignments' in MPP9. Each table
// lists its fields in Project XML's order, which the writer keeps.
class KeptFields
{
public:
    enum class Encoding {
        Work,     // double, thousandths of a minute
        Duration, // 32-bit, tenths of a minute
        Date,     // a date word (mppvalues)
        Number,   // 16-bit, unsigned
        Double,   // as Project XML gives it (costs too)
        Units,    // double, hundredths of a percent; 1 is 100 %
        Text,     // UTF-16, in the variable data
        RichText, // notes: RTF in the variable data, kept as plain text
        Flag,     // a bit of the FixedMeta item; only a set flag is a value
        Bit,      // a bit of the FixedMeta item, set or not: "1" or "0"
        UnitCode, // 16-bit duration unit code, as Project XML gives it
        Integer,  // 32-bit, signed, as Project XML gives it (tenths of a minute)
        SparseWork,   // Work; in the variable data, a row without a value has none to do
        SparseDouble, // Double; in the variable data, a row without a value holds 0
        EstimatedMark, // 16-bit duration unit code: "1" when it carries the estimated mark, else "0"
        TextGiven,     // "1" when the field (a text) holds one, else "0"
        NoTextZero,    // "0" when the field (a text) holds none
        NoResourceZero, // 0 where the field (a resource UID) names none: such work costs nothing, overallocates nobody
        // Worked out from several fields, as the application works them out
        // when it saves Project XML:
        Difference,        // the field's number less the other's (work: thousandths of a minute)
        WorkDifference,    // the field's work less the other's and the third's
        WorkSum,           // the field's work and the other's
        NoBaselineDate,    // 0 when the field (a baseline date) holds no date
        NoCostEarnedValue, // 0 when both fields (baseline and actual cost) are 0
        Percent,           // the field as a whole percentage of the other, 0 of nothing
    };
    struct Field
    {
        const char *element; // the Project XML element
        qint64 fieldNumber;
        Encoding encoding;
        // A custom duration's display unit (DurationFormat), -1 for none.
        qint64 unitFieldNumber = -1;
        // The other fields of a value worked out from several.
        qint64 otherFieldNumber = -1;
        qint64 thirdFieldNumber = -1;
    };

    static std::span<const Field> taskFields();
    // The project summary's: taskFields() and, in their places, the values
    // that rows keep as members of the model (duration, dates, slack) and
    // the writer makes only for rows.
    static std::span<const Field> summaryTaskFields();
    // The manual schedule of a task (ManualStart, ManualFinish,
    // ManualDuration), which Project XML gives from the 2010 format on: the
    // dates and duration the task shows. They stand between DurationText
    // and Work of taskFields().
    static std::span<const Field> manualScheduleFields();

    // The custom fields of a table, one per FieldID of CustomFieldIds;
    // element is null. Their values are the groups ExtendedAttribute
    // (FieldID, Value); a field's number in the table is its FieldID less
    // the table's base.
    static std::span<const Field> customFields(CustomFieldIds::Owner owner);
    static qint64 fieldIdBase(CustomFieldIds::Owner owner);

    static std::span<const Field> resourceFields();
    static std::span<const Field> assignmentFields();

    // The project's values kept in the Props block, by key (field number
    // holds the key): text (UTF-16) or a date word.
    static std::span<const Field> projectProperties();
    static FieldValues readProperties(std::span<const Field> fields, const PropsBlock &props);

    // The baselines of tasks (0 to 10): the fields of each one's start,
    // finish, duration, work and cost, and their Baseline elements.
    struct Baseline
    {
        int number;
        Field fields[5];
    };
    static std::span<const Baseline> taskBaselines();
    // A table's fields placed in one file's field map, looked up once for
    // all the table's rows.
    class Placed
    {
    public:
        Placed(std::span<const Field> fields, const FieldMap &map, const VarData &var);
        struct Entry
        {
            const Field *field;
            FieldValues::Name name;
            FieldMap::Place place, unit, other, third;
        };
        const std::vector<Entry> &entries() const { return m_entries; }
        // Reads no value of these elements.
        void leaveOut(std::initializer_list<std::string_view> elements);

    private:
        std::vector<Entry> m_entries;
    };

    // The task baselines of taskBaselines(), each placed.
    static std::vector<Placed> placeBaselines(const FieldMap &map, const VarData &var);
    // Appends a group Baseline (Number and the values it holds; a zero is
    // none) per baseline that holds a value for the row uid.
    static void readBaselines(std::span<const Placed> baselines, const FixedTable::Item &item, const VarData &var,
                              quint32 uid, FieldValues &values);

    // Appends the values of the row uid, from the fixed record or, for a
    // field the map puts there, the variable data; a field the map lacks,
    // that does not fit the record or holds no value ("no date", a work
    // beyond any plan, an empty text, a flag not set) is left out.
    static void read(const Placed &fields, const FixedTable::Item &item, const VarData &var, quint32 uid,
                     FieldValues &values);
    // Appends to values one ExtendedAttribute group per custom field (of
    // customFields(owner), placed) that holds a value for the row uid.
    static void readCustom(CustomFieldIds::Owner owner, const Placed &customFields, const FixedTable::Item &item,
                           const VarData &var, quint32 uid, FieldValues &values);
    // The definitions of the custom fields that hold values, as Project
    // XML lists them (a group ExtendedAttribute of FieldID and FieldName per
    // field: "Text1"); empty when none does.
    static FieldValues customFieldDefinitions(const QSet<int> &usedFieldIds);
};

} // namespace planhost::mpp
