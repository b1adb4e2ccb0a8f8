/*
 * Builds and runs the window of one open project. The constructor creates the task table and the
 * Gantt chart over one TaskTableModel, and a resource sheet whose edits go through the same
 * TaskTableEditing editor, so both share one undo stack. It then builds the menus and follows the
 * session's signals for this project id to update the title, react to a join and close. Save, Save
 * As and closing look the project up in the session on each call and show vantor::Failure errors
 * through the WindowDialogs. The window owns the working-time calendar the chart draws from.
 */
#include "planwindow.h"

#include "failure.h"
#include "ganttview.h"
#include "passwordprompt.h"
#include "projectworkingtime.h"
#include "resourcesheetmodel.h"
#include "schedulemenu.h"
#include "savetarget.h"
#include "tasktableediting.h"
#include "tasktablemodel.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QUndoStack>

namespace planhost {

PlanWindow::PlanWindow(PlanSession &session, int projectId, WindowDialogs &dialogs, QWidget *parent)
    : QMainWindow(parent), m_session(session), m_projectId(projectId), m_dialogs(dialogs),
      m_table(new QTableView(this)), m_model(new TaskTableModel(session, projectId, this))
{
    // Closing deletes the window, and PlanWindows learns through destroyed that it is gone.
    setAttribute(Qt::WA_DeleteOnClose);
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setStretchLastSection(false);
    // Rows are the font's height plus 6 pixels; the resource sheet uses the same height.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_view = new GanttView(m_table, m_model, session, projectId, this);
    m_views = new QStackedWidget(this);
    m_views->addWidget(m_view);
    setCentralWidget(m_views);
    // The chart marks the tasks the table marks, for the same reasons.
    m_view->setConflictReason([model = m_model](int taskRow) { return model->conflictText(taskRow); });
    // Non-working time is shaded from the plan's own calendar.
    if (const OpenProject *open = session.find(projectId)) {
        try {
            // The calendar is owned here and only lent to the chart by pointer.
            m_workingTime = std::make_unique<ProjectWorkingTime>(open->project);
            m_view->setCalendar(m_workingTime.get());
        } catch (const vantor::Failure &) {
            // A calendar the schedule cannot use: the standard one is shaded.
        }
    }

    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&Open..."), QKeySequence::Open, this, &PlanWindow::openFile);
    file->addAction(tr("&Save"), QKeySequence::Save, this, &PlanWindow::save);
    file->addAction(tr("Save &As..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this, &PlanWindow::saveAs);
    file->addSeparator();
    // The chart adds its own file actions between the two separators.
    m_view->addFileActions(file);
    file->addSeparator();
    file->addAction(tr("&Close"), QKeySequence(Qt::CTRL | Qt::Key_W), this, &QWidget::close);

    m_editing = new TaskTableEditing(session, projectId, dialogs, m_table, m_model, m_view->outline(), this);
    m_editing->fillMenu(menuBar()->addMenu(tr("&Edit")));
    QMenu *insert = menuBar()->addMenu(tr("&Insert"));
    insert->addAction(m_editing->action(TaskTableEditing::InsertTask));
    insert->addAction(tr("&Column..."), m_view, &GanttView::chooseColumn);
    // The table has the keyboard from the start, on the first task's name.
    m_table->setFocus();
    // An empty project has no row 0, so the current index is set only when a row exists.
    if (m_model->rowCount() > 0)
        m_table->setCurrentIndex(m_table->model()->index(0, TaskTableModel::Name));
    // The resource sheet's edits go through the task table's editor: one undo for both views.
    m_resourceModel = new ResourceSheetModel(session, projectId, [this](int resource, const CatalogueField &field, const QString &text) {
        const CatalogueField *edited = &field;
        // Applied once the cell's editor has closed, so a refusal never interrupts it.
        QTimer::singleShot(0, this, [this, resource, edited, text] {
            try {
                m_editing->editor().setResourceField(resource, *edited, text);
            } catch (const vantor::Failure &failure) {
                // The message names the field, so the user knows which cell was refused.
                m_dialogs.showError(this, tr("%1: %2").arg(edited->name, failure.description()));
            }
        });
    }, this);
    m_resourceSheet = new QTableView(this);
    m_resourceSheet->setObjectName(QStringLiteral("resourceSheet"));
    m_resourceSheet->setModel(m_resourceModel);
    m_resourceSheet->setWordWrap(false);
    // Unlike the task table, the sheet edits in place on a double-click, on the edit key or on
    // typing.
    m_resourceSheet->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                     | QAbstractItemView::AnyKeyPressed);
    m_resourceSheet->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_resourceSheet->resizeColumnsToContents();
    m_views->addWidget(m_resourceSheet);
    // Every edit, undo or redo on the shared stack moves its index, so the sheet rereads its rows
    // even when the change came from the task table.
    connect(&m_editing->editor().undoStack(), &QUndoStack::indexChanged, m_resourceModel, &ResourceSheetModel::refresh);

    QMenu *viewMenu = m_view->addViewMenu(menuBar());
    m_viewChoice = new QActionGroup(this);
    QAction *gantt = new QAction(tr("&Gantt Chart"), m_viewChoice);
    QAction *sheet = new QAction(tr("&Resource Sheet"), m_viewChoice);
    gantt->setCheckable(true);
    sheet->setCheckable(true);
    gantt->setChecked(true);
    // Only the sheet action is connected: the group is exclusive, so checking Gantt unchecks the
    // sheet action, whose toggle calls showResourceSheet(false).
    connect(sheet, &QAction::toggled, this, &PlanWindow::showResourceSheet);
    // value(0) gives null for an empty menu, and inserting before null appends, so the two choices
    // still reach the menu.
    QAction *first = viewMenu->actions().value(0);
    viewMenu->insertActions(first, {gantt, sheet});
    viewMenu->insertSeparator(first);
    ScheduleMenu::add(this, session, projectId, m_editing->editor(), dialogs);
    // The session signals for every project; each window reacts only to its own id.
    connect(&session, &PlanSession::projectChanged, this, [this](int id) {
        if (id == m_projectId)
            updateTitle();
    });
    connect(&session, &PlanSession::joinEnded, this, [this](int id) {
        if (id == m_projectId)
            showJoinSummary();
    });
    connect(&session, &PlanSession::projectClosed, this, [this](int id) {
        if (id == m_projectId) {
            // Set before close(), so closeEvent does not offer to save a project the session has
            // already closed.
            m_closingWithoutAsking = true;
            close();
        }
    });
    updateTitle();
    // A joined plan says where each task came from, beside its values.
    showSourceFileColumn();
    resize(1280, 720);
}

// The members, m_workingTime among them, are destroyed before QObject deletes child widgets such
// as the chart, so the chart could otherwise hold a freed calendar in that interval.
PlanWindow::~PlanWindow()
{
    // The chart outlives this window's members: it must not keep the calendar.
    m_view->setCalendar(nullptr);
}

void PlanWindow::showResourceSheet(bool shown)
{
    // This keeps the View menu in step when the method is called directly. Checking the action
    // makes its toggle re-enter here once; the action is then already checked, so the chain stops.
    m_viewChoice->actions().at(shown ? 1 : 0)->setChecked(true);
    if (shown) {
        // The sheet is resized on each showing, so its columns fit the current values.
        m_resourceModel->refresh();
        m_resourceSheet->resizeColumnsToContents();
    }
    // The static_cast gives both branches one pointer type.
    m_views->setCurrentWidget(shown ? static_cast<QWidget *>(m_resourceSheet) : m_view);
    (shown ? static_cast<QWidget *>(m_resourceSheet) : m_table)->setFocus();
}

void PlanWindow::showSourceFileColumn()
{
    const OpenProject *open = m_session.find(m_projectId);
    if (!open)
        return;
    // An empty definition means the project holds no source-file field, so no column is added.
    const FieldValues definition = PlanMerge::sourceFileDefinition(open->project);
    if (!definition.isEmpty())
        m_view->showProjectColumn(definition.value("FieldName"));
}

void PlanWindow::showJoinSummary()
{
    const OpenProject *open = m_session.find(m_projectId);
    if (!open)
        return;
    // The joined plan brought its calendars along: the chart shades them.
    try {
        // The chart gets the new calendar before the old one is released, so it never points at a
        // freed one. If building fails, the old calendar stays in use.
        auto workingTime = std::make_unique<ProjectWorkingTime>(open->project);
        m_view->setCalendar(workingTime.get());
        m_workingTime = std::move(workingTime);
    } catch (const vantor::Failure &) {
    }
    showSourceFileColumn();
    if (open->joinSummary.isEmpty())
        return;
    // The dock is created once; later joins reuse it and only replace its text.
    if (!m_joinSummary) {
        auto *dock = new QDockWidget(tr("Join Summary"), this);
        dock->setObjectName(QStringLiteral("joinSummaryDock"));
        m_joinSummary = new QPlainTextEdit(dock);
        m_joinSummary->setObjectName(QStringLiteral("joinSummary"));
        m_joinSummary->setReadOnly(true);
        m_joinSummary->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        dock->setWidget(m_joinSummary);
        addDockWidget(Qt::BottomDockWidgetArea, dock);
        // The height in lines is the summary's lines plus 2, at most 10: 3 lines give 5 line
        // spacings, and 20 give 10.
        resizeDocks({dock}, {std::min(int(open->joinSummary.size()) + 2, 10) * m_joinSummary->fontMetrics().lineSpacing()}, Qt::Vertical);
    }
    m_joinSummary->setPlainText(open->joinSummary.join(QLatin1Char('\n')));
    // This shows the dock again if the user had closed it.
    m_joinSummary->parentWidget()->show();
}

void PlanWindow::updateTitle()
{
    const OpenProject *open = m_session.find(m_projectId);
    if (!open)
        return;
    // Qt turns [*] into a mark only while the window is marked modified.
    QString title = open->displayName + QStringLiteral("[*]");
    if (open->readOnly)
        title += QStringLiteral(" (read-only)");
    if (open->mayBeIncomplete)
        title += QStringLiteral(" (may be incomplete)");
    title += QStringLiteral(" - Planhost");
    // Every change to the project passes here, thousands a second during a
    // join; the window system hears only of a title that really changed.
    if (title != windowTitle())
        setWindowTitle(title);
    if (open->modified != isWindowModified())
        setWindowModified(open->modified);
    // An empty text removes the notice.
    showNotice(m_incompleteNotice, QStringLiteral("incompleteNotice"),
               open->mayBeIncomplete ? tr("The program that was building this project ended before it was done: "
                                          "the project may be incomplete.")
                                     : QString());
    // The schedule an edit could not keep calculated: the dates shown are
    // those from before it.
    showNotice(m_calculationNotice, QStringLiteral("calculationNotice"), open->calculationProblem);
}

void PlanWindow::openFile()
{
    // An empty path means the dialog was cancelled.
    const QString path = m_dialogs.askOpenPath(this);
    if (path.isEmpty())
        return;
    try {
        // The result is not used: a cancelled password question needs no message. Other failures
        // to open arrive here as vantor::Failure.
        openAskingPassword(m_session, m_dialogs, this, path);
    } catch (const vantor::Failure &failure) {
        m_dialogs.showError(this, failure.description());
    }
}

bool PlanWindow::save()
{
    const OpenProject *open = m_session.find(m_projectId);
    if (!open)
        return false;
    // A new project has no file yet, a read-only one keeps its file untouched,
    // and a file in another format is never replaced by Project XML.
    const bool inPlace = !open->path.isEmpty() && !open->readOnly && SaveTarget::isAllowed(open->path);
    // Nothing the file held is left out without a word.
    if (!open->notWritten.isEmpty()) {
        // Save Anyway is offered only when saving in place is possible.
        switch (m_dialogs.askSaveLosing(this, open->displayName, open->notWritten, inPlace)) {
        case LossAnswer::SaveAs: return saveAs();
        case LossAnswer::Save: break;
        case LossAnswer::Cancel: return false;
        }
    }
    // No file, a read-only project or another format all lead to Save As instead.
    if (!inPlace)
        return saveAs();
    try {
        m_session.save(m_projectId);
        return true;
    } catch (const vantor::Failure &failure) {
        m_dialogs.showError(this, failure.description());
        return false;
    }
}

bool PlanWindow::saveAs()
{
    const OpenProject *open = m_session.find(m_projectId);
    if (!open)
        return false;
    // A restored or new project has no path: its name, in the home folder.
    const QFileInfo shown(open->path.isEmpty() ? QDir::home().filePath(open->displayName) : open->path);
    // The suggestion keeps the folder shown and takes its name from SaveTarget, with the xml
    // extension.
    const QString suggested = shown.dir().filePath(SaveTarget::suggestedName(shown.fileName(), QStringLiteral("xml")));
    QString path = m_dialogs.askSavePath(this, suggested);
    if (path.isEmpty())
        return false;
    // A name typed without an extension is saved as what it holds.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xml");
    try {
        m_session.save(m_projectId, path);
        return true;
    } catch (const vantor::Failure &failure) {
        m_dialogs.showError(this, failure.description());
        return false;
    }
}

// notice refers to the member itself, so creating or deleting the label here updates the window's
// pointer.
void PlanWindow::showNotice(QLabel *&notice, const QString &name, const QString &text)
{
    if (text.isEmpty()) {
        // Deleting the label also takes it out of the status bar.
        delete notice;
        notice = nullptr;
        return;
    }
    if (!notice) {
        notice = new QLabel(this);
        notice->setObjectName(name);
        // A stretch of 1 lets the text use the bar's free width.
        statusBar()->addWidget(notice, 1);
        statusBar()->show();
    }
    // The text is compared first, since updateTitle runs on every change to the project.
    if (notice->text() != text)
        notice->setText(text);
}

void PlanWindow::closeWithoutAsking()
{
    m_closingWithoutAsking = true;
    close();
}

void PlanWindow::closeEvent(QCloseEvent *event)
{
    const OpenProject *open = m_session.find(m_projectId);
    // There is nothing to ask when the session no longer holds the project or the project has no
    // unsaved changes.
    if (!m_closingWithoutAsking && open && open->modified) {
        switch (m_dialogs.askSaveChanges(this, open->displayName)) {
        case SaveAnswer::Save:
            // A failed or cancelled save keeps the window open.
            if (!save()) {
                event->ignore();
                return;
            }
            break;
        case SaveAnswer::Discard:
            break;
        case SaveAnswer::Cancel:
            event->ignore();
            return;
        }
    }
    event->accept();
    // The session's project is closed only if the session still holds it.
    if (m_session.find(m_projectId))
        m_session.close(m_projectId);
}

} // namespace planhost
