/*
 * Presents one open project's tasks as a table model whose row count is kept apart from the
 * project's, so the view changes only when told. Session change notices start a single-shot timer,
 * and refresh() then shows all of a burst of changes at once. The window's own edits instead
 * report their rows through the showRows calls, and expectShownChange() makes the next session
 * notice skip the refresh. Conflict texts are fetched from the session on first read and cached
 * until a refresh or reset; after each shown edit, a zero-delay check compares the cache with the
 * session and tells only the rows whose mark differs.
 */
#include "tasktablemodel.h"

#include <QApplication>
#include <QFont>
#include <QStyle>

namespace planhost {

namespace {
QString dateText(const QDateTime &moment)
{
    // Uses the C locale, so dates look the same whatever the user's locale; an invalid moment
    // gives an empty cell.
    return moment.isValid() ? QLocale::c().toString(moment, QStringLiteral("ddd yyyy-MM-dd")) : QString();
}
} // namespace

TaskTableModel::TaskTableModel(PlanSession &session, int projectId, QObject *parent)
    : QAbstractTableModel(parent), m_session(session), m_projectId(projectId)
{
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(RefreshIntervalMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &TaskTableModel::refresh);
    // The flag is only read and cleared for this project's notices, so a change expected here is
    // never consumed by another project. A timer already running is not restarted, so a steady
    // stream of notices still shows within RefreshIntervalMs of the first.
    connect(&session, &PlanSession::projectChanged, this, [this](int id) {
        if (id != m_projectId || std::exchange(m_shownChangeExpected, false))
            return;
        if (!m_refreshTimer.isActive())
            m_refreshTimer.start();
    });
    m_conflictCheck.setSingleShot(true);
    // A zero interval fires once control returns to the event loop, after every edit of the
    // current turn has been shown.
    m_conflictCheck.setInterval(0);
    connect(&m_conflictCheck, &QTimer::timeout, this, &TaskTableModel::recheckConflicts);
    const OpenProject *open = project();
    m_rowCount = open ? open->project.taskCount() : 0;
}

void TaskTableModel::conflictsMayHaveChanged()
{
    // When the conflicts are not cached, the next read fetches them fresh, so there is nothing to
    // compare.
    if (m_conflictsKnown && !m_conflictCheck.isActive())
        m_conflictCheck.start();
}

void TaskTableModel::recheckConflicts()
{
    const OpenProject *open = project();
    if (!open || !m_conflictsKnown)
        return;
    // The session's current conflicts replace the cache, and the old ones are kept for comparison.
    const QHash<int, QString> before = std::exchange(m_conflicts, m_session.conflicts(m_projectId));
    // first/last start as an empty range. Both loops widen it over uids that gained, lost or
    // changed a text. Changes on rows 3 and 9 give one signal over rows 3 to 9.
    int first = m_rowCount;
    int last = -1;
    const auto note = [&](int uid) {
        const int row = open->project.rowOfUid(uid);
        // Rows at or beyond m_rowCount are not shown yet and need no signal.
        if (row >= 0 && row < m_rowCount && m_conflicts.value(uid) != before.value(uid)) {
            first = std::min(first, row);
            last = std::max(last, row);
        }
    };
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        note(it.key());
    for (auto it = m_conflicts.cbegin(); it != m_conflicts.cend(); ++it)
        note(it.key());
    if (first <= last)
        emit dataChanged(index(first, Name), index(last, Name), {Qt::DecorationRole, Qt::ToolTipRole});
}

void TaskTableModel::refresh()
{
    // Stopped so that an explicit call is not followed by a second refresh when a pending timer
    // fires.
    m_refreshTimer.stop();
    m_conflictsKnown = false;
    const OpenProject *open = project();
    const int rowCount = open ? open->project.taskCount() : 0;
    // With fewer tasks, which rows went is unknown, so only a reset keeps the view consistent.
    if (rowCount < m_rowCount) {
        beginResetModel();
        m_rowCount = rowCount;
        endResetModel();
    } else {
        // The rows shown so far may have changed and those beyond them are
        // new (tasks are added at the end): one change and one insertion per
        // batch, so the view keeps its selection and place, and it and the
        // accessibility tools hear of the batch, not of each row.
        if (m_rowCount > 0)
            emit dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1));
        if (rowCount > m_rowCount) {
            beginInsertRows({}, m_rowCount, rowCount - 1);
            m_rowCount = rowCount;
            endInsertRows();
        }
    }
    emit refreshed();
}

