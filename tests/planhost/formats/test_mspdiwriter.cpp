// The MSPDI writer: schema element order, a faithful round trip through the
// reader, XML-safe text, and atomic saving.
#include "failure.h"
#include "mspdiorder.h"
#include "mspdireader.h"
#include "mspdiwriter.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace planhost;

namespace {

// Builds one project that holds what the writer must carry: a title with &, <, > and quotes, a
// non-Latin task name, a base calendar and a derived one, a recurring exception, a work week, a
// blank row, summary, milestone and manual tasks, negative and percent lags, and assignments.
// Several tests compare against toXml of its result, so it must come out the same on every call.
Project everyFeature()
{
    Project project;
    // roundTrip reads the XML back under this same name, and the save test shows that a saved
    // project takes its file's name, so the copy read back compares equal only when the names
    // agree.
    project.setName(QStringLiteral("features.xml"));
    project.setTitle(QStringLiteral("Caf\u00e9 & <Bar> \"quoted\""));
    project.setStart(QDateTime(QDate(2024, 3, 4), QTime(8, 0)));
    project.setWorkTime({450, 2250, 19});
    project.setDefaultDurationUnit(DurationUnit::Hours);
    project.setNewTasksEstimated(false);

    // A base calendar with a holiday, and one derived from it with a night
    // shift on Fridays, a work week and a recurring exception.
    Calendar standard = Calendar::standard(1);
    standard.exceptions << CalendarException{QStringLiteral("Holiday"), QDate(2024, 3, 29), QDate(2024, 4, 1)};
    Calendar shift;
    shift.uid = 4;
    shift.name = QStringLiteral("Shift & night");
    shift.baseUid = 1;
    // Periods are minutes from midnight: {0, 180} is 0:00 to 3:00, and {22 * 60, 24 * 60} is 22:00
    // to midnight.
    shift.days[5] = CalendarDay::working({{0, 180}, {22 * 60, 24 * 60}});
    CalendarException monthly;
    monthly.name = QStringLiteral("Third Monday");
    monthly.from = QDate(2024, 1, 1);
    monthly.to = QDate(2024, 12, 31);
    monthly.recurrence = CalendarException::Recurrence::MonthlyByPosition;
    monthly.occurrences = 12;
    monthly.monthItem = 4;
    monthly.monthPosition = 2;
    monthly.working = true;
    monthly.periods = {{9 * 60, 11 * 60}};
    shift.exceptions << monthly;
    CalendarWorkWeek summerWeek{QStringLiteral("Summer"), QDate(2024, 6, 1), QDate(2024, 8, 31), {}};
    summerWeek.days[6] = CalendarDay::working({{8 * 60, 12 * 60}});
    shift.workWeeks << summerWeek;
    project.setCalendars({standard, shift});
    project.setCalendarUid(1);

    Task summary;
    summary.uid = 7;
    summary.id = 1;
    summary.name = QStringLiteral("Phase 1");
    summary.summary = true;
    summary.duration = {900, DurationUnit::Days, false};
    summary.start = QDateTime(QDate(2024, 3, 4), QTime(8, 0));
    summary.finish = QDateTime(QDate(2024, 3, 5), QTime(16, 30));
    project.appendTask(summary);

    Task blank;
    blank.uid = 8;
    blank.id = 2;
    blank.blank = true;
    // A blank row at outline level 0; the outline test expects it to be reported as "8:blank",
    // with no outline number.
    blank.outlineLevel = 0;
    project.appendTask(blank);

    Task estimate;
    // UIDs do not follow row order (7, 8, 3, 12, 13), so links and the outline check must go by
    // UID, not by row.
    estimate.uid = 3;
    estimate.id = 3;
    estimate.name = QStringLiteral("\u65e5\u672c Estimate");
    estimate.outlineLevel = 2;
    estimate.duration = {20160, DurationUnit::ElapsedWeeks, true};
    estimate.start = QDateTime(QDate(2024, 3, 4), QTime(8, 0));
    estimate.finish = QDateTime(QDate(2024, 3, 18), QTime(8, 0));
    estimate.constraintType = ConstraintType::FinishNoLaterThan;
    estimate.constraintDate = QDateTime(QDate(2024, 3, 20), QTime(16, 30));
    estimate.percentComplete = 35;
    estimate.actualStart = estimate.start;
    estimate.calendarUid = 4;
    estimate.critical = true;
    estimate.earlyStart = estimate.start;
    estimate.earlyFinish = estimate.finish;
    estimate.lateStart = estimate.start.addDays(1);
    estimate.lateFinish = estimate.finish.addDays(1);
    estimate.totalSlack = 480;
    estimate.freeSlack = 12.5;
    // The assignments name resources by UID 2 and UID 1, both of which are appended at the end of
    // this function.
    estimate.assignments = {{2, 0.5, 1200}, {1, 1.0}};
    project.appendTask(estimate);

    Task milestone;
    milestone.uid = 12;
    milestone.id = 4;
    milestone.name = QStringLiteral("Done");
    milestone.outlineLevel = 2;
    milestone.milestone = true;
    milestone.duration = {0, DurationUnit::Days, false};
    milestone.start = milestone.finish = QDateTime(QDate(2024, 3, 18), QTime(8, 0));
    // The links point at UIDs 3 and 7, one of them with a negative lag of -450, so the round trip
    // covers leads as well as lags.
    milestone.predecessors = {{3, LinkType::FinishToStart, -450, DurationUnit::Days},
                              {7, LinkType::StartToFinish, 0, DurationUnit::Days}};
    project.appendTask(milestone);

    Task top;
    top.uid = 13;
    top.id = 5;
    top.name = QStringLiteral("After");
    top.duration = {90, DurationUnit::Minutes, false};
    top.manual = true;
    // One link per pair of tasks, as the readers keep them.
    top.predecessors = {{12, LinkType::FinishToFinish, 6000, DurationUnit::ElapsedHours},
                        {3, LinkType::StartToStart, 25, DurationUnit::Percent}};
    project.appendTask(top);

    project.appendResource({1, 1, QStringLiteral("Ann")});
    project.appendResource({2, 2, QStringLiteral("Bob & Sons"), 4});
    return project;
}

} // namespace

