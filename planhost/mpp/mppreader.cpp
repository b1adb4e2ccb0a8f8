#include "mppreader.h"

#include "compoundfile.h"
#include "mppdocument.h"
#include "planfileerror.h"

#include <QFile>
#include <QFileInfo>

namespace planhost::mpp {

bool isMppFile(const QByteArray &head)
{
    return CompoundFile::hasSignature(head);
}

Project readMppFile(const QString &path, const QString &password)
{
    const QFileInfo info(path);
    if (info.isDir())
        throw PlanFileError(PlanFileError::Kind::CannotOpen, path, QStringLiteral("it is a folder"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlanFileError(PlanFileError::Kind::CannotOpen, path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw PlanFileError(PlanFileError::Kind::CannotOpen, path, file.errorString());
    return readMpp(bytes, path, password);
}

Project readMpp(const QByteArray &bytes, const QString &fileNameForMessages, const QString &password)
{
    return MppDocument(bytes, fileNameForMessages, password).read();
}

} // namespace planhost::mpp
