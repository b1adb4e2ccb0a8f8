/*
 * Decodes a table's field map once, at construction, into a hash keyed by field number, and
 * records how far the fixed record reaches. The lookups then classify a field as a fixed-record
 * offset, a FixedMeta bit or a var key. place combines the three answers in a single hash lookup.
 */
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

FieldMap::FieldMap(const QByteArray &map, bool oneByteVarKeys)
    : m_map(map), m_count(map.size() / EntrySize), m_oneByteVarKeys(oneByteVarKeys)
{
    const ByteView view(m_map);
    m_fieldByNumber.reserve(m_count);
    for (qint64 i = 0; i < m_count; ++i) {
        // The field number is the low 16 bits of the word at byte 12 of the entry.
        const int number = int(view.value<quint32>(i * EntrySize + 12) & 0xFFFF);
        const Field field = entry(i);
        // Later entries with the same number are skipped, so the first entry wins.
        if (!m_fieldByNumber.contains(number))
            m_fieldByNumber.insert(number, field);
        if (field.inFixedRecord())
            m_recordSize = std::max<qint64>(m_recordSize, qint64(field.fixedOffset) + field.size);
    }
}

FieldMap::Field FieldMap::entry(qint64 index) const
{
    const ByteView view(m_map);
    const qint64 at = index * EntrySize;
    Field field;
    field.index = int(index);
    field.fixedOffset = view.value<quint16>(at + 4);
    field.varKeyByte = view.value<quint8>(at + 6);
    field.category = view.value<quint16>(at + 20);
    field.size = view.value<quint16>(at + 22);
    return field;
}

FieldMap::Field FieldMap::field(int fieldNumber) const
{
    const auto found = m_fieldByNumber.constFind(fieldNumber);
    return found == m_fieldByNumber.cend() ? Field{} : *found;
}

qint64 FieldMap::fixedOffset(int fieldNumber) const
{
    const Field found = field(fieldNumber);
    // Both unknown fields and fields kept outside the fixed record give -1.
    return found.index >= 0 && found.inFixedRecord() ? found.fixedOffset : -1;
}

bool FieldMap::isMetaFlag(const Field &field)
{
    return field.index >= 0 && !field.inFixedRecord()
           && (field.category == MetaFlag || field.category == MetaFlagOther);
}

int FieldMap::varKeyOf(const Field &field, int fieldNumber) const
{
    // With one-byte keys the key is stored in the entry; otherwise the field number itself serves
    // as the key.
    return m_oneByteVarKeys ? field.varKeyByte : fieldNumber;
}

qint64 FieldMap::metaBit(int fieldNumber) const
{
    const Field found = field(fieldNumber);
    // For example, the entry at index 5 gives bit 69.
    return isMetaFlag(found) ? FirstFlagBit + found.index : -1;
}

int FieldMap::varKey(int fieldNumber) const
{
    const Field found = field(fieldNumber);
    if (found.index < 0 || found.inFixedRecord())
        return -1;
    return varKeyOf(found, fieldNumber);
}

FieldMap::Place FieldMap::place(int fieldNumber) const
{
    const Field found = field(fieldNumber);
    if (found.index < 0)
        return {};
    // Tested in the same order as fixedOffset, metaBit and varKey, so a field in the fixed record
    // is never reported as a flag.
    if (found.inFixedRecord())
        return {Place::Kind::Fixed, found.fixedOffset};
    if (isMetaFlag(found))
        return {Place::Kind::MetaBit, FirstFlagBit + found.index};
    return {Place::Kind::Var, varKeyOf(found, fieldNumber)};
}

} // namespace planhost::mpp