class TestMspdiWriter : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void schemaOrder();
    void outlineNumbersAndSummaryRow();
    void controlCharactersLeftOut();
    void saveReplacesAtomically();
    void saveFailures_data();
    void saveFailures();
    void whatCannotBeReadBackIsNotWritten_data();
    void whatCannotBeReadBackIsNotWritten();
};

void TestMspdiWriter::roundTrip()
{
    const Project original = everyFeature();
    // Writes the XML in memory and reads it back under the name the project already carries.
    const Project read = MspdiReader::read(MspdiWriter::toXml(original), QStringLiteral("features.xml"));
    QCOMPARE(read.tasks().size(), original.tasks().size());
    // Compares row by row first, so that a failure names the task row; the whole-project
    // comparison that follows also covers calendars, resources and settings.
    for (int row = 0; row < original.taskCount(); ++row)
        QVERIFY2(read.task(row) == original.task(row), qPrintable(QStringLiteral("task row %1 differs").arg(row + 1)));
    QCOMPARE(read, original);
}

void TestMspdiWriter::schemaOrder()
{
    const QByteArray xml = MspdiWriter::toXml(everyFeature());
    // violations() returns one text for each element found out of schema order; these are joined
    // into the failure message.
    const QStringList problems = mspdiorder::violations(xml);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    // A constraint date is written only with a constraint that needs one.
    QVERIFY(xml.contains("<ConstraintType>7</ConstraintType>\n\t\t\t<CalendarUID>4</CalendarUID>\n\t\t\t<ConstraintDate>2024-03-20T16:30:00</ConstraintDate>"));
    // Only the estimate task sets a constraint type, so a count of exactly one means the other
    // four tasks write no ConstraintDate.
    QCOMPARE(xml.count("<ConstraintDate>"), 1);
    // Estimated durations set both the flag and the estimated format code.
    QVERIFY(xml.contains("<DurationFormat>42</DurationFormat>\n\t\t\t<Estimated>1</Estimated>"));
    // The output must begin with the standalone UTF-8 declaration, followed directly by the
    // namespaced Project element.
    QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Project xmlns=\"http://schemas.microsoft.com/project\">"));
}

