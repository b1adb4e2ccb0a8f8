#include "fieldmap.h"

#include "byteview.h"

#include <algorithm>

namespace planhost::mpp {

namespace {
constexpr int EntrySize = 28;
constexpr quint16 NotFixed = 0xFFFF;
constexpr quint16 MetaFlag = 0x64;
constexpr quint16 MetaFlagOther = 0x0B;
constexpr int FirstFlagBit = 64; // after the item's flags and offset words
} // namespace

FieldMap::FieldMap(const QByteArray &map, bool oneByteVarKeys) : m_oneByteVarKeys(oneByteVarKeys)
{
    const ByteView view(map);
    const qint64 count = map.size() / EntrySize;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 at = i * EntrySize;
        Field field;
        field.index = int(i);
        field.fixedOffset = view.value<quint16>(at + 4);
        field.varKeyByte = view.value<quint8>(at + 6);
        field.category = view.value<quint16>(at + 20);
        field.size = view.value<quint16>(at + 22);
        const int number = view.value<quint32>(at + 12) & 0xFFFF;
        // The first entry for a number wins; later ones are other views of it.
        if (!m_fields.contains(number))
            m_fields.insert(number, field);
        if (field.inFixedRecord())
            m_recordSize = std::max<qint64>(m_recordSize, qint64(field.fixedOffset) + field.size);
    }
}

qint64 FieldMap::fixedOffset(int fieldNumber) const
{
    const auto it = m_fields.constFind(fieldNumber);
    return it != m_fields.constEnd() && it->inFixedRecord() ? it->fixedOffset : -1;
}

qint64 FieldMap::metaBit(int fieldNumber) const
{
    const auto it = m_fields.constFind(fieldNumber);
    if (it == m_fields.constEnd() || it->inFixedRecord()
        || (it->category != MetaFlag && it->category != MetaFlagOther))
        return -1;
    return FirstFlagBit + it->index;
}

int FieldMap::varKey(int fieldNumber) const
{
    const auto it = m_fields.constFind(fieldNumber);
    if (it == m_fields.constEnd() || it->inFixedRecord())
        return -1;
    return m_oneByteVarKeys ? it->varKeyByte : fieldNumber;
}

} // namespace planhost::mpp
