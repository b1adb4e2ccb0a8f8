/*
 * Presents the task table as a flat list holding only the rows ChartRows shows, mapping each shown
 * row to a task slot and back. Source resets pass straight through and column changes are
 * forwarded as they happen. Row and value changes only set pending state and queue one updateNow.
 * That call runs sourceChanged, which refreshes values in place, reports appended rows as an
 * insertion, or relays the rows out while moving persistent indexes to the same tasks by uid.
 * Collapse commands go through changeLayout, which keeps persistent indexes on their task slots;
 * m_links is rebuilt whenever the rows are replaced or relaid out.
 */
#include "outlinemodel.h"

#include "tasktablemodel.h"

namespace planhost {

OutlineModel::OutlineModel(TaskTableModel *source, std::function<const Project *()> project, QObject *parent)
    : QAbstractProxyModel(parent), m_source(source), m_project(std::move(project))
{
    // The rows are laid out before the source is attached, so m_rows already matches the project
    // when a view first reads through the proxy.
    setRows(ChartRows(m_project()));
    QAbstractProxyModel::setSourceModel(source);
    // Connected directly, so the proxy's reset brackets the source's reset.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, &OutlineModel::beginResetModel);
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        // Clearing the pending state makes a queued updateNow from before the reset find nothing
        // to do.
        m_updatePending = m_rowsChangedPending = false;
        m_firstChanged = m_lastChanged = -1;
        setRows(ChartRows(m_project()));
        endResetModel();
        emit chartChanged();
    });
    // Columns come and go as the user inserts and removes them; the rows stay.
    connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { beginInsertColumns({}, first, last); });
    connect(source, &QAbstractItemModel::columnsInserted, this, [this] { endInsertColumns(); });
    connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { beginRemoveColumns({}, first, last); });
    connect(source, &QAbstractItemModel::columnsRemoved, this, [this] { endRemoveColumns(); });
    // A refresh of the table tells of changed and of new rows: both are
    // laid out once, when the refresh is over.
    const auto rowsChanged = [this] {
        // Any structural change forces a full layout in sourceChanged, not an in-place update.
        m_rowsChangedPending = true;
        later();
    };
    connect(source, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(source, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    connect(source, &QAbstractItemModel::rowsMoved, this, rowsChanged);
    connect(source, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &first, const QModelIndex &last) {
        // Keeps the union of all changed ranges, with -1 meaning none: rows 5..7 and then 2..3
        // give 2..7.
        m_firstChanged = m_firstChanged < 0 ? first.row() : std::min(m_firstChanged, first.row());
        m_lastChanged = std::max(m_lastChanged, last.row());
        later();
    });
}

void OutlineModel::later()
{
    // Only one queued call per batch, so many signals from one refresh cause one layout. It is
    // queued so that it runs after the source has finished emitting.
    if (!m_updatePending) {
        m_updatePending = true;
        QMetaObject::invokeMethod(this, &OutlineModel::updateNow, Qt::QueuedConnection);
    }
}

void OutlineModel::setRows(ChartRows rows)
{
    m_rows = std::move(rows);
    // The link index is derived from the rows and must be rebuilt each time they are replaced.
    m_links.rebuild(m_rows);
}

void OutlineModel::updateNow()
{
    // Does nothing if sourceChanged already ran through the slot, or if a reset cleared the flag.
    if (m_updatePending)
        sourceChanged();
}

