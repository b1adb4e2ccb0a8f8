/*
 * Tests ApplySkin and the two engines it can drive. ScriptedSkinEngine records every invoke, get
 * and set as a call and can be told to fail on one member; QtSkinEngine loads the skin file as a
 * Qt style sheet. When the skin file exists, ApplySkin first recolours the window and its label to
 * the application's button colour, then loads the skin, sets Options, UniformBase and Enabled, and
 * applies the skin to the window by its id. QtSkinEngine can set an application-wide sheet, so
 * cleanup clears it after every test.
 */
#include "failure.h"
#include "qtskinengine.h"
#include "scriptedskinengine.h"
#include "skin.h"
#include "testsupport.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTreeView>

using namespace vantor;

namespace {

using Kind = ScriptedSkinEngine::Kind;

// The skin that the program folder carries.
QString programSkin()
{
    return test::programDir() + QLatin1String(SkinFile);
}

QByteArray programSkinText()
{
    QFile file(programSkin());
    // A missing or unreadable skin yields an empty array, which the test then rejects.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A window like the main window before its skin: white, with a list, a
// button and a label (the one kind of the four that ApplySkin recolours).
struct Window
{
    Window()
    {
        QPalette white = widget.palette();
        white.setColor(QPalette::Window, Qt::white);
        widget.setPalette(white);
        label = new QLabel(QStringLiteral("label"), &widget);
        button = new QPushButton(QStringLiteral("Start Joining"), &widget);
        list = new QTreeView(&widget);
    }
    QColor background() const { return widget.palette().color(QPalette::Window); }

    QWidget widget;
    QLabel *label;
    QPushButton *button;
    QTreeView *list;
};

QColor buttonFace()
{
    // The active button colour of the application palette, which ApplySkin gives the window and
    // its label.
    return QApplication::palette().color(QPalette::Active, QPalette::Button);
}

} // namespace

class TestSkin : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test so an application-wide sheet cannot carry into the next one.
    void cleanup() { qApp->setStyleSheet(QString()); }

    void withoutSkinFileNothingChanges_data()
    {
        QTest::addColumn<bool>("folderInstead");
        QTest::newRow("no file") << false;
        QTest::newRow("a folder named like it") << true;
    }
    void withoutSkinFileNothingChanges()
    {
        QFETCH(bool, folderInstead);
        test::TempTree programFolder;
        if (folderInstead)
            programFolder.dir("x/o.cjs");
        ScriptedSkinEngine engine;
        Window window;
        ApplySkin(window.widget, &engine, programFolder.root());
        // Without the file the engine receives no call at all.
        QVERIFY(engine.calls.isEmpty());
        QCOMPARE(window.background(), QColor(Qt::white));
        // Without the file, no engine is needed at all.
        ApplySkin(window.widget, nullptr, programFolder.root());
    }

    void drivesTheEngineInOrder()
    {
        test::TempTree programFolder;
        const QString skin = programFolder.file("x/o.cjs", "QWidget {}");
        ScriptedSkinEngine engine;
        // Options starts at 6 so the test can see ApplySkin keep the existing bits when it adds 1.
        engine.properties.insert(skinmember::Options, 6);
        Window window;
        ApplySkin(window.widget, &engine, programFolder.root());

        QCOMPARE(window.background(), buttonFace());
        QCOMPARE(window.label->palette().color(QPalette::Window), buttonFace());
        // The expected order is: load, read Options, write the read value with 1 added (6 | 1 =
        // 7), UniformBase, Enabled, then apply to the window id cast to 32 bits.
        const QList<ScriptedSkinEngine::Call> expected = {
            {Kind::Invoke, skinmember::LoadSkin, {skin, QString()}},
            {Kind::Get, skinmember::Options, {}},
            {Kind::Set, skinmember::Options, {6 | 1}},
            {Kind::Set, skinmember::UniformBase, {true}},
            {Kind::Set, skinmember::Enabled, {true}},
            {Kind::Invoke, skinmember::ApplyWindow, {qint32(window.widget.winId())}},
        };
        QCOMPARE(engine.calls.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(engine.calls[i].kind, expected[i].kind);
            QCOMPARE(engine.calls[i].member, expected[i].member);
            QCOMPARE(engine.calls[i].values, expected[i].values);
        }
    }

    void aRefusedCallEndsIt_data()
    {
        QTest::addColumn<int>("member");
        QTest::addColumn<int>("callsMade");
        // callsMade counts the calls recorded up to and including the refused one. Options fails
        // at its read, call 2, so its write never happens; UniformBase is call 4, after load, get
        // and set.
        QTest::newRow("load") << skinmember::LoadSkin << 1;
        QTest::newRow("options") << skinmember::Options << 2;
        QTest::newRow("uniform base") << skinmember::UniformBase << 4;
        QTest::newRow("enabled") << skinmember::Enabled << 5;
        QTest::newRow("apply") << skinmember::ApplyWindow << 6;
    }
    void aRefusedCallEndsIt()
    {
        QFETCH(int, member);
        QFETCH(int, callsMade);
        test::TempTree programFolder;
        programFolder.file("x/o.cjs", "QWidget {}");
        ScriptedSkinEngine engine;
        // Options starts at 0 so its read succeeds unless Options is the failing member.
        engine.properties.insert(skinmember::Options, 0);
        engine.failingMember = member;
        Window window;
        QVERIFY_THROWS_EXCEPTION(Failure, ApplySkin(window.widget, &engine, programFolder.root()));
        QCOMPARE(engine.calls.size(), callsMade);
        // The background changed before the engine was asked anything.
        QCOMPARE(window.background(), buttonFace());
    }

