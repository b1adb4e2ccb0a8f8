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
    {"ActualDuration", 28, KeptFields::Encoding::Duration},
    {"RemainingDuration", 31, KeptFields::Encoding::Duration},
    {"Priority", 25, KeptFields::Encoding::Number},
    {"LevelingDelayFormat", 178, KeptFields::Encoding::Number},
    {"FixedCostAccrual", 200, KeptFields::Encoding::Number},
    {"CreateDate", 93, KeptFields::Encoding::Date},
    {"Resume", 99, KeptFields::Encoding::Date},
    {"Stop", 100, KeptFields::Encoding::Date},
};

// Field numbers of the resource table.
const KeptFields::Field ResourceFields[] = {
    {"Initials", 2, KeptFields::Encoding::VarText},
    {"Group", 3, KeptFields::Encoding::VarText},
    {"Code", 10, KeptFields::Encoding::VarText},
    {"EmailAddress", 35, KeptFields::Encoding::VarText},
    {"AccrueAt", 19, KeptFields::Encoding::Number},
};

// Field numbers of the assignment table.
const KeptFields::Field AssignmentFields[] = {
    {"Start", 20, KeptFields::Encoding::Date},
    {"Finish", 21, KeptFields::Encoding::Date},
    {"ActualWork", 10, KeptFields::Encoding::Work},
    {"LevelingDelayFormat", 55, KeptFields::Encoding::Number},
};

// Props keys of the project's values.
const KeptFields::Field ProjectProperties[] = {
    {"CurrencySymbol", 37748752, KeptFields::Encoding::VarText},
    {"CurrencyCode", 37753787, KeptFields::Encoding::VarText},
};

