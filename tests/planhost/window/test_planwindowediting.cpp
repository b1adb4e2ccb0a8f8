/*
 * Drives a plan window the way a user would, through key sequences, menu actions and typing into
 * table cells, and checks the session's project, the table model and the undo stack against each
 * other. Each test slot gets a fresh file access, session and scripted dialogs from init, and
 * cleanup closes every window the helpers opened before deleting those three. The helpers open
 * windows from a Project or a file, select rows, type into cells, save to a temporary file and
 * compare the table with the project. The data-driven slots pair a _data function that adds
 * columns and rows with a body that fetches them. The scripted dialogs hand out queued answers to
 * delete questions and record the questions and errors, which the tests inspect after each action.
 */
#include "editingfixtures.h"
#include "failure.h"
#include "formatsfileaccess.h"
#include "ganttview.h"
#include "outlinemodel.h"
#include "planfilereader.h"
#include "testsupport.h"
#include "planwindow.h"
#include "scriptedwindowdialogs.h"
#include "taskobject.h"
#include "tasksobject.h"
#include "tasktableediting.h"
#include "tasktablemodel.h"
#include "windowfixtures.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace planhost;
using planhost::test::editingSample;
using planhost::test::outline;

using Selections = QList<QList<int>>;
using KeyList = QList<QKeySequence>;

// QtTest runs each private slot as a test, calling init before it and cleanup after it; a slot
// whose name ends in _data supplies the rows its namesake is run once for.
class TestPlanWindowEditing : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void commandsUndoAndRedo_data();
    void commandsUndoAndRedo();
    void deletingASummaryAsksFirst_data();
    void deletingASummaryAsksFirst();
    void typingEditsACell_data();
    void typingEditsACell();
    void badCellInputIsRefused_data();
    void badCellInputIsRefused();
    void keyboardMovesBetweenCells();
    void editsUnderACollapsedSummary();
    void editsKeepAnAutomaticScheduleCalculated();
    void undoTakesBackWhatTheCalculationMoved_data();
    void undoTakesBackWhatTheCalculationMoved();
    void summariesSpanTheirChildrenAfterAnEdit();
    void conflictMarksFollowEdits_data();
    void conflictMarksFollowEdits();
    void anInsertedTaskLastsADayAtTheStart();
    void theCalculationSwitchIsSavedWithThePlan();
    void clientsChangesAreCalculatedOnceWhenTheyLetGo();
    void anEditTheScheduleCannotFollowIsReported();
    void pasteIntoAnotherWindow();
    void tableIsReadOnlyWhileAutomationWrites();
    void whateverIsTypedSavesAndOpensAgain_data();
    void whateverIsTypedSavesAndOpensAgain();

private:
    // Shows a window over a copy of the given project through the window fixture and records it so
    // cleanup can close it.
    PlanWindow *openWindow(const Project &project);
    // A window over a plan file opened in the session.
    PlanWindow *openFileWindow(const QString &path);
    // Saves the window's project to a file in a temporary tree and returns the file's bytes, so
    // two moments of one project can be compared byte for byte.
    QByteArray savedBytes(PlanWindow *window);
    void setCalculatesAutomatically(PlanWindow *window, bool on);
    // Selects whole rows in the order given; the order matters where a command such as Ctrl+F2
    // follows selection order.
    void select(PlanWindow *window, const QList<int> &rows);
    // The text must not be empty, because its first character is what opens the editor.
    void typeInto(PlanWindow *window, int row, int column, const QString &text);
    // Types, and waits until the cell's commit has made its undo step.
    void typeAndWait(PlanWindow *window, int row, int column, const QString &text);
    // The table shows what the project holds, row for row.
    void checkTableMatches(PlanWindow *window);

    // Created in init and deleted last in cleanup, because the session is built over a reference
    // to it.
    FormatsFileAccess *m_files = nullptr;
    // Holds every project the tests open; windows refer to projects by the id the session gives
    // them.
    PlanSession *m_session = nullptr;
    // Scripted answers and recorded questions and errors; tests queue deleteAnswers before an
    // action and read deleteQuestions and errors after it.
    ScriptedWindowDialogs *m_dialogs = nullptr;
    // QPointer turns to null if a window is deleted during a test, so cleanup only closes windows
    // that still exist.
    QList<QPointer<PlanWindow>> m_windows;
};

// Runs before every test slot, so no state carries over from one test to the next.
void TestPlanWindowEditing::init()
{
    m_files = new FormatsFileAccess;
    // The session keeps a reference to the file access, so the file access has to be created
    // first.
    m_session = new PlanSession(*m_files);
    m_dialogs = new ScriptedWindowDialogs;
}

// Runs after every test slot, even after one that failed.
void TestPlanWindowEditing::cleanup()
{
    for (const QPointer<PlanWindow> &window : std::as_const(m_windows)) {
        if (window)
            window->closeWithoutAsking();
    }
    // Delivers pending deferred deletions now, so that windows scheduled for deletion by closing
    // are destroyed while the session they were built over still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_windows.clear();
    // The session goes before the file access it refers to.
    delete m_session;
    delete m_dialogs;
    delete m_files;
}

PlanWindow *TestPlanWindowEditing::openWindow(const Project &project)
{
    PlanWindow *window = planhost::test::showPlanWindow(*m_session, *m_dialogs, project);
    m_windows.append(window);
    return window;
}

// Unlike openWindow, this opens a file in the session and builds the window over the project id
// the session returns.
PlanWindow *TestPlanWindowEditing::openFileWindow(const QString &path)
{
    OpenProject &open = m_session->openFile(path, true);
    auto *window = new PlanWindow(*m_session, open.id, *m_dialogs);
    window->show();
    // Key events sent by QTest only reach an active window, so the test waits for activation; a
    // timeout only warns, and the later key checks then fail.
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        qWarning("the window did not become active");
    m_windows.append(window);
    return window;
}

