/*
 * Tests the main window's start-up routine Form_Load against prepared program folders. Each test
 * builds a temporary folder, hands its root to a FormFixture, and may swap in a scripted or real
 * skin engine or a failing file system. It then runs Form_Load and inspects the recorded dialogs,
 * the application style sheet, the cursor and the scrambled Snapshot setting. reportLines reduces
 * each "Application Error" message to its tag-and-label line, so a test can name exactly which
 * step failed. cleanup clears the application style sheet after every test, so a skin applied in
 * one test cannot leak into the next.
 */
#include "faultyfilesystem.h"
#include "filelistview.h"
#include "formfixture.h"
#include "hostchecks.h"
#include "qtskinengine.h"
#include "samples.h"
#include "scriptedskinengine.h"
#include "skin.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <cerrno>

using namespace vantor;

namespace {

// A program folder for one start: the program's own skin and pointer copied
// in when asked for, a Samples folder with two plans.
struct ProgramFolder
{
    explicit ProgramFolder(bool withSkin, bool withPointer)
    {
        // Skin and pointer are copied from the real program folder so a start sees the same bytes
        // it normally loads; the two sample plans only need names, so their content is a
        // placeholder.
        if (withSkin)
            copy(SkinFile);
        if (withPointer)
            copy("/HAND-M.CUR");
        tree.file("Samples/office move.xml", "plan");
        tree.file("Samples/launch.mpx", "plan");
    }
    void copy(const QString &relative)
    {
        // relative starts with a slash so it can be appended to the program folder; mid(1) below
        // drops it again to give TempTree a root-relative name. A failing QVERIFY here leaves only
        // this helper and marks the test failed; the constructor still goes on.
        QFile source(test::programDir() + relative);
        QVERIFY(source.open(QIODevice::ReadOnly));
        tree.file(relative.mid(1), source.readAll());
    }
    // The two plans' full paths in the order the file system lists them.
    QString samplesRecord() const
    {
        QStringList paths;
        // Listing with QDir::Unsorted keeps the file system's own order, which the stored record
        // is expected to follow; the result looks like
        // "<root>/Samples/launch.mpx|<root>/Samples/office move.xml" in whatever order the listing
        // gives.
        for (const QString &name : QDir(tree.root() + "/Samples").entryList(QDir::Files, QDir::Unsorted))
            paths << tree.root() + "/Samples/" + name;
        return paths.join(QLatin1Char('|'));
    }

