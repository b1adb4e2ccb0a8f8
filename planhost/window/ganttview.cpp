/*
 * Builds the task view: a splitter with the task table on the left and the Gantt chart on the
 * right, and a find bar beneath them. The table shows an OutlineModel wrapped around the
 * TaskTableModel, and the chart shares that outline and the table's scrolling. Column widths
 * follow the column values through ColumnWidths unless the user has sized a column. Column order
 * and visibility, inserted columns, user-sized columns, the splitter and the zoom are saved to an
 * INI file and restored on construction. Printing, preview and export each ask for output options
 * and build a ChartDocument from the project and outline rows; a Failure thrown while output is
 * produced is shown in a message box.
 */
#include "ganttview.h"

#include "columnchooser.h"
#include "columnwidths.h"
#include "failure.h"
#include "ganttchartwidget.h"
#include "outlinemodel.h"
#include "outlinenamedelegate.h"
#include "outputoptionsdialog.h"
#include "savetarget.h"
#include "tasktablemodel.h"

#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace planhost {

namespace {

const char LayoutGroup[] = "GanttView";
// Added to the widest value of a column to get its width.
constexpr int CellPadding = 14;

// Outline keys in the table: the keypad's "-" collapses the current
// summary, its "+" expands it. Typed elsewhere, "+" and "-" begin a cell's
// text as any other character does ("-3d", "+Extra review").
class OutlineKeys : public QObject
{
public:
    // Parented to the view, which owns it. Keypad "+" and "-" act only with the keypad modifier
    // alone, on a current row that has children; every other key passes on to the table.
    OutlineKeys(GanttView *view) : QObject(view), m_view(view) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *press = static_cast<QKeyEvent *>(event);
        const int key = press->key();
        const int row = m_view->currentTaskRow();
        if (row < 0 || (key != Qt::Key_Minus && key != Qt::Key_Plus) || press->modifiers() != Qt::KeypadModifier
            || !m_view->outline()->rows().hasChildren(row))
            return false;
        m_view->outline()->setCollapsed(row, key == Qt::Key_Minus);
        return true;
    }

private:
    GanttView *m_view;
};

QSettings layoutSettings()
{
    // Opened afresh on each save and restore. The file and its group are the same for every
    // project, so the layout follows the user rather than the plan.
    return QSettings(GanttView::settingsPath(), QSettings::IniFormat);
}

} // namespace

QString GanttView::settingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/planhost/view.ini");
}