QByteArray TestPlanWindowEditing::savedBytes(PlanWindow *window)
{
    // The temporary tree removes its files when it goes out of scope, so the bytes are read before
    // returning.
    vantor::test::TempTree tree;
    const QString path = tree.path(QStringLiteral("saved.xml"));
    m_session->save(window->projectId(), path);
    QFile file(path);
    // An unreadable file gives empty bytes, and comparisons against a real save then fail.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Through the Tools menu, as the user does.
void TestPlanWindowEditing::setCalculatesAutomatically(PlanWindow *window, bool on)
{
    // Found by object name, so renaming the action breaks every test that uses this helper.
    auto *automatic = window->findChild<QAction *>(QStringLiteral("calculateAutomatically"));
    QVERIFY(automatic);
    // Triggered only when the state differs, so the helper sets the switch whatever its starting
    // state; triggering it every time would toggle it.
    if (automatic->isChecked() != on)
        automatic->trigger();
    // Confirms the action reached the project in the session, not just the action's check mark.
    QCOMPARE(m_session->require(window->projectId()).project.calculatesAutomatically(), on);
}

void TestPlanWindowEditing::select(PlanWindow *window, const QList<int> &rows)
{
    QItemSelectionModel *selection = window->table()->selectionModel();
    // Starts from nothing, so rows left selected by an earlier step do not join the new selection.
    selection->clearSelection();
    // One row after the other, as a user adds rows with Ctrl held.
    for (const int row : rows) {
        const QModelIndex first = window->table()->model()->index(row, 0);
        // Spans column 0 to the last column, so the selection covers whole rows.
        selection->select(QItemSelection(first, window->table()->model()->index(row, TaskTableModel::ColumnCount - 1)),
                          QItemSelectionModel::Select);
        // NoUpdate moves the current index without changing the selection; after the loop, the
        // current cell is the Name cell of the last row listed.
        selection->setCurrentIndex(window->table()->model()->index(row, TaskTableModel::Name), QItemSelectionModel::NoUpdate);
    }
}

void TestPlanWindowEditing::typeInto(PlanWindow *window, int row, int column, const QString &text)
{
    QTableView *table = window->table();
    table->setFocus();
    // The current cell decides which cell the first key opens, and ClearAndSelect also drops any
    // earlier selection.
    table->selectionModel()->setCurrentIndex(window->table()->model()->index(row, column), QItemSelectionModel::ClearAndSelect);
    // The first key opens the cell's editor, the rest go to it.
    QTest::keyClick(table, text.at(0).toLatin1());
    QWidget *editor = QApplication::focusWidget();
    // If no editor took focus, QVERIFY returns from this helper with the failure recorded, and the
    // calling test carries on.
    QVERIFY(editor && editor != table);
    QTest::keyClicks(editor, text.mid(1));
    // Return commits the editor's text; the commit may land later, which is why callers wait with
    // QTRY.
    QTest::keyClick(editor, Qt::Key_Return);
    // Lets queued events run once, though a commit may still come after this returns.
    QCoreApplication::processEvents();
}

void TestPlanWindowEditing::typeAndWait(PlanWindow *window, int row, int column, const QString &text)
{
    const QUndoStack &stack = window->editing()->editor().undoStack();
    // The undo stack's index before typing; a commit that is taken pushes exactly one step.
    const int steps = stack.index();
    typeInto(window, row, column, text);
    // Refused input pushes no step, so this times out and fails instead of passing silently.
    QTRY_COMPARE(stack.index(), steps + 1);
}

void TestPlanWindowEditing::checkTableMatches(PlanWindow *window)
{
    // A live reference into the session, so it reflects every edit the window has made.
    const Project &project = m_session->require(window->projectId()).project;
    // Holds only while no summary is collapsed, because collapsed rows are missing from the table.
    QCOMPARE(window->table()->model()->rowCount(), project.taskCount());
    for (int row = 0; row < project.taskCount(); ++row) {
        const QModelIndex name = window->table()->model()->index(row, TaskTableModel::Name);
        // trimmed drops the indent the Name column shows for subtasks, which typingEditsACell
        // expects as leading spaces.
        QCOMPARE(name.data().toString().trimmed(), project.task(row).name);
        QCOMPARE(window->table()->model()->index(row, TaskTableModel::Predecessors).data().toString(),
                 project.predecessorsText(row));
    }
}

// Each row lists the selections and key sequences to apply step by step, the outline expected
// afterwards and the Undo action's text; an empty undoText marks a command that must be refused.
void TestPlanWindowEditing::commandsUndoAndRedo_data()
{
    QTest::addColumn<Selections>("selections");
    QTest::addColumn<KeyList>("keys");
    QTest::addColumn<QString>("outlineAfter");
    QTest::addColumn<QString>("undoText");

    // Wraps a key combination into a QKeySequence so the rows can be written in one line.
    const auto keys = [](QKeyCombination combination) { return QKeySequence(combination); };
    // Inserting with B's row 2 selected puts new2 before C; C's predecessor 2 (B) keeps its
    // number, while D's predecessor C moves from 3 to 4.
    QTest::newRow("Insert") << Selections{{2}} << KeyList{keys(Qt::Key_Insert)} << "A1 B2 new2 C2<2 D1<4 E1"
                            << "&Undo Insert Task";
    // Deleting A, a summary, takes B and C with it, and D loses its link to C; the queued answer
    // in the test confirms the question.
    QTest::newRow("Delete") << Selections{{0}} << KeyList{keys(Qt::Key_Delete)} << "D1 E1" << "&Undo Delete Tasks";
    // Deleting E and B leaves C without its predecessor, and D's predecessor C becomes number 2
    // once B is gone.
    QTest::newRow("Delete rows apart") << Selections{{4, 1}} << KeyList{keys(Qt::Key_Delete)} << "A1 C2 D1<2"
                                       << "&Undo Delete Tasks";
    QTest::newRow("Alt+Shift+Right indents") << Selections{{4}} << KeyList{keys(Qt::ALT | Qt::SHIFT | Qt::Key_Right)}
                                             << "A1 B2 C2<2 D1<3 E2" << "&Undo Indent";
    QTest::newRow("Alt+Shift+Left outdents") << Selections{{1}} << KeyList{keys(Qt::ALT | Qt::SHIFT | Qt::Key_Left)}
                                             << "A1 B1 C2<2 D1<3 E1" << "&Undo Outdent";
    // D moved above A becomes task 1; its predecessor C is now task 4, and C's predecessor B is
    // now task 3.
    QTest::newRow("Alt+Shift+Up moves up") << Selections{{3}} << KeyList{keys(Qt::ALT | Qt::SHIFT | Qt::Key_Up)}
                                           << "D1<4 A1 B2 C2<3 E1" << "&Undo Move Up";
    // The outline stays as it was and undoText is empty, so this row expects the move to be
    // refused with one error.
    QTest::newRow("Alt+Shift+Down moves down") << Selections{{2}} << KeyList{keys(Qt::ALT | Qt::SHIFT | Qt::Key_Down)}
                                               << "A1 B2 C2<2 D1<3 E1" << "";
    // E is selected before A, and A ends up with predecessor 5 (E), so the task selected first
    // becomes the predecessor.
    QTest::newRow("Ctrl+F2 links in selection order") << Selections{{4, 0}} << KeyList{keys(Qt::CTRL | Qt::Key_F2)}
                                                      << "A1<5 B2 C2<2 D1<3 E1" << "&Undo Link Tasks";
    // Unlinking C drops both C's link to B and D's link to C.
    QTest::newRow("Ctrl+Shift+F2 unlinks") << Selections{{2}} << KeyList{keys(Qt::CTRL | Qt::SHIFT | Qt::Key_F2)}
                                           << "A1 B2 C2 D1 E1" << "&Undo Unlink Tasks";
    // Two steps: D is cut with its row selected, then pasted with A's row selected, which puts it
    // above A.
    QTest::newRow("Ctrl+X then Ctrl+V above") << Selections{{3}, {0}}
                                              << KeyList{QKeySequence::Cut, QKeySequence::Paste} << "D1 A1 B2 C2<3 E1"
                                              << "&Undo Paste";
    // B's copy is pasted at row 4 as a level 1 task without its old predecessor, and the original
    // B stays where it was.
    QTest::newRow("Ctrl+C then Ctrl+V") << Selections{{1}, {4}} << KeyList{QKeySequence::Copy, QKeySequence::Paste}
                                        << "A1 B2 C2<2 D1<3 B1 E1" << "&Undo Paste";
}

void TestPlanWindowEditing::commandsUndoAndRedo()
{
    QFETCH(Selections, selections);
    QFETCH(KeyList, keys);
    QFETCH(QString, outlineAfter);
    QFETCH(QString, undoText);

    PlanWindow *window = openWindow(editingSample());
    const Project &project = m_session->require(window->projectId()).project;
    // A copy taken before any key, because the reference above follows the edits.
    const Project before = project;
    TaskTableEditing &editing = *window->editing();
    // Only the Delete row asks a question; the queued answer is left unused in the other rows.
    m_dialogs->deleteAnswers.enqueue(true); // a summary's subtasks go too
    for (int step = 0; step < keys.size(); ++step) {
        select(window, selections[step]);
        QTest::keySequence(window, keys[step]);
    }
    QCOMPARE(outline(project), outlineAfter);
    checkTableMatches(window);
    // A refused command must report exactly one error and leave the Undo action disabled.
    if (undoText.isEmpty()) {
        // Refused: said so, nothing changed, nothing to undo.
        QCOMPARE(m_dialogs->errors.size(), 1);
        QVERIFY(!editing.action(TaskTableEditing::Undo)->isEnabled());
        return;
    }
    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join(u'\n')));
    QVERIFY(m_session->require(window->projectId()).modified);
    // Kept to check that redo restores exactly this state.
    const Project after = project;

    // The Edit menu names the change.
    QMenu *edit = nullptr;
    // The Edit menu is found by its text, mnemonic included, and Undo must be one of its actions.
    for (QAction *menu : window->menuBar()->actions()) {
        if (menu->text() == QLatin1String("&Edit"))
            edit = menu->menu();
    }
    QVERIFY(edit);
    QVERIFY(edit->actions().contains(editing.action(TaskTableEditing::Undo)));
    QCOMPARE(editing.action(TaskTableEditing::Undo)->text(), undoText);

    // One undo per key sequence, which assumes each step pushed exactly one undo step.
    for (int step = 0; step < keys.size(); ++step)
        QTest::keySequence(window, QKeySequence::Undo);
    QVERIFY(project == before);
    checkTableMatches(window);
    // Ctrl+Y is used for redo here rather than the platform's standard Redo sequence.
    for (int step = 0; step < keys.size(); ++step)
        QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_Y));
    QVERIFY(project == after);
    // The project's lookup indexes must match its tasks after the whole undo and redo round trip.
    QVERIFY(project.indexesAreConsistent());
    checkTableMatches(window);
}

