/*
 * Drives a PlanWindow the way a user would, with keys, clicks and menu actions, through the Task
 * Information dialog, inserted table columns and the resource sheet. After each action it checks
 * three things: the session's project, what the models show, and the undo stack. init gives every
 * test a fresh FormatsFileAccess, a PlanSession built on it, and a ScriptedWindowDialogs whose
 * errors list the tests read to see which values the window refused. cleanup closes any window
 * still open, flushes deferred deletes, removes the layout settings file and then deletes the
 * three objects. Removing the settings file keeps columns inserted by one test from showing up in
 * the next.
 */
#include "columnchooser.h"
#include "editingfixtures.h"
#include "ganttview.h"
#include "planfilereader.h"
#include "testsupport.h"
#include "formatsfileaccess.h"
#include "planwindow.h"
#include "scriptedwindowdialogs.h"
#include "taskinformationdialog.h"
#include "tasktableediting.h"
#include "tasktablemodel.h"
#include "windowfixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QStandardPaths>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace planhost;
using planhost::test::editingSample;

// The fields beyond the table's own in a plan window, driven as a user
// drives them: the Task Information dialog, inserted columns, the resource sheet.
class TestFieldsInWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void shiftF2EditsAsOneStep();
    void refusedValueKeepsTheDialogOpen();
    void doubleClickOnTheIdOpensItsTask();
    void insertedColumnShowsAFileValueAndStays();
    void insertedColumnEditsWithUndo();
    void resourceSheetEditsWithUndo();

private:
    // Keeps the shown window in m_window so that cleanup can close it even when a check fails
    // halfway through a test.
    PlanWindow *openWindow(const Project &project);
    TaskInformationDialog *openWithKeys(PlanWindow *window, int row);
    void press(TaskInformationDialog *dialog, QDialogButtonBox::StandardButton button);
    // Looks the project up in the session by the window's id on every call, so comparisons see the
    // live copy that edits through the window change.
    Project &project(PlanWindow *window) { return m_session->require(window->projectId()).project; }

    // Created by init and deleted by cleanup; the session is built on this file access and is
    // deleted before it.
    FormatsFileAccess *m_files = nullptr;
    PlanSession *m_session = nullptr;
    ScriptedWindowDialogs *m_dialogs = nullptr;
    // A QPointer becomes null once the window is destroyed, so cleanup only closes a window that
    // still exists.
    QPointer<PlanWindow> m_window;
};

void TestFieldsInWindow::initTestCase()
{
    // The columns a user inserted are kept in the layout settings: this
    // test's own, started empty.
    QStandardPaths::setTestModeEnabled(true);
    QFile::remove(GanttView::settingsPath());
}

void TestFieldsInWindow::init()
{
    m_files = new FormatsFileAccess;
    m_session = new PlanSession(*m_files);
    m_dialogs = new ScriptedWindowDialogs;
}

void TestFieldsInWindow::cleanup()
{
    if (m_window)
        m_window->closeWithoutAsking();
    // Destroys now whatever the close scheduled for deletion, before the session, the dialogs and
    // the file access are deleted below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QFile::remove(GanttView::settingsPath());
    delete m_session;
    delete m_dialogs;
    delete m_files;
}

PlanWindow *TestFieldsInWindow::openWindow(const Project &plan)
{
    m_window = planhost::test::showPlanWindow(*m_session, *m_dialogs, plan);
    return m_window;
}

// Focuses the table and makes the Name cell of the given row current with only it selected, then
// presses Shift+F2. Returns the first TaskInformationDialog found among the window's children, or
// null if none opened.
TaskInformationDialog *TestFieldsInWindow::openWithKeys(PlanWindow *window, int row)
{
    QTableView *table = window->table();
    table->setFocus();
    table->selectionModel()->setCurrentIndex(table->model()->index(row, TaskTableModel::Name),
                                             QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(table, Qt::Key_F2, Qt::ShiftModifier);
    return window->findChild<TaskInformationDialog *>();
}

void TestFieldsInWindow::press(TaskInformationDialog *dialog, QDialogButtonBox::StandardButton button)
{
    // Clicks the given button of the dialog's button box; processEvents then lets the work queued
    // by the click run before the test checks anything.
    QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(button), Qt::LeftButton);
    QCoreApplication::processEvents();
}

