#include "keptfields.h"

#include "durationvalue.h"
#include "mppvalues.h"

#include <bit>
#include <cmath>

namespace planhost::mpp {

namespace {

// Field numbers of the task table.
const KeptFields::Field TaskFields[] = {
    {"Work", 0, KeptFields::Encoding::Work},
    {"ActualWork", 2, KeptFields::Encoding::Work},
    {"RemainingWork", 4, KeptFields::Encoding::Work},
    // Costs as baselines and custom costs keep them (the samples' task
    // costs are all zero).
    {"Cost", 5, KeptFields::Encoding::Double},
    {"ActualCost", 7, KeptFields::Encoding::Double},
    {"FixedCost", 8, KeptFields::Encoding::Double},
    {"RemainingCost", 10, KeptFields::Encoding::Double},
    {"ActualDuration", 28, KeptFields::Encoding::Duration},
    {"RemainingDuration", 31, KeptFields::Encoding::Duration},
    {"PercentWorkComplete", 33, KeptFields::Encoding::Number},
    {"Priority", 25, KeptFields::Encoding::Number},
    {"LevelingDelayFormat", 178, KeptFields::Encoding::Number},
    {"FixedCostAccrual", 200, KeptFields::Encoding::Number},
    {"CreateDate", 93, KeptFields::Encoding::Date},
    {"Resume", 99, KeptFields::Encoding::Date},
    {"Stop", 100, KeptFields::Encoding::Date},
};

// Field numbers of the resource table.
const KeptFields::Field ResourceFields[] = {
    {"Initials", 2, KeptFields::Encoding::Text},
    {"Group", 3, KeptFields::Encoding::Text},
    {"Code", 10, KeptFields::Encoding::Text},
    {"EmailAddress", 35, KeptFields::Encoding::Text},
    {"AccrueAt", 19, KeptFields::Encoding::Number},
};

// Field numbers of the assignment table.
const KeptFields::Field AssignmentFields[] = {
    {"Start", 20, KeptFields::Encoding::Date},
    {"Finish", 21, KeptFields::Encoding::Date},
    {"ActualWork", 10, KeptFields::Encoding::Work},
    {"LevelingDelayFormat", 55, KeptFields::Encoding::Number},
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

// Props keys of the project's values.
const KeptFields::Field ProjectProperties[] = {
    {"CurrencySymbol", 37748752, KeptFields::Encoding::Text},
    {"CurrencyCode", 37753787, KeptFields::Encoding::Text},
};

// Text1-30, Start1-10 and Finish1-10, Date1-10, Flag1-20, Number1-20 and Cost1-10, Duration1-10 of tasks.
const KeptFields::Field TaskCustomFields[] = {
    {nullptr, 51, KeptFields::Encoding::Text}, {nullptr, 54, KeptFields::Encoding::Text},
    {nullptr, 57, KeptFields::Encoding::Text}, {nullptr, 60, KeptFields::Encoding::Text},
    {nullptr, 63, KeptFields::Encoding::Text}, {nullptr, 66, KeptFields::Encoding::Text},
    {nullptr, 67, KeptFields::Encoding::Text}, {nullptr, 68, KeptFields::Encoding::Text},
    {nullptr, 69, KeptFields::Encoding::Text}, {nullptr, 70, KeptFields::Encoding::Text},
    {nullptr, 317, KeptFields::Encoding::Text}, {nullptr, 318, KeptFields::Encoding::Text},
    {nullptr, 319, KeptFields::Encoding::Text}, {nullptr, 320, KeptFields::Encoding::Text},
    {nullptr, 321, KeptFields::Encoding::Text}, {nullptr, 322, KeptFields::Encoding::Text},
    {nullptr, 323, KeptFields::Encoding::Text}, {nullptr, 324, KeptFields::Encoding::Text},
    {nullptr, 325, KeptFields::Encoding::Text}, {nullptr, 326, KeptFields::Encoding::Text},
    {nullptr, 327, KeptFields::Encoding::Text}, {nullptr, 328, KeptFields::Encoding::Text},
    {nullptr, 329, KeptFields::Encoding::Text}, {nullptr, 330, KeptFields::Encoding::Text},
    {nullptr, 331, KeptFields::Encoding::Text}, {nullptr, 332, KeptFields::Encoding::Text},
    {nullptr, 333, KeptFields::Encoding::Text}, {nullptr, 334, KeptFields::Encoding::Text},
    {nullptr, 335, KeptFields::Encoding::Text}, {nullptr, 336, KeptFields::Encoding::Text},
    {nullptr, 52, KeptFields::Encoding::Date}, {nullptr, 53, KeptFields::Encoding::Date},
    {nullptr, 55, KeptFields::Encoding::Date}, {nullptr, 56, KeptFields::Encoding::Date},
    {nullptr, 58, KeptFields::Encoding::Date}, {nullptr, 59, KeptFields::Encoding::Date},
    {nullptr, 61, KeptFields::Encoding::Date}, {nullptr, 62, KeptFields::Encoding::Date},
    {nullptr, 64, KeptFields::Encoding::Date}, {nullptr, 65, KeptFields::Encoding::Date},
    {nullptr, 265, KeptFields::Encoding::Date}, {nullptr, 266, KeptFields::Encoding::Date},
    {nullptr, 267, KeptFields::Encoding::Date}, {nullptr, 268, KeptFields::Encoding::Date},
    {nullptr, 269, KeptFields::Encoding::Date}, {nullptr, 270, KeptFields::Encoding::Date},
    {nullptr, 271, KeptFields::Encoding::Date}, {nullptr, 272, KeptFields::Encoding::Date},
    {nullptr, 273, KeptFields::Encoding::Date}, {nullptr, 274, KeptFields::Encoding::Date},
    {nullptr, 282, KeptFields::Encoding::Date}, {nullptr, 283, KeptFields::Encoding::Date},
    {nullptr, 284, KeptFields::Encoding::Date}, {nullptr, 285, KeptFields::Encoding::Date},
    {nullptr, 286, KeptFields::Encoding::Date}, {nullptr, 287, KeptFields::Encoding::Date},
    {nullptr, 288, KeptFields::Encoding::Date}, {nullptr, 289, KeptFields::Encoding::Date},
    {nullptr, 290, KeptFields::Encoding::Date}, {nullptr, 291, KeptFields::Encoding::Date},
    {nullptr, 72, KeptFields::Encoding::Flag}, {nullptr, 73, KeptFields::Encoding::Flag},
    {nullptr, 74, KeptFields::Encoding::Flag}, {nullptr, 75, KeptFields::Encoding::Flag},
    {nullptr, 76, KeptFields::Encoding::Flag}, {nullptr, 77, KeptFields::Encoding::Flag},
    {nullptr, 78, KeptFields::Encoding::Flag}, {nullptr, 79, KeptFields::Encoding::Flag},
    {nullptr, 80, KeptFields::Encoding::Flag}, {nullptr, 81, KeptFields::Encoding::Flag},
    {nullptr, 292, KeptFields::Encoding::Flag}, {nullptr, 293, KeptFields::Encoding::Flag},
    {nullptr, 294, KeptFields::Encoding::Flag}, {nullptr, 295, KeptFields::Encoding::Flag},
    {nullptr, 296, KeptFields::Encoding::Flag}, {nullptr, 297, KeptFields::Encoding::Flag},
    {nullptr, 298, KeptFields::Encoding::Flag}, {nullptr, 299, KeptFields::Encoding::Flag},
    {nullptr, 300, KeptFields::Encoding::Flag}, {nullptr, 301, KeptFields::Encoding::Flag},
    {nullptr, 87, KeptFields::Encoding::Double}, {nullptr, 88, KeptFields::Encoding::Double},
    {nullptr, 89, KeptFields::Encoding::Double}, {nullptr, 90, KeptFields::Encoding::Double},
    {nullptr, 91, KeptFields::Encoding::Double}, {nullptr, 106, KeptFields::Encoding::Double},
    {nullptr, 107, KeptFields::Encoding::Double}, {nullptr, 108, KeptFields::Encoding::Double},
    {nullptr, 258, KeptFields::Encoding::Double}, {nullptr, 259, KeptFields::Encoding::Double},
    {nullptr, 260, KeptFields::Encoding::Double}, {nullptr, 261, KeptFields::Encoding::Double},
    {nullptr, 262, KeptFields::Encoding::Double}, {nullptr, 263, KeptFields::Encoding::Double},
    {nullptr, 264, KeptFields::Encoding::Double}, {nullptr, 302, KeptFields::Encoding::Double},
    {nullptr, 303, KeptFields::Encoding::Double}, {nullptr, 304, KeptFields::Encoding::Double},
    {nullptr, 305, KeptFields::Encoding::Double}, {nullptr, 306, KeptFields::Encoding::Double},
    {nullptr, 307, KeptFields::Encoding::Double}, {nullptr, 308, KeptFields::Encoding::Double},
    {nullptr, 309, KeptFields::Encoding::Double}, {nullptr, 310, KeptFields::Encoding::Double},
    {nullptr, 311, KeptFields::Encoding::Double}, {nullptr, 312, KeptFields::Encoding::Double},
    {nullptr, 313, KeptFields::Encoding::Double}, {nullptr, 314, KeptFields::Encoding::Double},
    {nullptr, 315, KeptFields::Encoding::Double}, {nullptr, 316, KeptFields::Encoding::Double},
    {nullptr, 103, KeptFields::Encoding::Duration}, {nullptr, 104, KeptFields::Encoding::Duration},
    {nullptr, 105, KeptFields::Encoding::Duration}, {nullptr, 275, KeptFields::Encoding::Duration},
    {nullptr, 276, KeptFields::Encoding::Duration}, {nullptr, 277, KeptFields::Encoding::Duration},
    {nullptr, 278, KeptFields::Encoding::Duration}, {nullptr, 279, KeptFields::Encoding::Duration},
    {nullptr, 280, KeptFields::Encoding::Duration}, {nullptr, 281, KeptFields::Encoding::Duration},
};

// Text1-30, Number1-20, Flag1-20 of resources.
const KeptFields::Field ResourceCustomFields[] = {
    {nullptr, 8, KeptFields::Encoding::Text}, {nullptr, 9, KeptFields::Encoding::Text},
    {nullptr, 30, KeptFields::Encoding::Text}, {nullptr, 31, KeptFields::Encoding::Text},
    {nullptr, 32, KeptFields::Encoding::Text}, {nullptr, 97, KeptFields::Encoding::Text},
    {nullptr, 98, KeptFields::Encoding::Text}, {nullptr, 99, KeptFields::Encoding::Text},
    {nullptr, 100, KeptFields::Encoding::Text}, {nullptr, 101, KeptFields::Encoding::Text},
    {nullptr, 225, KeptFields::Encoding::Text}, {nullptr, 226, KeptFields::Encoding::Text},
    {nullptr, 227, KeptFields::Encoding::Text}, {nullptr, 228, KeptFields::Encoding::Text},
    {nullptr, 229, KeptFields::Encoding::Text}, {nullptr, 230, KeptFields::Encoding::Text},
    {nullptr, 231, KeptFields::Encoding::Text}, {nullptr, 232, KeptFields::Encoding::Text},
    {nullptr, 233, KeptFields::Encoding::Text}, {nullptr, 234, KeptFields::Encoding::Text},
    {nullptr, 235, KeptFields::Encoding::Text}, {nullptr, 236, KeptFields::Encoding::Text},
    {nullptr, 237, KeptFields::Encoding::Text}, {nullptr, 238, KeptFields::Encoding::Text},
    {nullptr, 239, KeptFields::Encoding::Text}, {nullptr, 240, KeptFields::Encoding::Text},
    {nullptr, 241, KeptFields::Encoding::Text}, {nullptr, 242, KeptFields::Encoding::Text},
    {nullptr, 243, KeptFields::Encoding::Text}, {nullptr, 244, KeptFields::Encoding::Text},
    {nullptr, 112, KeptFields::Encoding::Double}, {nullptr, 113, KeptFields::Encoding::Double},
    {nullptr, 114, KeptFields::Encoding::Double}, {nullptr, 115, KeptFields::Encoding::Double},
    {nullptr, 116, KeptFields::Encoding::Double}, {nullptr, 205, KeptFields::Encoding::Double},
    {nullptr, 206, KeptFields::Encoding::Double}, {nullptr, 207, KeptFields::Encoding::Double},
    {nullptr, 208, KeptFields::Encoding::Double}, {nullptr, 209, KeptFields::Encoding::Double},
    {nullptr, 210, KeptFields::Encoding::Double}, {nullptr, 211, KeptFields::Encoding::Double},
    {nullptr, 212, KeptFields::Encoding::Double}, {nullptr, 213, KeptFields::Encoding::Double},
    {nullptr, 214, KeptFields::Encoding::Double}, {nullptr, 215, KeptFields::Encoding::Double},
    {nullptr, 216, KeptFields::Encoding::Double}, {nullptr, 217, KeptFields::Encoding::Double},
    {nullptr, 218, KeptFields::Encoding::Double}, {nullptr, 219, KeptFields::Encoding::Double},
    {nullptr, 126, KeptFields::Encoding::Flag}, {nullptr, 127, KeptFields::Encoding::Flag},
    {nullptr, 128, KeptFields::Encoding::Flag}, {nullptr, 129, KeptFields::Encoding::Flag},
    {nullptr, 130, KeptFields::Encoding::Flag}, {nullptr, 131, KeptFields::Encoding::Flag},
    {nullptr, 132, KeptFields::Encoding::Flag}, {nullptr, 133, KeptFields::Encoding::Flag},
    {nullptr, 134, KeptFields::Encoding::Flag}, {nullptr, 135, KeptFields::Encoding::Flag},
    {nullptr, 195, KeptFields::Encoding::Flag}, {nullptr, 196, KeptFields::Encoding::Flag},
    {nullptr, 197, KeptFields::Encoding::Flag}, {nullptr, 198, KeptFields::Encoding::Flag},
    {nullptr, 199, KeptFields::Encoding::Flag}, {nullptr, 200, KeptFields::Encoding::Flag},
    {nullptr, 201, KeptFields::Encoding::Flag}, {nullptr, 202, KeptFields::Encoding::Flag},
    {nullptr, 203, KeptFields::Encoding::Flag}, {nullptr, 204, KeptFields::Encoding::Flag},
};

// The text of one value at offset; null when it holds none.
QString textOf(KeptFields::Encoding encoding, const ByteView &bytes, qint64 offset)
{
    switch (encoding) {
    case KeptFields::Encoding::Work: {
        quint64 bits = 0;
        if (!bytes.read(offset, &bits))
            return {};
        const double minutes = std::bit_cast<double>(bits) / 1000;
        if (!std::isfinite(minutes) || DurationValue::beyondAnyPlan(minutes))
            return {};
        return values::durationText(minutes);
    }
    case KeptFields::Encoding::Duration: {
        qint32 tenths = 0;
        return bytes.read(offset, &tenths) ? values::durationText(tenths / 10.0) : QString();
    }
    case KeptFields::Encoding::Date: {
        quint32 word = 0;
        const QDateTime date = bytes.read(offset, &word) ? values::dateFromWord(word) : QDateTime();
        return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : QString();
    }
    case KeptFields::Encoding::Number: {
        quint16 number = 0;
        return bytes.read(offset, &number) ? QString::number(number) : QString();
    }
    case KeptFields::Encoding::Double: {
        quint64 bits = 0;
        const double number = bytes.read(offset, &bits) ? std::bit_cast<double>(bits) : std::nan("");
        return std::isfinite(number) ? QString::number(number, 'g', 15) : QString();
    }
    case KeptFields::Encoding::Text: {
        const QString text = values::utf16Text(bytes.mid(offset, bytes.size()));
        return text.isEmpty() ? QString() : text;
    }
    case KeptFields::Encoding::Flag:
        break;
    }
    return {};
}

// The text of a field of the row, in the fixed record or else in the
// variable data; null when it holds none.
QString valueOf(const KeptFields::Field &field, const FieldMap &map, const FixedTable::Item &item, const VarData &var,
                quint32 uid)
{
    if (field.encoding == KeptFields::Encoding::Flag) {
        const qint64 bit = map.metaBit(int(field.fieldNumber));
        return bit >= 0 && item.metaBit(bit) ? QStringLiteral("1") : QString();
    }
    if (const qint64 offset = map.fixedOffset(int(field.fieldNumber)); offset >= 0)
        return textOf(field.encoding, item.record, offset);
    const int key = map.varKey(int(field.fieldNumber));
    if (key < 0)
        return {};
    const QByteArray bytes = var.value(uid, key);
    return textOf(field.encoding, ByteView(bytes), 0);
}

} // namespace

std::span<const KeptFields::Field> KeptFields::taskFields()
{
    return TaskFields;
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

std::span<const KeptFields::Field> KeptFields::taskCustomFields()
{
    return TaskCustomFields;
}

std::span<const KeptFields::Field> KeptFields::resourceCustomFields()
{
    return ResourceCustomFields;
}

FieldValues KeptFields::read(std::span<const Field> fields, const FieldMap &map, const FixedTable::Item &item,
                             const VarData &var, quint32 uid)
{
    FieldValues values;
    for (const Field &field : fields) {
        const QString text = valueOf(field, map, item, var, uid);
        if (!text.isNull())
            values.append(field.element, text);
    }
    return values;
}

FieldValues KeptFields::readProperties(std::span<const Field> fields, const PropsBlock &props)
{
    FieldValues values;
    for (const Field &field : fields) {
        const QByteArray bytes = props.value(quint32(field.fieldNumber));
        const QString text = textOf(field.encoding, ByteView(bytes), 0);
        if (!text.isEmpty())
            values.append(field.element, text);
    }
    return values;
}

void KeptFields::readBaselines(std::span<const Baseline> baselines, const FieldMap &map, const FixedTable::Item &item,
                               const VarData &var, quint32 uid, FieldValues &values)
{
    static const QString zeros[] = {QStringLiteral("0"), QStringLiteral("PT0H0M0S")};
    for (const Baseline &baseline : baselines) {
        FieldValues group;
        group.append("Number", QString::number(baseline.number));
        bool any = false;
        for (const Field &field : baseline.fields) {
            const QString text = valueOf(field, map, item, var, uid);
            if (text.isNull() || text == zeros[0] || text == zeros[1])
                continue;
            group.append(field.element, text);
            any = true;
        }
        if (any)
            values.appendGroup("Baseline", group);
    }
}

void KeptFields::readCustom(std::span<const Field> fields, qint64 fieldIdBase, const FieldMap &map,
                            const FixedTable::Item &item, const VarData &var, quint32 uid, FieldValues &values)
{
    for (const Field &field : fields) {
        const QString text = valueOf(field, map, item, var, uid);
        if (text.isNull())
            continue;
        FieldValues group;
        group.append("FieldID", QString::number(fieldIdBase + field.fieldNumber));
        group.append("Value", text);
        values.appendGroup("ExtendedAttribute", group);
    }
}

} // namespace planhost::mpp