// One row answers yes to the question and the other answers no.
void TestPlanWindowEditing::deletingASummaryAsksFirst_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("deleted") << true;
    QTest::newRow("kept") << false;
}

void TestPlanWindowEditing::deletingASummaryAsksFirst()
{
    QFETCH(bool, answer);
    PlanWindow *window = openWindow(editingSample());
    const Project &project = m_session->require(window->projectId()).project;
    const Project before = project;
    m_dialogs->deleteAnswers.enqueue(answer);
    select(window, {0});
    QTest::keySequence(window, QKeySequence(Qt::Key_Delete));
    // The question names the summary and its two subtasks, B and C.
    QCOMPARE(m_dialogs->deleteQuestions,
             QStringList{QStringLiteral("\"A\" is a summary task: deleting it also deletes its 2 subtasks.")});
    // Answering no must leave the outline, and the modified flag, as they were.
    QCOMPARE(outline(project), answer ? QStringLiteral("D1 E1") : outline(before));
    QCOMPARE(m_session->require(window->projectId()).modified, answer);
    // A task without subtasks goes without a question.
    select(window, {answer ? 1 : 4});
    QTest::keySequence(window, QKeySequence(Qt::Key_Delete));
    // The question list still holds one entry, so no second question was asked, and none was
    // answered from the empty queue.
    QCOMPARE(m_dialogs->deleteQuestions.size(), 1);
    QVERIFY(m_dialogs->errors.isEmpty());
}

