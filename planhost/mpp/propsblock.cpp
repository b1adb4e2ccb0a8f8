#include "propsblock.h"

#include "byteview.h"
#include "planfileerror.h"

namespace planhost::mpp {

namespace {
constexpr int HeaderSize = 16;
constexpr int RecordHeaderSize = 12;
} // namespace

PropsBlock::PropsBlock(const QByteArray &stream, const QString &fileNameForMessages)
{
    const ByteView view(stream);
    quint16 count = 0;
    if (!view.read(12, &count))
        throw PlanFileError(PlanFileError::Kind::Damaged, fileNameForMessages,
                            QStringLiteral("the project settings are cut short"), QStringLiteral("Props header"));
    qint64 offset = HeaderSize;
    for (int record = 0; record < count; ++record) {
        quint32 size = 0;
        quint32 key = 0;
        if (!view.read(offset, &size) || !view.read(offset + 4, &key)
            || !view.fits(offset + RecordHeaderSize, size))
            throw PlanFileError(PlanFileError::Kind::Damaged, fileNameForMessages,
                                QStringLiteral("the project settings are cut short"),
                                QStringLiteral("Props record %1 of %2").arg(record + 1).arg(count));
        m_values.insert(key, QByteArray(view.data() + offset + RecordHeaderSize, size));
        offset += RecordHeaderSize + size;
        offset += offset & 1;
    }
}

qint32 PropsBlock::int32(quint32 key, qint32 fallback) const
{
    return ByteView(m_values.value(key)).value<qint32>(0, fallback);
}

quint16 PropsBlock::uint16(quint32 key, quint16 fallback) const
{
    return ByteView(m_values.value(key)).value<quint16>(0, fallback);
}

bool PropsBlock::headerMatchesLength(const QByteArray &stream)
{
    const ByteView view(stream);
    quint32 first = 0;
    quint32 second = 0;
    return view.read(0, &first) && view.read(4, &second) && first == second
           && qint64(first) + 4 == stream.size();
}

} // namespace planhost::mpp