// The outline reads the project through project(), so it always sees the session's current copy.
GanttView::GanttView(QTableView *table, TaskTableModel *model, PlanSession &session, int projectId, QWidget *parent)
    : QWidget(parent), m_session(session), m_projectId(projectId), m_table(table), m_model(model),
      m_outline(new OutlineModel(model, [this] { return project(); }, this)),
      m_splitter(new QSplitter(Qt::Horizontal, this))
{
    const QFontMetrics metrics(m_table->font());
    // Owned by the view and deleted in its destructor.
    m_widths = new ColumnWidths(m_table->font(), OutlineNameDelegate::IndentPerLevel, OutlineNameDelegate::MarkWidth + 4);
    m_table->setModel(m_outline);
    m_table->setItemDelegateForColumn(TaskTableModel::Name, new OutlineNameDelegate(m_outline, m_table));
    // The chart uses the table's scroll value as a pixel offset, so the table must scroll per
    // pixel.
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The chart reads this row height and the header height in its constructor, so both must be
    // set before it is created.
    m_table->verticalHeader()->setDefaultSectionSize(metrics.height() + 8);
    QHeaderView *header = m_table->horizontalHeader();
    // Two text lines tall; the chart splits this height into two timescale tiers.
    header->setFixedHeight(2 * (metrics.height() + 6));
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionsMovable(true);
    header->setStretchLastSection(false);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    header->setTextElideMode(Qt::ElideRight);
    m_table->installEventFilter(new OutlineKeys(this));

    m_chart = new GanttChartWidget(m_outline, m_table, m_splitter);
    m_splitter->addWidget(m_table);
    m_splitter->addWidget(m_chart);
    // On resize, the chart takes the change in width and the table keeps its own.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(false);

    // The find bar under both, shown by Ctrl+F.
    m_findBar = new QWidget(this);
    auto *findLayout = new QHBoxLayout(m_findBar);
    findLayout->setContentsMargins(6, 2, 6, 2);
    findLayout->addWidget(new QLabel(tr("Find task:"), m_findBar));
    m_findText = new QLineEdit(m_findBar);
    m_findText->setClearButtonEnabled(true);
    m_findText->setPlaceholderText(tr("part of a task name"));
    findLayout->addWidget(m_findText, 1);
    auto *previous = new QToolButton(m_findBar);
    previous->setText(tr("Previous"));
    auto *next = new QToolButton(m_findBar);
    next->setText(tr("Next"));
    findLayout->addWidget(previous);
    findLayout->addWidget(next);
    m_findStatus = new QLabel(m_findBar);
    findLayout->addWidget(m_findStatus, 1);
    auto *closeFind = new QToolButton(m_findBar);
    closeFind->setText(QStringLiteral("✕"));
    closeFind->setAutoRaise(true);
    findLayout->addWidget(closeFind);
    m_findBar->hide();
    connect(m_findText, &QLineEdit::returnPressed, this, [this] { findFromBar(true); });
    connect(next, &QToolButton::clicked, this, [this] { findFromBar(true); });
    connect(previous, &QToolButton::clicked, this, [this] { findFromBar(false); });
    connect(closeFind, &QToolButton::clicked, m_findBar, &QWidget::hide);
    auto *escape = new QAction(m_findBar);
    escape->setShortcut(Qt::Key_Escape);
    // Escape closes the bar only while focus is inside it.
    escape->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QAction::triggered, this, [this] {
        m_findBar->hide();
        m_table->setFocus();
    });
    m_findBar->addAction(escape);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(m_findBar);

    // The header's context menu hides and shows columns.
    connect(header, &QHeaderView::customContextMenuRequested, this, [this, header](const QPoint &at) {
        QMenu menu(this);
        // The Name column's entry is disabled, so it cannot be hidden. Each toggle saves the
        // layout at once.
        for (int column = 0; column < TaskTableModel::ColumnCount; ++column) {
            QAction *action = menu.addAction(m_model->headerData(column, Qt::Horizontal).toString());
            action->setCheckable(true);
            action->setChecked(!header->isSectionHidden(column));
            action->setEnabled(column != TaskTableModel::Name);
            connect(action, &QAction::toggled, this, [this, header, column](bool shown) {
                header->setSectionHidden(column, !shown);
                saveLayout();
            });
        }
        menu.addSeparator();
        menu.addAction(tr("&Insert Column..."), this, &GanttView::chooseColumn);
        const int clicked = header->logicalIndexAt(at);
        // Removal is offered only for an inserted column, the one under the mouse.
        if (m_model->fieldOfColumn(clicked)) {
            menu.addAction(tr("&Remove Column \"%1\"").arg(m_model->headerData(clicked, Qt::Horizontal).toString()),
                           this, [this, clicked] { removeColumn(clicked); });
        }
        menu.addSeparator();
        menu.addAction(tr("Fit Columns to Contents"), this, [this] {
            // Forgets every user size so that all columns follow their values again.
            m_userSized.clear();
            fitColumns();
            saveLayout();
        });
        menu.exec(header->mapToGlobal(at));
    });
    // Code sets m_sizingColumns while it resizes columns, so only resizes by the user are recorded
    // here.
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
        if (!m_sizingColumns) {
            m_userSized.insert(column);
            saveLayout();
        }
    });
    connect(header, &QHeaderView::sectionMoved, this, [this] { saveLayout(); });
    // splitterMoved comes only from dragging, so from then on the splitter is no longer placed by
    // code.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        m_splitterPlaced = true;
        saveLayout();
    });
    connect(m_chart, &GanttChartWidget::zoomChanged, this, [this] { saveLayout(); });
    // A growing plan (a join) is looked at from where it was last time.
    connect(m_model, &TaskTableModel::refreshed, this, [this] { updateColumnWidths(false); });

    // Widths from the values come first, then the saved layout overrides them.
    updateColumnWidths(true);
    restoreLayout();
}