// Each row gives the cell to type into, the text typed and the text the cell shows afterwards.
void TestPlanWindowEditing::typingEditsACell_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    // B is a level 2 task, so its name is shown with four leading spaces.
    QTest::newRow("name") << 1 << int(TaskTableModel::Name) << "Build" << "    Build";
    QTest::newRow("name that begins with a plus") << 1 << int(TaskTableModel::Name) << "+Extra review" << "    +Extra review";
    // A trailing question mark is kept, and the duration is shown in the same words.
    QTest::newRow("duration in the project's words") << 1 << int(TaskTableModel::Duration) << "2 wks?" << "2 wks?";
    // Dates are shown with their weekday.
    QTest::newRow("start") << 1 << int(TaskTableModel::Start) << "2024-03-06" << "Wed 2024-03-06";
    QTest::newRow("finish") << 1 << int(TaskTableModel::Finish) << "2024-03-07" << "Thu 2024-03-07";
    // A lag typed as 2d is shown as 2 days.
    QTest::newRow("predecessors") << 4 << int(TaskTableModel::Predecessors) << "3FS+2d,1SS" << "3FS+2 days,1SS";
    QTest::newRow("resource names") << 4 << int(TaskTableModel::ResourceNames) << "Ann[50%],Bob" << "Ann[50%],Bob";
    QTest::newRow("percent complete") << 4 << int(TaskTableModel::PercentComplete) << "30" << "30%";
    // The abbreviation typed is shown as the constraint's full name.
    QTest::newRow("constraint type") << 4 << int(TaskTableModel::Constraint) << "SNET" << "Start No Earlier Than";
    QTest::newRow("constraint date") << 4 << int(TaskTableModel::ConstraintDate) << "2024-03-11" << "Mon 2024-03-11";
}

void TestPlanWindowEditing::typingEditsACell()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    PlanWindow *window = openWindow(editingSample());
    const QModelIndex cell = window->table()->model()->index(row, column);
    // The text before the edit, compared after undo.
    const QString old = cell.data().toString();
    typeInto(window, row, column, typed);
    // Waits because the commit may land after typeInto returns.
    QTRY_COMPARE(cell.data().toString(), shown);
    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join(u'\n')));
    QVERIFY(m_session->require(window->projectId()).modified);

    QTest::keySequence(window, QKeySequence::Undo);
    QCOMPARE(cell.data().toString(), old);
    // F2 opens the cell with its text as it is.
    window->table()->setCurrentIndex(cell);
    QTest::keyClick(window->table(), Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    // F2 must open the editor with the same text the editing object gives for that cell.
    QCOMPARE(editor->text(), window->editing()->cellEditText(row, column));
    // The name without the indent it is shown with.
    if (column == TaskTableModel::Name)
        QCOMPARE(editor->text(), QStringLiteral("B"));
    QTest::keyClick(editor, Qt::Key_Escape);
}

// Each row types text the cell must refuse and gives a part of the error message expected.
void TestPlanWindowEditing::badCellInputIsRefused_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");

    QTest::newRow("a duration of soon") << 1 << int(TaskTableModel::Duration) << "soon"
                                        << "Duration: \"soon\" is not a duration";
    QTest::newRow("the task itself as predecessor") << 1 << int(TaskTableModel::Predecessors) << "2"
                                                    << "Predecessors: Task 2 cannot be its own predecessor";
    // D (task 4) follows C, which follows B (task 2), so making B follow D would close a loop.
    QTest::newRow("a predecessor that closes a loop") << 1 << int(TaskTableModel::Predecessors) << "4"
                                                      << "would make task 2 its own predecessor";
    // 2023 is not a leap year.
    QTest::newRow("a date that does not exist") << 1 << int(TaskTableModel::Start) << "2023-02-29"
                                                << "Start: \"2023-02-29\" is not a date: February 2023 has no day 29";
    QTest::newRow("a resource with an unclosed bracket") << 1 << int(TaskTableModel::ResourceNames) << "Ann[50%"
                                                         << "\"Ann[50%\" has a bracket that is not closed";
}

void TestPlanWindowEditing::badCellInputIsRefused()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, message);

    PlanWindow *window = openWindow(editingSample());
    // A copy of the project, so the refused edit can be shown to have changed nothing.
    const Project before = m_session->require(window->projectId()).project;
    const QModelIndex cell = window->table()->model()->index(row, column);
    const QString old = cell.data().toString();
    typeInto(window, row, column, typed);
    // Waits for the error, since the refusal can come after the typing returns.
    QTRY_COMPARE(m_dialogs->errors.size(), 1);
    QVERIFY2(m_dialogs->errors.first().contains(message), qPrintable(m_dialogs->errors.first()));
    QCOMPARE(cell.data().toString(), old);
    QVERIFY(m_session->require(window->projectId()).project == before);
    QVERIFY(!m_session->require(window->projectId()).modified);
    // A refused edit pushes no undo step.
    QVERIFY(!window->editing()->action(TaskTableEditing::Undo)->isEnabled());
}

