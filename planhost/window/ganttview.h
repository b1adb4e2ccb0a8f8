#pragma once

#include "chartdocument.h"
#include "plansession.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QSplitter;
class QTableView;

namespace planhost {

class ColumnWidths;
class GanttChartWidget;
class OutlineModel;
class TaskTableModel;

// planhost's main view of a project: the task table on the left and the
// Gantt chart on the right, sharing rows, selection and vertical scrolling,
// with a splitter between them; collapsing, zooming, finding, printing and
// exporting. The table's layout (column widths, order, hidden columns), the
// splitter and the zoom are remembered per user.
class GanttView : public QWidget
{
    Q_OBJECT
public:
    GanttView(QTableView *table, TaskTableModel *model, PlanSession &session, int projectId, QWidget *parent = nullptr);
    ~GanttView() override;

    QTableView *table() const { return m_table; }
    GanttChartWidget *chart() const { return m_chart; }
    OutlineModel *outline() const { return m_outline; }
    QSplitter *splitter() const { return m_splitter; }

    // The menus' commands.
    void addFileActions(QMenu *file);
    QMenu *addViewMenu(QMenuBar *menuBar);

    // The task slot of the current row, or -1.
    int currentTaskRow() const;
    // Selects a task slot's row (expanding the summaries above it) and
    // brings it and its bar into view.
    void showTask(int taskRow);
    // Finds the next (or previous) task after the current one whose name
    // holds the text; returns its slot or -1.
    int find(const QString &text, bool forward = true);
    // Writes the chart to a PDF, PNG or SVG file; throws vantor::Failure.
    void exportChart(const QString &path, const ChartExportOptions &options) const;
    // The options an export or printout starts from: the whole plan, all
    // rows, fitted to the page, at the chart's zoom.
    ChartExportOptions defaultExportOptions() const;

    // Why a task's dates contradict its links or constraints (empty: they
    // do not); the chart, printouts and exports mark the tasks it names.
    void setConflictReason(ConflictReason reason);
    // The working time shaded; nullptr: the standard calendar.
    void setCalendar(const WorkingTimeCalendar *calendar);

    // Column widths follow the widest value of each column unless the user
    // set a width; this sizes them again from every row.
    void fitColumns();

    // Opens the chooser of a catalogue field to insert as a table column.
    void chooseColumn();
    // Inserts the column of a catalogue field, or removes an inserted one; kept per user.
    void insertColumn(const QString &fieldName);
    void removeColumn(int column);
    // Shows the column of a field this project calls for (a joined plan's
    // "Source file"), not kept per user: while it is shown, the table's
    // columns are not saved as the user's.
    void showProjectColumn(const QString &fieldName);

    // The settings file layouts are kept in.
    static QString settingsPath();

private:
    void updateColumnWidths(bool allRows);
    void saveLayout() const;
    void placeSplitter();
    void restoreLayout();
    void showFindBar();
    void findFromBar(bool forward);
    void printPreview();
    void print();
    void exportWithDialog();
    bool askOutputOptions(ChartExportOptions &options, const QString &title);
    // Every printout, preview and export of the window is made here.
    std::unique_ptr<ChartDocument> chartDocument(const ChartExportOptions &options) const;
    const Project *project() const;

    PlanSession &m_session;
    int m_projectId;
    QTableView *m_table;
    TaskTableModel *m_model;
    OutlineModel *m_outline;
    GanttChartWidget *m_chart;
    QSplitter *m_splitter;
    ColumnWidths *m_widths;
    QWidget *m_findBar;
    QLineEdit *m_findText;
    QLabel *m_findStatus;
    // Columns whose width the user set.
    QSet<int> m_userSized;
    bool m_sizingColumns = false;
    QStringList m_projectColumns;
    bool m_splitterPlaced = false;
    ConflictReason m_conflictReason;
};

} // namespace planhost
