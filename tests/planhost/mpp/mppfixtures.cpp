/*
 * Finds the binary plan samples in the shared folder, pairs each with its XML twin, and rewrites
 * bytes of one stream of a compound document in place. The stream helpers open the document with
 * CompoundFile only to learn where the stream's pieces lie in the file. They then write through
 * those offsets, so the container keeps its layout and tables.
 */
#include "mppfixtures.h"

#include "compoundfile.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace vantor::test {

QString mppSampleDir()
{
    const QString shared = sharedDir();
    if (shared.isEmpty() || !QFileInfo(shared + QStringLiteral("/mpp")).isDir())
        return {};
    return shared + QStringLiteral("/mpp");
}

QList<MppSample> mppSamples()
{
    QList<MppSample> samples;
    const QString dir = mppSampleDir();
    if (dir.isEmpty())
        return samples;
    // A sample in "fixtures" must be named mpp, digits, then a word; the word picks the twin, so
    // mpp12relations.mpp pairs with plans/mspdirelations.xml in the shared folder.
    static const QRegularExpression fixtureName(QStringLiteral("^mpp\\d+(\\w+)\\.mpp$"));
    QDirIterator it(dir, {QStringLiteral("*.mpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        MppSample sample;
        sample.label = info.fileName();
        sample.folder = info.dir().dirName();
        sample.mppPath = info.filePath();
        if (sample.folder == QLatin1String("fixtures")) {
            const QRegularExpressionMatch match = fixtureName.match(info.fileName());
            if (!match.hasMatch())
                continue;
            sample.twinPath = sharedDir() + QStringLiteral("/plans/mspdi%1.xml").arg(match.captured(1));
        } else {
            // Elsewhere the twin sits beside the file: everything before the last hyphen plus
            // "-mspdi.xml", so task-links-project2013-mpp14.mpp pairs with
            // task-links-project2013-mspdi.xml.
            const QString base = info.fileName().section(QLatin1Char('-'), 0, -2);
            sample.twinPath = info.dir().filePath(base + QStringLiteral("-mspdi.xml"));
        }
        // A sample without its twin is dropped without notice.
        if (QFileInfo::exists(sample.twinPath))
            samples.append(sample);
    }
    std::sort(samples.begin(), samples.end(),
              [](const MppSample &a, const MppSample &b) { return a.mppPath < b.mppPath; });
    return samples;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void patchStream(QByteArray &document, const QStringList &path, qint64 offset, const QByteArray &bytes)
{
    const planhost::mpp::CompoundFile file(document, QStringLiteral("sample"));
    qint64 streamOffset = 0;
    for (const planhost::mpp::CompoundFile::Piece &piece : file.streamPieces(path)) {
        for (qint64 i = 0; i < piece.length; ++i) {
            // at is the index into bytes for this stream position: with offset 12 and two bytes,
            // stream bytes 12 and 13 take bytes[0] and bytes[1] wherever their pieces lie, and
            // nothing past the stream's end is written.
            const qint64 at = streamOffset + i - offset;
            if (at >= 0 && at < bytes.size())
                document[piece.offset + i] = bytes[at];
        }
        streamOffset += piece.length;
    }
}

void changeStream(QByteArray &document, const QStringList &path, const std::function<char(char)> &change)
{
    const planhost::mpp::CompoundFile file(document, QStringLiteral("sample"));
    for (const planhost::mpp::CompoundFile::Piece &piece : file.streamPieces(path))
        for (qint64 i = piece.offset; i < piece.offset + piece.length; ++i)
            document[i] = change(document[i]);
}

} // namespace vantor::test
