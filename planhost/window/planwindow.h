#pragma once

#include "plansession.h"
#include "windowdialogs.h"

#include <QMainWindow>

class QTableView;

namespace planhost {

class TaskTableModel;
class TaskTableEditing;

// The window of one open project: its task table and the File menu (Open,
// Save, Save As, Close). The title names the project and marks unsaved
// changes; closing with unsaved changes asks first.
class PlanWindow : public QMainWindow
{
    Q_OBJECT
public:
    PlanWindow(PlanSession &session, int projectId, WindowDialogs &dialogs, QWidget *parent = nullptr);

    int projectId() const { return m_projectId; }
    QTableView *table() const { return m_table; }
    TaskTableModel *model() const { return m_model; }
    TaskTableEditing *editing() const { return m_editing; }

    // The File menu's commands; each returns whether it completed.
    void openFile();
    bool save();
    bool saveAs();

    // Closes the project without asking, as when the instance quits.
    void closeWithoutAsking();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void updateTitle();

    PlanSession &m_session;
    int m_projectId;
    WindowDialogs &m_dialogs;
    QTableView *m_table;
    TaskTableModel *m_model;
    TaskTableEditing *m_editing;
    bool m_closingWithoutAsking = false;
};

} // namespace planhost