    void programSkinLoadsAndCoversTheApplication()
    {
        const QByteArray text = programSkinText();
        QVERIFY2(!text.isEmpty(), qPrintable(programSkin()));
        Window window;
        QtSkinEngine engine;
        ApplySkin(window.widget, &engine, test::programDir());
        // The engine takes the file text unchanged as its sheet and, with the application-wide
        // option set, puts it on the whole application.
        QCOMPARE(engine.styleSheet(), QString::fromUtf8(text));
        QCOMPARE(qApp->styleSheet(), QString::fromUtf8(text));
        QCOMPARE(engine.getProperty(skinmember::Options).toInt() & skinoption::ApplicationWide, 1);
        // The sheet reaches the widgets: a skinned button draws its own border.
        window.widget.ensurePolished();
        window.button->ensurePolished();
        // Qt sets WA_StyleSheet on a widget once a style sheet applies to it.
        QVERIFY(window.button->testAttribute(Qt::WA_StyleSheet));

        // Clearing the switch takes the skin off again.
        engine.setProperty(skinmember::Enabled, false);
        // Disabling clears the application sheet, and enabling restores the loaded text.
        QCOMPARE(qApp->styleSheet(), QString());
        engine.setProperty(skinmember::Enabled, true);
        QCOMPARE(qApp->styleSheet(), QString::fromUtf8(text));
        // Under the sheet, the application draws with one style everywhere.
        qApp->setStyleSheet(QString());
        // With the sheet cleared, the application's style reports itself as Fusion.
        QCOMPARE(QApplication::style()->metaObject()->className(), "QFusionStyle");
    }

    void withoutTheOptionOnlyTheWindowIsSkinned()
    {
        test::TempTree folder;
        const QString skin = folder.file("o.cjs", "QPushButton { border: 1px solid #123456; }");
        Window window;
        Window other;
        QtSkinEngine engine;
        engine.invoke(skinmember::LoadSkin, {skin, QString()});
        engine.setProperty(skinmember::Enabled, true);
        // Options is never set here, so the sheet goes onto the given window alone, while the
        // other window and the application stay unstyled.
        engine.invoke(skinmember::ApplyWindow, {qint32(window.widget.winId())});
        QCOMPARE(window.widget.styleSheet(), QStringLiteral("QPushButton { border: 1px solid #123456; }"));
        QCOMPARE(other.widget.styleSheet(), QString());
        QCOMPARE(qApp->styleSheet(), QString());
    }

    void brokenSkinIsRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("unclosed block") << QByteArray("QPushButton { color: red;");
        QTest::newRow("stray braces") << QByteArray("}}} QWidget {");
        QTest::newRow("not a style sheet") << QByteArray("garbage !!! {{ }");
        QTest::newRow("control characters") << QByteArray("QWidget { color: red; }\x01\x02");
        QTest::newRow("not UTF-8") << QByteArray("QWidget { color: red; } /* \xff\xfe */");
    }
    void brokenSkinIsRefused()
    {
        QFETCH(QByteArray, content);
        test::TempTree folder;
        const QString skin = folder.file("o.cjs", content);
        QtSkinEngine engine;
        try {
            engine.invoke(skinmember::LoadSkin, {skin, QString()});
            QFAIL("the broken skin was accepted");
        } catch (const Failure &failure) {
            QVERIFY2(failure.description().contains(skin), qPrintable(failure.description()));
        }
        // A refused skin leaves the engine with no sheet.
        QCOMPARE(engine.styleSheet(), QString());
    }

    void engineRefusesWhatMakesNoSense_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("number");
        QTest::newRow("apply before load") << 0 << int(errors::InvalidProcedureCall);
        QTest::newRow("unknown window handle") << 1 << int(errors::InvalidProcedureCall);
        QTest::newRow("unknown member") << 2 << 438;
        QTest::newRow("text for a switch") << 3 << 13;
        QTest::newRow("missing skin file") << 4 << 75;
        QTest::newRow("second argument not empty") << 5 << 450;
    }
    void engineRefusesWhatMakesNoSense()
    {
        QFETCH(int, step);
        QFETCH(int, number);
        test::TempTree folder;
        const QString skin = folder.file("o.cjs", "QWidget {}");
        QtSkinEngine engine;
        // Step 1 loads a valid skin first so that only the window handle is at fault.
        if (step == 1)
            engine.invoke(skinmember::LoadSkin, {skin, QString()});
        try {
            switch (step) {
            case 0: {
                Window window;
                // The window exists, but no skin has been loaded yet.
                engine.invoke(skinmember::ApplyWindow, {qint32(window.widget.winId())});
                break;
            }
            case 1:
                engine.invoke(skinmember::ApplyWindow, {qint32(0x7ffffff0)});
                break;
            case 2:
                engine.getProperty(4);
                break;
            case 3:
                engine.setProperty(skinmember::Enabled, QStringLiteral("yes"));
                break;
            case 4:
                engine.invoke(skinmember::LoadSkin, {folder.path("missing.cjs"), QString()});
                break;
            case 5:
                engine.invoke(skinmember::LoadSkin, {skin, QStringLiteral("Blue")});
                break;
            }
            QFAIL("no failure");
        } catch (const Failure &failure) {
            // Each step must fail with its own error number from the data table.
            QCOMPARE(failure.number(), number);
        }
    }
};

QTEST_MAIN(TestSkin)
#include "test_skin.moc"
