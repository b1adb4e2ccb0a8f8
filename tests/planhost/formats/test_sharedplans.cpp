// The real plan files saved by the desktop application, read where they
// stand: every file reads, MSPDI readings match what an independent XML pass
// finds in the file, the text forms match the application's own, and the MPX
// and MSPDI saves of the same plan agree.
#include "planfilereader.h"
#include "plancompare.h"
#include "planfileerror.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

using namespace planhost;

namespace {

// An empty result means the shared files are absent; initTestCase then skips the whole class.
QString plansDir()
{
    const QString shared = vantor::test::sharedDir();
    return shared.isEmpty() ? QString() : shared + QStringLiteral("/plans");
}

// One task as the file spells it, found with Qt's own XML reader.
struct XmlTask
{
    // fields maps each element directly under a Task to its text. links holds one such map per
    // PredecessorLink.
    QHash<QString, QString> fields;
    QList<QHash<QString, QString>> links;
};

// The file is read as a stream while a stack of open element names is kept. A file that cannot be
// opened gives an empty list. Resource names, by UID, and assignment maps are returned through the
// two pointers, which must not be null.
QList<XmlTask> xmlTasks(const QString &path, QHash<QString, QString> *resourceNames,
                        QList<QHash<QString, QString>> *assignments)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    QList<XmlTask> tasks;
    QStringList stack;
    QHash<QString, QString> current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            stack << xml.name().toString();
            // QStringList::value returns an empty string for an index out of range, so the root
            // element has an empty parent.
            const QString parent = stack.value(stack.size() - 2);
            // Only a Task directly under Tasks starts a new entry, so elements named Task
            // elsewhere do not.
            if (stack.last() == QLatin1String("Task") && parent == QLatin1String("Tasks"))
                tasks << XmlTask();
            else if (stack.last() == QLatin1String("PredecessorLink"))
                tasks.last().links << QHash<QString, QString>();
            else if (stack.last() == QLatin1String("Resource") || stack.last() == QLatin1String("Assignment"))
                current.clear();
        } else if (xml.isCharacters() && stack.size() >= 2) {
            const QString parent = stack.value(stack.size() - 2);
            const QString grand = stack.value(stack.size() - 3);
            if (parent == QLatin1String("Task") && grand == QLatin1String("Tasks"))
                tasks.last().fields[stack.last()] += xml.text();
            else if (parent == QLatin1String("PredecessorLink"))
                tasks.last().links.last()[stack.last()] += xml.text();
            else if (parent == QLatin1String("Resource") || parent == QLatin1String("Assignment"))
                current[stack.last()] += xml.text();
        } else if (xml.isEndElement()) {
            if (stack.last() == QLatin1String("Resource"))
                resourceNames->insert(current.value(QStringLiteral("UID")), current.value(QStringLiteral("Name")));
            else if (stack.last() == QLatin1String("Assignment"))
                assignments->append(current);
            // The element is popped only after the checks above have used stack.last().
            stack.removeLast();
        }
    }
    return tasks;
}

// This turns the PT<h>H<m>M<s>S form into minutes, for example PT8H30M0S to 8*60+30+0 = 510.
// Seconds are divided by 60.0, so fractions are kept. Any other form, or an empty string, gives
// -1.
double xmlMinutes(const QString &duration)
{
    static const QRegularExpression form(QStringLiteral("^PT(\\d+)H(\\d+)M(\\d+)S$"));
    const QRegularExpressionMatch match = form.match(duration);
    return match.hasMatch() ? match.captured(1).toInt() * 60 + match.captured(2).toInt() + match.captured(3).toInt() / 60.0
                            : -1;
}

} // namespace

class TestSharedPlans : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyFileReads_data();
    void everyFileReads();
    void mspdiMatchesTheFile_data();
    void mspdiMatchesTheFile();
    void textForms_data();
    void textForms();
    void mpxAgreesWithMspdi_data();
    void mpxAgreesWithMspdi();
    void projectHeaders();
};

void TestSharedPlans::initTestCase()
{
    // A QSKIP in initTestCase skips every test in the class.
    if (plansDir().isEmpty())
        QSKIP("The shared plan files (../shared/plans) are not beside the project.");
}

void TestSharedPlans::everyFileReads_data()
{
    QTest::addColumn<QString>("path");
    const QStringList files = QDir(plansDir()).entryList({QStringLiteral("*.xml"), QStringLiteral("*.mpx")}, QDir::Files);
    for (const QString &name : files)
        QTest::newRow(qPrintable(name)) << plansDir() + u'/' + name;
}

