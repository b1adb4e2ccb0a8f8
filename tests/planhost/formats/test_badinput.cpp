// Files that are no plan, or damaged ones: every read fails with a message
// naming the file, what is wrong and, for a damaged file, where; nothing is
// expanded, fetched or half-built.
#include "planfilereader.h"
#include "planfileerror.h"
#include "testsupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using namespace planhost;
using Kind = PlanFileError::Kind;

// Registers Kind with Qt's metatype system so it can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(planhost::PlanFileError::Kind)

namespace {

const QByteArray mpxSignature("MPX,Microsoft Project for Windows,4.0,ANSI\n");
const QByteArray mpxColumns("61,90,98,1,40,50\n");

QByteArray smallPlan()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<Project xmlns=\"http://schemas.microsoft.com/project\">\n"
                             "<Tasks>\n"
                             "<Task><UID>1</UID><ID>1</ID><Name>One</Name><OutlineLevel>1</OutlineLevel></Task>\n"
                             "<Task><UID>2</UID><ID>2</ID><Name>Two</Name><OutlineLevel>1</OutlineLevel></Task>\n"
                             "</Tasks>\n"
                             "</Project>\n");
}

QByteArray planWithTask(const QByteArray &taskElements)
{
    return "<Project xmlns=\"http://schemas.microsoft.com/project\">\n<Tasks>\n<Task>" + taskElements
           + "</Task>\n</Tasks>\n</Project>\n";
}

// A plan of 5,000 one-line tasks, long enough to be read a part at a time:
// task n stands on line n + 2, the last task (its elements given) on line
// 5002, and what follows the tasks from line 5004.
QByteArray longPlan(const QByteArray &lastTask, const QByteArray &afterTasks = {})
{
    QByteArray xml = "<Project xmlns=\"http://schemas.microsoft.com/project\">\n<Tasks>\n";
    // Stops at 4999, so the caller's task is the 5000th; its elements may carry any UID, and
    // "<UID>1</UID>" repeats the first task's UID.
    for (int uid = 1; uid < 5000; ++uid)
        xml += "<Task><UID>" + QByteArray::number(uid) + "</UID><Name>A task named at some length, to fill its line</Name>"
               "<OutlineLevel>1</OutlineLevel></Task>\n";
    return xml + "<Task>" + lastTask + "</Task>\n</Tasks>\n" + afterTasks + "</Project>\n";
}

} // namespace

// Each private slot is a test, and the _data slots feed rows to the slot of the same name.
class TestBadInput : public QObject
{
    Q_OBJECT

private slots:
    void refused_data();
    void refused();
    void unreadableFile();
    void cutShortAnywhere_data();
    void cutShortAnywhere();
    void randomBytesNeverCrash();
};

