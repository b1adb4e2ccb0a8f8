/*
 * Checks the plan window against a session whose file access keeps projects in a hash by path.
 * Reading a path that was never inserted throws, and writing both stores the project and writes
 * the real file through FormatsFileAccess, so a saved file exists on disk and readPlanFile can
 * read it back. For each case, init makes a temp tree, puts a sample project under its sample.mpp,
 * and creates a fresh session and scripted dialogs; cleanup deletes them. The cases follow the
 * table's cells, the title's modified mark, asking to save on close, File-menu shortcuts, windows
 * tracking the session's projects, and batched table refreshes.
 */
#include "failure.h"
#include "formatsfileaccess.h"
#include "planfilereader.h"
#include "planwindow.h"
#include "planwindows.h"
#include "scriptedwindowdialogs.h"
#include "tasktablemodel.h"
#include "testsupport.h"

#include <QApplication>
#include <QMenuBar>
#include <QTableView>
#include <QSignalSpy>
#include <QTest>

using namespace planhost;

namespace {

// Plan files kept in memory, except that saving also writes the real file
// through the formats, so a saved project can be read back.
class MemoryFiles : public PlanFileAccess
{
public:
    // A path the test never inserted fails like a missing file.
    Project read(const QString &path) override
    {
        if (!files.contains(path))
            throw vantor::Failure(53, QStringLiteral("Cannot open \"%1\"").arg(path));
        return files.value(path);
    }
    // The formats write comes first; if it throws, the hash is left as it was.
    void write(const Project &project, const QString &path) override
    {
        m_formats.write(project, path);
        files.insert(path, project);
    }
    QHash<QString, Project> files;

private:
    FormatsFileAccess m_formats;
};

// Three rows: a task, a blank row, and an estimated task at outline level 2 that follows ID 1. A
// duration of 960 with Days shows as "2 days"; 480 with the estimate flag shows as "1 day?".
Project sampleProject()
{
    Project project;
    project.setStart(QDateTime(QDate(2024, 3, 4), QTime(8, 0)));
    Task &first = project.addTask(QStringLiteral("Design"));
    first.duration = {480 * 2, DurationUnit::Days, false};
    first.percentComplete = 40;
    first.start = QDateTime(QDate(2024, 3, 4), QTime(8, 0));
    first.finish = QDateTime(QDate(2024, 3, 5), QTime(17, 0));
    project.addBlankRow();
    Task &second = project.addTask(QStringLiteral("Review"));
    second.duration = {480, DurationUnit::Days, true};
    // Rows are indexed from 0 here, so row 2 is Review; its predecessor text "1" is Design's ID.
    project.setOutlineLevel(2, 2);
    project.setPredecessorsText(2, QStringLiteral("1"));
    project.setResourceNamesText(2, QStringLiteral("Ann[50%]"));
    // Called after the outline levels are set, since it reads them.
    project.updateSummaryFlags();
    return project;
}

// Counts the window's changes of its modified mark.
struct ModifiedMarks : QObject
{
    // Returns false so the window still receives every event it counts.
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::ModifiedChange ? 1 : 0;
        return false;
    }
    int count = 0;
};

} // namespace

class TestPlanWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tableShowsEveryColumn();
    void titleNamesTheProjectAndMarksChanges();
    void closingUnsavedWorkAsks_data();
    void closingUnsavedWorkAsks();
    void fileMenuShortcuts_data();
    void fileMenuShortcuts();
    void windowsFollowTheSession();
    void tableFollowsManyChangesInFewRedraws();

private:
    // Holds the temp directory every path of a case lies in; deleted last.
    vantor::test::TempTree *m_tree = nullptr;
    MemoryFiles *m_files = nullptr;
    PlanSession *m_session = nullptr;
    ScriptedWindowDialogs *m_dialogs = nullptr;
};

void TestPlanWindow::init()
{
    m_tree = new vantor::test::TempTree;
    m_files = new MemoryFiles;
    m_files->files.insert(m_tree->path(QStringLiteral("sample.mpp")), sampleProject());
    m_session = new PlanSession(*m_files);
    m_dialogs = new ScriptedWindowDialogs;
}

// The session is built on a reference to m_files, so it goes before the files it reads.
void TestPlanWindow::cleanup()
{
    delete m_session;
    delete m_dialogs;
    delete m_files;
    delete m_tree;
}