// One dialog session changes name, duration, predecessors, type, notes and the custom Text3 of row
// 1. Each change must reach the project, and a single undo step must take all of them back.
void TestFieldsInWindow::shiftF2EditsAsOneStep()
{
    Project plan = editingSample();
    plan.fields().setValue("CurrencySymbol", QStringLiteral("$"));
    // An ISO 8601 duration of 16 hours, which the dialog shows as "16 hrs".
    plan.taskAt(1).fields.setValue("Work", QStringLiteral("PT16H0M0S"));
    PlanWindow *window = openWindow(plan);
    const Project before = project(window);

    TaskInformationDialog *dialog = openWithKeys(window, 1);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // Work is shown, not offered for editing; work planhost's rules do not
    // give (no work is known for the task's resource) says so.
    auto *work = dialog->findChild<QLabel *>(QStringLiteral("Work"));
    QVERIFY(work);
    QCOMPARE(work->text(), QStringLiteral("16 hrs"));
    QVERIFY(!dialog->findChild<QLineEdit *>(QStringLiteral("Work")));
    auto *note = dialog->findChild<QLabel *>(QStringLiteral("derivedNote"));
    QVERIFY(note);
    QVERIFY2(note->text().startsWith(QLatin1String("Work and cost as the file had them: no work is known")),
             qPrintable(note->text()));

    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("Name"));
    QCOMPARE(name->text(), QStringLiteral("B"));
    name->setText(QStringLiteral("Survey"));
    dialog->findChild<QLineEdit *>(QStringLiteral("Duration"))->setText(QStringLiteral("3d"));
    dialog->findChild<QLineEdit *>(QStringLiteral("Predecessors"))->setText(QStringLiteral("1"));
    dialog->findChild<QComboBox *>(QStringLiteral("Type"))->setCurrentText(QStringLiteral("Fixed Duration"));
    dialog->findChild<QPlainTextEdit *>(QStringLiteral("Notes"))->setPlainText(QStringLiteral("Ask the owner first"));
    auto *custom = dialog->findChild<QTableWidget *>(QStringLiteral("customFields"));
    QVERIFY(custom);
    // Finds the row of the custom-fields table whose first column reads Text3; it stays -1 if
    // there is none, and the last match wins.
    int text3 = -1;
    for (int row = 0; row < custom->rowCount(); ++row) {
        if (custom->item(row, 0)->text() == u"Text3")
            text3 = row;
    }
    QVERIFY(text3 >= 0);
    custom->item(text3, 1)->setText(QStringLiteral("north"));
    press(dialog, QDialogButtonBox::Ok);

    QVERIFY(m_dialogs->errors.isEmpty());
    const Task &task = project(window).task(1);
    QCOMPARE(task.name, QStringLiteral("Survey"));
    // "3d" is taken as working days, so minutes equal 3 times the project's minutesPerDay: for an
    // eight-hour day that is 3 × 480 = 1440.
    QCOMPARE(task.duration.minutes, 3.0 * project(window).workTime().minutesPerDay);
    QCOMPARE(project(window).predecessorsText(1), QStringLiteral("1"));
    // Choosing "Fixed Duration" in the combo box stores the code "1" in the task's Type field.
    QCOMPARE(task.fields.value("Type"), QStringLiteral("1"));
    QCOMPARE(task.fields.value("Notes"), QStringLiteral("Ask the owner first"));
    QCOMPARE(FieldCatalogue::taskText(project(window), 1, *FieldCatalogue::taskField(QStringLiteral("Text3"))),
             QStringLiteral("north"));
    // The table's display is trimmed before it is compared, so only the name itself is checked.
    QCOMPARE(window->table()->model()->index(1, TaskTableModel::Name).data().toString().trimmed(), QStringLiteral("Survey"));

    // One step takes all of it back.
    QCOMPARE(window->editing()->editor().undoStack().count(), 1);
    // The closed dialog is gone; the offscreen platform gives no window the
    // keys back by itself, as a desktop does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window->findChild<TaskInformationDialog *>());
    // Makes the window active and gives the table focus, so the Undo key sequence reaches the
    // table as it would on a desktop.
    QApplication::setActiveWindow(window);
    window->table()->setFocus();
    QTest::keySequence(window->table(), QKeySequence::Undo);
    QCOMPARE(project(window), before);
}