// Text1-30, Start1-10 and Finish1-10, Date1-10, Flag1-20, Number1-20 and Cost1-10, Duration1-10 of tasks.
const KeptFields::Field TaskCustomFields[] = {
    {nullptr, 51, KeptFields::Encoding::VarText}, {nullptr, 54, KeptFields::Encoding::VarText},
    {nullptr, 57, KeptFields::Encoding::VarText}, {nullptr, 60, KeptFields::Encoding::VarText},
    {nullptr, 63, KeptFields::Encoding::VarText}, {nullptr, 66, KeptFields::Encoding::VarText},
    {nullptr, 67, KeptFields::Encoding::VarText}, {nullptr, 68, KeptFields::Encoding::VarText},
    {nullptr, 69, KeptFields::Encoding::VarText}, {nullptr, 70, KeptFields::Encoding::VarText},
    {nullptr, 317, KeptFields::Encoding::VarText}, {nullptr, 318, KeptFields::Encoding::VarText},
    {nullptr, 319, KeptFields::Encoding::VarText}, {nullptr, 320, KeptFields::Encoding::VarText},
    {nullptr, 321, KeptFields::Encoding::VarText}, {nullptr, 322, KeptFields::Encoding::VarText},
    {nullptr, 323, KeptFields::Encoding::VarText}, {nullptr, 324, KeptFields::Encoding::VarText},
    {nullptr, 325, KeptFields::Encoding::VarText}, {nullptr, 326, KeptFields::Encoding::VarText},
    {nullptr, 327, KeptFields::Encoding::VarText}, {nullptr, 328, KeptFields::Encoding::VarText},
    {nullptr, 329, KeptFields::Encoding::VarText}, {nullptr, 330, KeptFields::Encoding::VarText},
    {nullptr, 331, KeptFields::Encoding::VarText}, {nullptr, 332, KeptFields::Encoding::VarText},
    {nullptr, 333, KeptFields::Encoding::VarText}, {nullptr, 334, KeptFields::Encoding::VarText},
    {nullptr, 335, KeptFields::Encoding::VarText}, {nullptr, 336, KeptFields::Encoding::VarText},
    {nullptr, 52, KeptFields::Encoding::VarDate}, {nullptr, 53, KeptFields::Encoding::VarDate},
    {nullptr, 55, KeptFields::Encoding::VarDate}, {nullptr, 56, KeptFields::Encoding::VarDate},
    {nullptr, 58, KeptFields::Encoding::VarDate}, {nullptr, 59, KeptFields::Encoding::VarDate},
    {nullptr, 61, KeptFields::Encoding::VarDate}, {nullptr, 62, KeptFields::Encoding::VarDate},
    {nullptr, 64, KeptFields::Encoding::VarDate}, {nullptr, 65, KeptFields::Encoding::VarDate},
    {nullptr, 265, KeptFields::Encoding::VarDate}, {nullptr, 266, KeptFields::Encoding::VarDate},
    {nullptr, 267, KeptFields::Encoding::VarDate}, {nullptr, 268, KeptFields::Encoding::VarDate},
    {nullptr, 269, KeptFields::Encoding::VarDate}, {nullptr, 270, KeptFields::Encoding::VarDate},
    {nullptr, 271, KeptFields::Encoding::VarDate}, {nullptr, 272, KeptFields::Encoding::VarDate},
    {nullptr, 273, KeptFields::Encoding::VarDate}, {nullptr, 274, KeptFields::Encoding::VarDate},
    {nullptr, 282, KeptFields::Encoding::VarDate}, {nullptr, 283, KeptFields::Encoding::VarDate},
    {nullptr, 284, KeptFields::Encoding::VarDate}, {nullptr, 285, KeptFields::Encoding::VarDate},
    {nullptr, 286, KeptFields::Encoding::VarDate}, {nullptr, 287, KeptFields::Encoding::VarDate},
    {nullptr, 288, KeptFields::Encoding::VarDate}, {nullptr, 289, KeptFields::Encoding::VarDate},
    {nullptr, 290, KeptFields::Encoding::VarDate}, {nullptr, 291, KeptFields::Encoding::VarDate},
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
    {nullptr, 87, KeptFields::Encoding::VarNumber}, {nullptr, 88, KeptFields::Encoding::VarNumber},
    {nullptr, 89, KeptFields::Encoding::VarNumber}, {nullptr, 90, KeptFields::Encoding::VarNumber},
    {nullptr, 91, KeptFields::Encoding::VarNumber}, {nullptr, 106, KeptFields::Encoding::VarNumber},
    {nullptr, 107, KeptFields::Encoding::VarNumber}, {nullptr, 108, KeptFields::Encoding::VarNumber},
    {nullptr, 258, KeptFields::Encoding::VarNumber}, {nullptr, 259, KeptFields::Encoding::VarNumber},
    {nullptr, 260, KeptFields::Encoding::VarNumber}, {nullptr, 261, KeptFields::Encoding::VarNumber},
    {nullptr, 262, KeptFields::Encoding::VarNumber}, {nullptr, 263, KeptFields::Encoding::VarNumber},
    {nullptr, 264, KeptFields::Encoding::VarNumber}, {nullptr, 302, KeptFields::Encoding::VarNumber},
    {nullptr, 303, KeptFields::Encoding::VarNumber}, {nullptr, 304, KeptFields::Encoding::VarNumber},
    {nullptr, 305, KeptFields::Encoding::VarNumber}, {nullptr, 306, KeptFields::Encoding::VarNumber},
    {nullptr, 307, KeptFields::Encoding::VarNumber}, {nullptr, 308, KeptFields::Encoding::VarNumber},
    {nullptr, 309, KeptFields::Encoding::VarNumber}, {nullptr, 310, KeptFields::Encoding::VarNumber},
    {nullptr, 311, KeptFields::Encoding::VarNumber}, {nullptr, 312, KeptFields::Encoding::VarNumber},
    {nullptr, 313, KeptFields::Encoding::VarNumber}, {nullptr, 314, KeptFields::Encoding::VarNumber},
    {nullptr, 315, KeptFields::Encoding::VarNumber}, {nullptr, 316, KeptFields::Encoding::VarNumber},
    {nullptr, 103, KeptFields::Encoding::VarDuration}, {nullptr, 104, KeptFields::Encoding::VarDuration},
    {nullptr, 105, KeptFields::Encoding::VarDuration}, {nullptr, 275, KeptFields::Encoding::VarDuration},
    {nullptr, 276, KeptFields::Encoding::VarDuration}, {nullptr, 277, KeptFields::Encoding::VarDuration},
    {nullptr, 278, KeptFields::Encoding::VarDuration}, {nullptr, 279, KeptFields::Encoding::VarDuration},
    {nullptr, 280, KeptFields::Encoding::VarDuration}, {nullptr, 281, KeptFields::Encoding::VarDuration},
};