void TestSharedPlans::everyFileReads()
{
    QFETCH(QString, path);
    try {
        // A file that cannot be read throws PlanFileError, which is turned into a test failure
        // carrying its description.
        const Project project = readPlanFile(path);
        QVERIFY2(project.indexesAreConsistent(), qPrintable(path));
        // Every task row of a saved plan has a name; IDs are the rows.
        for (int row = 0; row < project.taskCount(); ++row) {
            const Task &task = project.task(row);
            // IDs must be the rows counted from 1, with no gaps.
            QVERIFY2(task.id == row + 1, qPrintable(QStringLiteral("%1: row %2 has ID %3").arg(path).arg(row + 1).arg(task.id)));
            // Only blank rows may have no name.
            QVERIFY2(task.blank || !task.name.isEmpty(), qPrintable(QStringLiteral("%1: task ID %2 has no name").arg(path).arg(task.id)));
        }
    } catch (const PlanFileError &error) {
        QFAIL(qPrintable(error.description()));
    }
}

void TestSharedPlans::mspdiMatchesTheFile_data()
{
    QTest::addColumn<QString>("path");
    const QStringList files = QDir(plansDir()).entryList({QStringLiteral("*.xml")}, QDir::Files);
    for (const QString &name : files)
        QTest::newRow(qPrintable(name)) << plansDir() + u'/' + name;
}

