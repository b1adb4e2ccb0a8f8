/*
 * Checks that drags over the file list are accepted only when they carry at least one local file
 * URL, and that a drop adds entries in a fixed order. DropFixture builds the main form over a
 * TestFileSystem that lists folders in ascending order. It sends enter, move and drop events to
 * the list's viewport, and strips the temporary tree's root from the listed texts so expected rows
 * stay short. Dropped files are added exactly as given, while dropped folders are walked breadth
 * first. Some names, unreadable folders and pseudo folders are left out, and neither a message nor
 * a lasting pointer change results.
 */
#include "filelistview.h"
#include "folderstestsupport.h"
#include "formfixture.h"
#include "listcommands.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <memory>

#include <cerrno>

using namespace vantor;
using vantor::test::TempTree;
using vantor::test::TestFileSystem;

namespace {

// A main window over a test file system, with the list showing its column.
struct DropFixture
{
    // Owns the services and the form; the form pointer below points into it, so the fixture must
    // outlive every use of form.
    test::FormFixture fixture;
    // Test layer over the real file system; its listing order and injected failures decide which
    // folder entries a drop produces.
    TestFileSystem fileSystem;
    Form1 *form = nullptr;

    DropFixture()
    {
        // Ascending listing makes the order of files found inside dropped folders fixed, so the
        // expected lists can spell it out.
        fileSystem.order = TestFileSystem::Order::Ascending;
        // Hooks the test layer into the services before the form is fetched, so the list's file
        // work passes through its ordering and failures.
        fixture.services.fileSystem = &fileSystem;
        form = &fixture.form();
        form->ListView1->items().addColumn(QStringLiteral("MS Project File(s)"));
    }

    // Drag and drop events go to the scroll area's viewport, not to the list widget itself.
    QWidget *target() const { return form->ListView1->viewport(); }

    // Offers the data as a drag entering and moving over the list; true when
    // the list would take it.
    bool offer(const QMimeData &data)
    {
        // One point inside the viewport serves the enter, the move and, in drop, the drop itself.
        const QPoint point(20, 20);
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target(), &enter);
        QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target(), &move);
        // All three must hold: the enter is accepted, the move is accepted, and the move keeps a
        // real action; accepting while setting IgnoreAction still counts as a refusal.
        return enter.isAccepted() && move.isAccepted() && move.dropAction() != Qt::IgnoreAction;
    }

    // Wraps each path as a file URL in one mime payload, offers it and then drops it as a copy, as
    // a file manager would.
    void drop(const QStringList &paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data.setUrls(urls);
        // If the list refuses, QVERIFY marks the test failed and returns from drop before the drop
        // event is sent.
        QVERIFY(offer(data));
        QDropEvent event(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target(), &event);
    }

    // Texts starting with the tree's root lose that prefix, so "<root>/F/a.mpp" becomes
    // "/F/a.mpp"; any other text, such as "/kept.mpp", stays whole.
    QStringList entries(const TempTree &tree) const
    {
        QStringList result;
        for (const QString &text : form->ListView1->items().texts())
            result.append(text.startsWith(tree.root()) ? text.mid(tree.root().size()) : text);
        return result;
    }
};

} // namespace