// Text1-30, Number1-20, Flag1-20 of resources.
const KeptFields::Field ResourceCustomFields[] = {
    {nullptr, 8, KeptFields::Encoding::VarText}, {nullptr, 9, KeptFields::Encoding::VarText},
    {nullptr, 30, KeptFields::Encoding::VarText}, {nullptr, 31, KeptFields::Encoding::VarText},
    {nullptr, 32, KeptFields::Encoding::VarText}, {nullptr, 97, KeptFields::Encoding::VarText},
    {nullptr, 98, KeptFields::Encoding::VarText}, {nullptr, 99, KeptFields::Encoding::VarText},
    {nullptr, 100, KeptFields::Encoding::VarText}, {nullptr, 101, KeptFields::Encoding::VarText},
    {nullptr, 225, KeptFields::Encoding::VarText}, {nullptr, 226, KeptFields::Encoding::VarText},
    {nullptr, 227, KeptFields::Encoding::VarText}, {nullptr, 228, KeptFields::Encoding::VarText},
    {nullptr, 229, KeptFields::Encoding::VarText}, {nullptr, 230, KeptFields::Encoding::VarText},
    {nullptr, 231, KeptFields::Encoding::VarText}, {nullptr, 232, KeptFields::Encoding::VarText},
    {nullptr, 233, KeptFields::Encoding::VarText}, {nullptr, 234, KeptFields::Encoding::VarText},
    {nullptr, 235, KeptFields::Encoding::VarText}, {nullptr, 236, KeptFields::Encoding::VarText},
    {nullptr, 237, KeptFields::Encoding::VarText}, {nullptr, 238, KeptFields::Encoding::VarText},
    {nullptr, 239, KeptFields::Encoding::VarText}, {nullptr, 240, KeptFields::Encoding::VarText},
    {nullptr, 241, KeptFields::Encoding::VarText}, {nullptr, 242, KeptFields::Encoding::VarText},
    {nullptr, 243, KeptFields::Encoding::VarText}, {nullptr, 244, KeptFields::Encoding::VarText},
    {nullptr, 112, KeptFields::Encoding::VarNumber}, {nullptr, 113, KeptFields::Encoding::VarNumber},
    {nullptr, 114, KeptFields::Encoding::VarNumber}, {nullptr, 115, KeptFields::Encoding::VarNumber},
    {nullptr, 116, KeptFields::Encoding::VarNumber}, {nullptr, 205, KeptFields::Encoding::VarNumber},
    {nullptr, 206, KeptFields::Encoding::VarNumber}, {nullptr, 207, KeptFields::Encoding::VarNumber},
    {nullptr, 208, KeptFields::Encoding::VarNumber}, {nullptr, 209, KeptFields::Encoding::VarNumber},
    {nullptr, 210, KeptFields::Encoding::VarNumber}, {nullptr, 211, KeptFields::Encoding::VarNumber},
    {nullptr, 212, KeptFields::Encoding::VarNumber}, {nullptr, 213, KeptFields::Encoding::VarNumber},
    {nullptr, 214, KeptFields::Encoding::VarNumber}, {nullptr, 215, KeptFields::Encoding::VarNumber},
    {nullptr, 216, KeptFields::Encoding::VarNumber}, {nullptr, 217, KeptFields::Encoding::VarNumber},
    {nullptr, 218, KeptFields::Encoding::VarNumber}, {nullptr, 219, KeptFields::Encoding::VarNumber},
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

// The text of one field; null when it holds none.
QString textOf(KeptFields::Encoding encoding, const ByteView &record, qint64 offset)
{
    switch (encoding) {
    case KeptFields::Encoding::Work: {
        quint64 bits = 0;
        if (!record.read(offset, &bits))
            return {};
        const double minutes = std::bit_cast<double>(bits) / 1000;
        if (!std::isfinite(minutes) || DurationValue::beyondAnyPlan(minutes))
            return {};
        return values::durationText(minutes);
    }
    case KeptFields::Encoding::Duration: {
        qint32 tenths = 0;
        return record.read(offset, &tenths) ? values::durationText(tenths / 10.0) : QString();
    }
    case KeptFields::Encoding::Date: {
        quint32 word = 0;
        const QDateTime date = record.read(offset, &word) ? values::dateFromWord(word) : QDateTime();
        return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : QString();
    }
    case KeptFields::Encoding::Number: {
        quint16 number = 0;
        return record.read(offset, &number) ? QString::number(number) : QString();
    }
    case KeptFields::Encoding::VarText:
    case KeptFields::Encoding::VarNumber:
    case KeptFields::Encoding::VarDate:
    case KeptFields::Encoding::VarDuration:
    case KeptFields::Encoding::Flag:
        break;
    }
    return {};
}

// A NUL-terminated UTF-16 text; null when empty.
QString utf16Text(const QByteArray &bytes)
{
    QString text;
    for (qsizetype at = 0; at + 1 < bytes.size(); at += 2) {
        const QChar unit(qFromLittleEndian<quint16>(bytes.constData() + at));
        if (unit.isNull())
            break;
        text += unit;
    }
    return text.isEmpty() ? QString() : text;
}

// The text of a custom field's value in the variable data; null when none.
QString varTextOf(KeptFields::Encoding encoding, const QByteArray &bytes)
{
    const ByteView value(bytes);
    switch (encoding) {
    case KeptFields::Encoding::VarText:
        return utf16Text(bytes);
    case KeptFields::Encoding::VarNumber: {
        quint64 bits = 0;
        const double number = value.read(0, &bits) ? std::bit_cast<double>(bits) : std::nan("");
        return std::isfinite(number) ? QString::number(number, 'g', 15) : QString();
    }
    case KeptFields::Encoding::VarDate:
        return textOf(KeptFields::Encoding::Date, value, 0);
    case KeptFields::Encoding::VarDuration:
        return textOf(KeptFields::Encoding::Duration, value, 0);
    default:
        return {};
    }
}

// The text of a field of the row; null when it holds none.
QString valueOf(const KeptFields::Field &field, const FieldMap &map, const FixedTable::Item &item, const VarData &var,
                quint32 uid)
{
    switch (field.encoding) {
    case KeptFields::Encoding::Work:
    case KeptFields::Encoding::Duration:
    case KeptFields::Encoding::Date:
    case KeptFields::Encoding::Number: {
        const qint64 offset = map.fixedOffset(field.fieldNumber);
        return offset >= 0 ? textOf(field.encoding, item.record, offset) : QString();
    }
    case KeptFields::Encoding::Flag: {
        const qint64 bit = map.metaBit(field.fieldNumber);
        return bit >= 0 && item.metaBit(bit) ? QStringLiteral("1") : QString();
    }
    default: {
        const int key = map.varKey(field.fieldNumber);
        return key >= 0 ? varTextOf(field.encoding, var.value(uid, key)) : QString();
    }
    }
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
        const QString text = field.encoding == Encoding::VarText ? utf16Text(bytes)
                                                                 : varTextOf(field.encoding, bytes);
        if (!text.isEmpty())
            values.append(field.element, text);
    }
    return values;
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