    test::TempTree tree;
};

QString snapshot(test::FormFixture &fixture)
{
    // The "<absent>" default tells a setting that was never written apart from one stored as an
    // empty string.
    return fixture.settings.GetSetting("Quillmark", "Vantor", "Snapshot", "<absent>");
}

QStringList reportLines(const ScriptedDialogs &dialogs)
{
    QStringList lines;
    for (const MessageRequest &message : dialogs.messages) {
        // Only error reports count; other dialogs such as questions are skipped.
        if (message.title == QStringLiteral("Application Error"))
            lines << message.text.section(QStringLiteral("\r\n"), 1).section(QLatin1Char('\r'), 0, 0);
    }
    return lines;
}

QString lineOf(int label)
{
    // Builds the second report line Form_Load's handler is expected to produce for a given label.
    return tags::FormLoad + QStringLiteral("at line ") + QString::number(label);
}

// What every start leaves behind, whatever failed on the way.
void checkTitlesAndColumn(Form1 &form)
{
    QCOMPARE(form.windowTitle(), QStringLiteral("Vantor"));
    QVERIFY(!form.windowIcon().isNull());
    QCOMPARE(form.ListView1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("MS Project File(s)"));
    // Integer division makes the expected width 6500 / 15 = 433 pixels.
    QCOMPARE(form.ListView1->columnWidth(0), 6500 / 15);
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { qApp->setStyleSheet(QString()); }

    void withoutSkinAndPointerNothingIsSaid()
    {
        ProgramFolder folder(false, false);
        test::FormFixture fixture(folder.tree.root());
        ScriptedSkinEngine engine;
        fixture.services.skin = &engine;
        Form1 &form = fixture.form();
        form.Form_Load();
        QVERIFY(fixture.dialogs.messages.isEmpty());
        // With no skin file present the engine must not even be asked to load anything.
        QVERIFY(engine.calls.isEmpty());
        QCOMPARE(form.palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(!form.hasCustomPointer());
        form.HoverPointer();
        QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
        checkTitlesAndColumn(form);
        QCOMPARE(fixture.terminateRequests, 0);
    }

    void skinAndPointerFromTheProgramFolder()
    {
        ProgramFolder folder(true, true);
        test::FormFixture fixture(folder.tree.root());
        QtSkinEngine engine;
        fixture.services.skin = &engine;
        Form1 &form = fixture.form();
        form.Form_Load();
        QVERIFY(fixture.dialogs.messages.isEmpty());
        // After skinning, the window background follows the application palette's active Button
        // colour, not a fixed colour.
        QCOMPARE(form.palette().color(QPalette::Window),
                 QApplication::palette().color(QPalette::Active, QPalette::Button));
        QVERIFY(!qApp->styleSheet().isEmpty());
        QCOMPARE(qApp->styleSheet(), engine.styleSheet());
        QVERIFY(form.hasCustomPointer());
        // The pointer is the default until a button is hovered; then the hand.
        QCOMPARE(form.MousePointer(), int(pointer::Default));
        form.HoverPointer();
        QCOMPARE(form.cursor().shape(), Qt::BitmapCursor);
        // The hot spot comes from the copied cursor file, so a plain Qt arrow would fail this
        // check.
        QCOMPARE(form.cursor().hotSpot(), QPoint(5, 0));
        checkTitlesAndColumn(form);
    }

    void aBrokenFileCostsOneReport_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("line");
        // The label picks which piece is broken: 102 for the style sheet (an unclosed brace), 106
        // for the pointer (bytes that are no cursor).
        QTest::newRow("skin") << QString(SkinFile) << QByteArray("QPushButton { color: red;") << 102;
        QTest::newRow("pointer") << QStringLiteral("/HAND-M.CUR") << QByteArray("not a cursor") << 106;
    }
    void aBrokenFileCostsOneReport()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(int, line);
        ProgramFolder folder(true, true);
        // Written after ProgramFolder copied the good file, so only this one file is broken and
        // the other stays valid.
        folder.tree.file(file.mid(1), content);
        test::FormFixture fixture(folder.tree.root());
        QtSkinEngine engine;
        fixture.services.skin = &engine;
        Form1 &form = fixture.form();
        form.Form_Load();
        QCOMPARE(reportLines(fixture.dialogs), QStringList({lineOf(line)}));
        QCOMPARE(fixture.dialogs.messages.size(), 1);
        // The other pieces are in place all the same.
        QCOMPARE(form.hasCustomPointer(), line != 106);
        QCOMPARE(qApp->styleSheet().isEmpty(), line == 102);
        QCOMPARE(UnscrambleText(snapshot(fixture), SampleKey), folder.samplesRecord());
        checkTitlesAndColumn(form);
    }

    void sampleRecord_data()
    {
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("taken");
        // An absent setting and an empty one both lead to a fresh scan of Samples; a filled value
        // is kept as stored even though the files it names are gone.
        QTest::newRow("absent") << false << QString() << true;
        QTest::newRow("empty") << true << QString() << true;
        QTest::newRow("filled, naming files that are gone") << true << ScrambleText("/gone/plan.mpp", SampleKey)
                                                            << false;
    }
    void sampleRecord()
    {
        QFETCH(bool, written);
        QFETCH(QString, stored);
        QFETCH(bool, taken);
        ProgramFolder folder(false, false);
        test::FormFixture fixture(folder.tree.root());
        // FaultyFileSystem counts folder reads, which shows whether Samples was scanned at all.
        FaultyFileSystem fileSystem;
        fixture.services.fileSystem = &fileSystem;
        if (written)
            fixture.settings.SaveSetting("Quillmark", "Vantor", "Snapshot", stored);
        fixture.form().Form_Load();
        QVERIFY(fixture.dialogs.messages.isEmpty());
        if (taken) {
            QCOMPARE(UnscrambleText(snapshot(fixture), SampleKey), folder.samplesRecord());
            QVERIFY(fileSystem.calls(FaultyFileSystem::Call::ReadFolder) > 0);
        } else {
            // The stored scrambled text must come back unchanged, not re-encoded.
            QCOMPARE(snapshot(fixture), stored);
            QCOMPARE(fileSystem.calls(FaultyFileSystem::Call::ReadFolder), 0);
        }
    }