GanttView::~GanttView()
{
    delete m_widths;
}

// When the session no longer holds the project, a static empty Project is returned, so callers can
// always dereference the result.
const Project *GanttView::project() const
{
    static const Project none;
    const OpenProject *open = m_session.find(m_projectId);
    return open ? &open->project : &none;
}

void GanttView::updateColumnWidths(bool allRows)
{
    const Project &plan = *project();
    // Rows near the last end may have been filled in since they were seen.
    m_widths->update(plan, allRows || plan.taskCount() < m_widths->rowsTaken() ? 0 : m_widths->rowsTaken() - 16);
    QHeaderView *header = m_table->horizontalHeader();
    const QFontMetrics headerMetrics(header->font());
    m_sizingColumns = true;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (m_userSized.contains(column))
            continue;
        // A column is at least as wide as its title plus 20 px.
        const int title = headerMetrics.horizontalAdvance(m_model->headerData(column, Qt::Horizontal).toString()) + 20;
        // Inserted columns are as wide as their title or a short value.
        const int values = column < TaskTableModel::ColumnCount ? m_widths->width(column) + CellPadding : 90;
        const int width = std::max(title, values);
        // Hidden columns keep their size, and a column already at the right width is not touched.
        if (header->sectionSize(column) != width && !header->isSectionHidden(column))
            header->resizeSection(column, width);
    }
    m_sizingColumns = false;
    // Until the user moves the splitter, the table keeps room for its columns.
    if (!m_splitterPlaced)
        placeSplitter();
}

void GanttView::fitColumns()
{
    updateColumnWidths(true);
}

void GanttView::saveLayout() const
{
    QSettings settings = layoutSettings();
    settings.beginGroup(QLatin1String(LayoutGroup));
    // While project columns are shown, the column state is not saved, so that project's columns do
    // not become the user's saved layout.
    if (m_projectColumns.isEmpty()) {
        settings.setValue(QStringLiteral("insertedColumns"), m_model->insertedColumns());
        settings.setValue(QStringLiteral("columns"), m_table->horizontalHeader()->saveState());
        QList<QVariant> userSized;
        for (int column : m_userSized)
            userSized.append(column);
        settings.setValue(QStringLiteral("userSizedColumns"), userSized);
    }
    // The splitter is saved only after the user has placed it; the zoom is saved every time.
    if (m_splitterPlaced)
        settings.setValue(QStringLiteral("splitter"), m_splitter->saveState());
    settings.setValue(QStringLiteral("pixelsPerDay"), m_chart->pixelsPerDay());
}

