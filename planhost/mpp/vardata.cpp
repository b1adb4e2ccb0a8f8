#include "vardata.h"

#include "byteview.h"
#include "mppvalues.h"
#include "planfileerror.h"

namespace planhost::mpp {

namespace {
constexpr quint32 MetaMagic = 0xFADFADBA;
constexpr int MetaHeaderSize = 24;
} // namespace

VarData::VarData(const QByteArray &meta, const QByteArray &data, bool shortEntries,
                 const QString &tableName, const QString &fileNameForMessages)
{
    const auto damaged = [&](const QString &reason) {
        return PlanFileError(PlanFileError::Kind::Damaged, fileNameForMessages, reason,
                             QStringLiteral("table %1, variable data").arg(tableName));
    };
    const ByteView metaView(meta);
    const ByteView dataView(data);
    quint32 magic = 0;
    quint32 count = 0;
    if (!metaView.read(0, &magic) || !metaView.read(8, &count) || meta.size() < MetaHeaderSize)
        throw damaged(QStringLiteral("the value list is cut short"));
    if (magic != MetaMagic)
        throw damaged(QStringLiteral("the value list has no valid header"));
    const int entrySize = shortEntries ? 8 : 12;
    if (qint64(count) * entrySize > meta.size() - MetaHeaderSize)
        throw damaged(QStringLiteral("it claims %1 values, more than its value list holds").arg(count));

    m_data = data;
    m_values.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const qint64 at = MetaHeaderSize + qint64(i) * entrySize;
        quint32 uid = 0;
        quint32 offset = 0;
        int key = 0;
        if (shortEntries) {
            uid = metaView.value<quint32>(at) & 0xFFFFFF;
            key = metaView.value<quint8>(at + 3);
            offset = metaView.value<quint32>(at + 4);
        } else {
            uid = metaView.value<quint32>(at);
            offset = metaView.value<quint32>(at + 4);
            key = metaView.value<quint16>(at + 8);
        }
        quint32 length = 0;
        if (!dataView.read(offset, &length) || !dataView.fits(qint64(offset) + 4, length))
            throw damaged(QStringLiteral("value %1 lies outside the data").arg(i + 1));
        m_values.insert(makeKey(uid, key), Value{qint64(offset) + 4, qint64(length)});
        m_keys.insert(key);
    }
}

QString VarData::text(quint32 uid, int key) const
{
    return values::utf16Text(view(uid, key));
}

} // namespace planhost::mpp
