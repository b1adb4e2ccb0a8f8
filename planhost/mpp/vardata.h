#pragma once

#include <QByteArray>
#include <QHash>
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

    QByteArray value(quint32 uid, int key) const { return m_values.value(makeKey(uid, key)); }
    // A NUL-terminated UTF-16 text value; "" when there is none.
    QString text(quint32 uid, int key) const;

private:
    static quint64 makeKey(quint32 uid, int key) { return (quint64(uid) << 32) | quint32(key); }
    QHash<quint64, QByteArray> m_values;
};

} // namespace planhost::mpp
