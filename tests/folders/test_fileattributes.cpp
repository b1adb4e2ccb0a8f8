/*
 * Checks the attribute sums GetAttr returns for files, folders, links and kernel pseudo folders,
 * and the failure numbers it throws for errno values. It also covers root-path detection, wildcard
 * matching, FindFiles and the error codes of the local file system. Read-only and pseudo cases are
 * forced through TestFileSystem so the results do not depend on the user running the tests. Only
 * realKernelFolders, missingPathFailsWithPathNotFound and the last test touch the real file system
 * unlayered.
 */
#include "fileattributes.h"
#include "filesearch.h"
#include "filesystem.h"
#include "folderstestsupport.h"
#include "testsupport.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace vantor;
using vantor::test::TempTree;
using vantor::test::TestFileSystem;

class TestFileAttributes : public QObject
{
    Q_OBJECT
private slots:
    // Taking the plain file's 32 as the base, the rows show read-only adding 1, a leading dot
    // adding 2, a pseudo folder adding 6 to a folder's 16, and a link adding 1024 to the sum of
    // what it points at.
    void attributeSums_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("pseudo");
        QTest::addColumn<int>("sum");
        QTest::newRow("file") << "plain.mpp" << false << false << 32;
        QTest::newRow("read-only file") << "plain.mpp" << true << false << 33;
        QTest::newRow("dot-file") << ".dot" << false << false << 34;
        QTest::newRow("read-only dot-file") << ".dot" << true << false << 35;
        QTest::newRow("folder") << "folder" << false << false << 16;
        // A trailing slash on a folder or folder link yields the same sum as the bare path.
        QTest::newRow("folder with a trailing slash") << "folder/" << false << false << 16;
        QTest::newRow("hidden folder") << ".folder" << false << false << 18;
        QTest::newRow("kernel folder") << "folder" << false << true << 22;
        // A kernel folder carries no read-only bit, so it always sums to 22.
        QTest::newRow("read-only kernel folder") << "folder" << true << true << 22;
        // A link to a folder sums to 1040, the folder's 16 plus 1024; a link to a file sums to
        // 1056, the file's 32 plus 1024.
        QTest::newRow("link to a folder") << "folderLink" << false << false << 1040;
        QTest::newRow("link to a folder, trailing slash") << "folderLink/" << false << false << 1040;
        QTest::newRow("hidden link to a folder") << ".folderLink" << false << false << 1042;
        // The pseudo mark is on the link path itself, giving the link to a kernel folder 1046,
        // which is 22 plus 1024.
        QTest::newRow("link to a kernel folder") << "folderLink" << false << true << 1046;
        QTest::newRow("link to a file") << "fileLink" << false << false << 1056;
    }
    void attributeSums()
    {
        QFETCH(QString, relativePath);
        QFETCH(bool, readOnly);
        QFETCH(bool, pseudo);
        QFETCH(int, sum);
        TempTree tree;
        tree.file("plain.mpp");
        tree.file(".dot");
        tree.dir("folder");
        tree.dir(".folder");
        tree.link("folderLink", tree.path("folder"));
        tree.link(".folderLink", tree.path("folder"));
        tree.link("fileLink", tree.path("plain.mpp"));
        TestFileSystem fileSystem;
        // All links are made before the lookup, so each row finds its full tree whatever path it
        // asks about.
        const QString path = tree.path(relativePath);
        // Root may write anything, so "may not write" comes from the layer.
        if (readOnly)
            fileSystem.failOn(FaultyFileSystem::Call::Access, path, EACCES);
        if (pseudo)
            fileSystem.makePseudo(path);
        // GetAttr works through the given layer, so the access and pseudo injections above decide
        // its bits.
        QCOMPARE(GetAttr(fileSystem, path), sum);
    }

    // Runs against real system folders; the "proc" and "sys" rows expect the pseudo sum 22, while
    // the top and /tmp expect a plain folder's 16.
    void realKernelFolders_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("sum");
        QTest::newRow("proc") << "/proc" << 22;
        QTest::newRow("sys") << "/sys" << 22;
        QTest::newRow("proc, subfolder") << "/proc/self/fd" << 22;
        QTest::newRow("top") << "/" << 16;
        QTest::newRow("tmp") << "/tmp" << 16;
    }
    void realKernelFolders()
    {
        QFETCH(QString, path);
        QFETCH(int, sum);
        // The test is skipped, not failed, on machines that lack the folder.
        if (!QFileInfo(path).isDir())
            QSKIP("this machine has no such folder");
        // The read-only bit depends on who runs the test; the rest does not.
        const int measured = GetAttr(localFileSystem(), path);
        // The read-only bit is masked out before comparing, because it varies with who runs the
        // test.
        QCOMPARE(measured & ~attributes::ReadOnly, sum);
        // For a kernel folder the unmasked value must match as well, so a read-only bit there
        // would fail the check.
        if (sum == 22)
            QCOMPARE(measured, 22);
    }

    // Each errno from lstat maps to a failure number: ENOENT and ENOTDIR both give 76, EACCES and
    // EPERM both give 70, and EIO gives 75.
    void unreadablePathsFail_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("number");
        QTest::newRow("missing") << ENOENT << 76;
        QTest::newRow("not a folder on the way") << ENOTDIR << 76;
        QTest::newRow("denied") << EACCES << 70;
        QTest::newRow("not permitted") << EPERM << 70;
        QTest::newRow("input/output error") << EIO << 75;
    }
    void unreadablePathsFail()
    {
        QFETCH(int, error);
        QFETCH(int, number);
        TempTree tree;
        const QString path = tree.file("a.mpp");
        TestFileSystem fileSystem;
        // Only lstat fails, so the rows show that GetAttr stops at that call and throws.
        fileSystem.failOn(FaultyFileSystem::Call::Lstat, path, error);
        try {
            GetAttr(fileSystem, path);
            // Reached only when GetAttr returns instead of throwing.
            QFAIL("the query should have failed");
        } catch (const Failure &failure) {
            QCOMPARE(failure.number(), number);
        }
    }

    // Uses the real local layer, where the missing path gives 76 with the text "Path not found".
    void missingPathFailsWithPathNotFound()
    {
        TempTree tree;
        try {
            GetAttr(localFileSystem(), tree.path("none"));
            QFAIL("the query should have failed");
        } catch (const Failure &failure) {
            QCOMPARE(failure.number(), 76);
            QCOMPARE(failure.description(), QStringLiteral("Path not found"));
        }
    }

    // Only all-slash paths count as the root, even doubled; "/tmp/" does not, and neither does an
    // empty path.
    void rootFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("root");
        QTest::newRow("top") << "/" << true;
        QTest::newRow("top doubled") << "//" << true;
        QTest::newRow("folder") << "/tmp" << false;
        QTest::newRow("folder with slash") << "/tmp/" << false;
        QTest::newRow("empty") << "" << false;
    }
    void rootFolder()
    {
        QFETCH(QString, path);
        QFETCH(bool, root);
        QCOMPARE(IsRootFolder(path), root);
    }

    // Matching ignores case, also beyond ASCII, and "*" may match nothing, so ".txt" matches
    // "*.txt" and "*.*" matches a name with no dot at all.
    void wildcards_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("*.* without a dot") << "*.*" << "README" << true;
        QTest::newRow("*.* with a dot") << "*.*" << "a.mpp" << true;
        QTest::newRow("extension") << "*.mpp" << "plan.mpp" << true;
        QTest::newRow("extension in capitals") << "*.mpp" << "PLAN.MPP" << true;
        QTest::newRow("letters beyond ASCII, other case") << QString::fromUtf8("*.\u00e4") << QString::fromUtf8("x.\u00c4") << true;
        QTest::newRow("longer extension") << "*.mpp" << "plan.mppx" << false;
        QTest::newRow("no extension") << "*.mpp" << "mpp" << false;
        QTest::newRow("dot-file") << "*.txt" << ".txt" << true;
        QTest::newRow("two dots") << "*.txt" << "a.b.txt" << true;
        QTest::newRow("one character") << "?.txt" << "a.txt" << true;
        QTest::newRow("one character, two given") << "?.txt" << "ab.txt" << false;
        QTest::newRow("stars between") << "a*b*c" << "axxbyyc" << true;
        // A star cannot make up a missing final "c", so "axxbyy" fails "a*b*c".
        QTest::newRow("stars between, missing end") << "a*b*c" << "axxbyy" << false;
        QTest::newRow("star alone") << "*" << "anything" << true;
    }
    void wildcards()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, name);
        QFETCH(bool, matches);
        QCOMPARE(WildcardMatches(pattern, name), matches);
    }

    // FindFiles returns bare names in the layer's listing order, not sorted; it takes "a.MPP"
    // despite the case but leaves out the folder d.mpp.
    void searchListsFilesInTheFileSystemsOrder()
    {
        TempTree tree;
        tree.file("F/b.mpp");
        tree.file("F/a.MPP");
        tree.file("F/c.txt");
        tree.dir("F/d.mpp");
        TestFileSystem fileSystem;
        fileSystem.order = TestFileSystem::Order::Descending;
        QCOMPARE(FindFiles(fileSystem, tree.path("F"), QStringLiteral("*.mpp")), (QStringList{"b.mpp", "a.MPP"}));
        fileSystem.order = TestFileSystem::Order::Ascending;
        // With the trailing slash the same folder is searched, now listed ascending.
        QCOMPARE(FindFiles(fileSystem, tree.path("F/"), QStringLiteral("*.mpp")), (QStringList{"a.MPP", "b.mpp"}));
    }

    // A pattern with "../" finds nothing, even though G holds a matching file.
    void patternsNeverLeaveTheFolder()
    {
        TempTree tree;
        tree.file("F/a.mpp");
        tree.file("G/b.mpp");
        TestFileSystem fileSystem;
        QVERIFY(FindFiles(fileSystem, tree.path("F"), QStringLiteral("../G/*.mpp")).isEmpty());
    }

    void searchLeavesOutNamesThatAreNotText()
    {
        TempTree tree;
        tree.file("F/good.mpp");
        // This name is valid UTF-8 that merely contains the replacement character, so it must
        // still be listed.
        tree.file(QString::fromUtf8("F/real\u00bfreplacement\ufffd.mpp"));
        // The byte 0xff is not valid UTF-8, so the name is built as raw bytes that a QString could
        // not carry.
        const QByteArray bad = QFile::encodeName(tree.path("F")) + "/bad\xff.mpp";
        // The raw-named file is unlinked when the scope ends, even if a check returns early.
        const auto removeBad = qScopeGuard([&] { ::unlink(bad.constData()); });
        // A plain open with the raw bytes makes a file that only the bytes can name.
        const int file = ::open(bad.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(file >= 0);
        ::close(file);
        TestFileSystem fileSystem;
        fileSystem.order = TestFileSystem::Order::Ascending;
        // Only the file whose name is not valid UTF-8 is missing from the list.
        QCOMPARE(FindFiles(fileSystem, tree.path("F"), QStringLiteral("*.mpp")),
                 (QStringList{"good.mpp", QString::fromUtf8("real\u00bfreplacement\ufffd.mpp")}));
    }

    // The local layer returns the errno value itself: ENOENT from stat on a missing path, and
    // ENOTDIR from readFolder on a plain file.
    void localFileSystemReportsKernelErrors()
    {
        TempTree tree;
        struct ::stat status {};
        QCOMPARE(localFileSystem().stat(QFile::encodeName(tree.path("none")), status), ENOENT);
        QCOMPARE(localFileSystem().readFolder(QFile::encodeName(tree.file("f")), [](QByteArrayView, unsigned char) {}),
                 ENOTDIR);
    }
};

// No widget is built, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestFileAttributes)
#include "test_fileattributes.moc"