void TestMspdiWriter::outlineNumbersAndSummaryRow()
{
    const QByteArray xml = MspdiWriter::toXml(everyFeature());
    // Walks the XML and collects, for each Task element, its first UID, its OutlineNumber and its
    // IsNull flag.
    QXmlStreamReader reader(xml);
    QStringList rows;
    QString uid, outline, isNull;
    while (!reader.atEnd()) {
        reader.readNext();
        // The isEmpty guard keeps the first UID found after a Task starts, so later UID elements
        // inside that task do not replace it.
        if (reader.isStartElement() && reader.name() == QLatin1String("UID") && uid.isEmpty())
            uid = reader.readElementText();
        else if (reader.isStartElement() && reader.name() == QLatin1String("OutlineNumber"))
            outline = reader.readElementText();
        else if (reader.isStartElement() && reader.name() == QLatin1String("IsNull"))
            isNull = reader.readElementText();
        else if (reader.isEndElement() && reader.name() == QLatin1String("Task")) {
            // A task flagged with IsNull 1 is listed as "blank", whatever outline number it has.
            rows << uid + u':' + (isNull == QLatin1String("1") ? QStringLiteral("blank") : outline);
            uid.clear(), outline.clear(), isNull.clear();
        } else if (reader.isStartElement() && reader.name() == QLatin1String("Task")) {
            // Clears any UID taken from calendars or earlier elements, so each Task starts its row
            // afresh.
            uid.clear();
        }
    }
    // The row "0:0" is a task the writer puts ahead of the project's own, with UID 0 and outline
    // number 0. Summary 7 is "1", the two level-2 tasks under it are "1.1" and "1.2", and task 13,
    // at the default level, is "2".
    QCOMPARE(rows, QStringList({"0:0", "7:1", "8:blank", "3:1.1", "12:1.2", "13:2"}));
}

void TestMspdiWriter::controlCharactersLeftOut()
{
    Project project;
    // The bell character U+0007 may not appear in XML 1.0 text, while a tab may.
    project.addTask(QStringLiteral("Bell\u0007 and\ttab"));
    const QByteArray xml = MspdiWriter::toXml(project);
    QVERIFY(mspdiorder::violations(xml).isEmpty());
    const Project read = MspdiReader::read(xml, QStringLiteral("bell.xml"));
    // The bell is dropped and the tab is kept, so the name reads back as "Bell and\ttab".
    QCOMPARE(read.task(0).name, QStringLiteral("Bell and\ttab"));
}

void TestMspdiWriter::saveReplacesAtomically()
{
    vantor::test::TempTree tree;
    // The target already exists with other content, so save must replace it rather than create it.
    const QString target = tree.file(QStringLiteral("plan.xml"), "old content");
    MspdiWriter::save(everyFeature(), target);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    // The project takes the name of the file it is saved as.
    Project expected = everyFeature();
    expected.setName(QStringLiteral("plan.xml"));
    // The saved bytes must equal toXml of the same project renamed to the target's file name.
    QCOMPARE(saved, MspdiWriter::toXml(expected));
    // No temporary file is left beside the target.
    QCOMPARE(QDir(tree.root()).entryList(QDir::Files | QDir::Hidden), QStringList{"plan.xml"});
}

void TestMspdiWriter::saveFailures_data()
{
    QTest::addColumn<QString>("relative");
    // The folder that should hold the target does not exist.
    QTest::newRow("folder missing") << "missing/plan.xml";
    // The target path is an existing folder holding keep.txt, which must survive the failed save.
    QTest::newRow("target is a folder") << "folder";
}

