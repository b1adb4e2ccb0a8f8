/*
 * Unit tests for the program's free helpers: path normalising, file-name extraction, title
 * cutting, the application title, file and folder checks on a temporary tree with links, exact
 * lookup in a list view, and the random web-site visit. Each data-driven slot pairs a _data table
 * of rows with a check that feeds every row to one function. The web-site tests replace chance and
 * the desktop shell with ScriptedRandomSource and RecordingShell, so both the draw and the opened
 * address can be checked.
 */
#include "dialogs.h"
#include "failure.h"
#include "filelistview.h"
#include "recordingshell.h"
#include "scriptedrandomsource.h"
#include "testsupport.h"
#include "utilities.h"

#include <QTest>

using namespace vantor;

class TestUtilities : public QObject
{
    Q_OBJECT
private slots:
    void normalizePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("single separator") << "/" << "/";
        QTest::newRow("double separator") << "//" << "/";
        // The rows show a single left-to-right pass replacing each "//" with "/": "///" holds one
        // pair plus a slash and becomes "//", and "////" holds two pairs and also becomes "//".
        QTest::newRow("three in a row become two") << "a///b" << "a//b";
        QTest::newRow("four in a row become two") << "a////b" << "a//b";
        QTest::newRow("folder then name") << "/plans//a.mpp" << "/plans/a.mpp";
        QTest::newRow("top folder joined with a name") << "//x.mpp" << "/x.mpp";
        QTest::newRow("leading triple") << "///srv/x.mpp" << "//srv/x.mpp";
        QTest::newRow("clean path unchanged") << "/home/ann/plans/a.mpp" << "/home/ann/plans/a.mpp";
        QTest::newRow("several pairs") << "/a//b//c" << "/a/b/c";
        QTest::newRow("no separator") << "a.mpp" << "a.mpp";
    }
    void normalizePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(NormalizePath(path), expected);
    }

    void fileNameFromPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("full path") << "/home/ann/a.mpp" << "a.mpp";
        QTest::newRow("bare name") << "a.mpp" << "a.mpp";
        // The name is whatever follows the last separator, so a path ending in one gives an empty
        // name.
        QTest::newRow("trailing separator") << "/home/ann/" << "";
        QTest::newRow("empty") << "" << "";
    }
    void fileNameFromPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(FileNameFromPath(path), expected);
    }

    void cutAppTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("product title") << "Vantor" << "Vantor";
        // A title with a space always loses at least its last word, then keeps losing words while
        // longer than 40; a title without a space is returned whole.
        QTest::newRow("short with a space still loses its last word") << "Vantor Plan Joiner" << "Vantor Plan";
        QTest::newRow("no space is used whole, however long")
            << "Averyveryveryveryveryveryveryverylongtitlewithoutspaces"
            << "Averyveryveryveryveryveryveryverylongtitlewithoutspaces";
        QTest::newRow("41 characters drop words until at most 40")
            << "Vantor joins project plans into one plan" /* 40 */ " x"
            << "Vantor joins project plans into one plan";
        QTest::newRow("long title cut at word ends")
            << "The quick brown fox jumps over the lazy dog and keeps on running"
            << "The quick brown fox jumps over the lazy";
        // 19 + 1 + 20 = 40 characters, already within the limit, yet the mandatory first cut still
        // drops the b's, leaving 19 a's.
        QTest::newRow("exactly 40 with a space") << QString(19, 'a') + " " + QString(20, 'b') << QString(19, 'a');
    }
    void cutAppTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        const QString cut = CutAppTitle(title);
        QCOMPARE(cut, expected);
        // Whatever the input, the cut is at most 40 characters unless it has no space left to cut
        // at.
        QVERIFY(cut.size() <= 40 || !cut.contains(QLatin1Char(' ')));
    }

    void setAppTitleSetsTheApplicationTitle()
    {
        // Setting a different title first makes SetAppTitle's effect visible; effectiveTitle then
        // falls back to it only for an empty title.
        setApplicationTitle(QStringLiteral("something else"));
        SetAppTitle();
        QCOMPARE(applicationTitle(), QStringLiteral("Vantor"));
        QCOMPARE(effectiveTitle(QString()), QStringLiteral("Vantor"));
        QCOMPARE(effectiveTitle(QStringLiteral("Application Error")), QStringLiteral("Application Error"));
    }

    void fileTests_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("isDirectory");
        QTest::newRow("file") << "plan.mpp" << true << false;
        QTest::newRow("folder") << "folder" << true << true;
        QTest::newRow("missing") << "missing.mpp" << false << false;
        // Links are followed: a link to a folder counts as an existing folder, and a dangling link
        // counts as missing.
        QTest::newRow("link to folder") << "folderlink" << true << true;
        QTest::newRow("dangling link") << "dangling" << false << false;
        QTest::newRow("empty path") << "" << false << false;
        QTest::newRow("name with a newline") << "odd\nname.mpp" << true << false;
    }
    void fileTests()
    {
        QFETCH(QString, relative);
        QFETCH(bool, exists);
        QFETCH(bool, isDirectory);
        test::TempTree tree;
        tree.file(QStringLiteral("plan.mpp"), "x");
        tree.file(QStringLiteral("odd\nname.mpp"), "x");
        tree.dir(QStringLiteral("folder"));
        tree.link(QStringLiteral("folderlink"), tree.path(QStringLiteral("folder")));
        tree.link(QStringLiteral("dangling"), tree.path(QStringLiteral("nowhere")));
        // An empty row maps to a null QString so the checks see no path at all rather than the
        // tree's root.
        const QString path = relative.isEmpty() ? QString() : tree.path(relative);
        QCOMPARE(FileExists(path), exists);
        QCOMPARE(IsDirectory(path), isDirectory);
    }

    void listContainsIsExactAndWalksTheList()
    {
        FileListView list;
        // The comparison is exact and case-sensitive: "/plans/a.mpp" does not match
        // "/plans/A.mpp", and an empty list matches nothing.
        QVERIFY(!ListContains(list, QStringLiteral("/a.mpp")));
        list.items().append(QStringLiteral("/plans/A.mpp"));
        list.items().append(QStringLiteral("/plans/b.mpp"));
        QVERIFY(ListContains(list, QStringLiteral("/plans/b.mpp")));
        QVERIFY(!ListContains(list, QStringLiteral("/plans/a.mpp")));
        QVERIFY(ListContains(list, QStringLiteral("/plans/A.mpp")));
    }

    void webSiteVisit_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("opens");
        // The fraction maps to a draw from 1 to 100, e.g. 0.0599 × 100 = 5.99 gives draw 6 and
        // 0.06 gives draw 7; only draw 7 opens the site.
        QTest::newRow("draw 1") << 0.0 << false;
        QTest::newRow("draw 6") << 0.0599 << false;
        QTest::newRow("draw 7, low edge") << 0.06 << true;
        QTest::newRow("draw 7, high edge") << 0.0699 << true;
        QTest::newRow("draw 8") << 0.07 << false;
        QTest::newRow("draw 100") << 0.9999 << false;
    }
    void webSiteVisit()
    {
        QFETCH(double, fraction);
        QFETCH(bool, opens);
        ScriptedRandomSource random;
        random.fractions.enqueue(fraction);
        RecordingShell shell;
        VisitWebSiteAtRandom(random, shell);
        // The source is seeded exactly once per call.
        QCOMPARE(random.seeds.size(), 1);
        QVERIFY(random.seeds.first() < 86400); // seconds since midnight
        QCOMPARE(shell.opened.size(), opens ? 1 : 0);
        if (opens) {
            QCOMPARE(shell.opened.first(), QUrl(QString::fromLatin1(WebSiteAddress)));
            // The opened host must end in the reserved suffix checked here.
            QVERIFY(shell.opened.first().host().endsWith(QLatin1String(".example")));
        }
    }

    void webSiteVisitThatCannotStartFails()
    {
        ScriptedRandomSource random;
        // 0.065 lies in draw 7, so an open is attempted; a shell returning false makes the visit
        // throw Failure.
        random.fractions.enqueue(0.065);
        RecordingShell shell;
        shell.result = false;
        QVERIFY_THROWS_EXCEPTION(Failure, VisitWebSiteAtRandom(random, shell));
    }
};

QTEST_MAIN(TestUtilities)
#include "test_utilities.moc"
