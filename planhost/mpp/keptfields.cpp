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
    }
    return {};
}

} // namespace

std::span<const KeptFields::Field> KeptFields::taskFields()
{
    return TaskFields;
}

FieldValues KeptFields::read(std::span<const Field> fields, const FieldMap &map, const ByteView &record)
{
    FieldValues values;
    for (const Field &field : fields) {
        const qint64 offset = map.fixedOffset(field.fieldNumber);
        if (offset < 0)
            continue;
        const QString text = textOf(field.encoding, record, offset);
        if (!text.isNull())
            values.append(field.element, text);
    }
    return values;
}

} // namespace planhost::mpp
