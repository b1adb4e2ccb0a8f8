#pragma once

#include "plansession.h"
#include "windowdialogs.h"

#include <QMainWindow>
#include <memory>

class QActionGroup;
class QLabel;
class QStackedWidget;
class QPlainTextEdit;
class QTableView;

namespace planhost {

class GanttView;
class ProjectWorkingTime;
class ResourceSheetModel;
class TaskTableModel;
class TaskTableEditing;

// The window of one open project: its task table beside the Gantt chart,
// the File menu (Open, Save, Save As, print and export, Close) and the View
// menu. The title names the project and marks unsaved changes and a project
// that may be incomplete; closing with unsaved changes asks first.
class PlanWindow : public QMainWindow
{
    Q_OBJECT
public:
    PlanWindow(PlanSession &session, int projectId, WindowDialogs &dialogs, QWidget *parent = nullptr);
    ~PlanWindow() override;

    int projectId() const { return m_projectId; }
    QTableView *table() const { return m_table; }
    TaskTableModel *model() const { return m_model; }
    GanttView *view() const { return m_view; }
    TaskTableEditing *editing() const { return m_editing; }
    // The Resource Sheet view: the resources with their fields, edited with
    // the same undo as the tasks. The View menu switches between the two.
    QTableView *resourceSheet() const { return m_resourceSheet; }
    void showResourceSheet(bool shown);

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
    // After a join: its summary below the views, the "Source file" column.
    void showJoinSummary();
    void showSourceFileColumn();
    // Shows text in the status bar in a label of this name, or takes the
    // label away when text is empty.
    void showNotice(QLabel *&notice, const QString &name, const QString &text);

    PlanSession &m_session;
    int m_projectId;
    WindowDialogs &m_dialogs;
    QTableView *m_table;
    TaskTableModel *m_model;
    GanttView *m_view;
    std::unique_ptr<ProjectWorkingTime> m_workingTime;
    TaskTableEditing *m_editing;
    QStackedWidget *m_views;
    QTableView *m_resourceSheet;
    ResourceSheetModel *m_resourceModel;
    QActionGroup *m_viewChoice;
    bool m_closingWithoutAsking = false;
    QLabel *m_incompleteNotice = nullptr;
    QLabel *m_calculationNotice = nullptr;
    QPlainTextEdit *m_joinSummary = nullptr;
};

} // namespace planhost