void TestPlanWindowEditing::keyboardMovesBetweenCells()
{
    PlanWindow *window = openWindow(editingSample());
    QTableView *table = window->table();
    const QAbstractItemModel &model = *window->table()->model();
    // The table has the keyboard from the start.
    QCOMPARE(QApplication::focusWidget(), table);
    QCOMPARE(table->currentIndex(), model.index(0, TaskTableModel::Name));
    const struct
    {
        QKeySequence keys;
        int row;
        int column;
    } moves[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_End), 4, TaskTableModel::ColumnCount - 1},
        {QKeySequence(Qt::CTRL | Qt::Key_Home), 0, TaskTableModel::Id},
        {QKeySequence(Qt::Key_Right), 0, TaskTableModel::Name},
        {QKeySequence(Qt::Key_Down), 1, TaskTableModel::Name},
        {QKeySequence(Qt::Key_End), 1, TaskTableModel::ColumnCount - 1},
        {QKeySequence(Qt::Key_Home), 1, TaskTableModel::Id},
        {QKeySequence(Qt::Key_Up), 0, TaskTableModel::Id},
    };
    for (const auto &move : moves) {
        QTest::keySequence(table, move.keys);
        QCOMPARE(table->currentIndex(), model.index(move.row, move.column));
    }
}

// With a summary collapsed the table shows fewer rows than the plan holds:
// edits reach the task a row shows, and the current cell stays on its task
// while rows come and go above it.
void TestPlanWindowEditing::editsUnderACollapsedSummary()
{
    PlanWindow *window = openWindow(editingSample());
    const Project &project = m_session->require(window->projectId()).project;
    QAbstractItemModel &shown = *window->table()->model();
    // Collapsing A hides B and C, so the three rows shown are A, D and E.
    window->view()->outline()->setCollapsed(0, true);
    QCOMPARE(shown.rowCount(), 3); // A, D, E

    // Shown row 2 is E, so E is renamed, not C, which sits at row 2 in the plan.
    typeInto(window, 2, TaskTableModel::Name, QStringLiteral("Renamed"));
    QTRY_COMPARE(outline(project), QStringLiteral("A1 B2 C2<2 D1<3 Renamed1"));

    // Shown row 1 is D.
    select(window, {1});
    QTest::keySequence(window, QKeySequence(Qt::Key_Delete));
    QCOMPARE(outline(project), QStringLiteral("A1 B2 C2<2 Renamed1"));
    QCOMPARE(shown.rowCount(), 2);
    QCOMPARE(shown.index(1, TaskTableModel::Name).data().toString().trimmed(), QStringLiteral("Renamed"));

    // The current cell is on E; undoing the removal above it keeps it there.
    window->table()->setCurrentIndex(shown.index(1, TaskTableModel::Name));
    QTest::keySequence(window, QKeySequence::Undo);
    QCOMPARE(outline(project), QStringLiteral("A1 B2 C2<2 D1<3 Renamed1"));
    QCOMPARE(shown.rowCount(), 3);
    // D is back above E, so E's row is 2 again, and A is still collapsed.
    QCOMPARE(window->table()->currentIndex().row(), 2);
    QVERIFY(window->view()->outline()->rows().isCollapsed(0));

    // Ctrl+F2 links the tasks the rows show, in the order they were selected.
    select(window, {2, 1});
    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_F2));
    QCOMPARE(outline(project), QStringLiteral("A1 B2 C2<2 D1<3,5 Renamed1"));
    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join(u'\n')));
}

// A project that calculates automatically moves the successors of an edited
// task at once, in the table too, and back on undo.
void TestPlanWindowEditing::editsKeepAnAutomaticScheduleCalculated()
{
    PlanWindow *window = openWindow(editingSample());
    // Calculated first, so the dates below start from a computed schedule.
    m_session->calculate(window->projectId());
    Project &project = m_session->require(window->projectId()).project;
    // Set on the project directly, not through the Tools menu.
    project.setCalculatesAutomatically(true);
    const QDateTime dStart = project.task(3).start;
    const QAbstractItemModel &shown = *window->table()->model();
    const QString dStartShown = shown.index(3, TaskTableModel::Start).data().toString();

    // B lasts 3 days; C follows B and D follows C, so D has to move.
    typeInto(window, 1, TaskTableModel::Duration, QStringLiteral("3d"));
    QTRY_VERIFY(project.task(3).start > dStart);
    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join(u'\n')));
    // C, B's successor, must not start before B finishes.
    QVERIFY(project.task(2).start >= project.task(1).finish);
    // The table shows D's new start as the window's model formats it, not a stale value.
    QCOMPARE(shown.index(3, TaskTableModel::Start).data().toString(), window->model()->cellText(3, TaskTableModel::Start));
    QVERIFY(shown.index(3, TaskTableModel::Start).data().toString() != dStartShown);

    // One undo takes back the edit and the calculation together.
    QTest::keySequence(window, QKeySequence::Undo);
    QCOMPARE(project.task(3).start, dStart);
    QCOMPARE(shown.index(3, TaskTableModel::Start).data().toString(), dStartShown);
}