void TestBadInput::refused_data()
{
    // "file" writes the content, "missing" creates nothing at the path, "folder" makes a directory
    // by that name, and "sparse" writes a short start and then extends the file.
    QTest::addColumn<QString>("setup"); // file, missing, folder, sparse
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("fragments");

    // A null array for rows whose content is unused; the "empty" row writes it as a file of zero
    // bytes.
    const QByteArray none;
    QTest::newRow("missing") << "missing" << none << Kind::CannotOpen << QStringList{"Cannot open the file", "there is no such file"};
    QTest::newRow("folder") << "folder" << none << Kind::CannotOpen << QStringList{"it is a folder"};
    QTest::newRow("empty") << "file" << none << Kind::NotAPlanFile << QStringList{"is not a plan file", "the file is empty"};
    QTest::newRow("plain text") << "file" << QByteArray("Dear diary,\nno plan today.\n") << Kind::NotAPlanFile
                                << QStringList{"none of the plan formats planhost reads", "GanttProject", "Calligra Plan"};
    // The sparse file is refused for its size alone, whatever its short start holds.
    QTest::newRow("huge") << "sparse" << none << Kind::NotAPlanFile << QStringList{"300 MB, more than any plan file"};
    QTest::newRow("XML but no plan") << "file" << QByteArray("<html><body>hi</body></html>") << Kind::NotAPlanFile
                                     << QStringList{"root element is <html>, not <Project>", "line 1, column 1"};
    // The length is given explicitly because the bytes hold NULs, which would end a plain C string
    // early.
    QTest::newRow("UTF-16") << "file" << QByteArray("\xFF\xFE<\0P\0r\0o\0", 10) << Kind::NotAPlanFile
                            << QStringList{"UTF-16 or UTF-32"};
    QTest::newRow("declared Latin-1")
        << "file" << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Project/>") << Kind::NotAPlanFile
        << QStringList{"declares the encoding \"iso-8859-1\"", "line 1"};
    QTest::newRow("Latin-1 bytes in UTF-8")
        << "file" << planWithTask("<UID>1</UID><Name>Caf\xE9</Name>") << Kind::Damaged
        << QStringList{"is damaged at line 3, column 28", "byte 0xe9 is not valid UTF-8"};
    // Any DOCTYPE is refused outright; this row and the next check that the message says nothing
    // in it is expanded or fetched.
    QTest::newRow("DOCTYPE with an external entity")
        << "file"
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE Project [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>\n"
                      "<Project><Name>&secret;</Name></Project>")
        << Kind::NotAPlanFile << QStringList{"document type declaration (DOCTYPE)", "nothing in it is expanded or fetched", "line 2"};
    QTest::newRow("entity expansion bomb")
        << "file"
        << QByteArray("<!DOCTYPE Project [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                      "<Project><Title>&b;&b;&b;&b;</Title></Project>")
        << Kind::NotAPlanFile << QStringList{"(DOCTYPE)"};
    // The entity stands inside a task rather than in a prolog, so the file counts as damaged, with
    // a place, instead of not being a plan.
    QTest::newRow("undeclared entity")
        << "file" << planWithTask("<UID>1</UID>\n<Name>&boom;</Name>") << Kind::Damaged
        << QStringList{"line 4", "the entity reference \"&boom;\"", "it is not expanded"};
    QTest::newRow("cut short") << "file" << smallPlan().left(smallPlan().indexOf("<Name>Two")) << Kind::Damaged
                               << QStringList{"is damaged at line 5", "ends in the middle of the document"};
    QTest::newRow("tags crossed") << "file" << planWithTask("<UID>1</UID><Name>x</Tasks>") << Kind::Damaged
                                  << QStringList{"line 3", "an element that is not closed properly"};
    QTest::newRow("level not a number") << "file" << planWithTask("<UID>7</UID>\n<OutlineLevel>abc</OutlineLevel>")
                                        << Kind::Damaged
                                        << QStringList{"line 4", "<OutlineLevel> of task UID 7 is \"abc\", not a whole number"};
    QTest::newRow("bad duration") << "file" << planWithTask("<UID>7</UID><Duration>8 hours</Duration>") << Kind::Damaged
                                  << QStringList{"<Duration> of task UID 7 is \"8 hours\", not a duration such as PT8H0M0S"};
    QTest::newRow("bad date") << "file" << planWithTask("<UID>7</UID><Start>2014-02-30T08:00:00</Start>") << Kind::Damaged
                              << QStringList{"<Start> of task UID 7 is \"2014-02-30T08:00:00\", not a date"};
    QTest::newRow("constraint out of range") << "file" << planWithTask("<UID>7</UID><ConstraintType>9</ConstraintType>")
                                             << Kind::Damaged << QStringList{"not a constraint type from 0 to 7"};
    QTest::newRow("task without UID") << "file" << planWithTask("<Name>x</Name>") << Kind::Damaged
                                      << QStringList{"a task has no <UID>", "line 3"};
    // "</Task><Task>" closes the wrapper's task and opens a second one inside it, so the two share
    // UID 3.
    QTest::newRow("two tasks, one UID")
        << "file" << planWithTask("<UID>3</UID></Task><Task><UID>3</UID>") << Kind::Damaged << QStringList{"two tasks have UID 3"};
    // Far into a long plan, where its tasks are read a part at a time.
    QTest::newRow("long plan: bad value in the last task")
        << "file" << longPlan("<UID>5000</UID><OutlineLevel>abc</OutlineLevel>") << Kind::Damaged
        << QStringList{"line 5002, column 22", "<OutlineLevel> of task UID 5000 is \"abc\", not a whole number"};
    QTest::newRow("long plan: tags crossed in the last task")
        << "file" << longPlan("<UID>5000</UID><Name>x</Nmae>") << Kind::Damaged
        << QStringList{"line 5002, column 31", "an element that is not closed properly"};
    QTest::newRow("long plan: undeclared entity in the last task")
        << "file" << longPlan("<UID>5000</UID><Name>&boom;</Name>") << Kind::Damaged
        << QStringList{"line 5002, column 22", "the entity reference \"&boom;\""};
    // The duplicate is reported at the start of the second task's line, column 1.
    QTest::newRow("long plan: first and last task, one UID")
        << "file" << longPlan("<UID>1</UID>") << Kind::Damaged << QStringList{"line 5002, column 1", "two tasks have UID 1"};
    QTest::newRow("long plan: project value after the tasks")
        << "file" << longPlan("<UID>5000</UID>", "<MinutesPerDay>0</MinutesPerDay>\n") << Kind::Damaged
        << QStringList{"line 5004, column 1", "<MinutesPerDay> of the project is \"0\", not a number of minutes"};
    // The expected message gives the accepted range for minutes per day as 1 to 1440.
    QTest::newRow("zero minutes a day")
        << "file" << QByteArray("<Project><MinutesPerDay>0</MinutesPerDay></Project>") << Kind::Damaged
        << QStringList{"<MinutesPerDay> of the project is \"0\", not a number of minutes from 1 to 1440"};

    QTest::newRow("MPX: task before field numbers") << "file" << mpxSignature + "70,1,1,Task\n" << Kind::Damaged
                                                     << QStringList{"line 2", "comes before its field numbers (record 61)"};
    QTest::newRow("MPX: record number") << "file" << mpxSignature + "xx,1,2\n" << Kind::Damaged
                                        << QStringList{"line 2", "\"xx\" is not a record number"};
    QTest::newRow("MPX: open quote") << "file" << mpxSignature + mpxColumns + "70,1,1,\"Task\n" << Kind::Damaged
                                     << QStringList{"line 3", "a quoted field is not closed"};
    QTest::newRow("MPX: bad date") << "file" << mpxSignature + mpxColumns + "70,1,1,Task,1d,Fri 32/10/14\n" << Kind::Damaged
                                   << QStringList{"line 3", "the start \"Fri 32/10/14\" is not a date"};
    QTest::newRow("MPX: bad duration") << "file" << mpxSignature + mpxColumns + "70,1,1,Task,3 parsecs\n" << Kind::Damaged
                                       << QStringList{"line 3", "the duration \"3 parsecs\" is not a duration"};
    QTest::newRow("MPX: bad field number") << "file" << mpxSignature + "61,90,x\n" << Kind::Damaged
                                           << QStringList{"line 2", "the field number \"x\" is not a whole number"};
    QTest::newRow("MPX: assignment without task") << "file" << mpxSignature + mpxColumns + "75,1,1\n" << Kind::Damaged
                                                  << QStringList{"line 3", "follows no task"};
    QTest::newRow("MPX: code page") << "file" << QByteArray("MPX,Microsoft Project for Windows,4.0,KOI8\n") << Kind::Damaged
                                    << QStringList{"line 1", "the code page \"KOI8\" is none of ANSI, 850, 437 and MAC"};
    // The explicit length keeps the three NULs in the fixture.
    QTest::newRow("MPX: NUL bytes") << "file" << mpxSignature + QByteArray("70,\0\0\0,1\n", 9) << Kind::Damaged
                                    << QStringList{"line 2", "NUL bytes"};
    QTest::newRow("MPX: two tasks, one unique ID") << "file" << mpxSignature + mpxColumns + "70,1,4,A\n70,2,4,B\n"
                                                   << Kind::Damaged << QStringList{"line 4", "two tasks have the unique ID 4"};
    QTest::newRow("MPX: bad percent") << "file" << mpxSignature + "61,90,44\n70,1,250%\n" << Kind::Damaged
                                      << QStringList{"the % complete \"250%\" is not a percentage from 0 to 100"};
}

void TestBadInput::refused()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, content);
    QFETCH(Kind, kind);
    QFETCH(QStringList, fragments);

    // A fresh temporary folder per row; every row reads a path inside it.
    vantor::test::TempTree tree;
    // A plan extension on a file that is none: the content decides.
    QString path = tree.path(QStringLiteral("input.xml"));
    // "missing" matches no branch, which leaves path naming a file that does not exist.
    if (setup == QLatin1String("file")) {
        tree.file(QStringLiteral("input.xml"), content);
    } else if (setup == QLatin1String("folder")) {
        // The path now names a directory, which the reader must refuse as a folder.
        path = tree.dir(QStringLiteral("input.xml"));
    } else if (setup == QLatin1String("sparse")) {
        // The QFile lives only in this block, so the file is closed before readPlanFile opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<Project>");
        // 300 × 1024 × 1024 = 314,572,800 bytes, which the expected message calls 300 MB; resize
        // extends the file without writing its bytes here.
        QVERIFY(file.resize(300LL * 1024 * 1024));
    }

    // Every row must throw; a normal return fails the row.
    try {
        readPlanFile(path);
        QFAIL("the file was read");
    } catch (const PlanFileError &error) {
        QCOMPARE(error.kind(), kind);
        // Every refusal carries the same error number, whatever its kind.
        QCOMPARE(error.number(), PlanFileError::ErrorNumber);
        // The path must appear in double quotes, so a message naming some other file does not
        // pass.
        QVERIFY2(error.description().contains(u'"' + path + u'"'), qPrintable(error.description()));
        // Each fragment is checked on its own, and a failure prints the whole description next to
        // the missing fragment.
        for (const QString &fragment : fragments)
            QVERIFY2(error.description().contains(fragment),
                     qPrintable(QStringLiteral("\"%1\" lacks \"%2\"").arg(error.description(), fragment)));
    }
}

