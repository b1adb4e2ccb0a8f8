// Plans kept whole: every real file saved by the desktop application, and
// every plan of the other programs, is read, saved as Project XML and read
// again, and both readings are equal, field by field; the Project XML files
// keep every value they hold, found in the saved file by meaning (an
// independent pass over both documents). Small fixtures show values that
// need care: a value the writer makes itself is not written twice, kept
// groups come back in the schema's place, and work without a resource stays
// with its task.
#include "mspdireader.h"
#include "mspdiwriter.h"
#include "planfilereader.h"
#include "planvalues.h"
#include "testsupport.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <cmath>

using namespace planhost;
using vantor::test::PlanValues;

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void addFiles(const QString &folder, const QStringList &patterns)
{
    QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    files.sort();
    for (const QString &path : std::as_const(files))
        QTest::newRow(qPrintable(path.mid(folder.lastIndexOf(QLatin1Char('/')) + 1))) << path;
}

// True when the values saved and read again hold the first reading's, in
// the same order; the writer may add what its format requires (an
// assignment's unique ID, the currency) where the first reading had none.
bool keeps(const FieldValues &again, const FieldValues &first)
{
    const QList<FieldValues::Entry> mine = first.entries(), theirs = again.entries();
    qsizetype at = 0;
    for (const FieldValues::Entry &entry : mine) {
        while (at < theirs.size() && (theirs[at].name != entry.name || theirs[at].payload != entry.payload))
            ++at;
        if (at++ == theirs.size())
            return false;
    }
    return true;
}

// The members in which a task read again differs from its first reading,
// by name.
QStringList taskDifferences(const Task &a, const Task &b)
{
    QStringList found;
    auto check = [&](const char *name, bool same) {
        if (!same)
            found << QLatin1String(name);
    };
    check("id", a.id == b.id);
    check("blank", a.blank == b.blank);
    check("name", a.name == b.name);
    // Project XML keeps durations to the second.
    check("duration", std::abs(a.duration.minutes - b.duration.minutes) < 1.0 / 60 && a.duration.unit == b.duration.unit
                          && a.duration.estimated == b.duration.estimated);
    check("start", a.start == b.start);
    check("finish", a.finish == b.finish);
    check("predecessors", a.predecessors == b.predecessors);
    bool sameAssignments = a.assignments.size() == b.assignments.size();
    for (qsizetype i = 0; sameAssignments && i < a.assignments.size(); ++i) {
        const Assignment &x = a.assignments[i], &y = b.assignments[i];
        sameAssignments = x.resourceUid == y.resourceUid && x.units == y.units && x.work == y.work && keeps(y.fields, x.fields);
    }
    check("assignments", sameAssignments);
    check("outlineLevel", a.outlineLevel == b.outlineLevel);
    check("constraintType", a.constraintType == b.constraintType);
    check("constraintDate", a.constraintDate == b.constraintDate);
    check("percentComplete", a.percentComplete == b.percentComplete);
    check("summary", a.summary == b.summary);
    check("milestone", a.milestone == b.milestone);
    check("critical", a.critical == b.critical);
    check("manual", a.manual == b.manual);
    check("calendarUid", a.calendarUid == b.calendarUid);
    check("actualStart", a.actualStart == b.actualStart);
    check("actualFinish", a.actualFinish == b.actualFinish);
    check("earlyStart", a.earlyStart == b.earlyStart);
    check("earlyFinish", a.earlyFinish == b.earlyFinish);
    check("lateStart", a.lateStart == b.lateStart);
    check("lateFinish", a.lateFinish == b.lateFinish);
    check("totalSlack", a.totalSlack == b.totalSlack);
    check("freeSlack", a.freeSlack == b.freeSlack);
    check("fields", keeps(b.fields, a.fields));
    return found;
}

const PlanValues::Part Parts[] = {PlanValues::Part::Project, PlanValues::Part::Task, PlanValues::Part::Resource,
                                  PlanValues::Part::Assignment, PlanValues::Part::Calendar};

// A small plan written as the desktop application writes it: a task with
// values planhost has no member for, work without a resource, a custom
// field definition, a material resource.
QByteArray fixturePlan()
{
    return contentOf(vantor::test::testDataDir() + QStringLiteral("/plans/keptvalues.xml"));
}

} // namespace

class TestRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void readWriteReadIsEqual_data();
    void readWriteReadIsEqual();
    void projectXmlKeepsEveryValue_data();
    void projectXmlKeepsEveryValue();
    void keptValuesOfAFixture();
    void longPlanKeepsEveryValue();
};