void TestPlanWindow::tableShowsEveryColumn()
{
    // false opens for writing; windowsFollowTheSession passes true and gets a read-only title.
    const int id = m_session->openFile(m_tree->path(QStringLiteral("sample.mpp")), false).id;
    PlanWindow window(*m_session, id, *m_dialogs);
    const TaskTableModel &model = *window.model();
    // The blank row counts as a row.
    QCOMPARE(model.rowCount(), 3);
    QStringList headers;
    for (int column = 0; column < model.columnCount(); ++column)
        headers.append(model.headerData(column, Qt::Horizontal).toString());
    QCOMPARE(headers, (QStringList{"ID", "Task Name", "Duration", "Start", "Finish", "Predecessors", "Resource Names",
                                   "% Complete", "Constraint Type", "Constraint Date"}));

    QStringList first;
    for (int column = 0; column < model.columnCount(); ++column)
        first.append(model.cellText(0, column));
    QCOMPARE(first, (QStringList{"1", "Design", "2 days", "Mon 2024-03-04", "Tue 2024-03-05", "", "", "40%",
                                 "As Soon As Possible", ""}));
    // A blank row shows only its ID.
    QCOMPARE(model.cellText(1, TaskTableModel::Id), QStringLiteral("2"));
    QCOMPARE(model.cellText(1, TaskTableModel::Name), QString());
    // Indented by its outline level, "?" for an estimate.
    QCOMPARE(model.cellText(2, TaskTableModel::Name), QStringLiteral("    Review"));
    QCOMPARE(model.cellText(2, TaskTableModel::Duration), QStringLiteral("1 day?"));
    QCOMPARE(model.cellText(2, TaskTableModel::Predecessors), QStringLiteral("1"));
    QCOMPARE(model.cellText(2, TaskTableModel::ResourceNames), QStringLiteral("Ann[50%]"));
    QCOMPARE(model.cellText(2, TaskTableModel::PercentComplete), QStringLiteral("0%"));
}

void TestPlanWindow::titleNamesTheProjectAndMarksChanges()
{
    OpenProject &open = m_session->openFile(m_tree->path(QStringLiteral("sample.mpp")), false);
    PlanWindow window(*m_session, open.id, *m_dialogs);
    // "[*]" is Qt's placeholder for the modified mark, shown once the window is modified.
    QVERIFY(window.windowTitle().startsWith(QLatin1String("sample.mpp[*]")));
    QVERIFY(!window.isWindowModified());
    open.project.addTask(QStringLiteral("More"));
    m_session->markModified(open.id);
    // The mark follows markModified at once, while the new row reaches the model only later, hence
    // the waiting compare next.
    QVERIFY(window.isWindowModified());
    QTRY_COMPARE(window.model()->rowCount(), 4);

    // A project made through automation has no file: its title is its name.
    PlanWindow added(*m_session, m_session->addProject().id, *m_dialogs);
    QVERIFY(added.windowTitle().startsWith(QLatin1String("Project1[*]")));
}

void TestPlanWindow::closingUnsavedWorkAsks_data()
{
    // answer is a SaveAnswer as int; givePath says whether the save dialog gets a path.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("givePath");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");

    QTest::newRow("cancel keeps it open") << int(SaveAnswer::Cancel) << true << false << false;
    QTest::newRow("discard closes without saving") << int(SaveAnswer::Discard) << true << true << false;
    QTest::newRow("save asks where, saves, closes") << int(SaveAnswer::Save) << true << true << true;
    // Save with no path given writes nothing and keeps the window and project.
    QTest::newRow("save with no place given keeps it open") << int(SaveAnswer::Save) << false << false << false;
}

void TestPlanWindow::closingUnsavedWorkAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, givePath);
    QFETCH(bool, closed);
    QFETCH(bool, saved);

    // As the join leaves it: a new project, tasks added, never saved.
    OpenProject &open = m_session->addProject();
    const int id = open.id;
    open.project.addTask(QStringLiteral("Joined task"));
    m_session->markModified(id);
    auto *window = new PlanWindow(*m_session, id, *m_dialogs);
    // Goes null once the window is deleted; sending the posted DeferredDelete events carries out a
    // pending deletion before the checks.
    QPointer<PlanWindow> alive(window);
    window->show();

    const QString target = m_tree->path(QStringLiteral("joined.xml"));
    m_dialogs->saveAnswers.enqueue(SaveAnswer(answer));
    if (givePath)
        m_dialogs->savePaths.enqueue(target);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Exactly one question, naming the unsaved project by its name, whatever the answer.
    QCOMPARE(m_dialogs->saveQuestions, QStringList{QStringLiteral("Project1")});
    QCOMPARE(m_session->find(id) == nullptr, closed);
    QCOMPARE(alive.isNull(), closed);
    QCOMPARE(QFile::exists(target), saved);
    if (saved) {
        QCOMPARE(m_dialogs->suggestedSavePaths.size(), 1);
        // Reads the real file that MemoryFiles::write put on disk.
        QCOMPARE(readPlanFile(target).task(0).name, QStringLiteral("Joined task"));
    }
    // Deletes a window left open; on a null pointer this does nothing.
    delete alive.data();
}

void TestPlanWindow::fileMenuShortcuts_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("command");

    QTest::newRow("Ctrl+O opens") << QKeySequence(Qt::CTRL | Qt::Key_O) << "open";
    // A never-saved project makes Ctrl+S ask for a path, as saving as does.
    QTest::newRow("Ctrl+S on a new project asks where") << QKeySequence(Qt::CTRL | Qt::Key_S) << "save";
    QTest::newRow("Ctrl+Shift+S saves as") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S) << "save";
    QTest::newRow("Ctrl+W closes") << QKeySequence(Qt::CTRL | Qt::Key_W) << "close";
}