const OpenProject *TaskTableModel::project() const
{
    return m_session.find(m_projectId);
}

int TaskTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int TaskTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount + int(m_inserted.size());
}

const CatalogueField *TaskTableModel::fieldOfColumn(int column) const
{
    const int at = column - ColumnCount;
    // Column ColumnCount + k shows m_inserted[k], looked up in the catalogue by name.
    return at >= 0 && at < m_inserted.size() ? FieldCatalogue::taskField(m_inserted.at(at)) : nullptr;
}

int TaskTableModel::insertColumn(const QString &fieldName)
{
    const CatalogueField *field = FieldCatalogue::taskField(fieldName);
    // Duplicates are compared by the catalogue's own name for the field, which is also what is
    // stored.
    if (!field || m_inserted.contains(field->name))
        return -1;
    const int column = columnCount();
    beginInsertColumns({}, column, column);
    m_inserted.append(field->name);
    endInsertColumns();
    return column;
}

void TaskTableModel::removeInsertedColumn(int column)
{
    const int at = column - ColumnCount;
    if (at < 0 || at >= m_inserted.size())
        return;
    beginRemoveColumns({}, column, column);
    m_inserted.removeAt(at);
    endRemoveColumns();
}

void TaskTableModel::setInsertedColumns(const QStringList &fieldNames)
{
    // A reset, since any number of columns may come or go; unknown and repeated names are dropped.
    beginResetModel();
    m_inserted.clear();
    for (const QString &name : fieldNames) {
        const CatalogueField *field = FieldCatalogue::taskField(name);
        if (field && !m_inserted.contains(field->name))
            m_inserted.append(field->name);
    }
    endResetModel();
}

QString TaskTableModel::cellText(int row, int column) const
{
    const OpenProject *open = project();
    // Checks against the project's own task count, since m_rowCount may lag behind it.
    if (!open || row < 0 || row >= open->project.taskCount())
        return {};
    const Task &task = open->project.task(row);
    if (column == Id)
        return QString::number(task.id);
    if (task.blank)
        return {};
    switch (column) {
    // Four spaces per level below the first: level 3 gets 8 spaces, while levels 0 and 1 get none.
    case Name: return QString(4 * qMax(0, task.outlineLevel - 1), QLatin1Char(' ')) + task.name;
    case Duration: return open->project.durationText(row);
    case Start: return dateText(task.start);
    case Finish: return dateText(task.finish);
    case Predecessors: return open->project.predecessorsText(row);
    case ResourceNames: return open->project.resourceNamesText(row);
    case PercentComplete: return QStringLiteral("%1%").arg(task.percentComplete);
    case Constraint: return constraintTypeText(task.constraintType);
    case ConstraintDate: return constraintNeedsDate(task.constraintType) ? dateText(task.constraintDate) : QString();
    default: {
        const CatalogueField *field = fieldOfColumn(column);
        return field ? FieldCatalogue::taskText(open->project, row, *field) : QString();
    }
    }
}

QString TaskTableModel::conflictText(int row) const
{
    const OpenProject *open = project();
    if (!open || row < 0 || row >= open->project.taskCount())
        return {};
    // Filled on the first read after a refresh or reset; the cache is mutable so that const reads
    // can fill it.
    if (!m_conflictsKnown) {
        m_conflicts = m_session.conflicts(m_projectId);
        m_conflictsKnown = true;
    }
    // Keyed by UID rather than row, so a cached text stays with its task when rows move.
    return m_conflicts.value(open->project.task(row).uid);
}

QVariant TaskTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    // Both roles apply only to the name column; an empty text gives neither a tip nor an icon.
    if ((role == Qt::ToolTipRole || role == Qt::DecorationRole) && index.column() == Name) {
        const QString conflict = conflictText(index.row());
        if (conflict.isEmpty())
            return {};
        if (role == Qt::ToolTipRole)
            return conflict;
        return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    }
    if (role == Qt::TextAlignmentRole && (index.column() == Id || index.column() == PercentComplete))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::FontRole && index.column() == Name) {
        const OpenProject *open = project();
        // Checked against the project, since the view may ask for a row the project no longer has
        // before the refresh.
        if (open && index.row() < open->project.taskCount() && open->project.task(index.row()).summary) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
    }
    return {};
}