    void failingSampleRecordIsReportedAt108()
    {
        ProgramFolder folder(false, false);
        test::FormFixture fixture(folder.tree.root());
        FaultyFileSystem fileSystem;
        // Reading Samples fails with EACCES; the handler reports label 108 and nothing is written,
        // so the setting stays "<absent>".
        fileSystem.failOn(FaultyFileSystem::Call::ReadFolder, folder.tree.root() + "/Samples", EACCES);
        fixture.services.fileSystem = &fileSystem;
        Form1 &form = fixture.form();
        form.Form_Load();
        QCOMPARE(reportLines(fixture.dialogs), QStringList({lineOf(108)}));
        QCOMPARE(snapshot(fixture), QStringLiteral("<absent>"));
        checkTitlesAndColumn(form);
    }

    void loadSampleButton_data()
    {
        QTest::addColumn<bool>("storeBroken");
        QTest::newRow("samples recorded at start") << false;
        QTest::newRow("settings store unreadable") << true;
    }
    void loadSampleButton()
    {
        QFETCH(bool, storeBroken);
        ProgramFolder folder(false, false);
        test::FormFixture fixture(folder.tree.root());
        Form1 &form = fixture.form();
        form.Form_Load();
        if (storeBroken) {
            // A folder where the store's file should be: reading it fails.
            const QString file = fixture.settings.fileFor("Quillmark");
            QVERIFY(QFile::remove(file));
            QVERIFY(QDir().mkpath(file));
        }
        // Start-up messages are dropped so the counts below see only the button's dialogs; the
        // queued No declines the question, so the shell must open nothing.
        fixture.dialogs.messages.clear();
        fixture.dialogs.messageAnswers.enqueue(MessageAnswer::No);
        QTest::mouseClick(form.PushButton11, Qt::LeftButton);
        if (storeBroken) {
            QCOMPARE(reportLines(fixture.dialogs),
                     QStringList({tags::LoadSamples + QStringLiteral("at line 100")}));
            QCOMPARE(fixture.dialogs.messages.size(), 1);
            QCOMPARE(form.ListView1->count(), 0);
        } else {
            // The list is filled with the recorded paths in the recorded order.
            QCOMPARE(form.ListView1->items().texts().join(QLatin1Char('|')), folder.samplesRecord());
            QCOMPARE(fixture.dialogs.messages.size(), 1);
            QCOMPARE(fixture.dialogs.messages.first().text, OpenSamplesQuestion);
        }
        QVERIFY(fixture.shell.opened.isEmpty());
    }

    void withoutThePlanApplicationTheProgramEnds()
    {
        ProgramFolder folder(true, true);
        test::FormFixture fixture(folder.tree.root());
        QtSkinEngine engine;
        fixture.services.skin = &engine;
        // Creating the plan application's automation object fails, which must end the program
        // after one plain OK message.
        fixture.automation.setCreationFails(true);
        Form1 &form = fixture.form();
        form.Form_Load();
        QCOMPARE(fixture.dialogs.messages.size(), 1);
        const MessageRequest &message = fixture.dialogs.messages.first();
        QCOMPARE(message.text, NotInstalledMessage);
        QCOMPARE(message.buttons, MessageButtons::Ok);
        QCOMPARE(message.icon, MessageIcon::None);
        QCOMPARE(message.title, QStringLiteral("Vantor"));
        QCOMPARE(fixture.terminateRequests, 1);
        // Skin, pointer and sample record were done before the check.
        QVERIFY(!qApp->styleSheet().isEmpty());
        QVERIFY(form.hasCustomPointer());
        QCOMPARE(UnscrambleText(snapshot(fixture), SampleKey), folder.samplesRecord());
        // The program ends before the window is ever shown.
        QVERIFY(!form.isVisible());
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
