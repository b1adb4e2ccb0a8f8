/*
 * Covers the main window's list commands: appending entries, Move Up and Move Down, Clear List,
 * and removal by the Delete key or a double-click. Each test builds a FormFixture, fills its list
 * through AddFileEntry, and calls the click handlers or key functions directly. It then checks the
 * texts, the one-based selected position, focus, and the messages recorded by the scripted
 * dialogs. Failures inside a command appear as Application Error messages that name the handler
 * and a line value, and a busy window pointer blocks every edit.
 */
#include "filelistview.h"
#include "formfixture.h"
#include "listcommands.h"

#include <QTest>

using namespace vantor;

namespace {

// Appends through AddFileEntry, which keeps each text exactly as given, duplicates included.
void fill(Form1 &form, const QStringList &texts)
{
    for (const QString &text : texts)
        AddFileEntry(*form.ListView1, text);
}

// One-based position of the selected entry, counted the way positionOf counts.
int selectedPosition(Form1 &form)
{
    return form.ListView1->items().positionOf(form.ListView1->selectedItem());
}

} // namespace

class TestListCommands : public QObject
{
    Q_OBJECT
private slots:
    // Texts are stored verbatim and in order: doubled slashes, repeats and paths that do not exist
    // are all kept.
    void addFileEntryAppendsUnchanged()
    {
        test::FormFixture fixture;
        Form1 &form = fixture.form();
        fill(form, {"/p//a.mpp", "/p/b.txt", "/p//a.mpp", "not/even/there"});
        QCOMPARE(form.ListView1->items().texts(), QStringList({"/p//a.mpp", "/p/b.txt", "/p//a.mpp", "not/even/there"}));
    }

    void moves_data()
    {
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("selectedAfter");
        const QStringList abcd{"A", "B", "C", "D"};
        QTest::newRow("up from C") << abcd << 3 << true << QStringList{"A", "C", "B", "D"} << 2;
        QTest::newRow("down from C") << abcd << 3 << false << QStringList{"A", "B", "D", "C"} << 4;
        QTest::newRow("up from top") << abcd << 1 << true << abcd << 1;
        QTest::newRow("down from bottom") << abcd << 4 << false << abcd << 4;
        QTest::newRow("down from next to last") << abcd << 3 << false << QStringList{"A", "B", "D", "C"} << 4;
        QTest::newRow("down from top") << abcd << 1 << false << QStringList{"B", "A", "C", "D"} << 2;
        QTest::newRow("up from bottom") << abcd << 4 << true << QStringList{"A", "B", "D", "C"} << 3;
        QTest::newRow("one entry up") << QStringList{"A"} << 1 << true << QStringList{"A"} << 1;
        QTest::newRow("one entry down") << QStringList{"A"} << 1 << false << QStringList{"A"} << 1;
        QTest::newRow("same text moves that row") << QStringList{"X", "A", "X"} << 3 << true << QStringList{"X", "X", "A"} << 2;
    }
    // Each move swaps the selected entry with its neighbour and keeps it selected, but at the top
    // (up), at the bottom (down), or with a single entry, nothing changes. Focus starts on
    // PushButton1, so finding the list focused afterwards shows the command moved focus there. In
    // the last case, the X at 3 moves up past A and the selection goes to 2, so the moved row is
    // the one chosen, not the first X.
    void moves()
    {
        QFETCH(QStringList, start);
        QFETCH(int, selected);
        QFETCH(bool, up);
        QFETCH(QStringList, expected);
        QFETCH(int, selectedAfter);
        test::FormFixture fixture;
        Form1 &form = fixture.form();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        fill(form, start);
        form.ListView1->select(selected);
        form.PushButton1->setFocus();
        if (up)
            form.PushButton3_Click();
        else
            form.PushButton5_Click();
        QCOMPARE(form.ListView1->items().texts(), expected);
        QCOMPARE(selectedPosition(form), selectedAfter);
        QVERIFY(form.ListView1->hasFocus());
        QVERIFY(fixture.dialogs.messages.isEmpty());
    }

    // Move Up puts a copy of B at row 1 and drops the old B object, so a reference to it finds
    // position 0, while A keeps its object and now sits at 2.
    void moveReplacesTheEntryByACopy()
    {
        test::FormFixture fixture;
        Form1 &form = fixture.form();
        fill(form, {"A", "B", "C"});
        const FileEntryRef b = form.ListView1->items().item(2);
        const FileEntryRef a = form.ListView1->items().item(1);
        form.ListView1->select(2);
        form.PushButton3_Click();
        QCOMPARE(form.ListView1->items().positionOf(b), 0); // the old entry is gone
        QCOMPARE(form.ListView1->items().positionOf(a), 2); // the neighbour is untouched
    }

    // On an empty list every command, including key code 46 (the code the removals data calls
    // delete), returns quietly and leaves focus where it was.
    void emptyListChangesNothing()
    {
        test::FormFixture fixture;
        Form1 &form = fixture.form();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.PushButton1->setFocus();
        form.PushButton3_Click();
        form.PushButton5_Click();
        form.PushButton10_Click();
        ListView1_KeyDown(*form.ListView1, 46, form);
        ListView1_DblClick(*form.ListView1, form);
        QCOMPARE(form.ListView1->count(), 0);
        QVERIFY(form.PushButton1->hasFocus());
        QVERIFY(fixture.dialogs.messages.isEmpty());
    }

