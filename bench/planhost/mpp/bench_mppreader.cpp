// Reads every .mpp sample of the shared folder with the binary reader and
// their XML twins with the MSPDI reader, alternating rounds in one run, from
// memory so that the disk does not count. The binary reader should take at
// most as long as the XML reader on the same plans.
//
//   bench_mppreader [SHARED_DIR] [ROUNDS]
#include "benchsupport.h"
#include "mppreader.h"
#include "mspdireader.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

namespace {

// Holds one plan's file name and the bytes of both its files. Everything is loaded before timing,
// so the timed loop parses only from memory.
struct Pair
{
    QString name;
    QByteArray binary;
    QByteArray xml;
};

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // An unreadable file gives empty bytes, and the pair is still kept.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<Pair> loadPairs(const QString &shared)
{
    QList<Pair> pairs;
    static const QRegularExpression fixtureName(QStringLiteral("^mpp\\d+(\\w+)\\.mpp$"));
    QDirIterator it(shared + QStringLiteral("/mpp"), {QStringLiteral("*.mpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QString twin;
        const QRegularExpressionMatch match = fixtureName.match(info.fileName());
        if (info.dir().dirName() == QLatin1String("fixtures") && match.hasMatch())
            twin = shared + QStringLiteral("/plans/mspdi%1.xml").arg(match.captured(1));
        else
            twin = info.dir().filePath(info.fileName().section(QLatin1Char('-'), 0, -2) + QStringLiteral("-mspdi.xml"));
        // Samples with no twin on disk are skipped.
        if (QFileInfo::exists(twin))
            pairs.append({info.fileName(), contentOf(info.filePath()), contentOf(twin)});
    }
    return pairs;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString shared = args.size() > 1 ? args.at(1) : QStringLiteral(VANTOR_SHARED_DIR);
    const int rounds = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 20;
    const QList<Pair> pairs = loadPairs(shared);
    if (pairs.isEmpty()) {
        std::fprintf(stderr, "no .mpp samples with XML twins under %s/mpp\n", qPrintable(shared));
        // Exit code 2 (no samples) is kept apart from 1, which means the binary reader was slower.
        return 2;
    }
    qint64 binaryBytes = 0;
    qint64 xmlBytes = 0;
    for (const Pair &pair : pairs) {
        binaryBytes += pair.binary.size();
        xmlBytes += pair.xml.size();
    }

    // Each round times one binary pass and then one XML pass, and the totals build up across
    // rounds.
    qint64 binaryNanos = 0;
    qint64 xmlNanos = 0;
    int tasks = 0;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        for (const Pair &pair : pairs)
            tasks += planhost::mpp::readMpp(pair.binary, pair.name).taskCount();
        binaryNanos += timer.nsecsElapsed();
        timer.start();
        for (const Pair &pair : pairs)
            tasks -= planhost::MspdiReader::read(pair.xml, pair.name).taskCount();
        xmlNanos += timer.nsecsElapsed();
    }

    // The totals are divided by rounds to give an average per round.
    const double binaryMs = binaryNanos / 1e6 / rounds;
    const double xmlMs = xmlNanos / 1e6 / rounds;
    std::printf("%lld plans, %d rounds\n", qlonglong(pairs.size()), rounds);
    std::printf("binary reader: %8.2f ms per round (%.1f MB of .mpp)\n", binaryMs, binaryBytes / 1e6);
    std::printf("XML reader:    %8.2f ms per round (%.1f MB of MSPDI)\n", xmlMs, xmlBytes / 1e6);
    std::printf("binary / XML:  %8.2f\n", binaryMs / xmlMs);
    if (tasks != 0)
        std::printf("warning: the two readers found different task counts (difference %d)\n", tasks);
    std::printf("%s\n", binaryMs <= xmlMs ? "binary reader at most as slow as the XML reader"
                                          : "binary reader SLOWER than the XML reader");
    return binaryMs <= xmlMs ? 0 : 1;
}