void TestBadInput::unreadableFile()
{
    vantor::test::TempTree tree;
    const QString path = tree.file(QStringLiteral("locked.mpx"), mpxSignature);
    // An empty permission set removes every right, the owner's read included.
    QFile::setPermissions(path, QFileDevice::Permissions());
    // If the current user can still open the file, the CannotOpen case cannot be produced, so the
    // test skips.
    QFile probe(path);
    if (probe.open(QIODevice::ReadOnly))
        QSKIP("This user can read files without read permission (root).");
    try {
        readPlanFile(path);
        QFAIL("the file was read");
    } catch (const PlanFileError &error) {
        QCOMPARE(error.kind(), Kind::CannotOpen);
        // The description must start with the open-failure wording and the quoted path.
        QVERIFY2(error.description().startsWith(QStringLiteral("Cannot open the file \"%1\"").arg(path)),
                 qPrintable(error.description()));
    }
}

void TestBadInput::cutShortAnywhere_data()
{
    QTest::addColumn<QString>("path");
    // The body skips a row whose shared path came back empty.
    for (const char *name : {"sample.xml", "sample.mpx", "task-links-project98.mpx"})
        QTest::newRow(name) << vantor::test::sharedPath(QStringLiteral("plans/") + QLatin1String(name));
    // These two come from the test's own data folder rather than the shared one.
    QTest::newRow("german.mpx") << vantor::test::testDataDir() + QStringLiteral("/plans/german.mpx");
    QTest::newRow("shuffled.xml") << vantor::test::testDataDir() + QStringLiteral("/plans/shuffled.xml");
}

