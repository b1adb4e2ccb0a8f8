#include "recoverycopy.h"

#include "failure.h"
#include "mspdiwriter.h"
#include "planfilereader.h"
#include "savetarget.h"

#include <QFile>
#include <QUrl>
#include <QXmlStreamReader>

namespace planhost {

namespace {

const QString InstructionTarget = QStringLiteral("planhost-recovery");
// The instruction sits at the very start; more than this is no copy of ours.
constexpr qint64 HeadLimit = 64 * 1024;

QByteArray encoded(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

QString decoded(QStringView text)
{
    return QUrl::fromPercentEncoding(text.toLatin1());
}

[[noreturn]] void damaged(const QString &path, const QString &reason)
{
    throw vantor::Failure(vantor::errors::PathFileAccessError,
                          QStringLiteral("The recovery copy \"%1\" cannot be read: %2.").arg(path, reason));
}

// The values of name="value" pairs in an instruction's text.
QHash<QString, QString> pairsOf(const QString &text)
{
    QHash<QString, QString> pairs;
    for (const QString &part : text.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(u'=');
        if (equals <= 0 || part.size() < equals + 3 || part[equals + 1] != u'"' || !part.endsWith(u'"'))
            continue;
        pairs.insert(part.left(equals), decoded(QStringView(part).mid(equals + 2, part.size() - equals - 3)));
    }
    return pairs;
}

} // namespace

void RecoveryCopy::write(const Project &project, const RecoveryCopyInfo &info, const QString &path, qint64 maxSize)
{
    const QByteArray prolog = "<?" + InstructionTarget.toLatin1() + " original=\"" + encoded(info.originalPath) + "\" name=\""
                              + encoded(info.projectName) + "\" saved=\""
                              + info.savedAt.toUTC().toString(Qt::ISODateWithMs).toLatin1() + "\"?>\n";
    SaveTarget target(path, SaveTarget::Content::RecoveryCopy);
    QIODevice &file = target.open();
    // Owner only from the start: the new file is renamed over the old one.
    target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    bool written = false;
    try {
        written = MspdiWriter::write(project, file, prolog, maxSize);
    } catch (const vantor::Failure &failure) {
        // Not committed: the copy written before stays as it was.
        target.fail(failure.description());
    }
    if (!written)
        target.fail(file.errorString());
    target.commit();
}

RecoveryCopyInfo RecoveryCopy::readInfo(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        damaged(path, file.errorString());
    QXmlStreamReader reader(file.read(HeadLimit));
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::ProcessingInstruction && reader.processingInstructionTarget() == InstructionTarget) {
            const QHash<QString, QString> pairs = pairsOf(reader.processingInstructionData().toString());
            RecoveryCopyInfo info;
            info.originalPath = pairs.value(QStringLiteral("original"));
            info.projectName = pairs.value(QStringLiteral("name"));
            info.savedAt = QDateTime::fromString(pairs.value(QStringLiteral("saved")), Qt::ISODateWithMs);
            if (info.projectName.isEmpty() || !info.savedAt.isValid())
                damaged(path, QStringLiteral("what it was copied from is missing"));
            return info;
        }
        if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::Invalid)
            break;
    }
    damaged(path, file.size() == 0 ? QStringLiteral("it is empty") : QStringLiteral("it is not a recovery copy of planhost"));
}

Project RecoveryCopy::readProject(const QString &path)
{
    return readPlanFile(path);
}

} // namespace planhost
