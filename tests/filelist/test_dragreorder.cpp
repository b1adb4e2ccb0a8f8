/*
 * Exercises drag-to-reorder in the file list by sending real mouse events to the list's viewport,
 * with the pointer's screen row scripted so the form can decide whether to scroll. DragFixture
 * builds a shown main window over a temporary program folder, optionally writes a drag image
 * there, fills the list, and turns one-based list positions into viewport points. Each test
 * presses, moves and releases in that order, then checks the texts, the selected position, the
 * form's drag state or the pointer codes. As the tests expect, a held move swaps the dragged entry
 * with the one under the pointer. A slow drag therefore carries the entry row by row, while a jump
 * swaps only the two ends.
 */
#include "filelistview.h"
#include "formfixture.h"
#include "listcommands.h"
#include "scriptedpointerposition.h"
#include "testsupport.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

using namespace vantor;

namespace {

// A shown main window whose list holds the given entries; the pointer's
// screen row is scripted.
struct DragFixture
{
    // Holds drag.ico and is handed to the form fixture as its program folder; being declared
    // first, it is destroyed after the fixture that uses it.
    QTemporaryDir programFolder;
    std::unique_ptr<test::FormFixture> fixture;
    // The form reads this through services.pointerPosition, so tests set pointer.point to choose
    // the screen row that drives scrolling.
    ScriptedPointerPosition pointer;
    Form1 *form = nullptr;
    FileListView *list = nullptr;

    // With withDragImage false, drag.ico is never written, so a drag can be tested with no image.
    // When it is written, it is already in the folder before the FormFixture is created over that
    // folder.
    explicit DragFixture(const QStringList &entries, bool withDragImage = true)
    {
        if (withDragImage) {
            QImage image(32, 32, QImage::Format_ARGB32);
            image.fill(Qt::red);
            image.save(programFolder.path() + QStringLiteral("/drag.ico"), "ICO");
        }
        fixture = std::make_unique<test::FormFixture>(programFolder.path());
        // Screen row 330 lies between the scrolling bands that screenBandsScrollOneEntry probes
        // (up to 304, and from 365), so ordinary drags in these tests never scroll.
        pointer.point = QPoint(0, 330); // between the bands: no scrolling
        fixture->services.pointerPosition = &pointer;
        form = &fixture->form();
        list = form->ListView1;
        list->items().addColumn(QStringLiteral("MS Project File(s)"));
        for (const QString &entry : entries)
            AddFileEntry(*list, entry);
        form->show();
        // Waiting for exposure lets the view lay out its rows, so the row points computed below
        // match what the mouse events hit.
        QVERIFY(QTest::qWaitForWindowExposed(form));
    }

    QWidget *viewport() const { return list->viewport(); }
    // Positions are one-based, as in the list's own API: position 1 is model row 0, so rowPoint(1)
    // is the centre of the first row.
    QPoint rowPoint(int position) const { return list->visualRect(list->items().index(position - 1, 0)).center(); }
    // Ten pixels below the last row's bottom edge, at its centre column; tests use it as empty
    // viewport space that hits no entry.
    QPoint belowLastRow() const
    {
        const QRect last = list->visualRect(list->items().index(list->count() - 1, 0));
        return QPoint(last.center().x(), last.bottom() + 10);
    }
    // True only when the whole row rectangle fits inside the viewport, so a row shown only in part
    // counts as not visible.
    bool rowVisible(int position) const
    {
        return viewport()->rect().contains(list->visualRect(list->items().index(position - 1, 0)));
    }

    void press(const QPoint &point) { QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, point); }
    void moveHeld(const QPoint &point) { QTest::mouseMove(viewport(), point); }
    void release(const QPoint &point) { QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, point); }
    // A move with no button held, as the pointer passing over the list.
    void moveFree(const QPoint &point)
    {
        // Built by hand with Qt::NoButton as both the button and the held buttons, then sent
        // synchronously, so the list sees a hover move while no drag is held.
        QMouseEvent event(QEvent::MouseMove, point, viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport(), &event);
    }
    // A result of 0 means the entry is not in the list, as aCarrierThatLeftTheListCountsAsNone
    // checks.
    int selectedPosition() const { return list->items().positionOf(list->selectedItem()); }
    QStringList texts() const { return list->items().texts(); }
};

const QStringList ABCD{"A", "B", "C", "D"};

} // namespace

class TestDragReorder : public QObject
{
    Q_OBJECT
private slots:
    // Each held move swaps the carried A with the entry under the pointer: first B, then C, then
    // D. The list ends as B C D A, and the selection follows A to 2, 3 and 4.
    void slowDragCarriesThePathDown()
    {
        DragFixture drag(ABCD);
        drag.press(drag.rowPoint(1));
        QList<int> selected;
        for (int position = 2; position <= 4; ++position) {
            drag.moveHeld(drag.rowPoint(position));
            selected.append(drag.selectedPosition());
        }
        drag.release(drag.rowPoint(4));
        QCOMPARE(drag.texts(), (QStringList{"B", "C", "D", "A"}));
        QCOMPARE(selected, (QList<int>{2, 3, 4}));
    }