void TestRoundTrip::readWriteReadIsEqual_data()
{
    QTest::addColumn<QString>("path");
    const QString shared = vantor::test::sharedDir();
    if (shared.isEmpty())
        QSKIP("The shared plan files (../shared) are not beside the project.");
    addFiles(shared + QStringLiteral("/plans"), {QStringLiteral("*.xml"), QStringLiteral("*.mpx")});
    addFiles(shared + QStringLiteral("/mpp"), {QStringLiteral("*.xml"), QStringLiteral("*.mpp")});
    addFiles(shared + QStringLiteral("/others"), {QStringLiteral("*")});
}

void TestRoundTrip::readWriteReadIsEqual()
{
    QFETCH(QString, path);
    if (path.endsWith(QLatin1String("README.md")) || path.contains(QLatin1String("password")))
        QSKIP("not a plan to open without a password");
    Project first;
    try {
        first = PlanFileReader::read(path);
    } catch (const std::exception &) {
        QSKIP("planhost does not open this file (its own tests say why)");
    }
    const QByteArray saved = MspdiWriter::toXml(first);
    const Project second = MspdiReader::read(saved, path);
    QCOMPARE(second.taskCount(), first.taskCount());
    for (int row = 0; row < first.taskCount(); ++row) {
        const Task &expected = first.task(row);
        const Task &actual = second.task(row);
        const QStringList differences = taskDifferences(expected, actual);
        QVERIFY2(differences.isEmpty(), qPrintable(QStringLiteral("task UID %1 differs in %2")
                                                       .arg(expected.uid)
                                                       .arg(differences.join(QLatin1String(", ")))));
    }
    QCOMPARE(second.resources().size(), first.resources().size());
    for (qsizetype i = 0; i < first.resources().size(); ++i) {
        const Resource &expected = first.resources()[i], &actual = second.resources()[i];
        QCOMPARE(actual.uid, expected.uid);
        QCOMPARE(actual.name, expected.name);
        QCOMPARE(actual.calendarUid, expected.calendarUid);
        QVERIFY2(keeps(actual.fields, expected.fields), qPrintable(expected.name));
    }
    // The writer gives a plan without calendars the standard one.
    const QList<Calendar> calendars = first.calendars().isEmpty() ? QList<Calendar>{Calendar::standard()} : first.calendars();
    QCOMPARE(second.calendars().size(), calendars.size());
    for (qsizetype i = 0; i < calendars.size(); ++i) {
        Calendar actual = second.calendars()[i];
        QVERIFY2(keeps(actual.fields, calendars[i].fields), qPrintable(calendars[i].name));
        actual.fields = calendars[i].fields;
        QCOMPARE(actual, calendars[i]);
    }
    QVERIFY2(keeps(second.fields(), first.fields()), "the project's values");
    QVERIFY2(keeps(second.summaryTaskFields(), first.summaryTaskFields()), "the project summary's values");
    // The writer adds the built-in resource where a plan has none.
    QVERIFY(second.unnamedResources().size() <= std::max<qsizetype>(1, first.unnamedResources().size()));
    QCOMPARE(second.unnamedResources().mid(0, first.unnamedResources().size()), first.unnamedResources());
}

void TestRoundTrip::projectXmlKeepsEveryValue_data()
{
    QTest::addColumn<QString>("path");
    const QString shared = vantor::test::sharedDir();
    if (shared.isEmpty())
        QSKIP("The shared plan files (../shared) are not beside the project.");
    addFiles(shared + QStringLiteral("/plans"), {QStringLiteral("*.xml")});
    addFiles(shared + QStringLiteral("/mpp"), {QStringLiteral("*.xml")});
}

void TestRoundTrip::projectXmlKeepsEveryValue()
{
    QFETCH(QString, path);
    const PlanValues before = PlanValues::of(contentOf(path));
    QVERIFY(before.count(PlanValues::Part::Task) > 0);
    const PlanValues after = PlanValues::of(MspdiWriter::toXml(PlanFileReader::read(path)));
    for (const PlanValues::Part part : Parts) {
        const PlanValues::Comparison comparison = before.keptIn(after, part);
        QVERIFY2(comparison.lost.isEmpty(), qPrintable(comparison.lost.mid(0, 8).join(QLatin1Char('\n'))));
    }
}

