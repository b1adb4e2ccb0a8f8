// What the fuzz targets found, kept as small fixtures under tests/data/fuzz:
// each goes through the same checks the fuzzer makes, so a finding that
// comes back fails here. A fixture of the binary reader is a recipe (a
// sample beside the project and the bytes to change), not a copy of it.
#include "automationchecks.h"
#include "mppfixtures.h"
#include "planfilechecks.h"
#include "plantextchecks.h"
#include "schedulechecks.h"
#include "testsupport.h"

#include <QDir>
#include <QTest>

using namespace vantor::fuzz;

namespace {

QString fuzzDataDir()
{
    return vantor::test::testDataDir() + QStringLiteral("/fuzz");
}

// Applies a recipe: "base|PATH" names a file under the shared folder,
// "patch|STREAM/PATH|OFFSET|HEX" overwrites bytes of one of its streams.
// Empty when the base is absent.
QByteArray fromRecipe(const QByteArray &recipe, QString *problem)
{
    QByteArray bytes;
    for (const QByteArray &rawLine : recipe.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> parts = line.split('|');
        if (parts[0] == "base" && parts.size() == 2) {
            if (vantor::test::sharedDir().isEmpty())
                return {};
            bytes = vantor::test::fileBytes(vantor::test::sharedDir() + u'/' + QString::fromUtf8(parts[1]));
        } else if (parts[0] == "patch" && parts.size() == 4 && !bytes.isEmpty()) {
            vantor::test::patchStream(bytes, QString::fromUtf8(parts[1]).split(u'/'), parts[2].toLongLong(),
                                      QByteArray::fromHex(parts[3]));
        } else {
            *problem = QStringLiteral("the recipe line \"%1\" is not understood").arg(QString::fromUtf8(line));
            return {};
        }
    }
    return bytes;
}

} // namespace

class TestFuzzFindings : public QObject
{
    Q_OBJECT
private slots:
    void findings_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        const QDir top(fuzzDataDir());
        for (const QString &target : top.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QDir folder(top.filePath(target));
            for (const QString &name : folder.entryList(QDir::Files, QDir::Name))
                QTest::newRow(qPrintable(target + u'/' + name)) << target << folder.filePath(name);
        }
    }

    void findings()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        QByteArray bytes = vantor::test::fileBytes(path);
        QString problem;
        if (target == QLatin1String("mspdi")) {
            problem = checkPlanBytes(PlanFormat::Mspdi, bytes);
        } else if (target == QLatin1String("mpx")) {
            problem = checkPlanBytes(PlanFormat::Mpx, bytes);
        } else if (target == QLatin1String("mpp")) {
            bytes = fromRecipe(bytes, &problem);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            if (bytes.isEmpty())
                QSKIP("the binary samples are not beside the project");
            problem = checkPlanBytes(PlanFormat::Mpp, bytes);
        } else if (target == QLatin1String("xer")) {
            problem = checkPlanBytes(PlanFormat::Xer, bytes);
        } else if (target == QLatin1String("calligraplan")) {
            problem = checkPlanBytes(PlanFormat::CalligraPlan, bytes);
        } else if (target == QLatin1String("predecessors")) {
            problem = checkPredecessorText(bytes);
        } else if (target == QLatin1String("resourcenames")) {
            problem = checkResourceNamesText(bytes);
        } else if (target == QLatin1String("calendars")) {
            problem = checkCalendarBytes(bytes);
        } else if (target == QLatin1String("automation")) {
            problem = checkClientBytes(bytes);
        } else {
            QFAIL(qPrintable(QStringLiteral("no check for the folder \"%1\"").arg(target)));
        }
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

QTEST_GUILESS_MAIN(TestFuzzFindings)
#include "test_fuzzfindings.moc"
