/*
 * Checks GetSubDirectories2016, which grows a given list of folders in place, and the file-list
 * helpers GetFileList, IsFilePresent and HasUnusableChars. The scan appends found folders with a
 * trailing slash, level by level across all given entries, in the file system's listing order. It
 * leaves out pseudo folders, link loops, unusable names and unreadable folders, and drops given
 * entries that are denied or gone. It stops descending at PathLengthLimit, and only failures
 * before the first entry, or while carrying an entry over, reach the reporter. TestFileSystem
 * injects errors and order, and RawFolder makes names that QString cannot hold.
 */
#include "filesystem.h"
#include "folderscan.h"
#include "folderstestsupport.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cerrno>

using namespace vantor;
using vantor::test::RecordingReporter;
using vantor::test::TempTree;
using vantor::test::TestFileSystem;

namespace {

// Entries of a scan result relative to the tree, so rows can name them shortly.
QStringList relative(const TempTree &tree, const QStringList &entries)
{
    // Entries under the tree lose the root and its following slash, so "<root>/A/B/" reads "A/B/".
    QStringList result;
    for (const QString &entry : entries)
        result.append(entry.startsWith(tree.root()) ? entry.mid(tree.root().size() + 1) : entry);
    return result;
}

// Turns relative names into full paths, runs the scan in place, and returns the grown list
// relative to the tree again.
QStringList scan(TempTree &tree, FileSystem &fileSystem, RecordingReporter &reporter, const QStringList &given,
                 bool recursive)
{
    QStringList folders;
    for (const QString &entry : given)
        folders.append(tree.path(entry));
    // The list is both input and output: the given entries stay at the front, and what is found is
    // appended behind them.
    GetSubDirectories2016(folders, recursive, fileSystem, reporter);
    return relative(tree, folders);
}

// A folder whose name is given as raw bytes, which Qt cannot name (nor
// remove); it goes away with the object.
class RawFolder
{
public:
    // The path joins the encoded root and the raw relative bytes, so no UTF-8 conversion can alter
    // the name.
    RawFolder(const TempTree &tree, const QByteArray &relative)
        : m_path(QFile::encodeName(tree.root()) + '/' + relative)
    {
        // made stays false if mkdir fails, for example when the parent is missing, and the test
        // checks it before going on.
        m_made = ::mkdir(m_path.constData(), 0755) == 0;
    }
    // rmdir removes only an empty folder, so a folder made inside this one must be destroyed
    // first.
    ~RawFolder() { ::rmdir(m_path.constData()); }
    bool made() const { return m_made; }

private:
    QByteArray m_path;
    bool m_made = false;
};

} // namespace

class TestFolderScan : public QObject
{
    Q_OBJECT
private slots:
    // An empty list stays empty and reports nothing.
    void emptyListStaysEmpty()
    {
        TestFileSystem fileSystem;
        RecordingReporter reporter;
        QStringList folders;
        GetSubDirectories2016(folders, true, fileSystem, reporter);
        QVERIFY(folders.isEmpty());
        QVERIFY(reporter.reports.isEmpty());
    }

    void treeOrder_data()
    {
        QTest::addColumn<bool>("recursive");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected");
        const int ascending = int(TestFileSystem::Order::Ascending);
        const int descending = int(TestFileSystem::Order::Descending);
        // Recursive scanning lists B and C before D, one level after another, while the file x.mpp
        // is never listed.
        QTest::newRow("recursive") << true << ascending << QStringList{"A/", "A/B/", "A/C/", "A/B/D/"};
        QTest::newRow("first level only") << false << ascending << QStringList{"A/", "A/B/", "A/C/"};
        // The listing order of the file system is kept, never sorted.
        QTest::newRow("recursive, reversed listing") << true << descending << QStringList{"A/", "A/C/", "A/B/", "A/B/D/"};
    }
    void treeOrder()
    {
        QFETCH(bool, recursive);
        QFETCH(int, order);
        QFETCH(QStringList, expected);
        TempTree tree;
        tree.dir("A/B/D");
        tree.dir("A/C");
        tree.file("A/B/x.mpp");
        TestFileSystem fileSystem;
        fileSystem.order = TestFileSystem::Order(order);
        RecordingReporter reporter;
        QCOMPARE(scan(tree, fileSystem, reporter, {"A/"}, recursive), expected);
        QVERIFY(reporter.reports.isEmpty());
    }