void TestBadInput::cutShortAnywhere()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP("the shared plan files are not beside the project");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    // The format is decided by the file's extension.
    const bool xml = path.endsWith(QLatin1String(".xml"));
    // Byte offsets of the root start tag and of the last root end tag; indexOf returns -1 when a
    // tag is absent.
    const qsizetype rootStart = whole.indexOf("<Project");
    const qsizetype rootEnd = whole.lastIndexOf("</Project>");
    vantor::test::TempTree tree;
    // The step is 1 + length / 8, so cuts are dense near the start and later about an eighth
    // apart: 1, 2, …, 8, 10, 12, 14, 16, 19, …
    for (qsizetype length = 1; length < whole.size(); length += 1 + length / 8) {
        // A fresh file each time: rewriting one in place makes the file
        // system flush it, which is slow.
        const QString cutPath = tree.file(QStringLiteral("cut-%1").arg(length), whole.left(length));
        // The MPX line the cut falls in, as cut and as it was.
        const qsizetype lineStart = whole.lastIndexOf('\n', length - 1) + 1;
        // This is empty when the cut falls right after a newline.
        const QByteArray cutLine = whole.mid(lineStart, length - lineStart);
        const QByteArray fullLine = whole.mid(lineStart, whole.indexOf('\n', lineStart) - lineStart);
        // Takes the separator from the fourth byte, where the MPX signature puts it (',' in "MPX,"
        // and ';' in "MPX;").
        const char separator = whole.size() > 3 ? whole[3] : ',';
        // The line is a task (70) or resource (50) record that lost at least one separator. For
        // example, with "70,1,1,Task" cut to "70,1,1" the flag is true; cut to "70,1,1,Ta" it is
        // false, since the line still has all its separators.
        const bool inTaskOrResource = !cutLine.isEmpty() && (fullLine.startsWith("70") || fullLine.startsWith("50"))
                                      && cutLine.count(separator) < fullLine.count(separator);
        try {
            readPlanFile(cutPath);
            // An MPX file cut at a line end is a shorter plan; XML cut before
            // its root's end tag never is, nor MPX cut before a task's or a
            // resource's last field.
            QVERIFY2(!xml || length > rootEnd, qPrintable(QStringLiteral("%1 cut at %2 was read").arg(path).arg(length)));
            QVERIFY2(xml || !inTaskOrResource, qPrintable(QStringLiteral("%1 cut at %2 was read").arg(path).arg(length)));
        } catch (const PlanFileError &error) {
            // Here only the bare path is required, not the quoted one.
            QVERIFY2(error.description().contains(cutPath), qPrintable(error.description()));
            // Cut before the root element starts, it cannot be told from other XML.
            if (xml && length > rootStart + 8)
                QVERIFY2(error.kind() == Kind::Damaged, qPrintable(error.description()));
            // An MPX file cut exactly at a line end must not fail.
            QVERIFY2(xml || !cutLine.isEmpty(), qPrintable(error.description()));
            // The place must be the cut line's 1-based number: the count of newlines in the kept
            // bytes, plus one.
            if (!xml && inTaskOrResource)
                QVERIFY2(error.kind() == Kind::Damaged && error.place() == QStringLiteral("line %1").arg(whole.left(length).count('\n') + 1)
                             && error.reason().contains(QLatin1String("cut short")),
                         qPrintable(error.description()));
        }
    }
}