// A priority of 5000 lies outside 0 to 1000, so OK reports one error and leaves the dialog open.
// The valid rename in the same dialog is not applied either, and Cancel then closes the dialog
// without adding an undo step.
void TestFieldsInWindow::refusedValueKeepsTheDialogOpen()
{
    PlanWindow *window = openWindow(editingSample());
    const Project before = project(window);
    TaskInformationDialog *dialog = openWithKeys(window, 2);
    QVERIFY(dialog);
    dialog->findChild<QLineEdit *>(QStringLiteral("Name"))->setText(QStringLiteral("Renamed"));
    dialog->findChild<QLineEdit *>(QStringLiteral("Priority"))->setText(QStringLiteral("5000"));
    press(dialog, QDialogButtonBox::Ok);
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY2(m_dialogs->errors.first().contains(QStringLiteral("0 to 1000")), qPrintable(m_dialogs->errors.first()));
    QVERIFY(dialog->isVisible());
    QCOMPARE(project(window), before);

    press(dialog, QDialogButtonBox::Cancel);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window->findChild<TaskInformationDialog *>());
    QCOMPARE(project(window), before);
    QCOMPARE(window->editing()->editor().undoStack().count(), 0);
}

void TestFieldsInWindow::doubleClickOnTheIdOpensItsTask()
{
    PlanWindow *window = openWindow(editingSample());
    QTableView *table = window->table();
    // The Id cell of row 3, which holds task D in the sample; the clicks are sent to the centre of
    // its rectangle on the viewport.
    const QModelIndex id = table->model()->index(3, TaskTableModel::Id);
    const QPoint centre = table->visualRect(id).center();
    // A double-click is a click followed by the double-click event.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centre);
    auto *dialog = window->findChild<TaskInformationDialog *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("Name"))->text(), QStringLiteral("D"));
    // The dialog's title ends with the task's name after a colon.
    QVERIFY(dialog->windowTitle().endsWith(QStringLiteral(": D")));
}

namespace {

// Finds a menu item by the texts the user sees, with '&' mnemonic markers removed, so "&Insert"
// matches "Insert". Top-level actions without a menu are skipped, and null is returned when
// nothing matches. remove works on the copy that text() returns, so the actions keep their own
// texts.
QAction *menuAction(QMenuBar *bar, const QString &menu, const QString &item)
{
    for (QAction *top : bar->actions()) {
        if (top->text().remove(u'&') != menu || !top->menu())
            continue;
        for (QAction *action : top->menu()->actions()) {
            if (action->text().remove(u'&') == item)
                return action;
        }
    }
    return nullptr;
}

// Returns the first row whose task has exactly this name, or -1 when no task does.
int rowNamed(const Project &project, const QString &name)
{
    for (int row = 0; row < project.taskCount(); ++row) {
        if (project.task(row).name == name)
            return row;
    }
    return -1;
}

} // namespace