void GanttView::restoreLayout()
{
    QSettings settings = layoutSettings();
    settings.beginGroup(QLatin1String(LayoutGroup));
    for (const QVariant &column : settings.value(QStringLiteral("userSizedColumns")).toList())
        m_userSized.insert(column.toInt());
    // Guards the restore so the header's resize signals do not mark columns as user sized.
    m_sizingColumns = true;
    // The columns first, so that the header's saved state has its sections.
    const QStringList inserted = settings.value(QStringLiteral("insertedColumns")).toStringList();
    if (!inserted.isEmpty())
        m_model->setInsertedColumns(inserted);
    const QByteArray columns = settings.value(QStringLiteral("columns")).toByteArray();
    if (!columns.isEmpty())
        m_table->horizontalHeader()->restoreState(columns);
    // A saved state that hid Name is overridden, because Name cannot be hidden.
    m_table->horizontalHeader()->setSectionHidden(TaskTableModel::Name, false);
    m_sizingColumns = false;
    // Columns the user did not size follow their values again.
    updateColumnWidths(false);
    const QByteArray splitter = settings.value(QStringLiteral("splitter")).toByteArray();
    // A missing or unreadable splitter state leaves the split to placeSplitter.
    m_splitterPlaced = !splitter.isEmpty() && m_splitter->restoreState(splitter);
    if (!m_splitterPlaced)
        placeSplitter();
    // 0 means no zoom was saved. Anchor 0 keeps the moment at the chart's left edge.
    const double pixelsPerDay = settings.value(QStringLiteral("pixelsPerDay"), 0.0).toDouble();
    if (pixelsPerDay > 0)
        m_chart->setPixelsPerDay(pixelsPerDay, 0);
}

// Opened without blocking and deleted when closed; the column is inserted only if the dialog is
// accepted.
void GanttView::chooseColumn()
{
    auto *chooser = new ColumnChooser(*project(), m_model->insertedColumns(), this);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    connect(chooser, &QDialog::accepted, this, [this, chooser] { insertColumn(chooser->fieldName()); });
    chooser->open();
}

void GanttView::insertColumn(const QString &fieldName)
{
    // A negative column means nothing was inserted.
    const int column = m_model->insertColumn(fieldName);
    if (column < 0)
        return;
    updateColumnWidths(false);
    // Scrolls sideways to the new column on the current row, or on row 0 when there is none.
    m_table->scrollTo(m_table->model()->index(std::max(m_table->currentIndex().row(), 0), column));
    saveLayout();
}

// A field already inserted is skipped. The field is recorded in m_projectColumns, which stops
// saveLayout from storing the column state; the layout is not saved here.
void GanttView::showProjectColumn(const QString &fieldName)
{
    if (m_model->insertedColumns().contains(fieldName))
        return;
    m_projectColumns << fieldName;
    m_model->insertColumn(fieldName);
    updateColumnWidths(false);
}

// Only inserted columns can be removed; their user size is forgotten.
void GanttView::removeColumn(int column)
{
    if (!m_model->fieldOfColumn(column))
        return;
    m_userSized.remove(column);
    m_model->removeInsertedColumn(column);
    saveLayout();
}

void GanttView::placeSplitter()
{
    // The table shows its first five columns, the chart takes the rest.
    QHeaderView *header = m_table->horizontalHeader();
    // Sums the scroll bar, the frames and the first five visible columns in visual order.
    int tableWidth = m_table->verticalScrollBar()->sizeHint().width() + 2 * m_table->frameWidth();
    for (int visual = 0, shown = 0; visual < header->count() && shown < 5; ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column)) {
            tableWidth += header->sectionSize(column);
            ++shown;
        }
    }
    // Before the splitter has a real width, 1000 px is assumed. The table gets between 300 px and
    // half of the total: 520 px of columns in a 1400 px splitter gives 520 and 880, and 900 px
    // gives 700 and 700.
    const int total = std::max(m_splitter->width(), 1000);
    m_splitter->setSizes({std::clamp(tableWidth, 300, total / 2), total - std::clamp(tableWidth, 300, total / 2)});
}

int GanttView::currentTaskRow() const
{
    const QModelIndex current = m_table->currentIndex();
    // Maps the current shown row to its task row; -1 when there is no current index.
    return current.isValid() ? m_outline->taskRow(current.row()) : -1;
}

void GanttView::showTask(int taskRow)
{
    m_outline->reveal(taskRow);
    // A negative row means the task is still not shown, and nothing changes.
    const int row = m_outline->rowOfTask(taskRow);
    if (row < 0)
        return;
    const QModelIndex index = m_outline->index(row, TaskTableModel::Name);
    m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Centred on the row, but not across: the table moves sideways only
    // when the name would be out of view.
    const int across = m_table->horizontalScrollBar()->value();
    m_table->scrollTo(index, QAbstractItemView::PositionAtCenter);
    m_table->horizontalScrollBar()->setValue(across);
    m_table->scrollTo(index, QAbstractItemView::EnsureVisible);
    m_chart->scrollToRow(row);
}

