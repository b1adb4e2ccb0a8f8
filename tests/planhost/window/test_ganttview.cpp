// The window's Gantt view: the table and the chart over the same rows,
// columns wide enough for every value, collapsing in either, finding,
// zooming, and the layout remembered per user.
#include "formatsfileaccess.h"
#include "ganttchartwidget.h"
#include "ganttview.h"
#include "outlinemodel.h"
#include "outputoptionsdialog.h"
#include "planwindow.h"
#include "projectworkingtime.h"
#include "scriptedwindowdialogs.h"
#include "tasktablemodel.h"
#include "testsupport.h"

#include <QApplication>
#include <QDateEdit>
#include <QRadioButton>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTest>

using namespace planhost;

namespace {

// Plan files kept in memory.
class MemoryFiles : public PlanFileAccess
{
public:
    Project read(const QString &path) override { return files.value(path); }
    void write(const Project &, const QString &) override {}
    QHash<QString, Project> files;
};

// Phases of ten tasks each, every task linked to the one before.
Project phasedPlan(int phases, const QString &longName = {})
{
    Project project;
    const QDateTime start(QDate(2026, 3, 2), QTime(8, 0));
    for (int phase = 0; phase < phases; ++phase) {
        Task &summary = project.addTask(QStringLiteral("Phase %1").arg(phase + 1));
        summary.start = start.addDays(phase * 7);
        summary.finish = start.addDays(phase * 7 + 9);
        project.setOutlineLevel(project.taskCount() - 1, 1);
        for (int i = 0; i < 10; ++i) {
            Task &task = project.addTask(QStringLiteral("Work %1.%2").arg(phase + 1).arg(i + 1));
            task.start = start.addDays(phase * 7 + i / 2);
            task.finish = task.start.addSecs(9 * 3600);
            project.setOutlineLevel(project.taskCount() - 1, 2);
        }
    }
    if (!longName.isEmpty())
        project.taskAt(project.taskCount() - 1).name = longName;
    project.updateSummaryFlags();
    return project;
}

} // namespace

class TestGanttView : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyValueShowsWhole();
    void collapsingHidesRowsInTableAndChart();
    void chartFollowsTableScrollAndSelection();
    void findRevealsTaskInCollapsedSummary();
    void zoomShortcuts();
    void layoutIsRemembered();
    void chartMarksWhatTheTableMarks();
    void shadingFollowsThePlansCalendar();
    void outputChoicesAreIndependent();

private:
    PlanWindow *openWindow(const Project &project);
    MemoryFiles *m_files = nullptr;
    PlanSession *m_session = nullptr;
    ScriptedWindowDialogs *m_dialogs = nullptr;
    QList<PlanWindow *> m_windows;
};

void TestGanttView::init()
{
    // Each case starts from no remembered layout.
    QFile::remove(GanttView::settingsPath());
    m_files = new MemoryFiles;
    m_session = new PlanSession(*m_files);
    m_dialogs = new ScriptedWindowDialogs;
}

void TestGanttView::cleanup()
{
    qDeleteAll(m_windows);
    m_windows.clear();
    delete m_session;
    delete m_dialogs;
    delete m_files;
}

PlanWindow *TestGanttView::openWindow(const Project &project)
{
    const QString path = QStringLiteral("/plans/%1.xml").arg(m_windows.size());
    m_files->files.insert(path, project);
    const int id = m_session->openFile(path, false).id;
    auto *window = new PlanWindow(*m_session, id, *m_dialogs);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_windows.append(window);
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("the window was not shown");
    return window;
}