void TestMspdiWriter::saveFailures()
{
    QFETCH(QString, relative);
    vantor::test::TempTree tree;
    tree.dir(QStringLiteral("folder"));
    tree.file(QStringLiteral("folder/keep.txt"), "kept");
    const QString target = tree.path(relative);
    try {
        MspdiWriter::save(everyFeature(), target);
        // Reaching this line means save did not throw, which fails the row.
        QFAIL("the save succeeded");
    } catch (const vantor::Failure &failure) {
        // The description must begin with the full target path in quotes.
        QVERIFY2(failure.description().startsWith(QStringLiteral("Cannot save the file \"%1\"").arg(target)),
                 qPrintable(failure.description()));
    }
    // Nothing was written anywhere.
    QCOMPARE(QDir(tree.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"folder"});
    // The folder's own content is left untouched.
    QCOMPARE(QDir(tree.path(QStringLiteral("folder"))).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.txt"});
}

void TestMspdiWriter::whatCannotBeReadBackIsNotWritten_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    // An empty message means the save must succeed.
    QTest::newRow("exactly as large as the readers take") << "size at limit" << QString();
    // The size messages carry %1, which is filled in with the limit used for the check.
    QTest::newRow("a byte larger than the readers take") << "size over limit"
                                                         << "would be larger than %1 bytes, the most a plan file may hold";
    QTest::newRow("a finish past the last year") << "late finish"
                                                 << "the Finish of task 3 (UID 3) \"Build\", 10000-01-03 17:00, lies outside";
    QTest::newRow("a constraint before the first year")
        << "early constraint" << "the ConstraintDate of task 3 (UID 3) \"Build\", -0001-01-03 08:00, lies outside";
}

// A save the readers would refuse to open again fails and leaves the file
// there as it was; at the readers' limit it is written whole.
void TestMspdiWriter::whatCannotBeReadBackIsNotWritten()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    vantor::test::TempTree tree;
    const QString target = tree.path(QStringLiteral("plan.xml"));
    // A first, good save puts a valid file in place; its hash is later used to show that a refused
    // save leaves the file unchanged.
    MspdiWriter::save(everyFeature(), target);
    const QByteArray before = vantor::test::fileHash(target);

    Project project = everyFeature();
    // Saving renames the project to its file's name, so setting the name here makes toXml below
    // produce exactly the bytes that save writes.
    project.setName(QStringLiteral("plan.xml"));
    // UID 3 sits in row 2, after the summary and the blank row, which is the row the success
    // branch reads back.
    Task &build = project.taskAt(project.rowOfUid(3));
    if (fault == QLatin1String("late finish"))
        build.finish = QDateTime(QDate(10000, 1, 3), QTime(17, 0));
    if (fault == QLatin1String("early constraint"))
        build.constraintDate = QDateTime(QDate(-1, 1, 3), QTime(8, 0));
    build.name = QStringLiteral("Build");
    const bool sized = fault.startsWith(QLatin1String("size"));
    const qint64 size = sized ? MspdiWriter::toXml(project).size() : 0;
    // For the size rows the limit is the XML's own size, or one byte less. A 5000-byte document,
    // for example, is written at a limit of 5000 and refused at 4999. The date rows keep the
    // readers' MaxFileSize, so that only the date can make them fail.
    const qint64 limit = fault == QLatin1String("size over limit") ? size - 1 : sized ? size : PlanFileReader::MaxFileSize;
    try {
        MspdiWriter::save(project, target, limit);
        QVERIFY2(message.isEmpty(), "the save succeeded");
        // On success the file holds the whole document, so its size equals the computed XML size.
        QCOMPARE(QFileInfo(target).size(), size);
        QCOMPARE(MspdiReader::read(MspdiWriter::toXml(project), target).task(2).name, QStringLiteral("Build"));
        return;
    } catch (const vantor::Failure &failure) {
        QVERIFY2(!message.isEmpty(), qPrintable(failure.description()));
        // The date messages name the task's number, its UID, its name, the field and the value out
        // of range; "Build" is set above so that this text is known.
        QVERIFY2(failure.description().startsWith(QStringLiteral("Cannot save the file \"%1\"").arg(target))
                     && failure.description().contains(sized ? message.arg(limit) : message),
                 qPrintable(failure.description()));
    }
    // A refused save must leave the earlier file's hash unchanged, with no temporary file left
    // beside it.
    QCOMPARE(vantor::test::fileHash(target), before);
    QCOMPARE(QDir(tree.root()).entryList(QDir::Files | QDir::Hidden), QStringList{"plan.xml"});
}

QTEST_GUILESS_MAIN(TestMspdiWriter)
#include "test_mspdiwriter.moc"
