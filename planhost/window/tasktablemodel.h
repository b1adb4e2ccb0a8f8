#pragma once

#include "plansession.h"

#include <QAbstractTableModel>

namespace planhost {

// The task table of one open project: ID, name indented by outline level,
// duration with "?" when estimated, start, finish, predecessors, resource
// names and % complete. Blank rows show their ID only.
class TaskTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Id, Name, Duration, Start, Finish, Predecessors, ResourceNames, PercentComplete, ColumnCount };

    TaskTableModel(PlanSession &session, int projectId, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text a cell shows.
    QString cellText(int row, int column) const;

private:
    const OpenProject *project() const;

    PlanSession &m_session;
    int m_projectId;
};

} // namespace planhost
