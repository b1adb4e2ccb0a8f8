/*
 * Splits a table's data buffer into records, using its meta list of fixed-size items. The list
 * header is checked, an item size is chosen, and each item's offset word marks where its record
 * starts. A record ends at the next larger offset of any item, or at the end of the data, and is
 * clipped to the record size it is given. Each Item keeps its meta bytes, its flags word and its
 * record.
 */
#include "fixedtable.h"

#include "planfileerror.h"

#include <algorithm>

namespace planhost::mpp {

namespace {
constexpr quint32 MetaMagic = 0xFADFADBA;
constexpr int MetaHeaderSize = 16;
constexpr int MinimumItemSize = 8;
} // namespace

bool FixedTable::Item::metaBit(qint64 bit) const
{
    // The -1 that FieldMap::metaBit returns for a missing flag reads as false.
    if (bit < 0)
        return false;
    const quint8 byte = meta.value<quint8>(bit / 8);
    // For example, bit 69 is bit 5 of byte 8; a bit past the item's bytes reads as false.
    return meta.fits(bit / 8, 1) && (byte >> (bit % 8)) & 1;
}

FixedTable::FixedTable(const QByteArray &meta, const QByteArray &data, qint64 recordSize,
                       const QString &tableName, const QString &fileNameForMessages, qint64 itemSize)
    : m_meta(meta), m_data(data)
{
    const auto damaged = [&](const QString &reason) {
        return PlanFileError(PlanFileError::Kind::Damaged, fileNameForMessages, reason,
                             QStringLiteral("table %1").arg(tableName));
    };
    const ByteView metaView(m_meta);
    quint32 magic = 0;
    quint32 count = 0;
    // The header is 16 bytes, with the magic at byte 0 and the record count at byte 8.
    if (!metaView.read(0, &magic) || !metaView.read(8, &count) || m_meta.size() < MetaHeaderSize)
        throw damaged(QStringLiteral("the record list is cut short"));
    if (magic != MetaMagic)
        throw damaged(QStringLiteral("the record list has no valid header"));
    // With no records, the list's size is never checked.
    if (count == 0)
        return;
    const qint64 listSize = m_meta.size() - MetaHeaderSize;
    // The usual size when the list holds whole items of it, at least count
    // of them; otherwise the list shared among count items.
    if (itemSize < MinimumItemSize || listSize % itemSize != 0 || listSize / itemSize < qint64(count))
        itemSize = listSize / qint64(count);
    if (itemSize < MinimumItemSize)
        throw damaged(QStringLiteral("it claims %1 records, more than its record list holds").arg(count));

    QList<quint32> offsets;
    offsets.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        // After this choice, count * itemSize never exceeds the list's size, so each item's offset
        // word lies inside the list.
        const quint32 offset = metaView.value<quint32>(MetaHeaderSize + i * itemSize + 4);
        // An offset equal to the data size is allowed and gives an empty record.
        if (offset > quint32(m_data.size()))
            throw damaged(QStringLiteral("record %1 lies outside the data").arg(i + 1));
        offsets.append(offset);
    }
    QList<quint32> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());

    const ByteView dataView(m_data);
    m_items.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const quint32 offset = offsets[i];
        // The end is the next greater offset in sorted order, not the next item in list order.
        // Items that share an offset get the same span.
        const auto next = std::upper_bound(sorted.cbegin(), sorted.cend(), offset);
        const qint64 end = next == sorted.cend() ? m_data.size() : *next;
        qint64 length = end - offset;
        if (recordSize > 0)
            length = std::min(length, recordSize);
        Item item;
        item.meta = metaView.mid(MetaHeaderSize + i * itemSize, itemSize);
        item.flags = item.meta.value<quint32>(0);
        item.record = dataView.mid(offset, length);
        m_items.append(item);
    }
}

} // namespace planhost::mpp