void TestGanttView::everyValueShowsWhole()
{
    // IDs in the ten thousands and a long name far down the table.
    const QString longName = QStringLiteral("Commission the second cooling loop and hand it over to operations");
    PlanWindow *window = openWindow(phasedPlan(1200, longName));
    QTableView *table = window->table();
    QHeaderView *header = table->horizontalHeader();
    const QFontMetrics metrics(table->font());
    QVERIFY(header->sectionSize(TaskTableModel::Id) >= metrics.horizontalAdvance(QStringLiteral("13200")) + 6);
    QVERIFY(header->sectionSize(TaskTableModel::Name) >= metrics.horizontalAdvance(longName) + 16 + 6);
    QCOMPARE(header->sectionResizeMode(TaskTableModel::Name), QHeaderView::Interactive);
    // What a cell would be cut to is what it shows.
    const int last = table->model()->rowCount() - 1;
    const QString id = table->model()->index(last, TaskTableModel::Id).data().toString();
    QCOMPARE(id, QStringLiteral("13200"));
    QCOMPARE(metrics.elidedText(id, Qt::ElideRight, header->sectionSize(TaskTableModel::Id) - 8), id);
    const QString start = table->model()->index(last, TaskTableModel::Start).data().toString();
    QCOMPARE(metrics.elidedText(start, Qt::ElideRight, header->sectionSize(TaskTableModel::Start) - 8), start);
}

void TestGanttView::collapsingHidesRowsInTableAndChart()
{
    PlanWindow *window = openWindow(phasedPlan(3));
    GanttView *view = window->view();
    QTableView *table = window->table();
    QCOMPARE(table->model()->rowCount(), 33);
    table->selectRow(12); // Work 2.1, under phase 2
    QVERIFY(!view->chart()->viewportBar(12).isNull());

    view->outline()->setCollapsed(0, true);
    QCOMPARE(table->model()->rowCount(), 23);
    QCOMPARE(view->outline()->taskRow(1), 11);
    // The selected task stays selected on its new row, and its bar moves up with it.
    QCOMPARE(table->selectionModel()->selectedRows().value(0).row(), 2);
    const QRectF movedBar = view->chart()->viewportBar(2);
    QVERIFY(movedBar.top() > view->chart()->viewportY(2) && movedBar.bottom() < view->chart()->viewportY(3));
    QCOMPARE(view->outline()->rows().shownRow(5), -1);

    // The arrow before a summary's name toggles it too.
    const QRect cell = table->visualRect(table->model()->index(0, TaskTableModel::Name));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 3 + 8, cell.center().y()));
    QCOMPARE(table->model()->rowCount(), 33);

    view->outline()->collapseAll();
    QCOMPARE(table->model()->rowCount(), 3);
    view->outline()->expandAll();
    QCOMPARE(table->model()->rowCount(), 33);

    // The keypad's "-" and "+" on a summary collapse and expand it.
    table->setCurrentIndex(table->model()->index(0, TaskTableModel::Name));
    QTest::keyClick(table, Qt::Key_Minus, Qt::KeypadModifier);
    QCOMPARE(table->model()->rowCount(), 23);
    QTest::keyClick(table, Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(table->model()->rowCount(), 33);
}

void TestGanttView::chartFollowsTableScrollAndSelection()
{
    PlanWindow *window = openWindow(phasedPlan(40));
    GanttView *view = window->view();
    QTableView *table = window->table();
    const double before = view->chart()->viewportY(100);
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->value() + 5 * table->verticalHeader()->defaultSectionSize());
    QCOMPARE(view->chart()->viewportY(100), before - 5 * table->verticalHeader()->defaultSectionSize());
    // Rows of the table and the chart line up.
    QCOMPARE(int(view->chart()->viewportY(100)), table->rowViewportPosition(100));
    // A click on a row of the chart selects that row in the table.
    const int row = table->rowAt(table->viewport()->height() / 2);
    QTest::mouseClick(view->chart()->viewport(), Qt::LeftButton, {},
                      QPoint(10, int(view->chart()->viewportY(row)) + 3));
    QCOMPARE(table->currentIndex().row(), row);
    // The chart marks the selected row.
    const QImage shot = view->chart()->viewport()->grab().toImage();
    QCOMPARE(shot.pixelColor(3, int(view->chart()->viewportY(row)) + 2), view->chart()->style().selection);
    QVERIFY(shot.pixelColor(3, int(view->chart()->viewportY(row + 1)) + 2) != view->chart()->style().selection);
}

