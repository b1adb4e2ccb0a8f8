// Where planhost may write, decided by what is there: Project XML goes over
// Project XML and over what is no plan, a picture only over what is no plan;
// a plan of another program, what is no file and the file being read are
// refused with the reason. File names that are not UTF-8 keep their bytes
// through a save and a read.
#include "failure.h"
#include "filename.h"
#include "mspdiwriter.h"
#include "planfilereader.h"
#include "savetarget.h"
#include "testplans.h"
#include "testsupport.h"

#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace planhost;
using Content = SaveTarget::Content;

// Registering the enum lets Content serve as a QTest column type and be fetched with QFETCH.
Q_DECLARE_METATYPE(planhost::SaveTarget::Content)

class TestSaveTarget : public QObject
{
    Q_OBJECT
private slots:
    void decidedByContent_data();
    void decidedByContent();
    void whatIsNoFile_data();
    void whatIsNoFile();
    void noFolder_data();
    void noFolder();
    void theFileBeingRead_data();
    void theFileBeingRead();
    void namesKeepTheirBytes_data();
    void namesKeepTheirBytes();
    void savedAndReadUnderANameThatIsNotUtf8();
};

namespace {

// A minimal Project XML document: a root Project element in the schema namespace holding a single
// Name. It is used as target content, as the file being read, and as a regular file standing where
// a folder is expected.
const QByteArray ProjectXml = "<?xml version=\"1.0\"?>\n<Project xmlns=\"http://schemas.microsoft.com/project\"><Name>a</Name></Project>\n";

// A database that names its tables far past the first bytes.
QByteArray p6Database()
{
    // The length is given explicitly because the literal contains a NUL byte, at which the
    // constructor would otherwise stop. The 16-byte header is followed by 64 KiB of zero bytes and
    // then the table name, so recognising the file needs more than its first 64 KiB.
    QByteArray content("SQLite format 3\0", 16);
    content += QByteArray(64 * 1024, '\0');
    return content + "CREATE TABLE PROJWBS";
}

} // namespace

// Each row gives the existing content, the kind of output being written, and the refusal text,
// which is empty when writing is allowed.
void TestSaveTarget::decidedByContent_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Content>("written");
    QTest::addColumn<QString>("refusal"); // "" when allowed

    QTest::newRow("Project XML saved over Project XML") << ProjectXml << Content::ProjectXml << "";
    // The same Project XML target is allowed for ProjectXml and RecoveryCopy but refused for
    // Chart: a chart only goes over what is no plan.
    QTest::newRow("recovery copy over Project XML") << ProjectXml << Content::RecoveryCopy << "";
    QTest::newRow("chart drawn over Project XML") << ProjectXml << Content::Chart << "it is a Project XML plan";
    const QByteArray svg = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>\n";
    QTest::newRow("chart drawn over a drawing") << svg << Content::Chart << "";
    // A drawing and a PDF count as no plan, so a chart may replace them.
    QTest::newRow("chart drawn over a PDF") << QByteArray("%PDF-1.4\n%\xE2\xE3\n1 0 obj\n") << Content::Chart << "";
    QTest::newRow("Project XML saved over text") << QByteArray("notes\n") << Content::ProjectXml << "";
    // An empty file counts as no plan.
    QTest::newRow("Project XML saved over an empty file") << QByteArray() << Content::ProjectXml << "";
    QTest::newRow("Project XML saved over XER") << QByteArray("ERMHDR\t8.0\t2024-01-01\n") << Content::ProjectXml
                                               << "it is a Primavera P6 plan (XER), and planhost saves Project XML only";
    QTest::newRow("chart drawn over MPX") << QByteArray("MPX,Microsoft Project for Windows,4.0,ANSI\n") << Content::Chart
                                          << "it is an MPX plan file";
    // Plans of programs planhost does not read are plans all the same.
    const QByteArray pmxml = "<?xml version=\"1.0\"?>\n<APIBusinessObjects xmlns=\"http://xmlns.oracle.com/Primavera/P6/V8.3/API/"
                             "BusinessObjects\"><Project/></APIBusinessObjects>\n";
    QTest::newRow("Project XML saved over a P6 XML export") << pmxml << Content::ProjectXml
                                                            << "it is an XML export (PMXML) of Primavera P6";
    QTest::newRow("recovery copy over a P6 database") << p6Database() << Content::RecoveryCopy
                                                      << "it is a project database of Primavera P6 Professional";
}

