#pragma once

#include <QByteArray>
#include "byteview.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace planhost::mpp {

// The variable part of a table: VarMeta lists (unique ID, key, offset)
// entries, Var2Data holds each value as a length and its bytes. Entries are
// 8 bytes in MPP9 files (3-byte UID, 1-byte key, offset) and 12 bytes later
// (UID, offset, 2-byte key). Values that point outside Var2Data fail with
// PlanFileError::Damaged.
class VarData
{
public:
    VarData() = default;
    VarData(const QByteArray &meta, const QByteArray &data, bool shortEntries,
            const QString &tableName, const QString &fileNameForMessages);

    QByteArray value(quint32 uid, int key) const { return view(uid, key).toByteArray(); }
    // The same without a copy, valid while this lasts; empty when there is none.
    ByteView view(quint32 uid, int key) const
    {
        const auto found = m_values.constFind(makeKey(uid, key));
        return found == m_values.cend() ? ByteView() : ByteView(m_data.constData() + found->offset, found->length);
    }
    // Whether any row holds a value under the key: readers skip the keys
    // of a table that none does.
    bool holdsKey(int key) const { return m_keys.contains(key); }
    // A NUL-terminated UTF-16 text value; "" when there is none.
    QString text(quint32 uid, int key) const;

private:
    static quint64 makeKey(quint32 uid, int key) { return (quint64(uid) << 32) | quint32(key); }
    struct Value
    {
        qint64 offset;
        qint64 length;
    };
    QByteArray m_data;
    QHash<quint64, Value> m_values;
    QSet<int> m_keys;
};

} // namespace planhost::mpp