void TestGanttView::findRevealsTaskInCollapsedSummary()
{
    PlanWindow *window = openWindow(phasedPlan(5));
    GanttView *view = window->view();
    view->outline()->collapseAll();
    QCOMPARE(window->table()->model()->rowCount(), 5);
    // A table narrower than its columns: the ID column stays in view.
    window->resize(900, 500);
    QSplitter *split = window->findChild<QSplitter *>();
    QVERIFY(split);
    split->setSizes({220, 680});
    QCoreApplication::processEvents();
    QVERIFY(window->table()->horizontalScrollBar()->maximum() > 0);
    QCOMPARE(window->table()->horizontalScrollBar()->value(), 0);
    const int found = view->find(QStringLiteral("work 4.3"));
    QCOMPARE(window->table()->horizontalScrollBar()->value(), 0);
    QCOMPARE(found, 3 * 11 + 3);
    QCOMPARE(view->currentTaskRow(), found);
    QCOMPARE(window->table()->model()->rowCount(), 15);
    QCOMPARE(view->find(QStringLiteral("no such task")), -1);
    QCOMPARE(view->currentTaskRow(), found);
}

void TestGanttView::zoomShortcuts()
{
    PlanWindow *window = openWindow(phasedPlan(2));
    GanttChartWidget *chart = window->view()->chart();
    const double start = chart->pixelsPerDay();
    QTest::keyClick(window, Qt::Key_Plus, Qt::ControlModifier);
    QVERIFY(chart->pixelsPerDay() > start);
    QTest::keyClick(window, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Minus, Qt::ControlModifier);
    QVERIFY(chart->pixelsPerDay() < start);
    // Fitting shows the whole plan in the chart's width.
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    const ChartRows &rows = window->view()->outline()->rows();
    QVERIFY(chart->viewportX(rows.planStart()) >= 0);
    QVERIFY(chart->viewportX(rows.planFinish()) <= chart->viewport()->width());
    QVERIFY(chart->viewportX(rows.planFinish()) - chart->viewportX(rows.planStart()) > chart->viewport()->width() / 2);
}