void TestFieldsInWindow::insertedColumnShowsAFileValueAndStays()
{
    const QString path = vantor::test::sharedDir() + QStringLiteral("/mpp/task-text/task-text-project2013-mspdi.xml");
    // sharedDir is checked for emptiness first, because an empty one would turn the path above
    // into one starting at the root.
    if (vantor::test::sharedDir().isEmpty() || !QFileInfo::exists(path))
        QSKIP("the shared plan files are not there");
    const Project plan = PlanFileReader::read(path);
    PlanWindow *window = openWindow(plan);
    // The column count before insertion is also the index the inserted column lands at.
    const int columns = window->model()->columnCount();

    QAction *insert = menuAction(window->menuBar(), QStringLiteral("Insert"), QStringLiteral("Column..."));
    QVERIFY(insert);
    insert->trigger();
    auto *chooser = window->findChild<ColumnChooser *>();
    QVERIFY(chooser);
    // Fields the table has columns of are not offered again.
    QCOMPARE(chooser->fields()->findText(QStringLiteral("Duration")), -1);
    chooser->fields()->setCurrentText(QStringLiteral("Text1"));
    QTest::mouseClick(chooser->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);

    QCOMPARE(window->model()->columnCount(), columns + 1);
    QCOMPARE(window->table()->model()->headerData(columns, Qt::Horizontal).toString(), QStringLiteral("Text1"));
    // The row is looked up in the plan read from the file, and the same row index is then read
    // from the window's table.
    const int row = rowNamed(plan, QStringLiteral("Text1"));
    QVERIFY(row >= 0);
    // The value the file gave, through the table the user sees.
    QCOMPARE(window->table()->model()->index(row, columns).data().toString(), QStringLiteral("1"));

    // A new window shows the same columns.
    window->closeWithoutAsking();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window = openWindow(plan);
    // The reopened window lists Text1 as inserted, read back from the layout settings that cleanup
    // and initTestCase remove.
    QCOMPARE(window->model()->insertedColumns(), QStringList{QStringLiteral("Text1")});
    QVERIFY(!window->table()->horizontalHeader()->isSectionHidden(columns));
    QCOMPARE(window->table()->model()->index(row, columns).data().toString(), QStringLiteral("1"));

    // Removed, it stays away.
    window->view()->removeColumn(columns);
    QCOMPARE(window->model()->columnCount(), columns);
    window->closeWithoutAsking();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window = openWindow(plan);
    QCOMPARE(window->model()->columnCount(), columns);
}

void TestFieldsInWindow::insertedColumnEditsWithUndo()
{
    PlanWindow *window = openWindow(editingSample());
    const Project before = project(window);
    window->view()->insertColumn(QStringLiteral("Number1"));
    window->view()->insertColumn(QStringLiteral("Work"));
    // Inserted columns follow the model's own columns in the order they were inserted, so Number1
    // sits at ColumnCount and Work at ColumnCount + 1.
    const int number = TaskTableModel::ColumnCount;
    const int work = number + 1;
    // The inserted Work column is shown but not editable.
    QVERIFY(!(window->table()->model()->flags(window->table()->model()->index(1, work)) & Qt::ItemIsEditable));

    QTableView *table = window->table();
    table->setFocus();
    table->selectionModel()->setCurrentIndex(table->model()->index(1, number), QItemSelectionModel::ClearAndSelect);
    // Typing a key on the current cell opens an editor that starts with that key, so the clicks of
    // ".5" that follow make the text "2.5".
    QTest::keyClick(table, Qt::Key_2);
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != table);
    QTest::keyClicks(editor, QStringLiteral(".5"));
    QTest::keyClick(editor, Qt::Key_Return);
    // QTRY_COMPARE keeps polling until the values match or a timeout passes, so a commit that
    // lands after the Return key is still seen.
    QTRY_COMPARE(table->model()->index(1, number).data().toString(), QStringLiteral("2.5"));
    QVERIFY(m_dialogs->errors.isEmpty());

    // A value that is no number is refused with the column's name.
    table->selectionModel()->setCurrentIndex(table->model()->index(2, number), QItemSelectionModel::ClearAndSelect);
    // "x" is no number: it is refused with a message prefixed by the column's name and adds no
    // undo step, so the stack holds only the 2.5 edit.
    QTest::keyClick(table, Qt::Key_X);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(m_dialogs->errors.size(), 1);
    QVERIFY2(m_dialogs->errors.first().startsWith(QStringLiteral("Number1: ")), qPrintable(m_dialogs->errors.first()));

    QCOMPARE(window->editing()->editor().undoStack().count(), 1);
    window->editing()->action(TaskTableEditing::Undo)->trigger();
    QCOMPARE(project(window), before);
    // Once the edit is undone, the Number1 cell of row 1 shows nothing again.
    QCOMPARE(table->model()->index(1, number).data().toString(), QString());
}