void TestBadInput::randomBytesNeverCrash()
{
    // Plan-looking starts followed by noise: a clean failure or a plan.
    QRandomGenerator random(20240611);
    vantor::test::TempTree tree;
    int count = 0;
    // Three starts: comma-separated MPX up to a task record, XML inside a UID, and MPX whose
    // signature sets ';' as its separator.
    const QByteArray starts[] = {mpxSignature + mpxColumns + "70,", QByteArray("<Project><Tasks><Task><UID>"),
                                 QByteArray("MPX;x;4,0;ANSI\n61;1;40;50;70\n70;")};
    for (const QByteArray &start : starts) {
        for (int round = 0; round < 200; ++round) {
            // The noise is 1 to 199 bytes long, since the upper bound is exclusive.
            QByteArray noise(int(random.bounded(1, 200)), Qt::Uninitialized);
            for (char &c : noise)
                c = char(random.bounded(round % 2 ? 256 : 128));
            const QString path = tree.file(QStringLiteral("noise-%1").arg(++count), start + noise);
            // Either a plan or a PlanFileError passes; any other exception, or a crash, fails the
            // test.
            try {
                readPlanFile(path);
            } catch (const PlanFileError &error) {
                QVERIFY2(error.description().contains(path), qPrintable(error.description()));
            }
        }
    }
}

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestBadInput)
#include "test_badinput.moc"
