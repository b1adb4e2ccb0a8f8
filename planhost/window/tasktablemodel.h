#pragma once

#include "fieldcatalogue.h"
#include "plansession.h"

#include <QAbstractTableModel>
#include <QTimer>

namespace planhost {

// The task table of one open project: ID, name indented by outline level,
// duration with "?" when estimated, start, finish, predecessors, resource
// names and % complete, then the catalogue fields the user inserted as
// columns. Blank rows show their ID only.
class TaskTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Id, Name, Duration, Start, Finish, Predecessors, ResourceNames, PercentComplete, Constraint, ConstraintDate, ColumnCount };

    TaskTableModel(PlanSession &session, int projectId, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Columns of catalogue fields after the fixed ones, by the fields' names.
    QStringList insertedColumns() const { return m_inserted; }
    // Adds a column of that field at the end (nothing for a name the
    // catalogue does not know, or one shown already); returns its column or -1.
    int insertColumn(const QString &fieldName);
    // Removes an inserted column (the fixed ones only hide).
    void removeInsertedColumn(int column);
    void setInsertedColumns(const QStringList &fieldNames);
    // The catalogue field an inserted column shows, or nullptr.
    const CatalogueField *fieldOfColumn(int column) const;

    // Task cells other than the ID can be edited, unless editing is off.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }

    // Edits made in the window say at once which rows they changed, so the
    // view keeps its place, its selection and its current cell (rows as in
    // EditTarget).
    void showRowsChanged(int first, int last);
    void showRowsInserted(const QList<int> &rows);
    void showRowsRemoved(const QList<int> &rows);
    void showRowsMoved(int first, int count, int destination);
    void showProjectReplaced();
    // The next change the session reports is one shown already (the
    // window's own edit): it needs no refresh of the whole table.
    void expectShownChange() { m_shownChangeExpected = true; }

    // The text a cell shows.
    QString cellText(int row, int column) const;
    // Why a row's dates contradict its links or constraint ("" when they
    // agree): the name cell's warning sign and tip.
    QString conflictText(int row) const;

    // Shows the project as it is now, at once (changes otherwise reach the
    // table at most every RefreshIntervalMs).
    void refresh();
    static constexpr int RefreshIntervalMs = 100;

signals:
    // The table shows the project as it is now.
    void refreshed();

private:
    const OpenProject *project() const;

    PlanSession &m_session;
    int m_projectId;
    // Rows as the table last showed them: a project that grows through
    // thousands of automation calls is redrawn a few times a second, not
    // once per call.
    int m_rowCount = 0;
    QTimer m_refreshTimer;
    // Once the edits of one turn of the event loop are shown: the rows
    // whose conflict mark came or went (or says otherwise) are told, though
    // no edit touched them (a successor, a task a calculation moved).
    void conflictsMayHaveChanged();
    void recheckConflicts();

    // The conflicts of the rows shown, found when first asked after a refresh.
    mutable QHash<int, QString> m_conflicts;
    mutable bool m_conflictsKnown = false;
    QTimer m_conflictCheck;
    bool m_editable = true;
    bool m_shownChangeExpected = false;
    QStringList m_inserted;
};

} // namespace planhost