    // A move straight from row 1 to row 4 swaps A with D only, while B and C stay put. The result
    // is D B C A, with A selected at 4.
    void jumpSwapsOnlyTheLandingEntry()
    {
        DragFixture drag(ABCD);
        drag.press(drag.rowPoint(1));
        drag.moveHeld(drag.rowPoint(4));
        drag.release(drag.rowPoint(4));
        QCOMPARE(drag.texts(), (QStringList{"D", "B", "C", "A"}));
        QCOMPARE(drag.selectedPosition(), 4);
    }

    void movesThatChangeNothing_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("onto the dragged entry") << "self";
        QTest::newRow("below the last entry") << "below";
    }
    // A move inside the dragged row (offset 3,1 from its centre), or onto empty space below the
    // rows, changes nothing and leaves the drag state's hit item at none.
    void movesThatChangeNothing()
    {
        QFETCH(QString, where);
        DragFixture drag(ABCD);
        drag.press(drag.rowPoint(2));
        drag.moveHeld(where == QLatin1String("self") ? drag.rowPoint(2) + QPoint(3, 1) : drag.belowLastRow());
        QCOMPARE(drag.texts(), ABCD);
        QVERIFY(drag.form->dragState().HitItem().isNone());
    }

    // After A moves to row 2 the list reads B A A. Moving onto row 3, which holds the same text,
    // does not swap, which is why the selection stays at 2 rather than 3.
    void equalTextsAreNotSwapped()
    {
        DragFixture drag({"A", "B", "A"});
        drag.press(drag.rowPoint(1));
        drag.moveHeld(drag.rowPoint(2));
        QCOMPARE(drag.texts(), (QStringList{"B", "A", "A"}));
        drag.moveHeld(drag.rowPoint(3));
        QCOMPARE(drag.texts(), (QStringList{"B", "A", "A"}));
        QCOMPARE(drag.selectedPosition(), 2);
    }

    // Once the button is released the drag is inactive, so a free pointer pass over row 3 must
    // move nothing.
    void afterTheReleaseMovesSwapNothing()
    {
        DragFixture drag(ABCD);
        drag.press(drag.rowPoint(1));
        drag.release(drag.rowPoint(1));
        QVERIFY(!drag.form->dragState().DragActive());
        drag.moveFree(drag.rowPoint(3));
        QCOMPARE(drag.texts(), ABCD);
    }

    // The drag state keeps its carrier after release, here A at row 2. A press on empty space
    // picks no new carrier, so the move onto row 4 swaps A with D, giving B D C A.
    void pressOnEmptySpaceDragsTheLastCarrier()
    {
        DragFixture drag(ABCD);
        drag.press(drag.rowPoint(1));
        drag.moveHeld(drag.rowPoint(2));
        drag.release(drag.rowPoint(2)); // B, A, C, D: the second entry carries A
        drag.press(drag.belowLastRow());
        drag.moveHeld(drag.rowPoint(4));
        QCOMPARE(drag.texts(), (QStringList{"B", "D", "C", "A"}));
    }

    void aCarrierThatLeftTheListCountsAsNone_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("deleted") << "delete";
        QTest::newRow("list cleared and refilled") << "clear";
        QTest::newRow("replaced by Move Up") << "moveUp";
    }
    // After a press and release on B, DragItem keeps B as the carrier. Deleting it, clearing and
    // refilling, or Move Up (which replaces the entry by a copy) each leave positionOf at 0. A
    // later press on empty space, followed by moves to both ends, must then swap nothing.
    void aCarrierThatLeftTheListCountsAsNone()
    {
        QFETCH(QString, how);
        DragFixture drag(ABCD);
        drag.press(drag.rowPoint(2));
        drag.release(drag.rowPoint(2));
        const FileEntryRef carrier = drag.form->dragState().DragItem();
        QCOMPARE(drag.list->items().positionOf(carrier), 2);
        if (how == QLatin1String("delete")) {
            QTest::keyClick(drag.list, Qt::Key_Delete);
        } else if (how == QLatin1String("clear")) {
            drag.form->PushButton10_Click();
            // The refill uses equal texts, so only the entry's identity, not its text, separates
            // it from the old carrier.
            for (const QString &entry : ABCD)
                AddFileEntry(*drag.list, entry);
        } else {
            drag.form->PushButton3_Click();
        }
        QCOMPARE(drag.list->items().positionOf(carrier), 0);
        const QStringList before = drag.texts();
        drag.press(drag.belowLastRow());
        drag.moveHeld(drag.rowPoint(1));
        drag.moveHeld(drag.rowPoint(drag.list->count()));
        QCOMPARE(drag.texts(), before);
    }

    void screenBandsScrollOneEntry_data()
    {
        QTest::addColumn<int>("screenRow");
        QTest::addColumn<bool>("down");       // drag towards the bottom of the view
        QTest::addColumn<int>("expectVisible"); // -1 above, +1 below, 0 nothing scrolls
        QTest::newRow("high up, dragging up") << 304 << false << -1;
        QTest::newRow("top row of the band") << 305 << false << 0;
        QTest::newRow("bottom row of the band") << 364 << true << 0;
        QTest::newRow("low down, dragging down") << 365 << true << +1;
    }
    // With 60 entries and entry 30 at the top, dragging up goes from 31 onto 30, and dragging down
    // goes from the next-to-last fully shown row onto the last one. The scripted screen row then
    // decides scrolling: 304 scrolls up so 29 shows, 365 scrolls down so the next hidden row
    // shows, and the band edges 305 and 364 scroll nothing.
    void screenBandsScrollOneEntry()
    {
        QFETCH(int, screenRow);
        QFETCH(bool, down);
        QFETCH(int, expectVisible);
        QStringList entries;
        for (int i = 1; i <= 60; ++i)
            entries.append(QStringLiteral("entry %1").arg(i));
        DragFixture drag(entries);
        drag.list->scrollTo(drag.list->items().index(29, 0), QAbstractItemView::PositionAtTop); // entry 30 on top
        QVERIFY(drag.rowVisible(30));
        QVERIFY(!drag.rowVisible(29));
        // Measures the last fully visible row, because how many rows fit depends on the window
        // size.
        int last = 30;
        while (drag.rowVisible(last + 1))
            ++last;
        QVERIFY(!drag.rowVisible(last + 1));

        const int from = down ? last - 1 : 31;
        const int hit = down ? last : 30;
        drag.pointer.point = QPoint(100, screenRow);
        drag.press(drag.rowPoint(from));
        drag.moveHeld(drag.rowPoint(hit));
        // text() takes the one-based position here; after the swap, the entry at hit carries the
        // text of from.
        QCOMPARE(drag.list->items().text(hit), QStringLiteral("entry %1").arg(from));
        const int neighbour = down ? hit + 1 : hit - 1;
        QCOMPARE(drag.rowVisible(neighbour), expectVisible != 0);
    }

    // Screen rows 100 and 900 lie in the up and down bands, but the first and last entries have
    // nothing beyond them to scroll to. The swaps still happen: B A, then back to A B.
    void noScrollPastTheEnds()
    {
        DragFixture drag({"A", "B"});
        drag.pointer.point = QPoint(0, 100);
        drag.press(drag.rowPoint(2));
        drag.moveHeld(drag.rowPoint(1)); // the first entry: nothing above it
        QCOMPARE(drag.texts(), (QStringList{"B", "A"}));
        drag.pointer.point = QPoint(0, 900);
        drag.moveHeld(drag.rowPoint(2)); // the last entry: nothing below it
        QCOMPARE(drag.texts(), (QStringList{"A", "B"}));
    }

    // The list's pointer code is 0 before the press, 99 with a bitmap cursor while held, and 1
    // with the arrow after release. Qt's built-in item dragging stays off throughout.
    void listPointerFollowsTheDrag()
    {
        DragFixture drag(ABCD);
        QCOMPARE(drag.list->mousePointer(), 0);
        drag.press(drag.rowPoint(1));
        QCOMPARE(drag.list->mousePointer(), 99);
        QCOMPARE(drag.viewport()->cursor().shape(), Qt::BitmapCursor);
        QVERIFY(!drag.list->dragEnabled());
        drag.release(drag.rowPoint(1));
        QCOMPARE(drag.list->mousePointer(), 1);
        QCOMPARE(drag.viewport()->cursor().shape(), Qt::ArrowCursor);
    }

    // Without drag.ico the press still sets code 99, and a held move still swaps A and B.
    void missingDragImageStillDrags()
    {
        DragFixture drag(ABCD, false);
        drag.press(drag.rowPoint(1));
        QCOMPARE(drag.list->mousePointer(), 99);
        drag.moveHeld(drag.rowPoint(2));
        QCOMPARE(drag.texts(), (QStringList{"B", "A", "C", "D"}));
    }

    // A free move over the list resets a leftover window pointer of 99 to 0. Code 11, however,
    // survives a press and a held move, and the swap still happens.
    void windowPointerAndTheHourglass()
    {
        DragFixture drag(ABCD);
        drag.form->setMousePointer(99); // the hand, left by a button
        drag.moveFree(drag.rowPoint(1));
        QCOMPARE(drag.form->MousePointer(), 0);
        // While a long command runs the hourglass stays, and dragging works.
        drag.form->setMousePointer(11);
        drag.press(drag.rowPoint(1));
        drag.moveHeld(drag.rowPoint(2));
        QCOMPARE(drag.form->MousePointer(), 11);
        QCOMPARE(drag.texts(), (QStringList{"B", "A", "C", "D"}));
    }
};

QTEST_MAIN(TestDragReorder)
#include "test_dragreorder.moc"
