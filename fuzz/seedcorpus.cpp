// Builds the seed corpora of the fuzz targets from real plan files, at run
// time: each file goes to the target of its format, and the predecessor and
// resource-names texts of its tasks to the text targets.
// usage: seedcorpus OUTDIR FOLDER...
#include "planfilereader.h"
#include "planfileerror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

#include <cstdio>

namespace {

QMap<QString, int> written;

void writeSeed(const QString &outDir, const QString &target, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    const QString folder = outDir + u'/' + target;
    QDir().mkpath(folder);
    QFile file(folder + u'/' + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
    if (file.exists())
        return;
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        ++written[target];
}

void seedFromTasks(const QString &outDir, const planhost::Project &project)
{
    for (int row = 0; row < project.taskCount(); ++row) {
        if (project.task(row).blank)
            continue;
        writeSeed(outDir, QStringLiteral("predecessors"), project.predecessorsText(row).toUtf8());
        writeSeed(outDir, QStringLiteral("predecessors"),
                  project.predecessorsText(row, planhost::DurationText::Style::Abbreviated).toUtf8());
        writeSeed(outDir, QStringLiteral("resourcenames"), project.resourceNamesText(row).toUtf8());
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: seedcorpus OUTDIR FOLDER...\n");
        return 2;
    }
    const QString outDir = QFile::decodeName(argv[1]);
    for (int i = 2; i < argc; ++i) {
        QDirIterator files(QFile::decodeName(argv[i]), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (file.size() > 4 * 1024 * 1024 || !file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            switch (planhost::PlanFileReader::detect(bytes.left(512))) {
            case planhost::PlanFileReader::Format::Mspdi:
                writeSeed(outDir, QStringLiteral("mspdi"), bytes);
                break;
            case planhost::PlanFileReader::Format::Mpx:
                writeSeed(outDir, QStringLiteral("mpx"), bytes);
                break;
            case planhost::PlanFileReader::Format::Mpp:
                writeSeed(outDir, QStringLiteral("mpp"), bytes);
                break;
            case planhost::PlanFileReader::Format::Unknown:
                continue;
            }
            try {
                seedFromTasks(outDir, planhost::PlanFileReader::read(path));
            } catch (const planhost::PlanFileError &) {
            }
        }
    }
    for (auto seeds = written.cbegin(); seeds != written.cend(); ++seeds)
        std::printf("%s: %d new seeds\n", qPrintable(seeds.key()), seeds.value());
    return 0;
}