    // All given entries come first in their given order, then their children entry by entry, then
    // the grandchildren: P/Q before S/T, and P/Q/R last.
    void breadthFirstAcrossSeveralEntries()
    {
        TempTree tree;
        tree.dir("P/Q/R");
        tree.dir("S/T");
        tree.dir("Lone");
        TestFileSystem fileSystem;
        RecordingReporter reporter;
        QCOMPARE(scan(tree, fileSystem, reporter, {"P/", "Lone/", "S/"}, true),
                 (QStringList{"P/", "Lone/", "S/", "P/Q/", "S/T/", "P/Q/R/"}));
    }

    void hiddenFoldersAreEnteredSystemFoldersAreNot()
    {
        TempTree tree;
        tree.dir("A/.hidden/inside");                             // 18: entered
        tree.dir("A/plain/inside");                               // 16: entered
        tree.dir("A/system/inside");                              // 22: left out with its subtree
        tree.link("A/.hiddenLink", tree.path("A/plain"));         // 1042: entered
        tree.link("A/linkToSystem", tree.path("A/system"));       // 1046: left out
        TestFileSystem fileSystem;
        fileSystem.order = TestFileSystem::Order::Ascending;
        // The pseudo marks cover the system folder, its subfolder and the link to it, so none of
        // them is entered.
        fileSystem.makePseudo(tree.path("A/system"));
        fileSystem.makePseudo(tree.path("A/system/inside"));
        fileSystem.makePseudo(tree.path("A/linkToSystem"));
        RecordingReporter reporter;
        // In ascending byte order ".hidden" and ".hiddenLink" sort before "plain", and the link's
        // inside is reached through the link path.
        QCOMPARE(scan(tree, fileSystem, reporter, {"A/"}, true),
                 (QStringList{"A/", "A/.hidden/", "A/.hiddenLink/", "A/plain/", "A/.hidden/inside/",
                              "A/.hiddenLink/inside/", "A/plain/inside/"}));
        QVERIFY(reporter.reports.isEmpty());
    }

    // A pseudo folder given directly stays in the list, but nothing below it is added.
    void aGivenSystemFolderStaysButIsNotEntered()
    {
        TempTree tree;
        tree.dir("S/below");
        TestFileSystem fileSystem;
        fileSystem.makePseudo(tree.path("S"));
        RecordingReporter reporter;
        QCOMPARE(scan(tree, fileSystem, reporter, {"S/"}, true), QStringList{"S/"});
    }

    void theTopIsEnteredWhateverItsAttributes()
    {
        // The tree plays the file-system top; the top counts as a pseudo file
        // system and is still entered, its pseudo subfolder is not.
        TempTree tree;
        tree.dir("A/B");
        tree.dir("proc/self");
        TestFileSystem fileSystem;
        fileSystem.root = QFile::encodeName(tree.root());
        fileSystem.order = TestFileSystem::Order::Ascending;
        // The top is marked pseudo yet is still entered; proc is marked, so neither it nor
        // proc/self appears.
        fileSystem.makePseudo(QStringLiteral("/"));
        fileSystem.makePseudo(QStringLiteral("//proc"));
        RecordingReporter reporter;
        QStringList folders{QStringLiteral("//")};
        GetSubDirectories2016(folders, true, fileSystem, reporter);
        // Entries below "//" keep the doubled slash as their prefix, as in "//A/".
        QCOMPARE(folders, (QStringList{"//", "//A/", "//A/B/"}));
    }

    // Uses the real top unlayered and goes one level down; tmp or usr must be found, while proc
    // and sys must be left out.
    void theRealTopLeavesKernelFoldersOut()
    {
        TestFileSystem fileSystem;
        RecordingReporter reporter;
        QStringList folders{QStringLiteral("//")};
        GetSubDirectories2016(folders, false, fileSystem, reporter);
        QCOMPARE(folders.first(), QStringLiteral("//"));
        QVERIFY(folders.contains(QStringLiteral("//tmp/")) || folders.contains(QStringLiteral("//usr/")));
        QVERIFY(!folders.contains(QStringLiteral("//proc/")));
        QVERIFY(!folders.contains(QStringLiteral("//sys/")));
    }