void TestPlanWindow::fileMenuShortcuts()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, command);

    const int id = m_session->addProject().id;
    PlanWindows windows(*m_session, *m_dialogs);
    // Windows are hidden until the session is visible, and shortcuts need the active window.
    m_session->setVisible(true);
    PlanWindow *window = windows.windowOf(id);
    QVERIFY(window);
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));

    const QString opened = m_tree->path(QStringLiteral("sample.mpp"));
    const QString saved = m_tree->path(QStringLiteral("saved.xml"));
    // Both queues are filled in every row; only the one the command needs is used.
    m_dialogs->openPaths.enqueue(opened);
    m_dialogs->savePaths.enqueue(saved);
    QTest::keySequence(window, keys);
    // Lets a close by Ctrl+W finish its deferred deletion before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    if (command == QLatin1String("open")) {
        QCOMPARE(m_session->projects().size(), size_t(2));
        QCOMPARE(m_session->active()->path, opened);
        QCOMPARE(windows.windows().size(), 2);
    } else if (command == QLatin1String("save")) {
        QVERIFY(QFile::exists(saved));
        QCOMPARE(m_session->find(id)->path, saved);
        QCOMPARE(m_dialogs->suggestedSavePaths.size(), 1);
    } else {
        QVERIFY(!m_session->find(id));
        QVERIFY(windows.windows().isEmpty());
        // The user closed the last window: nothing is shown any more.
        QVERIFY(!m_session->isVisible());
    }
}

void TestPlanWindow::windowsFollowTheSession()
{
    PlanWindows windows(*m_session, *m_dialogs);
    // A window appears for each project added, hidden while the session is hidden.
    const int first = m_session->addProject().id;
    QCOMPARE(windows.windows().size(), 1);
    QVERIFY(!windows.windowOf(first)->isVisible());
    m_session->setVisible(true);
    QVERIFY(windows.windowOf(first)->isVisible());
    // Shown at once, since the session is already visible.
    const int second = m_session->openFile(m_tree->path(QStringLiteral("sample.mpp")), true).id;
    QVERIFY(windows.windowOf(second)->isVisible());
    QVERIFY(windows.windowOf(second)->windowTitle().contains(QLatin1String("read-only")));
    m_session->close(first);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing one of two windows leaves the session visible, unlike closing the last one in
    // fileMenuShortcuts.
    QCOMPARE(windows.windows().size(), 1);
    QVERIFY(m_session->isVisible());
}

void TestPlanWindow::tableFollowsManyChangesInFewRedraws()
{
    const int id = m_session->addProject().id;
    PlanWindow window(*m_session, id, *m_dialogs);
    TaskTableModel &model = *window.model();
    QSignalSpy redraws(&model, &TaskTableModel::refreshed);
    QSignalSpy insertions(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    ModifiedMarks marks;
    window.installEventFilter(&marks);
    // Marks the project modified after each task, so 500 tasks mean 500 changes.
    const auto addTasks = [this, id](int first, int last) {
        for (int i = first; i <= last; ++i) {
            m_session->require(id).project.addTask(QStringLiteral("Task %1").arg(i));
            m_session->markModified(id);
        }
    };
    addTasks(1, 500);
    // A burst of changes is shown once, shortly after, not once per change;
    // the window system hears of the changed title once.
    QTRY_COMPARE(model.rowCount(), 500);
    QCOMPARE(model.cellText(499, TaskTableModel::Name), QStringLiteral("Task 500"));
    // One refresh, one insertion and one ModifiedChange event for the whole burst of 500.
    QCOMPARE(redraws.size(), 1);
    QCOMPARE(insertions.size(), 1);
    QVERIFY(window.isWindowModified());
    QCOMPARE(marks.count, 1);

    // The next burst comes as one insertion below the rows shown, and the
    // row the user selected stays selected. (The table shows the rows once
    // its outline has laid them out, right after the model has them.)
    QTRY_COMPARE(window.table()->model()->rowCount(), 500);
    window.table()->selectRow(3);
    addTasks(501, 600);
    QTRY_COMPARE(model.rowCount(), 600);
    QTRY_COMPARE(window.table()->model()->rowCount(), 600);
    QCOMPARE(insertions.size(), 2);
    // rowsInserted's second argument is the first new row: 500 places the 100 new rows after the
    // 500 already shown.
    QCOMPARE(insertions.last().at(1).toInt(), 500);
    // A reset would have dropped the selection checked next.
    QCOMPARE(resets.size(), 0);
    QCOMPARE(window.table()->selectionModel()->selectedRows(), QModelIndexList{window.table()->model()->index(3, 0)});
}

QTEST_MAIN(TestPlanWindow)
#include "test_planwindow.moc"