class TestShellDrop : public QObject
{
    Q_OBJECT
private slots:
    // Only the payload kind varies; plain text naming a path, a web URL or an empty payload is
    // refused, while one local file URL is enough even beside a web URL.
    void onlyLocalFileListsMayDrop_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("text") << "text" << false;
        QTest::newRow("web address") << "web" << false;
        QTest::newRow("nothing") << "empty" << false;
        QTest::newRow("local file") << "file" << true;
        QTest::newRow("web address and local file") << "mixed" << true;
    }
    void onlyLocalFileListsMayDrop()
    {
        QFETCH(QString, kind);
        QFETCH(bool, accepted);
        DropFixture fixture;
        QMimeData data;
        if (kind == QLatin1String("text"))
            data.setText(QStringLiteral("/tmp/a.mpp"));
        else if (kind == QLatin1String("web"))
            data.setUrls({QUrl(QStringLiteral("https://example.org/a.mpp"))});
        else if (kind == QLatin1String("file"))
            data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.mpp"))});
        else if (kind == QLatin1String("mixed"))
            data.setUrls({QUrl(QStringLiteral("https://example.org/a.mpp")), QUrl::fromLocalFile(QStringLiteral("/tmp/a.mpp"))});
        // offer sends no drop event, so an accepted payload still adds nothing.
        QCOMPARE(fixture.offer(data), accepted);
        // Whether accepted or refused, merely offering must leave the list empty.
        QCOMPARE(fixture.form->ListView1->count(), 0);
    }

    // Files dropped directly are all taken, even the lock-style, dot-named and non-project names,
    // and they are appended behind what the list already held.
    void droppedFilesAreAddedAsDropped()
    {
        TempTree tree;
        const QStringList files{tree.file("z.mpp"), tree.file("~$plan.mpp"), tree.file(".plain"), tree.file("notes.txt")};
        DropFixture fixture;
        // A prior entry shows that a drop appends rather than replacing the list.
        AddFileEntry(*fixture.form->ListView1, QStringLiteral("/kept.mpp"));
        fixture.drop(files);
        QCOMPARE(fixture.form->ListView1->items().texts(), QStringList{"/kept.mpp"} + files);
    }

    // A dropped folder contributes the files of each level before the next level: first F's own
    // files, then those of .hidden and sub, then those of sub/deeper.
    void droppedFolderAddsItsTreeBreadthFirst()
    {
        TempTree tree;
        tree.file("F/b.txt");
        tree.file("F/a.mpp");
        tree.file("F/~$lock.mpp");
        tree.file("F/.plain");       // 34: left out
        tree.file("F/.readonly");    // 35: taken
        tree.file("F/sub/c.doc");
        tree.file("F/sub/deeper/d");
        tree.file("F/.hidden/e.mpp");
        tree.file("F/denied/f.mpp");
        tree.file("F/system/g.mpp");
        DropFixture fixture;
        // An EACCES from the access check makes .readonly count as read-only, so it sums to 35
        // against 34 for .plain and is taken while .plain is not.
        fixture.fileSystem.failOn(FaultyFileSystem::Call::Access, tree.path("F/.readonly"), EACCES);
        // The listing of F/denied fails, so f.mpp is missing from the result and no message
        // appears.
        fixture.fileSystem.failOn(FaultyFileSystem::Call::ReadFolder, tree.path("F/denied"), EACCES);
        // F/system counts as a pseudo folder and is not entered, so g.mpp is missing.
        fixture.fileSystem.makePseudo(tree.path("F/system"));
        fixture.drop({tree.path("F")});
        QCOMPARE(fixture.entries(tree), (QStringList{"/F/.readonly", "/F/a.mpp", "/F/b.txt", "/F/.hidden/e.mpp",
                                                     "/F/sub/c.doc", "/F/sub/deeper/d"}));
        // Failures inside the walk stay silent: no message dialog is shown.
        QVERIFY(fixture.fixture.dialogs.messages.isEmpty());
        // After the drop the pointer is back at 0, the value the fixture starts with.
        QCOMPARE(fixture.form->MousePointer(), 0);
    }

    void dropOrderIsKept_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QStringList>("expected");
        // Folders keep the dropped order, B before A, rather than being sorted.
        QTest::newRow("two folders") << QStringList{"B", "A"} << QStringList{"/B/b1", "/B/b2", "/A/a1"};
        QTest::newRow("folder and file") << QStringList{"A", "loose.mpp"} << QStringList{"/A/a1", "/loose.mpp"};
        QTest::newRow("file and folder") << QStringList{"loose.mpp", "A"} << QStringList{"/loose.mpp", "/A/a1"};
        // An empty folder adds nothing and raises nothing.
        QTest::newRow("empty folder") << QStringList{"Empty"} << QStringList();
        // A trailing slash on the dropped folder still gives "/A/a1", not a doubled slash.
        QTest::newRow("folder given with a slash") << QStringList{"A/"} << QStringList{"/A/a1"};
    }
    void dropOrderIsKept()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QStringList, expected);
        TempTree tree;
        tree.file("A/a1");
        tree.file("B/b1");
        tree.file("B/b2");
        tree.file("loose.mpp");
        tree.dir("Empty");
        DropFixture fixture;
        QStringList paths;
        for (const QString &name : dropped)
            paths.append(tree.path(name));
        fixture.drop(paths);
        QCOMPARE(fixture.entries(tree), expected);
    }

    // No duplicate check: each drop of the same folder adds its files again.
    void sameFolderDroppedTwiceIsListedTwice()
    {
        TempTree tree;
        tree.file("A/a1");
        DropFixture fixture;
        fixture.drop({tree.path("A")});
        fixture.drop({tree.path("A")});
        QCOMPARE(fixture.entries(tree), (QStringList{"/A/a1", "/A/a1"}));
    }

    // The layer's root maps "/" onto the tree, so dropping the top lists the tree's files as seen
    // from the top.
    void droppedTopGivesSingleSlashPaths()
    {
        TempTree tree;
        tree.file("top.mpp");
        tree.file("A/inner.txt");
        DropFixture fixture;
        fixture.fileSystem.root = QFile::encodeName(tree.root());
        // The entries come back as "/top.mpp", not "//top.mpp", and the top's own files come
        // before those of A.
        fixture.drop({QStringLiteral("/")});
        QCOMPARE(fixture.form->ListView1->items().texts(), (QStringList{"/top.mpp", "/A/inner.txt"}));
    }

    // Paths that do not exist are skipped, and a folder whose listing fails with EIO adds none of
    // its files, while everything before and after stays in drop order.
    void vanishedPathsAndFailingFoldersKeepWhatWasAdded()
    {
        TempTree tree;
        const QString first = tree.file("first.mpp");
        tree.file("F/a/1");
        tree.file("F/b/2");
        tree.file("F/c/3");
        const QString last = tree.file("last.mpp");
        DropFixture fixture;
        // F/b cannot be read at all; the scan keeps it, its listing fails.
        fixture.fileSystem.failOn(FaultyFileSystem::Call::ReadFolder, tree.path("F/b"), EIO);
        // gone.mpp and goneFolder are never made, and F/b gives nothing, so the result runs
        // first.mpp, F/a/1, F/c/3, last.mpp.
        fixture.drop({first, tree.path("gone.mpp"), tree.path("F"), tree.path("goneFolder"), last});
        QCOMPARE(fixture.entries(tree), (QStringList{"/first.mpp", "/F/a/1", "/F/c/3", "/last.mpp"}));
        QVERIFY(fixture.fixture.dialogs.messages.isEmpty());
    }

    // A pointer already set before the drop must not block the drop, and it must be back at its
    // prior value, 11, afterwards.
    void dropDuringTheHourglassStillWorks()
    {
        TempTree tree;
        tree.file("A/a1");
        DropFixture fixture;
        fixture.form->setMousePointer(11);
        fixture.drop({tree.path("A")});
        QCOMPARE(fixture.entries(tree), QStringList{"/A/a1"});
        QCOMPARE(fixture.form->MousePointer(), 11);
    }
};

// The list is a widget, so the tests need a full QApplication rather than a GUI-less core
// application.
QTEST_MAIN(TestShellDrop)
#include "test_shelldrop.moc"
