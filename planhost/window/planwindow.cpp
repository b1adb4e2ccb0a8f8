#include "planwindow.h"

#include "failure.h"
#include "tasktableediting.h"
#include "tasktablemodel.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QTableView>

namespace planhost {

PlanWindow::PlanWindow(PlanSession &session, int projectId, WindowDialogs &dialogs, QWidget *parent)
    : QMainWindow(parent), m_session(session), m_projectId(projectId), m_dialogs(dialogs),
      m_table(new QTableView(this)), m_model(new TaskTableModel(session, projectId, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setSectionResizeMode(TaskTableModel::Name, QHeaderView::Stretch);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    setCentralWidget(m_table);

    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&Open..."), QKeySequence::Open, this, &PlanWindow::openFile);
    file->addAction(tr("&Save"), QKeySequence::Save, this, &PlanWindow::save);
    file->addAction(tr("Save &As..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this, &PlanWindow::saveAs);
    file->addSeparator();
    file->addAction(tr("&Close"), QKeySequence(Qt::CTRL | Qt::Key_W), this, &QWidget::close);

    m_editing = new TaskTableEditing(session, projectId, dialogs, m_table, m_model, this);
    m_editing->fillMenu(menuBar()->addMenu(tr("&Edit")));
    // The table has the keyboard from the start, on the first task's name.
    m_table->setFocus();
    if (m_model->rowCount() > 0)
        m_table->setCurrentIndex(m_model->index(0, TaskTableModel::Name));

    // Column widths follow the first rows only, so a long table stays cheap.
    m_table->horizontalHeader()->setResizeContentsPrecision(200);
    connect(&session, &PlanSession::projectChanged, this, [this](int id) {
        if (id == m_projectId)
            updateTitle();
    });
    connect(m_model, &TaskTableModel::refreshed, this, [this] { m_table->resizeColumnsToContents(); });
    connect(&session, &PlanSession::projectClosed, this, [this](int id) {
        if (id == m_projectId) {
            m_closingWithoutAsking = true;
            close();
        }
    });
    updateTitle();
    m_table->resizeColumnsToContents();
    resize(960, 540);
}

void PlanWindow::updateTitle()
{
    const OpenProject *open = m_session.find(m_projectId);
    if (!open)
        return;
    QString title = open->displayName + QStringLiteral("[*]");
    if (open->readOnly)
        title += QStringLiteral(" (read-only)");
    title += QStringLiteral(" - Planhost");
    // Every change to the project passes here, thousands a second during a
    // join; the window system hears only of a title that really changed.
    if (title != windowTitle())
        setWindowTitle(title);
    if (open->modified != isWindowModified())
        setWindowModified(open->modified);
}

void PlanWindow::openFile()
{
    const QString path = m_dialogs.askOpenPath(this);
    if (path.isEmpty())
        return;
    try {
        m_session.openFile(path, false);
    } catch (const vantor::Failure &failure) {
        m_dialogs.showError(this, failure.description());
    }
}

bool PlanWindow::save()
{
    const OpenProject *open = m_session.find(m_projectId);
    if (!open)
        return false;
    // A new project has no file yet, and a read-only one keeps its file untouched.
    if (open->path.isEmpty() || open->readOnly)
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
    QString suggested = open->path;
    if (suggested.isEmpty())
        suggested = QDir::home().filePath(open->displayName + QStringLiteral(".xml"));
    else if (!suggested.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        suggested = QFileInfo(suggested).dir().filePath(QFileInfo(suggested).completeBaseName() + QStringLiteral(".xml"));
    const QString path = m_dialogs.askSavePath(this, suggested);
    if (path.isEmpty())
        return false;
    try {
        m_session.save(m_projectId, path);
        return true;
    } catch (const vantor::Failure &failure) {
        m_dialogs.showError(this, failure.description());
        return false;
    }
}

void PlanWindow::closeWithoutAsking()
{
    m_closingWithoutAsking = true;
    close();
}

void PlanWindow::closeEvent(QCloseEvent *event)
{
    const OpenProject *open = m_session.find(m_projectId);
    if (!m_closingWithoutAsking && open && open->modified) {
        switch (m_dialogs.askSaveChanges(this, open->displayName)) {
        case SaveAnswer::Save:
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
    if (m_session.find(m_projectId))
        m_session.close(m_projectId);
}

} // namespace planhost