void OutlineModel::sourceChanged()
{
    // The task table tells of a batch of changes at once (rows appended,
    // values changed, rows inserted, removed or moved by an edit): the rows
    // are laid out again. The views hear of new rows at the end as an
    // insertion, of anything else as a new layout that keeps their place on
    // the same tasks.
    m_updatePending = false;
    // The pending state is cleared before any work, so signals raised during the layout start a
    // new batch.
    const bool rowsChanged = std::exchange(m_rowsChangedPending, false);
    const int firstChanged = std::exchange(m_firstChanged, -1);
    const int lastChanged = std::exchange(m_lastChanged, -1);
    // New values alone (an edit of a name, a date, a link) leave the rows
    // where they are: only those rows are read again.
    if (!rowsChanged && m_source->rowCount() == m_rows.project()->taskCount()
        && (firstChanged < 0 || m_rows.update(firstChanged, lastChanged))) {
        // Reached when no rows came, went or moved, the table has as many rows as the project has
        // tasks, and m_rows.update accepted the range. A false return falls through to the full
        // layout below.
        if (firstChanged >= 0)
            m_links.update(m_rows, firstChanged, lastChanged);
        // Every shown row is reported as changed. The guard avoids building index(-1, …) when
        // nothing is shown.
        if (m_rows.count() > 0)
            emit dataChanged(index(0, 0), index(m_rows.count() - 1, columnCount() - 1));
        emit chartChanged();
        return;
    }
    // Keeps what the user collapsed: the state is copied, then laid out again.
    ChartRows updated = m_rows;
    const int before = m_rows.count();
    const int sourceRows = m_source->rowCount();
    updated.rebuild();
    // For example, 12 shown rows against 10 table rows: nothing is reported now, and the table's
    // own row signals start the next batch.
    if (updated.count() > sourceRows) {
        // The project is ahead of the table; the table's next refresh brings it.
        return;
    }
    // The task uids of the rows the views show now.
    const std::vector<int> &was = m_rows.shownUids();
    // Rows were only appended when the old uid sequence is a prefix of the new one. For example,
    // [4, 7, 9] becoming [4, 7, 9, 12] inserts row 3.
    const bool appended = updated.count() >= before && std::equal(was.begin(), was.end(), updated.shownUids().begin());
    const int after = updated.count();
    if (appended) {
        // The insertion begins before setRows, so views still see the old count while they
        // prepare.
        if (after > before)
            beginInsertRows({}, before, after - 1);
        setRows(std::move(updated));
        if (after > before)
            endInsertRows();
        // Rows that were already shown may also hold new values.
        if (before > 0)
            emit dataChanged(index(0, 0), index(before - 1, columnCount() - 1));
    } else {
        // Each persistent index follows its task: old row to uid (via was), uid to task slot in
        // the updated project, then task slot to new shown row. A persistent index on row 2 with
        // uid 9, now at slot 5 and shown at row 3, moves to row 3; deleted or hidden tasks get an
        // invalid index.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList persistent = persistentIndexList();
        const Project *project = updated.project();
        QModelIndexList moved;
        moved.reserve(persistent.size());
        for (const QModelIndex &index : persistent) {
            // was refers into m_rows, so every mapping must be done before setRows replaces it.
            const int uid = index.row() < int(was.size()) ? was[index.row()] : -1;
            const int taskRow = uid >= 0 ? project->rowOfUid(uid) : -1;
            const int shown = taskRow >= 0 ? updated.shownRow(taskRow) : -1;
            // createIndex is used because index() still checks against the old row count.
            moved.append(shown >= 0 ? createIndex(shown, index.column()) : QModelIndex());
        }
        setRows(std::move(updated));
        changePersistentIndexList(persistent, moved);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    emit chartChanged();
}

void OutlineModel::changeLayout(const std::function<void(ChartRows &)> &change)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The task slot of each persistent index is recorded before the change, because row numbers
    // change meaning afterwards.
    const QModelIndexList persistent = persistentIndexList();
    QList<int> taskRows;
    for (const QModelIndex &index : persistent)
        taskRows.append(index.row() < m_rows.count() ? m_rows.taskRow(index.row()) : -1);
    const int before = m_rows.count();
    change(m_rows);
    // An unchanged count leaves the persistent indexes where they are. After the change, index()
    // already checks against the new count.
    if (m_rows.count() != before) {
        QModelIndexList moved;
        for (int i = 0; i < persistent.size(); ++i) {
            const int shown = taskRows[i] >= 0 ? m_rows.shownRow(taskRows[i]) : -1;
            moved.append(shown >= 0 ? index(shown, persistent[i].column()) : QModelIndex());
        }
        changePersistentIndexList(persistent, moved);
    }
    // Links are rebuilt because collapsing changes which shown rows they join.
    m_links.rebuild(m_rows);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emit chartChanged();
}

int OutlineModel::rowOfTask(int taskRow) const
{
    // Slots outside the table's rows give -1 without asking ChartRows.
    return taskRow >= 0 && taskRow < m_source->rowCount() ? m_rows.shownRow(taskRow) : -1;
}

void OutlineModel::setCollapsed(int taskRow, bool collapsed)
{
    // Rows without children, or already in the wanted state, cause no layout signals.
    if (m_rows.hasChildren(taskRow) && m_rows.isCollapsed(taskRow) != collapsed)
        changeLayout([=](ChartRows &rows) { rows.setCollapsed(taskRow, collapsed); });
}

void OutlineModel::toggleCollapsed(int taskRow)
{
    setCollapsed(taskRow, !m_rows.isCollapsed(taskRow));
}

void OutlineModel::expandAll()
{
    changeLayout([](ChartRows &rows) { rows.expandAll(); });
}

void OutlineModel::collapseAll()
{
    changeLayout([](ChartRows &rows) { rows.collapseAll(); });
}

void OutlineModel::showToLevel(int level)
{
    changeLayout([=](ChartRows &rows) { rows.showToLevel(level); });
}

void OutlineModel::reveal(int taskRow)
{
    // A row that is already shown needs no layout change.
    if (m_rows.shownRow(taskRow) < 0)
        changeLayout([=](ChartRows &rows) { rows.reveal(taskRow); });
}

QModelIndex OutlineModel::index(int row, int column, const QModelIndex &parent) const
{
    // A flat list: only top-level indexes within the current rows and columns are valid.
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex OutlineModel::parent(const QModelIndex &) const
{
    return {};
}

int OutlineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.count();
}

int OutlineModel::columnCount(const QModelIndex &parent) const
{
    // The column count follows the source, so inserted and removed columns appear here.
    return parent.isValid() ? 0 : m_source->columnCount();
}

QModelIndex OutlineModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.row() >= m_rows.count())
        return {};
    // Only rows are mapped; column numbers are the same on both sides.
    return m_source->index(m_rows.taskRow(proxyIndex.row()), proxyIndex.column());
}

QModelIndex OutlineModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    // Tasks inside a collapsed summary map to an invalid index.
    const int shown = rowOfTask(sourceIndex.row());
    return shown >= 0 ? index(shown, sourceIndex.column()) : QModelIndex();
}

QVariant OutlineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.count())
        return {};
    const int taskRow = m_rows.taskRow(index.row());
    switch (role) {
    case OutlineLevelRole:
        // A slot past the project's task count reads as level 1.
        return taskRow < m_rows.project()->taskCount() ? m_rows.project()->task(taskRow).outlineLevel : 1;
    case HasChildrenRole: return m_rows.hasChildren(taskRow);
    case CollapsedRole: return m_rows.isCollapsed(taskRow);
    // All other roles come from the task table through mapToSource.
    default: return QAbstractProxyModel::data(index, role);
    }
}

} // namespace planhost
