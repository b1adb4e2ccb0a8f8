#include "plantransfer.h"

#include "automationwire.h"
#include "errornumbers.h"
#include "failure.h"
#include "mspdireader.h"
#include "mspdiwriter.h"
#include "planfileerror.h"
#include "planfilereader.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace planhost {

namespace {

using vantor::Failure;
namespace errors = vantor::errors;

constexpr quint32 FormatVersion = 1;

// The packed text must fit one message with room for the call around it.
constexpr qsizetype LargestPackedText = qsizetype(vantor::automation::wire::MaxMessageSize) / 2 - 4096;

[[noreturn]] void notAPlan(const QString &fileName)
{
    throw Failure(errors::InvalidArgument, QStringLiteral("The plan data of \"%1\" is damaged").arg(fileName));
}

} // namespace

QString PlanTransfer::pack(const Project &project, const QStringList &notices)
{
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << FormatVersion << notices << MspdiWriter::toXml(project);
    }
    // Plan XML shrinks about tenfold; the fastest level is enough.
    const QByteArray packed = qCompress(payload, 1).toBase64();
    if (packed.size() > LargestPackedText)
        throw Failure(errors::MethodFailed,
                      QStringLiteral("The plan is too large to pass on whole (%1 MB packed)").arg(packed.size() / (1024 * 1024)));
    return QString::fromLatin1(packed);
}

PlanTransfer::Plan PlanTransfer::unpack(const QString &text, const QString &fileName)
{
    const QByteArray packed = QByteArray::fromBase64(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The unpacked size leads the packed bytes: a claim beyond what a plan
    // may hold is refused before anything is allocated.
    if (packed.size() < 4 || qFromBigEndian<quint32>(packed.constData()) > quint64(PlanFileReader::MaxFileSize) + 65536)
        notAPlan(fileName);
    const QByteArray payload = qUncompress(packed);
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 version = 0;
    Plan plan;
    QByteArray xml;
    in >> version >> plan.notices >> xml;
    if (in.status() != QDataStream::Ok || version != FormatVersion)
        notAPlan(fileName);
    try {
        plan.project = MspdiReader::read(xml, fileName);
    } catch (const PlanFileError &) {
        notAPlan(fileName);
    }
    return plan;
}

} // namespace planhost