    // Move Up with nothing selected records one error message from PushButton3_Click, changes
    // nothing, and still focuses the list.
    void moveUpWithoutSelectionReportsAndFocuses()
    {
        test::FormFixture fixture;
        Form1 &form = fixture.form();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        fill(form, {"A", "B", "C"});
        form.PushButton3_Click();
        QCOMPARE(fixture.dialogs.messages.size(), 1);
        QVERIFY(fixture.dialogs.messages[0].text.contains("in Vantor2021/08/31.Form1.PushButton3_Click at line 104\r\r"));
        QCOMPARE(form.ListView1->items().texts(), QStringList({"A", "B", "C"}));
        QVERIFY(form.ListView1->hasFocus());
    }

    // Move Down with nothing selected records three Application Error messages with line fields
    // 104, 108 and 110. It still ends with the first entry selected and the list focused.
    void moveDownWithoutSelectionReportsThreeStepsAndSelectsTheFirst()
    {
        test::FormFixture fixture;
        Form1 &form = fixture.form();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        fill(form, {"A", "B", "C"});
        form.PushButton5_Click();
        QStringList lines;
        for (const MessageRequest &message : fixture.dialogs.messages) {
            QCOMPARE(message.title, QStringLiteral("Application Error"));
            QVERIFY(message.text.contains("in Vantor2021/08/31.Form1.PushButton5_Click at line "));
            // Keeps the text between "at line " and the next carriage return.
            lines << message.text.section(QStringLiteral("at line "), 1).section(QLatin1Char('\r'), 0, 0);
        }
        QCOMPARE(lines, QStringList({"104", "108", "110"}));
        QCOMPARE(form.ListView1->items().texts(), QStringList({"A", "B", "C"}));
        QCOMPARE(selectedPosition(form), 1);
        QVERIFY(form.ListView1->hasFocus());
    }

    void removals_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<bool>("removes");
        QTest::newRow("delete") << 46 << false << true;
        QTest::newRow("backspace") << 8 << false << false;
        QTest::newRow("letter") << 65 << false << false;
        QTest::newRow("double-click") << 0 << true << true;
    }
    // With the third entry selected, only key code 46 and a double-click remove it, leaving A B;
    // backspace (8) and a letter (65) change nothing. Once the selection is cleared, neither route
    // removes anything.
    void removals()
    {
        QFETCH(int, keyCode);
        QFETCH(bool, doubleClick);
        QFETCH(bool, removes);
        test::FormFixture fixture;
        Form1 &form = fixture.form();
        fill(form, {"A", "B", "B"});
        form.ListView1->select(3);
        if (doubleClick)
            ListView1_DblClick(*form.ListView1, form);
        else
            ListView1_KeyDown(*form.ListView1, keyCode, form);
        QCOMPARE(form.ListView1->items().texts(),
                 removes ? QStringList({"A", "B"}) : QStringList({"A", "B", "B"}));
        // Without a selected entry nothing is removed.
        form.ListView1->selectionModel()->clearSelection();
        ListView1_KeyDown(*form.ListView1, 46, form);
        ListView1_DblClick(*form.ListView1, form);
        QCOMPARE(form.ListView1->count(), removes ? 2 : 3);
    }

    void deleteKeyWithAnyModifierRemoves_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("none") << int(Qt::NoModifier);
        QTest::newRow("shift") << int(Qt::ShiftModifier);
        QTest::newRow("ctrl") << int(Qt::ControlModifier);
        QTest::newRow("alt") << int(Qt::AltModifier);
    }
    // Real Delete key presses remove the selected entry with any single modifier, while Backspace
    // never does.
    void deleteKeyWithAnyModifierRemoves()
    {
        QFETCH(int, modifiers);
        test::FormFixture fixture;
        Form1 &form = fixture.form();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        fill(form, {"A", "B"});
        form.ListView1->select(1);
        QTest::keyClick(form.ListView1, Qt::Key_Delete, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(form.ListView1->items().texts(), QStringList({"B"}));
        QTest::keyClick(form.ListView1, Qt::Key_Backspace);
        QCOMPARE(form.ListView1->items().texts(), QStringList({"B"}));
    }

    // With the window pointer set to busy, every edit, including Clear List, is ignored without a
    // message; after the default pointer is restored, Clear List empties the list.
    void busyWindowBlocksEveryEdit()
    {
        test::FormFixture fixture;
        Form1 &form = fixture.form();
        fill(form, {"A", "B", "C", "D"});
        form.ListView1->select(3);
        form.setMousePointer(pointer::Busy);
        form.PushButton3_Click();
        form.PushButton5_Click();
        form.PushButton10_Click();
        ListView1_KeyDown(*form.ListView1, 46, form);
        ListView1_DblClick(*form.ListView1, form);
        QCOMPARE(form.ListView1->items().texts(), QStringList({"A", "B", "C", "D"}));
        QVERIFY(fixture.dialogs.messages.isEmpty());
        form.setMousePointer(pointer::Default);
        form.PushButton10_Click();
        QCOMPARE(form.ListView1->count(), 0);
    }

    // Equal texts are removed one per command, since each removal takes only the selected entry.
    void duplicatesAreRemovedOneByOne()
    {
        test::FormFixture fixture;
        Form1 &form = fixture.form();
        fill(form, {"/p/a.mpp", "/p/a.mpp"});
        form.ListView1->select(2);
        ListView1_KeyDown(*form.ListView1, 46, form);
        QCOMPARE(form.ListView1->items().texts(), QStringList({"/p/a.mpp"}));
        form.ListView1->select(1);
        ListView1_DblClick(*form.ListView1, form);
        QCOMPARE(form.ListView1->count(), 0);
    }
};

QTEST_MAIN(TestListCommands)
#include "test_listcommands.moc"