// The View menu switches the window between the resource sheet and the task table. Edits typed
// into the sheet go onto the same undo stack as task edits, and a renamed resource shows up in the
// task table.
void TestFieldsInWindow::resourceSheetEditsWithUndo()
{
    Project plan = editingSample();
    plan.fields().setValue("CurrencySymbol", QStringLiteral("$"));
    PlanWindow *window = openWindow(plan);
    const Project before = project(window);
    QAction *sheetView = menuAction(window->menuBar(), QStringLiteral("View"), QStringLiteral("Resource Sheet"));
    QVERIFY(sheetView);
    sheetView->trigger();
    QTableView *sheet = window->resourceSheet();
    QVERIFY(sheet->isVisible());
    QVERIFY(!window->table()->isVisible());
    QAbstractItemModel *model = sheet->model();
    QCOMPARE(model->rowCount(), 1);
    // Finds a sheet column by its header title, or returns -1 when no header matches.
    const auto column = [model](const QString &title) {
        for (int at = 0; at < model->columnCount(); ++at) {
            if (model->headerData(at, Qt::Horizontal).toString() == title)
                return at;
        }
        return -1;
    };
    QCOMPARE(model->index(0, column(QStringLiteral("Name"))).data().toString(), QStringLiteral("Ann"));

    // Sends the first character as a key click to open the cell's editor, then types the rest into
    // the editor and commits with Return. toLatin1 limits that first character to Latin-1.
    const auto type = [sheet](const QModelIndex &cell, const QString &text) {
        sheet->setFocus();
        sheet->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(sheet, text.at(0).toLatin1());
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != sheet);
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
    };
    type(model->index(0, column(QStringLiteral("Max Units"))), QStringLiteral("50%"));
    // "50%" is stored as the fraction "0.5" in MaxUnits, while the sheet still shows it as 50%.
    QTRY_COMPARE(project(window).resources().at(0).fields.value("MaxUnits"), QStringLiteral("0.5"));
    QCOMPARE(model->index(0, column(QStringLiteral("Max Units"))).data().toString(), QStringLiteral("50%"));
    type(model->index(0, column(QStringLiteral("Name"))), QStringLiteral("Bea"));
    QTRY_COMPARE(project(window).resources().at(0).name, QStringLiteral("Bea"));
    // "lots" is no rate, so it is refused with a message prefixed by the column's title; the undo
    // stack keeps just the units and name edits.
    type(model->index(0, column(QStringLiteral("Standard Rate"))), QStringLiteral("lots"));
    QTRY_COMPARE(m_dialogs->errors.size(), 1);
    QVERIFY2(m_dialogs->errors.first().startsWith(QStringLiteral("Standard Rate: ")), qPrintable(m_dialogs->errors.first()));

    // The task table names the renamed resource.
    sheetView = menuAction(window->menuBar(), QStringLiteral("View"), QStringLiteral("Gantt Chart"));
    sheetView->trigger();
    QVERIFY(window->table()->isVisible());
    QCOMPARE(window->model()->index(1, TaskTableModel::ResourceNames).data().toString(), QStringLiteral("Bea"));

    QCOMPARE(window->editing()->editor().undoStack().count(), 2);
    // Two undos take back the rename and then the units change, and the sheet and the task table
    // both show Ann again.
    window->editing()->action(TaskTableEditing::Undo)->trigger();
    window->editing()->action(TaskTableEditing::Undo)->trigger();
    QCOMPARE(project(window), before);
    QCOMPARE(model->index(0, column(QStringLiteral("Name"))).data().toString(), QStringLiteral("Ann"));
    QCOMPARE(window->model()->index(1, TaskTableModel::ResourceNames).data().toString(), QStringLiteral("Ann"));
}

QTEST_MAIN(TestFieldsInWindow)
#include "test_fieldsinwindow.moc"