    // A link back to an ancestor or to its own parent is not listed at all, and in a pair of
    // folders leading into each other only the first step is taken.
    void linkLoopsAreNotEntered()
    {
        TempTree tree;
        tree.dir("A/B/C");
        tree.link("A/B/C/up", tree.path("A"));   // leads back to an ancestor
        tree.link("A/B/self", QStringLiteral(".")); // to its own parent
        tree.dir("X");
        tree.dir("Y");
        tree.link("X/toY", tree.path("Y"));       // X and Y lead into each other
        tree.link("Y/toX", tree.path("X"));
        TestFileSystem fileSystem;
        fileSystem.order = TestFileSystem::Order::Ascending;
        RecordingReporter reporter;
        QCOMPARE(scan(tree, fileSystem, reporter, {"A/"}, true), (QStringList{"A/", "A/B/", "A/B/C/"}));
        // From X, toY is listed, but Y/toX leads back to X and is left out.
        QCOMPARE(scan(tree, fileSystem, reporter, {"X/"}, true), (QStringList{"X/", "X/toY/"}));
    }

    // Each name is raw bytes: control codes, DEL, the two-byte forms of 128 and 159, a question
    // mark, invalid UTF-8 or a cut-off sequence.
    void unusableNamesAreLeftOut_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("control character") << QByteArray("a\x01z");
        QTest::newRow("delete") << QByteArray("a\x7fz");
        QTest::newRow("code 128") << QByteArray("a\xc2\x80z");
        QTest::newRow("code 159") << QByteArray("a\xc2\x9fz");
        QTest::newRow("question mark") << QByteArray("a?z");
        QTest::newRow("not UTF-8") << QByteArray("a\xffz");
        QTest::newRow("cut UTF-8 sequence") << QByteArray("a\xc3");
    }
    void unusableNamesAreLeftOut()
    {
        QFETCH(QByteArray, name);
        TempTree tree;
        tree.dir("A/caf\u00e9");
        // The raw folder is declared before below and so is destroyed after it, letting its rmdir
        // find it empty.
        RawFolder folder(tree, "A/" + name);
        RawFolder below(tree, "A/" + name + "/below");
        QVERIFY(folder.made() && below.made());
        TestFileSystem fileSystem;
        RecordingReporter reporter;
        // Only the well-formed "café" folder is listed; neither the raw-named folder nor its
        // subfolder appears.
        QCOMPARE(scan(tree, fileSystem, reporter, {"A/"}, true), (QStringList{"A/", "A/caf\u00e9/"}));
        QVERIFY(reporter.reports.isEmpty());
    }

    // A folder whose listing is denied is removed from the list along with its subtree, and
    // nothing is reported.
    void deniedFoldersDropOutSilently()
    {
        TempTree tree;
        tree.dir("A/open/inside");
        tree.dir("A/denied1/inside");
        tree.dir("A/denied2/inside");
        TestFileSystem fileSystem;
        fileSystem.order = TestFileSystem::Order::Ascending;
        // The failures are keyed with a trailing slash, the form in which the scan lists found
        // folders.
        fileSystem.failOn(FaultyFileSystem::Call::ReadFolder, tree.path("A/denied1/"), EACCES);
        fileSystem.failOn(FaultyFileSystem::Call::ReadFolder, tree.path("A/denied2/"), EACCES);
        RecordingReporter reporter;
        QCOMPARE(scan(tree, fileSystem, reporter, {"A/"}, true), (QStringList{"A/", "A/open/", "A/open/inside/"}));
        QVERIFY(reporter.reports.isEmpty());
    }

    void unreachableGivenEntriesAreRemoved_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("expected");
        // Denied and gone given entries are removed from the list, while ok/ and its subfolder
        // remain.
        QTest::newRow("access denied") << EACCES << QStringList{"ok/", "ok/sub/"};
        QTest::newRow("gone") << ENOENT << QStringList{"ok/", "ok/sub/"};
        // Any other failure ends the work on the entry, which stays.
        QTest::newRow("other failure") << EIO << QStringList{"ok/", "bad/", "ok/sub/"};
    }
    void unreachableGivenEntriesAreRemoved()
    {
        QFETCH(int, error);
        QFETCH(QStringList, expected);
        TempTree tree;
        tree.dir("ok/sub");
        tree.dir("bad/sub");
        TestFileSystem fileSystem;
        fileSystem.failOn(FaultyFileSystem::Call::ReadFolder, tree.path("bad"), error);
        RecordingReporter reporter;
        // Both given entries are passed in; on EIO, bad/ stays but none of its subfolders is
        // added.
        QCOMPARE(scan(tree, fileSystem, reporter, {"ok/", "bad/"}, true), expected);
        QVERIFY(reporter.reports.isEmpty());
    }

    // Non-recursive, with bad/ given twice; each failing listing removes the first copy still
    // present, so both copies go and ok/ is left alone.
    void removalTakesTheFirstEqualEntry()
    {
        TempTree tree;
        tree.dir("ok");
        tree.dir("bad");
        TestFileSystem fileSystem;
        fileSystem.failOn(FaultyFileSystem::Call::ReadFolder, tree.path("bad"), EACCES);
        RecordingReporter reporter;
        // Each failing listing removes one copy; the walk goes on behind it.
        QCOMPARE(scan(tree, fileSystem, reporter, {"bad/", "ok/", "bad/"}, false), QStringList{"ok/"});
    }

    void failuresBeforeTheFirstEntryAreReported()
    {
        TempTree tree;
        tree.dir("first/sub");
        tree.dir("second/sub");
        TestFileSystem fileSystem;
        fileSystem.order = TestFileSystem::Order::Ascending;
        // The attribute query of each given entry fails with an I/O error.
        fileSystem.failOn(FaultyFileSystem::Call::Lstat, tree.path("first"), EIO);
        fileSystem.failOn(FaultyFileSystem::Call::Lstat, tree.path("second"), EIO);
        RecordingReporter reporter;
        // Both given entries have their attribute query fail with EIO.
        const QStringList result = scan(tree, fileSystem, reporter, {"first/", "second/"}, false);
        // The first is reported and, its test counting as passed, entered;
        // from then on failures are silent and end the work on their entry.
        QCOMPARE(reporter.reports.size(), 1);
        // The single report carries the scan's tag, line label 116 and number 75, the number EIO
        // maps to in the attribute tests.
        QCOMPARE(reporter.reports.first().tag, ScanTag);
        QCOMPARE(reporter.reports.first().line, 116);
        QCOMPARE(reporter.reports.first().number, 75);
        // first/sub is found because the reported failure lets the scan enter first; second stays
        // in the list but is not entered.
        QCOMPARE(result, (QStringList{"first/", "second/", "first/sub/"}));
    }

    void failuresWhileCarryingOverAreReported()
    {
        TempTree tree;
        tree.dir("A/B");
        TestFileSystem fileSystem;
        // B can be listed, but its attributes cannot be read when it is
        // carried over: reported, and the test counts as passed.
        int lstatCalls = 0;
        // The hook counts lstat calls on A/B and turns on the failure just before the second one,
        // so listing A still finds B and only carrying it over fails.
        fileSystem.beforeCall = [&](FaultyFileSystem::Call call, const QByteArray &path) {
            if (call == FaultyFileSystem::Call::Lstat && path == QFile::encodeName(tree.path("A/B")) && ++lstatCalls == 2)
                fileSystem.failOn(FaultyFileSystem::Call::Lstat, tree.path("A/B"), EIO);
        };
        RecordingReporter reporter;
        QCOMPARE(scan(tree, fileSystem, reporter, {"A/"}, true), (QStringList{"A/", "A/B/"}));
        QCOMPARE(reporter.reports.size(), 1);
        // This failure is reported under line label 158, and A/B remains in the list.
        QCOMPARE(reporter.reports.first().line, 158);
    }

    void foldersVanishingDuringTheScan()
    {
        TempTree tree;
        tree.dir("A/first/x");
        tree.dir("A/second/y");
        TestFileSystem fileSystem;
        fileSystem.order = TestFileSystem::Order::Ascending;
        // Listing A/first removes A/second, which was already found.
        fileSystem.beforeCall = [&](FaultyFileSystem::Call call, const QByteArray &path) {
            // Removing A/second while A/first is listed makes the later listing of A/second fail
            // with the folder gone.
            if (call == FaultyFileSystem::Call::ReadFolder && path == QFile::encodeName(tree.path("A/first")))
                QDir(tree.path("A/second")).removeRecursively();
        };
        RecordingReporter reporter;
        // A/second was found earlier but is removed again, without a report, so only A/first and
        // its child remain.
        QCOMPARE(scan(tree, fileSystem, reporter, {"A/"}, true), (QStringList{"A/", "A/first/", "A/first/x/"}));
        QVERIFY(reporter.reports.isEmpty());
    }

    void longEntriesStayButAreNotEntered()
    {
        TempTree tree;
        const QString longName = QString(250, QLatin1Char('n'));
        tree.dir(longName + QStringLiteral("/below"));
        TestFileSystem fileSystem;
        RecordingReporter reporter;
        QStringList folders{tree.path(longName) + QLatin1Char('/')};
        // The given entry is already at or past PathLengthLimit, so it is kept but never listed.
        QVERIFY(folders.first().size() >= PathLengthLimit);
        GetSubDirectories2016(folders, true, fileSystem, reporter);
        QCOMPARE(folders, QStringList{tree.path(longName) + QLatin1Char('/')});
    }

    void veryDeepTreesEndAtTheLengthLimit()
    {
        TempTree tree;
        QString deep = QStringLiteral("d");
        // This builds 201 nested "d" folders; each level adds "/d", and the scan adds a slash, so
        // each entry is two characters longer than its parent's.
        for (int level = 0; level < 200; ++level)
            deep += QStringLiteral("/d");
        tree.dir(deep);
        TestFileSystem fileSystem;
        RecordingReporter reporter;
        QStringList folders{tree.path(QStringLiteral("d/"))};
        GetSubDirectories2016(folders, true, fileSystem, reporter);
        // Entries grow by two characters a level; the first one at the limit
        // is listed but not entered.
        QVERIFY(folders.last().size() >= PathLengthLimit);
        QVERIFY(folders.last().size() < PathLengthLimit + 2);
        for (qsizetype i = 0; i + 1 < folders.size(); ++i)
            QVERIFY(folders.at(i).size() < PathLengthLimit);
        // Entries step up two characters a level with none skipped; for example, first 10 and last
        // 20 characters give (20-10)/2+1 = 6 entries.
        QCOMPARE(folders.size(), (folders.last().size() - folders.first().size()) / 2 + 1);
    }

    // The bounds are 1 and the count whenever files exist, or 0 and 0 for none; the list holds 100
    // names before growing, 101 forces one growth, and 151 a second.
    void fileList_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("lowerBound");
        QTest::addColumn<int>("upperBound");
        QTest::addColumn<int>("growths");
        QTest::newRow("none") << 0 << 0 << 0 << 0;
        QTest::newRow("one") << 1 << 1 << 1 << 0;
        QTest::newRow("room for 100") << 100 << 1 << 100 << 0;
        QTest::newRow("101 grows once") << 101 << 1 << 101 << 1;
        QTest::newRow("151 grows twice") << 151 << 1 << 151 << 2;
    }
    void fileList()
    {
        QFETCH(int, files);
        QFETCH(int, lowerBound);
        QFETCH(int, upperBound);
        QFETCH(int, growths);
        TempTree tree;
        tree.dir("F");
        tree.file("F/other.txt");
        QSet<QString> made;
        for (int i = 0; i < files; ++i) {
            const QString name = QStringLiteral("plan%1.mpp").arg(i);
            tree.file(QStringLiteral("F/") + name);
            made.insert(name);
        }
        TestFileSystem fileSystem;
        // The folder also holds other.txt, which the pattern excludes, so it is never counted.
        const FileNameArray names = GetFileList(tree.path("F"), QStringLiteral("*.mpp"), fileSystem);
        QCOMPARE(names.lowerBound(), lowerBound);
        QCOMPARE(names.upperBound(), upperBound);
        QCOMPARE(names.growths(), growths);
        QSet<QString> listed;
        // Names run from index 1 up to upperBound; the check compares them as sets, since the
        // listing order is left to the file system.
        for (int i = 1; i <= names.upperBound(); ++i)
            listed.insert(names.at(i));
        QCOMPARE(listed, made);
        // With no match, element 0 still exists and reads as an empty string.
        if (files == 0)
            QCOMPARE(names.at(0), QString());
    }

    void fileListTakesFilesOnly()
    {
        TempTree tree;
        tree.file("F/plain.mpp");
        tree.file("F/.hidden.mpp");
        tree.file("F/UPPER.MPP");
        tree.file("F/readme.txt");
        tree.dir("F/folder.mpp");
        tree.link("F/link.mpp", tree.path("F/plain.mpp"));
        tree.link("F/dangling.mpp", tree.path("F/nothing"));
        tree.link("F/linkToFolder.mpp", tree.path("F/folder.mpp"));
        TestFileSystem fileSystem;
        fileSystem.order = TestFileSystem::Order::Ascending;
        // The list keeps regular files and links to files, including dot and capital names; the
        // folder, the dangling link and the link to a folder are all left out.
        const QStringList expected{".hidden.mpp", "UPPER.MPP", "link.mpp", "plain.mpp"};
        // Both forms of the folder path, with and without a trailing slash, must give the same
        // list.
        for (const QString &folder : {tree.path("F"), tree.path("F/")}) {
            const FileNameArray names = GetFileList(folder, QStringLiteral("*.mpp"), fileSystem);
            QStringList listed;
            for (int i = 1; i <= names.upperBound(); ++i)
                listed.append(names.at(i));
            QCOMPARE(listed, expected);
        }
    }

    // Listing failures are not swallowed: they are thrown as Failure, with EACCES giving 70 and
    // ENOENT giving 76.
    void fileListFailuresPassToTheCaller_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("number");
        QTest::newRow("denied") << EACCES << 70;
        QTest::newRow("gone") << ENOENT << 76;
    }
    void fileListFailuresPassToTheCaller()
    {
        QFETCH(int, error);
        QFETCH(int, number);
        TempTree tree;
        tree.file("F/a.mpp");
        TestFileSystem fileSystem;
        fileSystem.failOn(FaultyFileSystem::Call::ReadFolder, tree.path("F"), error);
        try {
            GetFileList(tree.path("F"), QStringLiteral("*.*"), fileSystem);
            QFAIL("the listing should have failed");
        } catch (const Failure &failure) {
            QCOMPARE(failure.number(), number);
        }
    }

    // Only a regular file or a link to one counts as present; folders, missing paths, dangling
    // links and paths whose every call fails with EACCES do not.
    void isFilePresent_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<bool>("present");
        QTest::newRow("file") << "F/a.mpp" << true;
        QTest::newRow("hidden file") << "F/.a" << true;
        QTest::newRow("link to a file") << "F/link" << true;
        QTest::newRow("folder") << "F" << false;
        QTest::newRow("missing") << "F/missing.mpp" << false;
        QTest::newRow("dangling link") << "F/dangling" << false;
        QTest::newRow("denied") << "F/denied.mpp" << false;
    }
    void isFilePresent()
    {
        QFETCH(QString, relativePath);
        QFETCH(bool, present);
        TempTree tree;
        tree.file("F/a.mpp");
        tree.file("F/.a");
        tree.file("F/denied.mpp");
        tree.link("F/link", tree.path("F/a.mpp"));
        tree.link("F/dangling", tree.path("F/none"));
        TestFileSystem fileSystem;
        fileSystem.failAll(tree.path("F/denied.mpp"), EACCES);
        QCOMPARE(IsFilePresent(tree.path(relativePath), fileSystem), present);
        // An empty path is never present, whatever the row.
        QCOMPARE(IsFilePresent(QString(), fileSystem), false);
    }

    // Unusable characters are codes below 32, 127 to 159, the question mark and a lone surrogate;
    // 160 and letters beyond ASCII are fine, and an empty name counts as usable.
    void hasUnusableChars_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("unusable");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("plain") << "Plans 2021" << false;
        QTest::newRow("letters beyond ASCII") << QString::fromUtf8("Pl\u00e4ne \u65e5\u7a0b") << false;
        QTest::newRow("code 31") << QString(QChar(31)) << true;
        QTest::newRow("code 127") << "a" + QString(QChar(127)) << true;
        QTest::newRow("code 159") << QString(QChar(159)) << true;
        QTest::newRow("code 160") << QString(QChar(160)) << false;
        QTest::newRow("question mark") << "a?" << true;
        QTest::newRow("lone surrogate") << QString(QChar(0xd800)) << true;
    }
    void hasUnusableChars()
    {
        QFETCH(QString, name);
        QFETCH(bool, unusable);
        QCOMPARE(HasUnusableChars(name), unusable);
        // A lone surrogate has no UTF-8 form, so the byte-view overload is checked only on the
        // other rows.
        if (!name.contains(QChar(0xd800)))
            QCOMPARE(HasUnusableChars(QByteArrayView(name.toUtf8())), unusable);
    }
};

// Only file system helpers are exercised, so no QApplication is needed.
QTEST_GUILESS_MAIN(TestFolderScan)
#include "test_folderscan.moc"