int GanttView::find(const QString &text, bool forward)
{
    const Project &plan = *project();
    // The search covers task rows up to the smaller of the plan's task count and the model's row
    // count. Blank tasks are skipped, and names match case-insensitively.
    const int count = std::min(plan.taskCount(), m_model->rowCount());
    if (text.isEmpty() || count == 0)
        return -1;
    const int start = currentTaskRow();
    for (int step = 1; step <= count; ++step) {
        // Steps from the current task and wraps around. With 10 tasks and start 8 going forward,
        // the steps give 9, then 0. With no current task, forward begins at 0 and backward at
        // count - 1. The last step lands on the start itself, so the current task is checked last.
        const int row = ((start < 0 ? (forward ? -1 : count) : start) + (forward ? step : -step) % count + count) % count;
        const Task &task = plan.task(row);
        if (!task.blank && task.name.contains(text, Qt::CaseInsensitive)) {
            showTask(row);
            return row;
        }
    }
    return -1;
}

void GanttView::showFindBar()
{
    m_findBar->show();
    m_findText->setFocus();
    m_findText->selectAll();
}

void GanttView::findFromBar(bool forward)
{
    const int row = find(m_findText->text(), forward);
    // The status is cleared when a match is found or the text is empty; otherwise it says that no
    // task name holds the text.
    m_findStatus->setText(row >= 0 || m_findText->text().isEmpty()
                              ? QString()
                              : tr("No task name holds \"%1\".").arg(m_findText->text()));
}

ChartExportOptions GanttView::defaultExportOptions() const
{
    ChartExportOptions options;
    // Output starts at the chart's current zoom.
    options.pixelsPerDay = m_chart->pixelsPerDay();
    return options;
}

void GanttView::setConflictReason(ConflictReason reason)
{
    m_conflictReason = std::move(reason);
    m_chart->setConflictReason(m_conflictReason);
}

void GanttView::setCalendar(const WorkingTimeCalendar *calendar)
{
    m_chart->setCalendar(calendar);
}

std::unique_ptr<ChartDocument> GanttView::chartDocument(const ChartExportOptions &options) const
{
    // Built from the outline's rows, so collapsed summaries print as they are shown.
    auto document = std::make_unique<ChartDocument>(*project(), m_outline->rows(), options);
    document->setConflictReason(m_conflictReason);
    return document;
}

void GanttView::exportChart(const QString &path, const ChartExportOptions &options) const
{
    planhost::exportChart(*chartDocument(options), path);
}

bool GanttView::askOutputOptions(ChartExportOptions &options, const QString &title)
{
    const ChartRows &rows = m_outline->rows();
    // The dialog's date range defaults to today when the plan has no start, and its finish
    // defaults to the start when there is no finish.
    const QDate planStart = rows.planStart() != ChartRows::NoTime ? fromWallSeconds(rows.planStart()).date() : QDate::currentDate();
    const QDate planFinish = rows.planFinish() != ChartRows::NoTime ? fromWallSeconds(rows.planFinish()).date() : planStart;
    OutputOptionsDialog dialog(options, planStart, planFinish, title, this);
    // Cancelling returns false and leaves the options as they were.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    options = dialog.options();
    return true;
}

void GanttView::printPreview()
{
    ChartExportOptions options = defaultExportOptions();
    if (!askOutputOptions(options, tr("Print Preview")))
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, this);
    // Each paint request builds a new document from the captured options.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this, options](QPrinter *target) {
        try {
            chartDocument(options)->print(*target);
        } catch (const vantor::Failure &failure) {
            QMessageBox::warning(this, tr("Print Preview"), failure.description());
        }
    });
    preview.exec();
}

