#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace planhost::mpp {

// A block of keyed values as the data storage's Props stream holds them (the
// project settings and the field maps): a 16-byte header with the record
// count, then records of size, key, an unused word and the data, each padded
// to an even length.
class PropsBlock
{
public:
    // Throws PlanFileError::Damaged (naming the file) when a record runs past
    // the end of the stream.
    PropsBlock(const QByteArray &stream, const QString &fileNameForMessages);

    bool contains(quint32 key) const { return m_values.contains(key); }
    QByteArray value(quint32 key) const { return m_values.value(key); }
    // A little-endian integer of the given key, or fallback when it is
    // missing or too short.
    qint32 int32(quint32 key, qint32 fallback) const;
    quint16 uint16(quint32 key, quint16 fallback) const;

    // Whether the stream's own length header agrees with its length; false
    // for a stream that is scrambled or encrypted.
    static bool headerMatchesLength(const QByteArray &stream);

private:
    QHash<quint32, QByteArray> m_values;
};

} // namespace planhost::mpp