void TestRoundTrip::keptValuesOfAFixture()
{
    const Project project = MspdiReader::read(fixturePlan(), QStringLiteral("keptvalues.xml"));
    const Task &task = project.task(0);
    QCOMPARE(task.fields.value("Notes"), QStringLiteral("Two lines & a sign\nof the <plan>"));
    QCOMPARE(task.fields.value("Priority"), QStringLiteral("700"));
    QCOMPARE(task.fields.groups("Baseline").size(), 2);
    QCOMPARE(task.fields.groups("Baseline").at(1).value("Work"), QStringLiteral("PT8H0M0S"));
    // The outline number is the writer's to make: not kept, written once.
    QVERIFY(!task.fields.contains("OutlineNumber"));
    QCOMPARE(project.fields().value("Author"), QStringLiteral("Ann"));
    QCOMPARE(project.resources().at(0).fields.value("Type"), QStringLiteral("0"));
    // Work without a resource stays with its task.
    QCOMPARE(task.fields.groups("Assignment").size(), 1);
    QVERIFY(task.assignments.isEmpty());

    const QByteArray saved = MspdiWriter::toXml(project);
    QCOMPARE(saved.count("<OutlineNumber>"), 2); // the summary row's and the task's
    QVERIFY(saved.contains("<OutlineNumber>1</OutlineNumber>"));
    QVERIFY(saved.contains("<CurrencyCode>EUR</CurrencyCode>"));
    QVERIFY(!saved.contains("USD"));
    // A material resource stays one; the writer's default is for resources without a type.
    QVERIFY(saved.contains("<Name>Concrete</Name>\n\t\t\t<Type>0</Type>"));
    // Schema order: the kept Priority sits between OutlineLevel and Start, the
    // notes before the links' place, baselines at the end.
    const qsizetype level = saved.indexOf("<OutlineLevel>1</OutlineLevel>", saved.indexOf("<UID>1</UID>"));
    QVERIFY(level > 0 && level < saved.indexOf("<Priority>700</Priority>"));
    QVERIFY(saved.indexOf("<Priority>700</Priority>") < saved.indexOf("<Start>2026-03-02T08:00:00</Start>", level));
    QVERIFY(saved.indexOf("<ConstraintType>") < saved.indexOf("<Notes>"));
    QVERIFY(saved.indexOf("<ExtendedAttribute>", saved.indexOf("<Tasks>")) < saved.indexOf("<Baseline>"));
    // The work without a resource is written as the application wrote it.
    QVERIFY(saved.contains("<UID>7</UID>\n\t\t\t<TaskUID>1</TaskUID>\n\t\t\t<ResourceUID>-65535</ResourceUID>"));

    const PlanValues before = PlanValues::of(fixturePlan());
    const PlanValues after = PlanValues::of(saved);
    for (const PlanValues::Part part : Parts) {
        const PlanValues::Comparison comparison = before.keptIn(after, part);
        QVERIFY2(comparison.lost.isEmpty(), qPrintable(comparison.lost.join(QLatin1Char('\n'))));
    }
}

void TestRoundTrip::longPlanKeepsEveryValue()
{
    // The shared sample's tasks and resources over and over, under UIDs of
    // their own: long enough that the reader takes each section a part at a
    // time.
    const QString shared = vantor::test::sharedDir();
    if (shared.isEmpty())
        QSKIP("The shared plan files (../shared) are not beside the project.");
    const Project sample = PlanFileReader::read(shared + QStringLiteral("/plans/sample.xml"));
    Project plan = sample;
    for (int copy = 1; copy < 40; ++copy) {
        for (int row = 0; row < sample.taskCount(); ++row) {
            Task task = sample.task(row);
            task.uid += copy * 100000;
            task.id = plan.taskCount() + 1;
            // Work without a resource keeps its own assignment UID, which
            // a copy would share.
            task.fields.remove("Assignment");
            plan.appendTask(task);
        }
        for (Resource resource : sample.resources()) {
            resource.uid += copy * 100000;
            resource.id += copy * 100000;
            resource.name += QStringLiteral(" %1").arg(copy);
            plan.appendResource(resource);
        }
    }
    const QByteArray saved = MspdiWriter::toXml(plan);
    QVERIFY2(saved.size() > 2'000'000, "the plan is long");
    const Project read = MspdiReader::read(saved, QStringLiteral("long.xml"));
    QCOMPARE(read.taskCount(), plan.taskCount());
    for (int row = 0; row < plan.taskCount(); ++row) {
        const QStringList differences = taskDifferences(plan.task(row), read.task(row));
        QVERIFY2(differences.isEmpty(), qPrintable(QStringLiteral("task UID %1 differs in %2")
                                                       .arg(plan.task(row).uid)
                                                       .arg(differences.join(QLatin1String(", ")))));
    }
    QCOMPARE(read.resources(), plan.resources());
    const PlanValues before = PlanValues::of(saved);
    const PlanValues after = PlanValues::of(MspdiWriter::toXml(read));
    for (const PlanValues::Part part : Parts) {
        const PlanValues::Comparison comparison = before.keptIn(after, part);
        QVERIFY2(comparison.lost.isEmpty(), qPrintable(comparison.lost.mid(0, 8).join(QLatin1Char('\n'))));
    }
}

QTEST_GUILESS_MAIN(TestRoundTrip)
#include "test_roundtrip.moc"