// An edit after which the schedule would leave the dates a plan may hold is
// kept, the dates stay as they were, and the window names the task; undone,
// the schedule follows again and the notice goes.
void TestPlanWindowEditing::anEditTheScheduleCannotFollowIsReported()
{
    // Six tasks of about 1,530 years each, five of them in a chain that ends
    // in 9690; linking the sixth to the fifth would end it past 11,000.
    Project chain;
    chain.setStart(QDateTime(QDate(2024, 3, 4), QTime(8, 0)));
    for (int row = 0; row < 6; ++row) {
        // Every task gets the same very long duration.
        chain.addTask(QStringLiteral("T%1").arg(row + 1)).duration.minutes = 400000 * 480.0;
        // Rows 1 to 4 follow the row before them, which makes T1 to T5 a chain; T6 stays free.
        if (row > 0 && row < 5)
            chain.setPredecessorsText(row, QString::number(row));
    }
    PlanWindow *window = openWindow(chain);
    // Calculated before the switch is turned on, so the chain's dates are known before the edit.
    m_session->calculate(window->projectId());
    Project &project = m_session->require(window->projectId()).project;
    project.setCalculatesAutomatically(true);
    const Project calculated = project;
    QVERIFY(!window->findChild<QLabel *>(QStringLiteral("calculationNotice")));

    // Links T6 to T5, which would end T6 past the range of dates a plan may hold.
    typeInto(window, 5, TaskTableModel::Predecessors, QStringLiteral("5"));
    // The link itself is kept even though the schedule cannot follow it.
    QTRY_COMPARE(project.predecessorsText(5), QStringLiteral("5"));
    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join(u'\n')));
    // Starts, finishes and late finishes are all as they were before the edit.
    for (int row = 0; row < project.taskCount(); ++row) {
        QCOMPARE(project.task(row).start, calculated.task(row).start);
        QCOMPARE(project.task(row).finish, calculated.task(row).finish);
        QCOMPARE(project.task(row).lateFinish, calculated.task(row).lateFinish);
    }
    const auto *notice = window->findChild<QLabel *>(QStringLiteral("calculationNotice"));
    QVERIFY(notice);
    // The notice names the task by number, UID and name.
    QVERIFY2(notice->text().contains(QLatin1String("task 6 (UID 6) \"T6\"")), qPrintable(notice->text()));

    QTest::keySequence(window, QKeySequence::Undo);
    QCOMPARE(project.predecessorsText(5), QString());
    QVERIFY(!window->findChild<QLabel *>(QStringLiteral("calculationNotice")));
    // Undo brings back the project as it was calculated, so nothing from the failed calculation
    // stays.
    QVERIFY(project == calculated);
}

void TestPlanWindowEditing::undoTakesBackWhatTheCalculationMoved_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::newRow("calculated after the edit") << true;
    QTest::newRow("calculated by F9 after the edit") << false;
}

// An opened file, edited and calculated, then undone step by step, saves
// as it did at each step: the calculation's moves go back with its step.
void TestPlanWindowEditing::undoTakesBackWhatTheCalculationMoved()
{
    QFETCH(bool, automatic);
    // Tests that need the shared plan files skip when the directory is not configured.
    const QString shared = vantor::test::sharedDir();
    if (shared.isEmpty())
        QSKIP("the shared plan files are not there");
    PlanWindow *window = openFileWindow(shared + QStringLiteral("/plans/task-links-project2010-mspdi.xml"));
    // The file, which does not set the switch off, opens calculating automatically; the test then
    // sets it as the data row asks.
    QVERIFY(m_session->require(window->projectId()).project.calculatesAutomatically());
    setCalculatesAutomatically(window, automatic);
    const Project &project = m_session->require(window->projectId()).project;
    // Saved right after opening, as the reference the last undo must reach again.
    const QByteArray opened = savedBytes(window);
    const QDateTime successorStart = project.task(1).start;
    // Task 2 (row 1) has one predecessor, so a longer task 1 can push it.
    QCOMPARE(project.task(1).predecessors.size(), 1);

    // Task 2 follows task 1 finish to start.
    typeAndWait(window, 0, TaskTableModel::Duration, QStringLiteral("3d"));
    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join(u'\n')));
    const QByteArray typed = savedBytes(window);
    QVERIFY(typed != opened);
    // The successor only moves when the project calculates automatically.
    QCOMPARE(project.task(1).start != successorStart, automatic);
    TaskTableEditing &editing = *window->editing();
    if (!automatic) {
        // F9 calculates by hand and pushes its own undo step.
        QTest::keyClick(window, Qt::Key_F9);
        QVERIFY(project.task(1).start > successorStart);
        QCOMPARE(editing.action(TaskTableEditing::Undo)->text(), QStringLiteral("&Undo Calculate Project"));
        editing.action(TaskTableEditing::Undo)->trigger();
        QCOMPARE(project.task(1).start, successorStart);
        // Undoing the calculation alone gives the same bytes as the save right after typing.
        QCOMPARE(savedBytes(window), typed);
    }
    // With automatic calculation, the edit and its calculation are one step with this text.
    QCOMPARE(editing.action(TaskTableEditing::Undo)->text(), QStringLiteral("&Undo Edit Duration"));
    editing.action(TaskTableEditing::Undo)->trigger();
    // Undoing the edit gives the same bytes as the file had when it was opened.
    QCOMPARE(savedBytes(window), opened);
    checkTableMatches(window);
}

// After an edit the summary starts with its first child, finishes with its
// last, and lasts the working time in between, as the table shows it.
void TestPlanWindowEditing::summariesSpanTheirChildrenAfterAnEdit()
{
    PlanWindow *window = openWindow(editingSample());
    const Project &project = m_session->require(window->projectId()).project;
    typeAndWait(window, 1, TaskTableModel::Duration, QStringLiteral("3d"));
    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join(u'\n')));
    const Task &summary = project.task(0);
    // A, the summary, starts with B and finishes with C.
    QCOMPARE(summary.start, project.task(1).start);
    QCOMPARE(summary.finish, project.task(2).finish);
    // B three days, then C one day after it.
    QCOMPARE(window->model()->cellText(0, TaskTableModel::Duration), QStringLiteral("4 days"));
    // The table shows the same text the window's model gives.
    QCOMPARE(window->table()->model()->index(0, TaskTableModel::Duration).data().toString(), QStringLiteral("4 days"));
}

// Each row gives the calculation switch, a Must Start On date for C (empty for none), and the
// column and text typed into B.
void TestPlanWindowEditing::conflictMarksFollowEdits_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QString>("constraintOfC");
    QTest::addColumn<int>("columnOfB");
    QTest::addColumn<QString>("typedInB");
    // Without calculation, B's finish typed past C's start leaves C at odds with its link.
    QTest::newRow("a predecessor finishing later, not calculated")
        << false << QString() << int(TaskTableModel::Finish) << QStringLiteral("2024-03-07 17:00");
    // C must start on this date, while a 3-day B would push it later; the calculation keeps the
    // date, so the link is broken.
    QTest::newRow("a constraint the calculation keeps against a link")
        << true << QStringLiteral("2024-03-05 08:00") << int(TaskTableModel::Duration) << QStringLiteral("3d");
}