QVariant TaskTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The order must follow the Column enum, because the section number indexes this array.
    static const char *const titles[ColumnCount] = {"ID", "Task Name", "Duration", "Start", "Finish",
                                                    "Predecessors", "Resource Names", "% Complete",
                                                    "Constraint Type", "Constraint Date"};
    if (section >= 0 && section < ColumnCount)
        return QString::fromLatin1(titles[section]);
    const CatalogueField *field = fieldOfColumn(section);
    const OpenProject *open = project();
    if (!field || !open)
        return {};
    return FieldCatalogue::title(open->project, *field);
}

Qt::ItemFlags TaskTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const OpenProject *open = project();
    // A cell is editable only when editing is on, the cell is not the ID, the row is a task that
    // is not blank, and the column is fixed or shows a catalogue field marked editable.
    if (m_editable && index.isValid() && index.column() != Id && open && index.row() < open->project.taskCount()
        && !open->project.task(index.row()).blank
        && (index.column() < ColumnCount || (fieldOfColumn(index.column()) && fieldOfColumn(index.column())->editable)))
        flags |= Qt::ItemIsEditable;
    return flags;
}

void TaskTableModel::setEditable(bool editable)
{
    // Nothing is emitted here; the view applies the new flags the next time it asks.
    m_editable = editable;
}

void TaskTableModel::showRowsChanged(int first, int last)
{
    // Clamped to the rows shown; a range entirely outside them emits nothing, but the conflict
    // check is still scheduled.
    first = qMax(first, 0);
    last = qMin(last, m_rowCount - 1);
    if (first <= last)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    conflictsMayHaveChanged();
}

void TaskTableModel::showRowsInserted(const QList<int> &rows)
{
    // Runs of rows, each told in its place, top first.
    for (qsizetype at = 0; at < rows.size();) {
        // Rows are taken as ascending. For [4, 5, 6, 10], rows 4 to 6 are inserted first, then row
        // 10.
        qsizetype end = at;
        while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1)
            ++end;
        beginInsertRows({}, rows[at], rows[end]);
        m_rowCount += int(end - at + 1);
        endInsertRows();
        at = end + 1;
    }
    conflictsMayHaveChanged();
}

void TaskTableModel::showRowsRemoved(const QList<int> &rows)
{
    // Beyond a few runs, one reset costs the view less than each removal.
    constexpr int MostRuns = 32;
    QList<QPair<int, int>> runs;
    for (qsizetype at = 0; at < rows.size();) {
        qsizetype end = at;
        while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1)
            ++end;
        runs.append({rows[at], rows[end]});
        at = end + 1;
    }
    // The cached conflicts are dropped along with the reset, so the next read fetches them afresh.
    if (runs.size() > MostRuns) {
        beginResetModel();
        m_rowCount -= int(rows.size());
        m_conflictsKnown = false;
        endResetModel();
        return;
    }
    // Bottom first, so the rows above keep their numbers.
    for (auto run = runs.crbegin(); run != runs.crend(); ++run) {
        // For [2, 3, 7] the runs are (2, 3) and (7, 7): row 7 goes first, then rows 2 to 3.
        beginRemoveRows({}, run->first, run->second);
        m_rowCount -= run->second - run->first + 1;
        endRemoveRows();
    }
    conflictsMayHaveChanged();
}

void TaskTableModel::showRowsMoved(int first, int count, int destination)
{
    if (count <= 0 || first == destination)
        return;
    // The view counts its destination in the rows before the move.
    const int before = destination < first ? destination : destination + count;
    beginMoveRows({}, first, first + count - 1, {}, before);
    endMoveRows();
    // Every row between the two positions now holds a different task: the example above redraws
    // rows 2 to 8.
    showRowsChanged(qMin(first, destination), qMax(first, destination) + count - 1);
}

void TaskTableModel::showProjectReplaced()
{
    beginResetModel();
    const OpenProject *open = project();
    // The row count is taken straight from the project, since after a replacement no earlier count
    // means anything.
    m_rowCount = open ? open->project.taskCount() : 0;
    m_conflictsKnown = false;
    endResetModel();
}

} // namespace planhost
