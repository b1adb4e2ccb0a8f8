#pragma once

#include "byteview.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace planhost::mpp {

// The fixed part of a table: FixedMeta lists one item per record (its flags,
// the record's offset in FixedData and more flag bits), FixedData holds the
// records. A record runs to the next higher offset of any item, or to the end
// of the data. Offsets past the data and absurd counts fail with
// PlanFileError::Damaged.
//
// The header's count is the number of items in use. Some files hold more
// items than that behind them (deleted ones, and repeats of earlier items
// pointing at the same record): those are left out, which needs the item
// size of the table, as every table keeps one size whatever the count.
class FixedTable
{
public:
    struct Item
    {
        quint32 flags = 0;
        ByteView meta;   // the whole FixedMeta item
        ByteView record; // clipped to the map's record size when one is given
        bool deleted() const { return flags & 0x02; }
        // An empty slot: a blank row, or one of the placeholders in front.
        bool null() const { return flags & 0x04; }
        // A bit of the meta item; false when the item is too short.
        bool metaBit(qint64 bit) const;
    };

    // Keeps copies of both streams; items point into them. itemSize is the
    // table's usual item size, or 0 when it has none: then the items share
    // the record list evenly.
    FixedTable(const QByteArray &meta, const QByteArray &data, qint64 recordSize,
               const QString &tableName, const QString &fileNameForMessages, qint64 itemSize = 0);
    FixedTable(const FixedTable &) = delete;
    FixedTable &operator=(const FixedTable &) = delete;

    const QList<Item> &items() const { return m_items; }

private:
    QByteArray m_meta;
    QByteArray m_data;
    QList<Item> m_items;
};

} // namespace planhost::mpp