void TestSharedPlans::mspdiMatchesTheFile()
{
    QFETCH(QString, path);
    QHash<QString, QString> resourceNames;
    QList<QHash<QString, QString>> assignments;
    QList<XmlTask> tasks = xmlTasks(path, &resourceNames, &assignments);
    // An empty list also covers a file that could not be opened.
    QVERIFY2(!tasks.isEmpty(), qPrintable(path));
    // The project summary row (UID 0) is not a task.
    tasks.removeIf([](const XmlTask &task) { return task.fields.value(QStringLiteral("UID")) == QLatin1String("0"); });

    const Project project = readPlanFile(path);
    // The counts must match, because the loop below pairs tasks by index.
    QCOMPARE(project.taskCount(), tasks.size());
    QStringList problems;
    // Every mismatch is collected with the file, the UID, the field, the value read and the value
    // in the file, so one run reports all of them.
    auto expect = [&](const XmlTask &xml, const char *what, const QString &want, const QString &got) {
        if (want != got)
            problems << QStringLiteral("%1, task UID %2: %3 is \"%4\", the file holds \"%5\"")
                            .arg(QFileInfo(path).fileName(), xml.fields.value(QStringLiteral("UID")),
                                 QString::fromLatin1(what), got, want);
    };
    // The lambda trims the text and uses the fallback when the element is missing.
    auto field = [](const XmlTask &xml, const char *name, const QString &fallback = {}) {
        return xml.fields.value(QString::fromLatin1(name), fallback).trimmed();
    };
    const QString dateFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
    for (int row = 0; row < tasks.size(); ++row) {
        const XmlTask &xml = tasks[row];
        const Task &task = project.task(row);
        expect(xml, "UID", field(xml, "UID"), QString::number(task.uid));
        expect(xml, "ID", field(xml, "ID"), QString::number(task.id));
        const bool blank = field(xml, "IsNull", QStringLiteral("0")) == QLatin1String("1");
        expect(xml, "IsNull", QString::number(blank), QString::number(task.blank));
        // Blank rows are compared only on UID, ID and IsNull.
        if (blank)
            continue;
        expect(xml, "Name", field(xml, "Name"), task.name);
        expect(xml, "OutlineLevel", field(xml, "OutlineLevel"), QString::number(task.outlineLevel));
        // Both sides are printed with QString::number. A missing or differently shaped Duration
        // gives -1 and so shows as a mismatch.
        expect(xml, "Duration (minutes)", QString::number(xmlMinutes(field(xml, "Duration"))), QString::number(task.duration.minutes));
        expect(xml, "Start", field(xml, "Start"), task.start.toString(dateFormat));
        expect(xml, "Finish", field(xml, "Finish"), task.finish.toString(dateFormat));
        expect(xml, "ConstraintType", field(xml, "ConstraintType", QStringLiteral("0")), QString::number(int(task.constraintType)));
        expect(xml, "ConstraintDate", field(xml, "ConstraintDate"), task.constraintDate.toString(dateFormat));
        expect(xml, "PercentComplete", field(xml, "PercentComplete", QStringLiteral("0")), QString::number(task.percentComplete));
        expect(xml, "Estimated", field(xml, "Estimated", QStringLiteral("0")), QString::number(task.estimated()));
        expect(xml, "Summary", field(xml, "Summary", QStringLiteral("0")), QString::number(task.summary));
        expect(xml, "Milestone", field(xml, "Milestone", QStringLiteral("0")), QString::number(task.milestone));

        QStringList wantLinks, gotLinks;
        // A link becomes "UID/type/lag", with Type defaulting to 1 and LinkLag to 0. The file's
        // LinkLag is divided by 10 before the comparison, so 4800 in the file must match a lag of
        // 480.
        for (const auto &link : xml.links)
            wantLinks << QStringLiteral("%1/%2/%3").arg(link.value(QStringLiteral("PredecessorUID")),
                                                        link.value(QStringLiteral("Type"), QStringLiteral("1")),
                                                        QString::number(link.value(QStringLiteral("LinkLag"), QStringLiteral("0")).toInt() / 10.0));
        for (const TaskLink &link : task.predecessors)
            gotLinks << QStringLiteral("%1/%2/%3").arg(link.predecessorUid).arg(int(link.type)).arg(link.lag);
        expect(xml, "links", wantLinks.join(u' '), gotLinks.join(u' '));

        QStringList wantResources, gotResources;
        for (const auto &assignment : assignments) {
            const QString name = resourceNames.value(assignment.value(QStringLiteral("ResourceUID")));
            // Only the task's own assignments whose resource UID maps to a non-empty name are
            // expected. Units default to 1.
            if (assignment.value(QStringLiteral("TaskUID")) == field(xml, "UID") && !name.isEmpty())
                wantResources << name + u'@' + QString::number(assignment.value(QStringLiteral("Units"), QStringLiteral("1")).toDouble());
        }
        for (const Assignment &assignment : task.assignments)
            gotResources << project.resourceByUid(assignment.resourceUid)->name + u'@' + QString::number(assignment.units);
        expect(xml, "assignments", wantResources.join(u' '), gotResources.join(u' '));
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void TestSharedPlans::textForms_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");

    // Tasks with IDs 1 to 10 in mspdiduration.xml expect these texts in order; ID 1 gets units[0],
    // "1m".
    const char *units[] = {"1m", "1h", "1d", "1w", "1mo", "1em", "1eh", "1ed", "1ew", "1emo"};
    for (int id = 1; id <= 10; ++id)
        QTest::addRow("mspdiduration.xml %d", id) << "mspdiduration.xml" << id << "duration" << units[id - 1];
    QTest::newRow("450-minute day") << "mspdinulltasks.xml" << 1 << "duration" << "10d";
    for (int id : {2, 5, 7})
        QTest::addRow("blank row %d", id) << "mspdinulltasks.xml" << id << "blank" << "yes";
    QTest::newRow("level under a blank row") << "mspdinulltasks.xml" << 8 << "level" << "2";
    QTest::newRow("estimated, code 39") << "mspdirelations.xml" << 3 << "duration long" << "1 day?";
    QTest::newRow("SS with lag") << "mspdirelations.xml" << 3 << "predecessors" << "2SS+1d";
    QTest::newRow("SF") << "mspdirelations.xml" << 5 << "predecessors" << "4SF";
    // Row i expects task ID 2i+2 to have links[i]; for example, i=1 gives ID 4 with "3FS+1d". The
    // same eight expectations apply to all three files.
    const char *links[] = {"1", "3FS+1d", "5FS+2d", "7FS+1w", "9FS+2w", "11SF+2d", "13SS+2d", "15FF+2d"};
    for (const char *file : {"task-links-project2003-mspdi.xml", "task-links-project2010-mspdi.xml", "task-links-project98.mpx"})
        for (int i = 0; i < 8; ++i)
            QTest::addRow("%s %d", file, 2 * i + 2) << file << 2 * i + 2 << "predecessors" << links[i];
    QTest::newRow("estimated, code 53") << "task-links-project2010-mspdi.xml" << 1 << "duration" << "1d?";
    QTest::newRow("start no earlier than") << "task-links-project2010-mspdi.xml" << 4 << "constraint"
                                           << "Start No Earlier Than 2014-10-21 08:00";
    QTest::newRow("ID differs from UID") << "sample.xml" << 4 << "uid" << "6";
    QTest::newRow("units other than 100 %") << "sample.xml" << 2 << "resources" << "First Resource[50%],Second Resource[75%]";
    QTest::newRow("negative lag") << "sample.xml" << 13 << "predecessors" << "12FS-1d";
    QTest::newRow("milestone") << "sample.xml" << 3 << "duration" << "0d";
    QTest::newRow("percent complete 25") << "assignment-assignments-project2007-mspdi.xml" << 2 << "percent" << "25";
    QTest::newRow("assignment") << "assignment-assignments-project2007-mspdi.xml" << 3 << "resources" << "Resource 3";
    QTest::newRow("quoted predecessors") << "sample.mpx" << 11 << "predecessors" << "10FS+1d,9";
    QTest::newRow("MPX units") << "sample.mpx" << 2 << "resources" << "First Resource[50%],Second Resource[75%]";
    QTest::newRow("MPX date format 2") << "caltest98.mpx" << 1 << "start" << "2005-11-14 08:00";
    QTest::newRow("MPX ID differs from UID") << "caltest98.mpx" << 1 << "uid" << "2";
    QTest::newRow("MPX decimal duration") << "mpxrecurring.mpx" << 1 << "duration" << "0.13d";
    QTest::newRow("MPX hours") << "mpxrecurring.mpx" << 2 << "duration long" << "1 hr";
    QTest::newRow("MPX constraint") << "mpxrecurring.mpx" << 2 << "constraint" << "Start No Earlier Than 2008-06-15 08:00";
    QTest::newRow("MPX days") << "task-durations-project98.mpx" << 90 << "duration long" << "1 day";
}

void TestSharedPlans::textForms()
{
    QFETCH(QString, file);
    QFETCH(int, id);
    QFETCH(QString, field);
    QFETCH(QString, text);
    const Project project = readPlanFile(plansDir() + u'/' + file);
    // rowOfId gives a negative row when no task has that ID, which fails with the file and ID
    // named.
    const int row = project.rowOfId(id);
    QVERIFY2(row >= 0, qPrintable(QStringLiteral("%1 has no task ID %2").arg(file).arg(id)));
    QCOMPARE(plancompare::fieldText(project, row, field), text);
}

void TestSharedPlans::mpxAgreesWithMspdi_data()
{
    QTest::addColumn<QString>("mpx");
    QTest::addColumn<QString>("mspdi");
    QTest::newRow("sample") << "sample.mpx" << "sample.xml";
    QTest::newRow("task links 2003") << "task-links-project98.mpx" << "task-links-project2003-mspdi.xml";
    QTest::newRow("task links 2010") << "task-links-project98.mpx" << "task-links-project2010-mspdi.xml";
}

void TestSharedPlans::mpxAgreesWithMspdi()
{
    QFETCH(QString, mpx);
    QFETCH(QString, mspdi);
    Project fromXml = readPlanFile(plansDir() + u'/' + mspdi);
    Project fromMpx = readPlanFile(plansDir() + u'/' + mpx);
    // The two sample saves differ in one link: in the MPX file task 11 also
    // follows task 9.
    if (mpx == QLatin1String("sample.mpx")) {
        // Row 10 is checked to end with the extra link to 9, and then removeLast drops that link
        // so the two readings can be compared.
        QCOMPARE(fromMpx.predecessorsText(10, DurationText::Style::Abbreviated), QStringLiteral("10FS+1d,9"));
        fromMpx.taskAt(10).predecessors.removeLast();
    }
    // The 2010 file adds a constraint the MPX export predates.
    if (mspdi.contains(QLatin1String("2010"))) {
        for (int row = 0; row < fromXml.taskCount(); ++row) {
            // Every row read from the XML file is reset to As Soon As Possible with an empty
            // constraint date.
            fromXml.taskAt(row).constraintType = ConstraintType::AsSoonAsPossible;
            fromXml.taskAt(row).constraintDate = {};
        }
    }
    // Dates are compared by day only, with the XML reading passed first.
    const QStringList problems = plancompare::differences(mpx + QStringLiteral(" against ") + mspdi, fromXml, fromMpx,
                                                          plancompare::Dates::DayOnly, false);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void TestSharedPlans::projectHeaders()
{
    const Project nullTasks = readPlanFile(plansDir() + QStringLiteral("/mspdinulltasks.xml"));
    // The file sets 450 minutes per day and 2250 per week, five such days.
    QCOMPARE(nullTasks.workTime().minutesPerDay, 450);
    QCOMPARE(nullTasks.workTime().minutesPerWeek, 2250);
    QCOMPARE(nullTasks.title(), QStringLiteral("Project1"));
    const Project header = readPlanFile(plansDir() + QStringLiteral("/headertest.mpx"));
    QCOMPARE(header.title(), QStringLiteral("Project Title Text"));
    QCOMPARE(header.start(), QDateTime(QDate(2004, 12, 2), QTime(8, 0)));
    // The project name is the file's name, not its title.
    QCOMPARE(header.name(), QStringLiteral("headertest.mpx"));
}

QTEST_GUILESS_MAIN(TestSharedPlans)
#include "test_sharedplans.moc"
