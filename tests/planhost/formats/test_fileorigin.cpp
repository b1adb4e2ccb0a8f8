// Files planhost refuses name the program that wrote them, as far as their
// content shows it: other plan programs by their signature, root element or
// archive entries, office documents and databases by their parts, older
// releases of programs whose newer files planhost reads, with the version
// where the file carries one (binary plans of 1998 are named by the binary
// reader's own tests). Small fixtures made here, and real plan files of
// ../shared made into the kinds refused.
#include "planfileerror.h"
#include "planfilereader.h"
#include "projectlibrereader.h"
#include "testsupport.h"
#include "zipfixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace planhost;
using Kind = PlanFileError::Kind;

Q_DECLARE_METATYPE(planhost::PlanFileError::Kind)

namespace {

// A real file of ../shared, or a null array when it is not there.
QByteArray sharedFile(const QString &relative)
{
    const QString shared = vantor::test::sharedDir();
    QFile file(shared + u'/' + relative);
    return !shared.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray utf16(const QByteArray &latin1)
{
    QByteArray wide;
    for (const char c : latin1)
        wide.append(c).append('\0');
    return wide;
}

// A compound document's entry renamed in its directory (names of one length).
QByteArray renamedEntry(QByteArray bytes, const QByteArray &from, const QByteArray &to)
{
    const qsizetype at = bytes.indexOf(utf16(from));
    if (at < 0 || from.size() != to.size())
        return {};
    return bytes.replace(at, from.size() * 2, utf16(to));
}

const QByteArray XmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

} // namespace

class TestFileOrigin : public QObject
{
    Q_OBJECT

private slots:
    void refusalNamesTheWriter_data();
    void refusalNamesTheWriter();
};

void TestFileOrigin::refusalNamesTheWriter_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("fragments");

    // Other plan programs' XML, which would otherwise go to the Project XML
    // reader and fail on its root element.
    QTest::newRow("Primavera P6 XML")
        << XmlDeclaration + "<APIBusinessObjects xmlns=\"http://xmlns.oracle.com/Primavera/P6/V8.3/API/BusinessObjects\">"
                            "<Project><Name>A</Name></Project></APIBusinessObjects>\n"
        << Kind::NotAPlanFile
        << QStringList{"an XML export (PMXML) of Primavera P6 (version 8.3), which planhost does not read", "as XER"};
    QTest::newRow("OmniPlan XML") << XmlDeclaration + "<scenario xmlns=\"http://www.omnigroup.com/namespace/OmniPlan/v2\" id=\"a\">"
                                                      "<start-date>2025-11-28T00:00:00.000Z</start-date></scenario>\n"
                                  << Kind::NotAPlanFile << QStringList{"a plan of OmniPlan, which planhost does not read"};
    QTest::newRow("Phoenix XML") << XmlDeclaration + "<project application=\"Phoenix Project Manager\" version=\"4.1\"><tasks/></project>\n"
                                 << Kind::NotAPlanFile << QStringList{"a plan of Phoenix Project Manager (version 4.1)"};
    QTest::newRow("Gantt Designer") << XmlDeclaration + "<Gantt Version=\"2.7\"><Tasks/></Gantt>\n" << Kind::NotAPlanFile
                                    << QStringList{"a plan of Gantt Designer (version 2.7)", "Project XML (MSPDI) or MPX"};
    // Binary plan formats and databases by their signature.
    QTest::newRow("Phoenix binary") << QByteArray("PPX!!!!|") + QByteArray(600, '\x01') << Kind::NotAPlanFile
                                    << QStringList{"a plan of Phoenix Project Manager, which"};
    const QByteArray sqlite = QByteArray("SQLite format 3\0", 16) + QByteArray(6000, '\0');
    QTest::newRow("Merlin Project database")
        << sqlite + "CREATE TABLE ZSCHEDULEITEM ( Z_PK INTEGER PRIMARY KEY )" << Kind::NotAPlanFile
        << QStringList{"a project database of Merlin Project, which planhost does not read"};
    QTest::newRow("other SQLite database") << sqlite + "CREATE TABLE notes ( id INTEGER )" << Kind::NotAPlanFile
                                           << QStringList{"an SQLite database, not a plan"};
    QTest::newRow("project database (.mpd)")
        << QByteArray("\0\x01\0\0Standard Jet DB\0", 20) + QByteArray(3000, '\0') + utf16("MSP_PROJECTS") << Kind::NotAPlanFile
        << QStringList{"a project database (.mpd)", "save it as a .mpp file or as XML"};
    QTest::newRow("PDF") << QByteArray("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj\n") << Kind::NotAPlanFile
                         << QStringList{"a PDF document (version 1.7), not a plan"};
    // Zip archives, which go to the Calligra Plan reader.
    QTest::newRow("OmniPlan document")
        << zipOf({{"__TOC.xml", "<toc/>"}, {"Actual.xml", "<scenario/>"}, {"Preview.png", "png"}}) << Kind::NotAPlanFile
        << QStringList{"a plan of OmniPlan", "export it from OmniPlan as Project XML"};
    QTest::newRow("Excel workbook")
        << zipOf({{"[Content_Types].xml", "<Types/>"}, {"_rels/.rels", "<Relationships/>"}, {"xl/workbook.xml", "<workbook/>"}})
        << Kind::NotAPlanFile << QStringList{"a Microsoft Excel workbook, not a plan"};
    QTest::newRow("OpenDocument spreadsheet")
        << zipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", "<x/>"}}) << Kind::NotAPlanFile
        << QStringList{"an OpenDocument spreadsheet", "not a plan"};
    QTest::newRow("Calligra Plan without maindoc.xml")
        << zipOf({{"mimetype", "application/x-vnd.kde.plan"}, {"documentinfo.xml", "<document-info/>"}}) << Kind::Damaged
        << QStringList{"a Calligra Plan document, but its zip archive lacks maindoc.xml"};
    // Releases older than those planhost reads.
    QTest::newRow("OpenProj") << QByteArray("\xAC\xED\x00\x05t\x00\x05" "1.0.0sr\x00\x1f" "com.projity.server.data.ProjectData", 46)
                                     + QByteArray(200, 'x')
                              << Kind::NotAPlanFile << QStringList{"an OpenProj file", "save it again as XML"};
    QTest::newRow("unknown content stays unnamed") << QByteArray("just some notes\nabout the plan\n") << Kind::NotAPlanFile
                                                   << QStringList{"none of the plan formats planhost reads"};