// A task whose dates an edit puts at odds with its links gets its mark in
// the table (and the chart, which asks the same) though the edit did not
// touch its row; undone, the mark goes.
void TestPlanWindowEditing::conflictMarksFollowEdits()
{
    QFETCH(bool, automatic);
    QFETCH(QString, constraintOfC);
    QFETCH(int, columnOfB);
    QFETCH(QString, typedInB);

    Project sample = editingSample();
    // Calculated before the constraint is set, and again after it, so the window opens on a
    // consistent schedule.
    Scheduler::calculate(sample);
    if (!constraintOfC.isEmpty()) {
        sample.taskAt(2).constraintType = ConstraintType::MustStartOn;
        sample.taskAt(2).constraintDate = QDateTime::fromString(constraintOfC, QStringLiteral("yyyy-MM-dd hh:mm"));
        Scheduler::calculate(sample);
    }
    PlanWindow *window = openWindow(sample);
    setCalculatesAutomatically(window, automatic);
    const QAbstractItemModel &shown = *window->table()->model();
    // C's row counts as marked when its Name cell has a decoration.
    const auto marked = [&] { return !shown.index(2, TaskTableModel::Name).data(Qt::DecorationRole).isNull(); };
    QVERIFY(!marked());
    // Set up after the window opened, so it records only the signals the edit causes.
    QSignalSpy told(&shown, &QAbstractItemModel::dataChanged);

    typeAndWait(window, 1, columnOfB, typedInB);
    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join(u'\n')));
    // The view hears of C's row, so it paints the mark.
    QTRY_VERIFY(std::any_of(told.cbegin(), told.cend(), [](const QList<QVariant> &arguments) {
        return arguments.at(0).toModelIndex().row() <= 2 && arguments.at(1).toModelIndex().row() >= 2
               && arguments.at(0).toModelIndex().column() <= TaskTableModel::Name;
    }));
    QVERIFY(marked());
    QVERIFY(!window->model()->conflictText(2).isEmpty());
    // D (row 3) is not in conflict.
    QVERIFY(window->model()->conflictText(3).isEmpty());

    window->editing()->action(TaskTableEditing::Undo)->trigger();
    // Waits, since the mark may clear after the undo returns.
    QTRY_VERIFY(!marked());
}

// A task inserted in a new project lasts the default duration, estimated,
// from the project's start: a bar, not a milestone.
void TestPlanWindowEditing::anInsertedTaskLastsADayAtTheStart()
{
    Project empty;
    // The project's start, which the inserted task must begin on.
    empty.setStart(QDateTime(QDate(2024, 3, 4), QTime(8, 0)));
    PlanWindow *window = openWindow(empty);
    // Triggered with no task and no selection.
    window->editing()->action(TaskTableEditing::InsertTask)->trigger();
    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join(u'\n')));
    const Project &project = m_session->require(window->projectId()).project;
    QCOMPARE(project.taskCount(), 1);
    QCOMPARE(window->model()->cellText(0, TaskTableModel::Duration), QStringLiteral("1 day?"));
    QCOMPARE(project.task(0).start, QDateTime(QDate(2024, 3, 4), QTime(8, 0)));
    // The task finishes at 17:00 on its first day.
    QCOMPARE(project.task(0).finish, QDateTime(QDate(2024, 3, 4), QTime(17, 0)));
    QVERIFY(!project.task(0).milestone);
}

// Turned off, the switch is saved with the plan and read back; a file that
// does not say so (any file of the desktop plan application) calculates.
void TestPlanWindowEditing::theCalculationSwitchIsSavedWithThePlan()
{
    PlanWindow *window = openWindow(editingSample());
    QVERIFY(m_session->require(window->projectId()).project.calculatesAutomatically());
    vantor::test::TempTree tree;
    const QString path = tree.path(QStringLiteral("switch.xml"));
    // Off first, then back on; each state is saved to the same path and read back.
    for (const bool on : {false, true}) {
        setCalculatesAutomatically(window, on);
        m_session->save(window->projectId(), path);
        // Read by the file reader, not the session, so the saved file itself holds the switch.
        QCOMPARE(readPlanFile(path).calculatesAutomatically(), on);
    }
}

// Automation changing a project that calculates automatically is not
// calculated call by call, but once, when its clients let go; the window
// takes that as the clients' step, undone as a whole.
void TestPlanWindowEditing::clientsChangesAreCalculatedOnceWhenTheyLetGo()
{
    Project sample = editingSample();
    Scheduler::calculate(sample);
    PlanWindow *window = openWindow(sample);
    const int id = window->projectId();
    const Project &project = m_session->require(id).project;
    const QDateTime dStart = project.task(3).start;

    // An automation object for B, found by B's uid.
    TaskObject b(*m_session, id, project.task(1).uid);
    b.set(QStringLiteral("duration"), vantor::automation::Value(3 * 480.0));
    // A client's change is not calculated yet, so D has not moved.
    QCOMPARE(project.task(3).start, dStart);
    // Ending the client changes calculates the project once, which moves C and D after B.
    m_session->endClientChanges();
    QVERIFY(project.task(3).start > dStart);
    QVERIFY(project.task(2).start >= project.task(1).finish);

    window->editing()->action(TaskTableEditing::Undo)->trigger();
    // One undo takes back both the client's change and the calculation it caused.
    QVERIFY(project == sample);
}