void TestSaveTarget::decidedByContent()
{
    QFETCH(QByteArray, content);
    QFETCH(Content, written);
    QFETCH(QString, refusal);
    vantor::test::TempTree tree;
    // Every target is named target.xml, so only the content can change the answer.
    const QString target = tree.file(QStringLiteral("target.xml"), content);
    QString reason;
    // isAllowed must return true exactly when the row expects no refusal. When it refuses, the
    // reason must quote the target path and contain the row's text.
    QCOMPARE(SaveTarget::isAllowed(target, &reason, written), refusal.isEmpty());
    if (!refusal.isEmpty())
        QVERIFY2(reason.contains(u'"' + target + u'"') && reason.contains(refusal), qPrintable(reason));
}

void TestSaveTarget::whatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("folder") << "folder" << "it is a folder";
    QTest::newRow("named pipe") << "fifo" << "it is a named pipe (FIFO)";
    QTest::newRow("device") << "device" << "it is a device";
    QTest::newRow("symbolic link loop") << "loop" << "leads round in a loop";
}

// Refused for every kind of content, and nothing is opened that could block.
void TestSaveTarget::whatIsNoFile()
{
    // Only the ProjectXml and Chart kinds are tried here.
    QFETCH(QString, kind);
    QFETCH(QString, refusal);
    vantor::test::TempTree tree;
    QString target;
    if (kind == QLatin1String("folder"))
        target = tree.dir(QStringLiteral("target.xml"));
    else if (kind == QLatin1String("fifo"))
        target = tree.fifo(QStringLiteral("target.xml"));
    else if (kind == QLatin1String("device"))
        target = QStringLiteral("/dev/null");
    else
        target = tree.link(QStringLiteral("target.xml"), tree.link(QStringLiteral("other.xml"), QStringLiteral("target.xml")));
    for (const Content written : {Content::ProjectXml, Content::Chart}) {
        QString reason;
        QVERIFY(!SaveTarget::isAllowed(target, &reason, written));
        QVERIFY2(reason.contains(u'"' + target + u'"') && reason.contains(refusal), qPrintable(reason));
    }
}

void TestSaveTarget::noFolder_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("folder");
    QTest::newRow("missing folder") << "missing/target.svg" << "missing";
    QTest::newRow("a file taken for a folder") << "file.xml/target.svg" << "file.xml";
}

// Said in one sentence of our own, before anything is drawn.
void TestSaveTarget::noFolder()
{
    // file.xml is created so the second row has a regular file where a folder is expected.
    QFETCH(QString, relative);
    QFETCH(QString, folder);
    vantor::test::TempTree tree;
    tree.file(QStringLiteral("file.xml"), ProjectXml);
    // open must throw a vantor::Failure instead of creating anything. Reaching the next line fails
    // the test.
    SaveTarget target(tree.path(relative), Content::Chart);
    try {
        target.open();
        QFAIL("a file was opened where there is no folder");
    } catch (const vantor::Failure &failure) {
        // Both paths in the sentence are full paths from tree.path, and the folder named is the
        // parent of the target.
        QCOMPARE(failure.description(), QStringLiteral("Cannot export the chart to \"%1\": there is no folder \"%2\".")
                                            .arg(tree.path(relative), tree.path(folder)));
    }
    // Only file.xml may remain afterwards: open created nothing.
    QCOMPARE(vantor::test::entryNames(tree.root()), QList<QByteArray>{"file.xml"});
}

void TestSaveTarget::theFileBeingRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("refused");
    QTest::newRow("same name") << "same" << true;
    QTest::newRow("hard link") << "hard link" << true;
    QTest::newRow("symbolic link") << "symbolic link" << true;
    QTest::newRow("another way to the same name") << "dots" << true;
    QTest::newRow("a copy") << "copy" << false;
}