void GanttView::print()
{
    ChartExportOptions options = defaultExportOptions();
    if (!askOutputOptions(options, tr("Print")))
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        chartDocument(options)->print(printer);
    } catch (const vantor::Failure &failure) {
        QMessageBox::warning(this, tr("Print"), failure.description());
    }
}

void GanttView::exportWithDialog()
{
    const OpenProject *open = m_session.find(m_projectId);
    // Suggests a PDF name in the home folder, from the project's display name or "plan" when the
    // project is gone. The path is asked for before the output options.
    const QString suggested = QDir::home().filePath(
        SaveTarget::suggestedName(open ? open->displayName : QStringLiteral("plan"), QStringLiteral("pdf")));
    const QString path = QFileDialog::getSaveFileName(this, tr("Export Chart"), suggested,
                                                      tr("PDF document (*.pdf);;PNG picture (*.png);;SVG drawing (*.svg)"));
    if (path.isEmpty())
        return;
    ChartExportOptions options = defaultExportOptions();
    if (!askOutputOptions(options, tr("Export Chart")))
        return;
    try {
        exportChart(path, options);
    } catch (const vantor::Failure &failure) {
        QMessageBox::warning(this, tr("Export Chart"), failure.description());
    }
}

void GanttView::addFileActions(QMenu *file)
{
    file->addAction(tr("Print Pre&view..."), this, &GanttView::printPreview);
    file->addAction(tr("&Print..."), QKeySequence::Print, this, &GanttView::print);
    file->addAction(tr("&Export Chart..."), QKeySequence(Qt::CTRL | Qt::Key_E), this, &GanttView::exportWithDialog);
}

QMenu *GanttView::addViewMenu(QMenuBar *menuBar)
{
    QMenu *view = menuBar->addMenu(tr("&View"));
    QAction *zoomIn = view->addAction(tr("Zoom &In"), m_chart, &GanttChartWidget::zoomIn);
    zoomIn->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    view->addAction(tr("Zoom &Out"), QKeySequence::ZoomOut, m_chart, &GanttChartWidget::zoomOut);
    view->addAction(tr("Zoom to &Fit the Plan"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), m_chart,
                    &GanttChartWidget::zoomToFit);
    // The current index's row is already a shown row, which is what scrollToRow takes.
    view->addAction(tr("&Scroll to Task"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5), this, [this] {
        const QModelIndex current = m_table->currentIndex();
        if (current.isValid())
            m_chart->scrollToRow(current.row());
    });
    view->addSeparator();
    view->addAction(tr("&Expand Summary"), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Plus), this, [this] {
        if (currentTaskRow() >= 0)
            m_outline->setCollapsed(currentTaskRow(), false);
    });
    view->addAction(tr("&Collapse Summary"), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Minus), this, [this] {
        if (currentTaskRow() >= 0)
            m_outline->setCollapsed(currentTaskRow(), true);
    });
    view->addAction(tr("Expand &All"), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_A), m_outline, &OutlineModel::expandAll);
    view->addAction(tr("Co&llapse All"), m_outline, &OutlineModel::collapseAll);
    QMenu *levels = view->addMenu(tr("Show Outline &Level"));
    // Levels 1 to 9, each passed to showToLevel.
    for (int level = 1; level <= 9; ++level)
        levels->addAction(tr("Level %1").arg(level), this, [this, level] { m_outline->showToLevel(level); });
    view->addSeparator();
    view->addAction(tr("&Find Task..."), QKeySequence::Find, this, &GanttView::showFindBar);
    view->addAction(tr("Find &Next"), QKeySequence::FindNext, this, [this] { findFromBar(true); });
    view->addAction(tr("Find &Previous"), QKeySequence::FindPrevious, this, [this] { findFromBar(false); });
    return view;
}

} // namespace planhost