void TestPlanWindowEditing::pasteIntoAnotherWindow()
{
    PlanWindow *from = openWindow(editingSample());
    Project other;
    other.addTask(QStringLiteral("X"));
    other.addTask(QStringLiteral("Y"));
    PlanWindow *to = openWindow(other);
    // B and C are copied; C is linked to B.
    select(from, {1, 2});
    from->editing()->action(TaskTableEditing::Copy)->trigger();
    select(to, {1});
    // Pasting with Y's row selected puts the copied tasks before Y.
    to->editing()->action(TaskTableEditing::Paste)->trigger();
    QVERIFY2(m_dialogs->errors.isEmpty(), qPrintable(m_dialogs->errors.join(u'\n')));
    const Project &pasted = m_session->require(to->projectId()).project;
    // The link between the copied rows comes along; the resource too.
    QCOMPARE(outline(pasted), QStringLiteral("X1 B1 C1<2 Y1"));
    // B is at row 1 in the pasted project, and its resource was added to this project.
    QCOMPARE(pasted.resourceNamesText(1), QStringLiteral("Ann"));
    QVERIFY(pasted.indexesAreConsistent());
    checkTableMatches(to);
    // The rows pasted are selected.
    QCOMPARE(to->editing()->selectedRows(), (QList<int>{1, 2}));
    to->editing()->action(TaskTableEditing::Undo)->trigger();
    QVERIFY(m_session->require(to->projectId()).project == other);
    // Undo takes away the resource the paste added as well as the tasks.
    QVERIFY(m_session->require(to->projectId()).project.resources().isEmpty());
}

void TestPlanWindowEditing::tableIsReadOnlyWhileAutomationWrites()
{
    PlanWindow *window = openWindow(editingSample());
    const int id = window->projectId();
    TaskTableEditing &editing = *window->editing();
    select(window, {4});
    // Pushes an undo step of the window's own before the client starts.
    editing.action(TaskTableEditing::Indent)->trigger();
    const Project own = m_session->require(id).project;

    // A client adds tasks, as a join does.
    TasksObject tasks(*m_session, id);
    // A client call starts client changes; until they end, the table is read-only, and Undo and
    // Indent are disabled while Copy stays enabled.
    tasks.call(QStringLiteral("add"), {vantor::automation::Value(QStringLiteral("Joined"))}, {});
    QVERIFY(!(window->model()->flags(window->table()->model()->index(1, TaskTableModel::Name)) & Qt::ItemIsEditable));
    QVERIFY(!editing.action(TaskTableEditing::Undo)->isEnabled());
    QVERIFY(!editing.action(TaskTableEditing::Indent)->isEnabled());
    QVERIFY(editing.action(TaskTableEditing::Copy)->isEnabled());
    // Typing is refused until the client is done.
    QVERIFY_THROWS_EXCEPTION(vantor::Failure, editing.editor().setField(0, TaskFieldText::Field::Name, "Mine"));
    tasks.call(QStringLiteral("add"), {vantor::automation::Value(QStringLiteral("Joined too"))}, {});

    // Ending the client changes makes the cells editable again and turns both adds into one undo
    // step.
    m_session->endClientChanges();
    QVERIFY(window->model()->flags(window->table()->model()->index(1, TaskTableModel::Name)) & Qt::ItemIsEditable);
    QCOMPARE(editing.action(TaskTableEditing::Undo)->text(), QStringLiteral("&Undo Automation Changes"));
    // 5 tasks plus the 2 the client added.
    QTRY_COMPARE(window->model()->rowCount(), 7);
    const Project joined = m_session->require(id).project;
    editing.action(TaskTableEditing::Undo)->trigger();
    // Undo returns to the state after the window's own Indent.
    QVERIFY(m_session->require(id).project == own);
    checkTableMatches(window);
    // The window's own step is next on the stack.
    QCOMPARE(editing.action(TaskTableEditing::Undo)->text(), QStringLiteral("&Undo Indent"));
    // Redo restores both of the client's adds.
    editing.action(TaskTableEditing::Redo)->trigger();
    QVERIFY(m_session->require(id).project == joined);
    checkTableMatches(window);
}

// Each row types extreme or awkward text into task 2's row.
void TestPlanWindowEditing::whateverIsTypedSavesAndOpensAgain_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");

    QTest::newRow("a name with control characters") << int(TaskTableModel::Name) << QStringLiteral("a\x01b\tc\u0000d");
    QTest::newRow("a name with markup") << int(TaskTableModel::Name) << QStringLiteral("<Task> & \"quotes\" ]]>");
    // A duration the cell may take or refuse.
    QTest::newRow("the longest duration") << int(TaskTableModel::Duration) << QStringLiteral("214748364 mins");
    // Far beyond any plan, so the edit may well be refused.
    QTest::newRow("a duration beyond any plan") << int(TaskTableModel::Duration) << QStringLiteral("1e12 days");
    QTest::newRow("the first year") << int(TaskTableModel::Start) << QStringLiteral("0001-01-01");
    QTest::newRow("the last year") << int(TaskTableModel::Finish) << QStringLiteral("9999-12-31 23:59");
    QTest::newRow("a long negative lag") << int(TaskTableModel::Predecessors) << QStringLiteral("1FS-400000d");
    QTest::newRow("odd resource names") << int(TaskTableModel::ResourceNames) << QStringLiteral("<Ann>&Co[0.5%],\u00c4rne");
    QTest::newRow("a constraint far away") << int(TaskTableModel::ConstraintDate) << QStringLiteral("9999-12-31");
}

void TestPlanWindowEditing::whateverIsTypedSavesAndOpensAgain()
{
    QFETCH(int, column);
    QFETCH(QString, typed);

    PlanWindow *window = openWindow(editingSample());
    // Taken or refused, and either way the project can be saved and read back.
    window->editing()->commitCellText(1, column, typed);
    vantor::test::TempTree tree;
    const QString path = tree.path(QStringLiteral("typed.xml"));
    m_session->save(window->projectId(), path);
    const Project reread = readPlanFile(path);
    // The file must read back with all five tasks, whatever was typed.
    QCOMPARE(reread.taskCount(), 5);
}

// Builds the test's main function, which creates the application object and runs every slot of the
// class.
QTEST_MAIN(TestPlanWindowEditing)
#include "test_planwindowediting.moc"
