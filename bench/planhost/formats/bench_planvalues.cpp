// What a plan keeps when it passes through planhost: each Project XML file
// is read by the front door and saved again, and every value of its project,
// tasks, resources, assignments and calendars is looked for in the saved
// file by meaning (PlanValues). A binary plan is read and saved, and its
// values are looked for against its XML twin, saved by the same version of
// the desktop application. Prints, per corpus and part, the values kept, and
// the fields lost most often.
//
//   bench_planvalues [--with PLANHOST] [FILE...]
// FILE...: these files (binary ones beside their twins) instead of the shared
// ones. --with: converted by that planhost program (--save-as, as a user
// converts a plan), say an older build, instead of this build's reader and
// writer in this process.
#include "mspdiwriter.h"
#include "planfilereader.h"
#include "planvalues.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

using vantor::test::PlanValues;

namespace {

const PlanValues::Part Parts[] = {PlanValues::Part::Project, PlanValues::Part::Task, PlanValues::Part::Resource,
                                  PlanValues::Part::Assignment, PlanValues::Part::Calendar};
const char *const PartNames[] = {"project", "tasks", "resources", "assignments", "calendars"};

struct Tally
{
    int files = 0;
    int failed = 0;
    long total[5] = {};
    long kept[5] = {};
    QMap<QString, int> lostFields;
};

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The XML twin of a binary plan: same name, the format part "mspdi".
QString twinOf(const QString &path)
{
    QString twin = path;
    twin.replace(QRegularExpression(QStringLiteral("-mpp\\d+\\.mpp$")), QStringLiteral("-mspdi.xml"));
    return twin != path && QFile::exists(twin) ? twin : QString();
}

// A lost key without the UIDs and numbers that place it: the field.
QString fieldOf(const QString &lost)
{
    QString field = lost.left(lost.indexOf(QLatin1String(": ")));
    field.replace(QRegularExpression(QStringLiteral("\\[[^\\]]*\\]")), QStringLiteral("[]"));
    field.replace(QRegularExpression(QStringLiteral("#\\d+")), QString());
    return field;
}

// The file saved again as Project XML; empty when it cannot be read.
QByteArray savedAgain(const QString &path, const QString &program)
{
    if (program.isEmpty()) {
        try {
            return planhost::MspdiWriter::toXml(planhost::PlanFileReader::read(path));
        } catch (const std::exception &) {
            return {};
        }
    }
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("saved.xml"));
    QProcess process;
    process.start(program, {QStringLiteral("--save-as"), output, path});
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {};
    return contentOf(output);
}

void measure(const QString &path, const QString &expectedPath, const QString &program, Tally &tally)
{
    ++tally.files;
    const QByteArray saved = savedAgain(path, program);
    if (saved.isEmpty()) {
        ++tally.failed;
        std::printf("  cannot read %s\n", qPrintable(path));
        return;
    }
    const PlanValues before = PlanValues::of(contentOf(expectedPath));
    const PlanValues after = PlanValues::of(saved);
    for (int part = 0; part < 5; ++part) {
        const PlanValues::Comparison comparison = before.keptIn(after, Parts[part]);
        tally.total[part] += comparison.total;
        tally.kept[part] += comparison.kept;
        for (const QString &lost : comparison.lost)
            ++tally.lostFields[fieldOf(lost)];
    }
}

void report(const char *corpus, const Tally &tally)
{
    long total = 0, kept = 0;
    for (int part = 0; part < 5; ++part) {
        total += tally.total[part];
        kept += tally.kept[part];
    }
    std::printf("%s: %d files (%d unread), %ld of %ld values kept (%.1f %%)\n", corpus, tally.files, tally.failed, kept,
                total, total ? 100.0 * kept / total : 0.0);
    for (int part = 0; part < 5; ++part)
        std::printf("  %-12s %7ld of %7ld (%.1f %%)\n", PartNames[part], tally.kept[part], tally.total[part],
                    tally.total[part] ? 100.0 * tally.kept[part] / tally.total[part] : 0.0);
    QList<QPair<int, QString>> lost;
    for (auto it = tally.lostFields.cbegin(); it != tally.lostFields.cend(); ++it)
        lost << qMakePair(it.value(), it.key());
    std::sort(lost.begin(), lost.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (qsizetype i = 0; i < std::min<qsizetype>(lost.size(), 15); ++i)
        std::printf("  lost %6d  %s\n", lost[i].first, qPrintable(lost[i].second));
}

QStringList filesUnder(const QString &folder, const QStringList &patterns)
{
    QStringList files;
    QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList xmlFiles, binaryFiles;
    QStringList arguments = app.arguments().mid(1);
    QString program;
    if (arguments.size() >= 2 && arguments.front() == QLatin1String("--with")) {
        program = arguments[1];
        arguments = arguments.mid(2);
    }
    if (arguments.isEmpty()) {
        const QString shared = QStringLiteral(VANTOR_SHARED_DIR);
        xmlFiles = filesUnder(shared + QStringLiteral("/plans"), {QStringLiteral("*.xml")})
                   + filesUnder(shared + QStringLiteral("/mpp"), {QStringLiteral("*.xml")});
        binaryFiles = filesUnder(shared + QStringLiteral("/mpp"), {QStringLiteral("*.mpp")});
    } else {
        for (const QString &path : arguments)
            (path.endsWith(QLatin1String(".mpp"), Qt::CaseInsensitive) ? binaryFiles : xmlFiles) << path;
    }
    Tally xml, binary;
    for (const QString &path : std::as_const(xmlFiles))
        measure(path, path, program, xml);
    for (const QString &path : std::as_const(binaryFiles)) {
        const QString twin = twinOf(path);
        if (!twin.isEmpty())
            measure(path, twin, program, binary);
    }
    report("Project XML, opened and saved", xml);
    report("binary plans, saved, against their XML twins", binary);
    return 0;
}