    if (vantor::test::sharedDir().isEmpty()) {
        QTest::newRow("real files") << QByteArray() << Kind::NotAPlanFile << QStringList();
        return;
    }
    // Real files made into what is refused.
    const QByteArray pod = sharedFile(QStringLiteral("others/projectlibre.pod"));
    QTest::newRow("ProjectLibre before 1.5.5 (real file)")
        << pod.left(pod.indexOf(ProjectLibreReader::Separator)) << Kind::NotAPlanFile
        << QStringList{"a ProjectLibre file saved by a release older than 1.5.5", "save it again as XML"};
    QTest::newRow("GanttProject 3.3 file it cannot read (real file)")
        << sharedFile(QStringLiteral("others/HouseBuildingSample.gan")).replace("duration=\"", "duration=\"x") << Kind::Damaged
        << QStringList{"(in a GanttProject 3.3.3309 file)"};
    const QByteArray mpp9 = sharedFile(QStringLiteral("mpp/fixtures/mpp9nulltasks.mpp"));
    QTest::newRow("Excel 97 to 2003 (real compound document)")
        << renamedEntry(mpp9, "\x01" "CompObj", "Workbook") << Kind::NotAPlanFile
        << QStringList{"a Microsoft Excel workbook (97 to 2003), not a plan"};
    QTest::newRow("compound document of no known kind (real file)")
        << renamedEntry(mpp9, "\x01" "CompObj", "\x01" "CompObx") << Kind::NotAPlanFile
        << QStringList{"the compound document holds no plan"};
}

void TestFileOrigin::refusalNamesTheWriter()
{
    QFETCH(QByteArray, content);
    QFETCH(Kind, kind);
    QFETCH(QStringList, fragments);
    if (content.isNull() && vantor::test::sharedDir().isEmpty())
        QSKIP("the shared plan files are not beside the project");
    QVERIFY2(!content.isEmpty(), "the fixture could not be made");
    vantor::test::TempTree tree;
    // Picked by content: the name says nothing.
    const QString path = tree.file(QStringLiteral("from a colleague.dat"), content);
    try {
        readPlanFile(path);
        QFAIL("the file was read");
    } catch (const PlanFileError &error) {
        QVERIFY2(error.description().contains(path), qPrintable(error.description()));
        for (const QString &fragment : std::as_const(fragments))
            QVERIFY2(error.description().contains(fragment),
                     qPrintable(QStringLiteral("\"%1\" not in: %2").arg(fragment, error.description())));
        QCOMPARE(error.kind(), kind);
    }
}

QTEST_GUILESS_MAIN(TestFileOrigin)
#include "test_fileorigin.moc"
