#pragma once

#include "chartlinks.h"
#include "chartrows.h"

#include <QAbstractProxyModel>
#include <functional>

namespace planhost {

class TaskTableModel;

// The rows the table and the chart both show: the task table without the
// rows inside collapsed summaries. It owns the chart's row layout and link
// index, so that collapsing a summary changes both views at once. Selection
// and the current row survive collapsing and expanding.
class OutlineModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    enum Role { OutlineLevelRole = Qt::UserRole + 1, HasChildrenRole, CollapsedRole };

    // project: the project the task table shows, as it is now.
    OutlineModel(TaskTableModel *source, std::function<const Project *()> project, QObject *parent = nullptr);

    const ChartRows &rows() const { return m_rows; }
    const ChartLinks &links() const { return m_links; }
    // The task slot shown in a row, and back (-1 when hidden).
    int taskRow(int row) const { return m_rows.taskRow(row); }
    int rowOfTask(int taskRow) const;

    void setCollapsed(int taskRow, bool collapsed);
    void toggleCollapsed(int taskRow);
    void expandAll();
    void collapseAll();
    void showToLevel(int level);
    void reveal(int taskRow);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    // The rows, their dates or their links changed: the chart repaints.
    void chartChanged();

public slots:
    // Lays the rows out again after the task table changed.
    void sourceChanged();
    // Lays out at once what the task table told of since the last layout
    // (an edit in the window wants its rows in place before it goes on).
    void updateNow();

private:
    void changeLayout(const std::function<void(ChartRows &)> &change);
    void setRows(ChartRows rows);
    void later();

    TaskTableModel *m_source;
    std::function<const Project *()> m_project;
    ChartRows m_rows;
    ChartLinks m_links;
    bool m_updatePending = false;
    // What the task table told of since the last layout: rows that came,
    // went or moved, or only new values in a range of task rows.
    bool m_rowsChangedPending = false;
    int m_firstChanged = -1;
    int m_lastChanged = -1;
};

} // namespace planhost