void TestGanttView::layoutIsRemembered()
{
    QVERIFY(GanttView::settingsPath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    PlanWindow *first = openWindow(phasedPlan(2));
    QHeaderView *header = first->table()->horizontalHeader();
    header->resizeSection(TaskTableModel::Duration, 211);
    header->setSectionHidden(TaskTableModel::Predecessors, true);
    header->moveSection(header->visualIndex(TaskTableModel::Finish), 1);
    first->view()->chart()->setPixelsPerDay(72);
    // The hidden column is saved through the header's menu; here, by the next change.
    first->view()->splitter()->setSizes({500, 700});
    emit first->view()->splitter()->splitterMoved(500, 1);

    PlanWindow *second = openWindow(phasedPlan(3));
    QHeaderView *again = second->table()->horizontalHeader();
    QCOMPARE(again->sectionSize(TaskTableModel::Duration), 211);
    QVERIFY(again->isSectionHidden(TaskTableModel::Predecessors));
    QCOMPARE(again->visualIndex(TaskTableModel::Finish), 1);
    QCOMPARE(second->view()->chart()->pixelsPerDay(), 72.0);
    // Columns the user did not size still follow their values.
    QVERIFY(again->sectionSize(TaskTableModel::Name) >= QFontMetrics(second->table()->font()).horizontalAdvance(QStringLiteral("Work 3.10")));
}

// A successor that starts before its predecessor finishes is marked in the
// chart with the same reason the table gives; its predecessor is not.
void TestGanttView::chartMarksWhatTheTableMarks()
{
    Project project;
    const QDateTime monday(QDate(2026, 3, 2), QTime(8, 0));
    project.addTask(QStringLiteral("Pour"));
    project.taskAt(0).start = monday;
    project.taskAt(0).finish = monday.addDays(2).addSecs(9 * 3600);
    project.addTask(QStringLiteral("Cure"));
    project.taskAt(1).start = monday;
    project.taskAt(1).finish = monday.addSecs(9 * 3600);
    project.setPredecessorsText(1, QStringLiteral("1"));
    PlanWindow *window = openWindow(project);

    const QString reason = window->model()->conflictText(1);
    QVERIFY(!reason.isEmpty());
    QVERIFY(window->model()->conflictText(0).isEmpty());
    QVERIFY2(window->view()->chart()->toolTipText(1).contains(reason.toHtmlEscaped()),
             qPrintable(window->view()->chart()->toolTipText(1)));
    QVERIFY(!window->view()->chart()->toolTipText(0).contains(QLatin1String("color:#c00")));
}

// A holiday of the plan's calendar (Wednesday 4 March 2026) is shaded as a
// whole: the non-working time runs from Tuesday's end of work to Thursday's
// start; lunch and nights on the other days stay as the week says. Asked
// from Tuesday to Friday midnight: every stretch that overlaps, whole.
void TestGanttView::shadingFollowsThePlansCalendar()
{
    Project project;
    Calendar calendar = Calendar::standard(1);
    CalendarException holiday;
    holiday.from = holiday.to = QDate(2026, 3, 4);
    calendar.exceptions << holiday;
    project.setCalendars({calendar});
    project.setCalendarUid(1);
    const ProjectWorkingTime workingTime(project);

    const auto seconds = [](int day, int hour) {
        return QDateTime(QDate(2026, 3, day), QTime(hour, 0), Qt::UTC).toSecsSinceEpoch();
    };
    QList<QPair<qint64, qint64>> gaps;
    workingTime.nonWorkingTime(seconds(3, 0), seconds(6, 0), 0, [&](qint64 from, qint64 to) { gaps.append({from, to}); });
    const QList<QPair<qint64, qint64>> expected{
        {seconds(2, 17), seconds(3, 8)}, {seconds(3, 12), seconds(3, 13)}, {seconds(3, 17), seconds(5, 8)},
        {seconds(5, 12), seconds(5, 13)}, {seconds(5, 17), seconds(6, 8)}};
    QCOMPARE(gaps, expected);
}

// Dates, rows and scale are three choices: picking one leaves the others.
void TestGanttView::outputChoicesAreIndependent()
{
    ChartExportOptions start;
    start.rows = ChartExportOptions::Rows::All;
    start.scale = ChartExportOptions::Scale::FitToPageWidth;
    OutputOptionsDialog dialog(start, QDate(2026, 3, 2), QDate(2026, 3, 20), QStringLiteral("Print"));
    QCOMPARE(dialog.options().from, ChartRows::NoTime);

    dialog.toEdit()->setDate(QDate(2026, 3, 10)); // a date picks the range
    QVERIFY(dialog.betweenButton()->isChecked());
    dialog.shownRowsButton()->click();
    dialog.actualSizeButton()->click();
    QVERIFY(dialog.betweenButton()->isChecked());
    QVERIFY(dialog.shownRowsButton()->isChecked());
    const ChartExportOptions chosen = dialog.options();
    QCOMPARE(chosen.from, wallSeconds(QDateTime(QDate(2026, 3, 2), QTime(0, 0))));
    QCOMPARE(chosen.to, wallSeconds(QDateTime(QDate(2026, 3, 11), QTime(0, 0))));
    QCOMPARE(chosen.rows, ChartExportOptions::Rows::Expanded);
    QCOMPARE(chosen.scale, ChartExportOptions::Scale::ActualSize);

    dialog.wholePlanButton()->click();
    dialog.allRowsButton()->click();
    QCOMPARE(dialog.options().from, ChartRows::NoTime);
    QCOMPARE(dialog.options().rows, ChartExportOptions::Rows::All);
    QCOMPARE(dialog.options().scale, ChartExportOptions::Scale::ActualSize);
}

QTEST_MAIN(TestGanttView)
#include "test_ganttview.moc"
