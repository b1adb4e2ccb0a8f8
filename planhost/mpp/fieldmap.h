#pragma once

#include <QByteArray>
#include <QHash>

namespace planhost::mpp {

// Where each field of a table lives, as the file itself describes it: one
// 28-byte entry per field with the offset in the fixed record (or 0xFFFF for
// fields kept elsewhere), the field number and its size. A field kept as a
// bit of the item in FixedMeta takes the bit 64 + its entry's position in the
// map; a field kept in the variable data is found under its var key.
class FieldMap
{
public:
    FieldMap() = default;
    // Parses a map; a trailing partial entry is ignored.
    explicit FieldMap(const QByteArray &map, bool oneByteVarKeys);

    struct Field
    {
        int index = -1;          // position in the map
        quint16 fixedOffset = 0; // 0xFFFF: not in the fixed record
        quint16 size = 0;
        quint16 category = 0;
        quint8 varKeyByte = 0;
        bool inFixedRecord() const { return fixedOffset != 0xFFFF; }
    };

    bool isEmpty() const { return m_count == 0; }
    bool contains(int fieldNumber) const { return field(fieldNumber).index >= 0; }
    // The first entry for the number; index -1 when there is none.
    Field field(int fieldNumber) const;
    // The bytes of a fixed record that the map describes; longer records
    // are clipped to this.
    qint64 recordSize() const { return m_recordSize; }
    // The offset of a field in the fixed record, or -1.
    qint64 fixedOffset(int fieldNumber) const;
    // The bit of the FixedMeta item that holds a flag field, or -1.
    qint64 metaBit(int fieldNumber) const;
    // The key of a field in the variable data, or -1.
    int varKey(int fieldNumber) const;

    // Where a field lives, found with one look-up: readers ask for every
    // field of every row.
    struct Place
    {
        enum class Kind { None, Fixed, MetaBit, Var } kind = Kind::None;
        qint64 at = -1; // the offset, bit or var key
    };
    Place place(int fieldNumber) const;

private:
    Field entry(qint64 index) const;
    static bool isMetaFlag(const Field &field);
    int varKeyOf(const Field &field, int fieldNumber) const;

    QByteArray m_map;
    // The first entry of each field number, decoded: readers look up
    // hundreds of fields, for every row, in maps of a thousand entries.
    QHash<int, Field> m_fieldByNumber;
    qint64 m_count = 0;
    qint64 m_recordSize = 0;
    bool m_oneByteVarKeys = false;
};

} // namespace planhost::mpp