// The first four kinds all reach the input file, through its own name, a hard link, a symbolic
// link in sub, or a path through "..". The copy is a separate file with the same bytes. A copy is
// allowed, so equal content alone does not cause a refusal.
void TestSaveTarget::theFileBeingRead()
{
    QFETCH(QString, kind);
    QFETCH(bool, refused);
    vantor::test::TempTree tree;
    const QString input = tree.file(QStringLiteral("plan.xml"), ProjectXml);
    // sub must exist for sub/../plan.xml to resolve and to hold the symbolic link.
    tree.dir(QStringLiteral("sub"));
    QString target = input;
    if (kind == QLatin1String("hard link")) {
        target = tree.path(QStringLiteral("hard.xml"));
        // The hard link is made with POSIX link on the encoded paths; 0 means it succeeded.
        QCOMPARE(::link(QFile::encodeName(input).constData(), QFile::encodeName(target).constData()), 0);
    } else if (kind == QLatin1String("symbolic link")) {
        target = tree.link(QStringLiteral("sub/link.xml"), input);
    } else if (kind == QLatin1String("dots")) {
        target = tree.path(QStringLiteral("sub/../plan.xml"));
    } else if (kind == QLatin1String("copy")) {
        target = tree.file(QStringLiteral("copy.xml"), ProjectXml);
    }
    QString reason;
    QCOMPARE(SaveTarget::isAllowed(target, &reason, Content::ProjectXml, input), !refused);
    if (refused)
        QVERIFY2(reason.contains(QStringLiteral("it is the file being read, \"%1\"").arg(input)), qPrintable(reason));
}

void TestSaveTarget::namesKeepTheirBytes_data()
{
    // Each row gives raw name bytes and whether they count as plain UTF-8.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("plain");
    QTest::newRow("ASCII") << QByteArray("/plans/a b.xml") << true;
    QTest::newRow("UTF-8") << QByteArray("/plans/caf\xC3\xA9 \xE2\x82\xAC.xml") << true;
    QTest::newRow("Latin-1") << QByteArray("/plans/caf\xE9.xml") << false;
    QTest::newRow("a lone continuation byte") << QByteArray("\x80plan") << false;
    // The literal is split in two so that 'b' is not read as another hex digit of the \x80 escape.
    QTest::newRow("an encoded surrogate") << QByteArray("a\xED\xB2\x80" "b") << false;
    QTest::newRow("cut-short sequence at the end") << QByteArray("plan\xE2\x82") << false;
}

// Names that are not UTF-8 come back as the same bytes; UTF-8 names are
// what Qt makes of them.
void TestSaveTarget::namesKeepTheirBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, plain);
    // Decoding and then encoding must give back exactly the same bytes, whether or not they are
    // valid UTF-8.
    const QString name = FileName::decode(bytes);
    QCOMPARE(FileName::encode(name), bytes);
    QCOMPARE(FileName::isPlain(name), plain);
    // For plain names, FileName::decode must agree with Qt's own decodeName.
    if (plain)
        QCOMPARE(name, QFile::decodeName(bytes));
}

// A plan saved under a name that is not UTF-8 is written under exactly that
// name, read back by it, and saved again in place; nothing else appears.
void TestSaveTarget::savedAndReadUnderANameThatIsNotUtf8()
{
    vantor::test::TempTree tree;
    // The path's bytes are the encoded root plus a name containing a raw byte that is not UTF-8.
    const QByteArray bytes = QFile::encodeName(tree.root()) + "/caf\xE9.xml";
    const QString path = FileName::decode(bytes);
    const Project plan = vantor::test::makePlan(QStringLiteral("plan"), {{QStringLiteral("Dig")}, {QStringLiteral("Fill")}});
    MspdiWriter::save(plan, path);
    // After the save the folder must hold exactly that byte name: no temporary file and no name in
    // another encoding.
    QCOMPARE(vantor::test::entryNames(tree.root()), QList<QByteArray>{"caf\xE9.xml"});
    QCOMPARE(PlanFileReader::read(path).taskCount(), plan.taskCount());

    // Saving again in place with one more task must raise the task count read back and still leave
    // a single entry.
    Project changed = plan;
    changed.addTask(QStringLiteral("Seed"));
    MspdiWriter::save(changed, path);
    QCOMPARE(PlanFileReader::read(path).taskCount(), changed.taskCount());
    QCOMPARE(vantor::test::entryNames(tree.root()), QList<QByteArray>{"caf\xE9.xml"});
    // FileName::absolute must resolve a relative name against the current directory and keep the
    // raw byte as it is.
    QCOMPARE(FileName::absolute(FileName::decode("relative/caf\xE9.xml")),
             FileName::decode(QFile::encodeName(QDir::currentPath()) + "/relative/caf\xE9.xml"));
}

QTEST_GUILESS_MAIN(TestSaveTarget)
#include "test_savetarget.moc"
