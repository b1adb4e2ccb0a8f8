/*
 * Holds the file list's entries in a vector and presents them as a Qt table model, with the
 * entries as rows and the headers as columns. Public operations take positions from 1, map them to
 * rows from 0, check them, and wrap each change in the matching model notification. A reference is
 * a plain id that positionOf looks up again on every call.
 */
#include "filelistmodel.h"

#include "failure.h"

#include <algorithm>

namespace vantor {

FileListModel::FileListModel(QObject *parent) : QAbstractTableModel(parent) {}

void FileListModel::checkPosition(int position, int last) const
{
    // Positions run 1..last. insert passes count+1 so that an entry can go after the last one, and
    // the others pass count.
    if (position < 1 || position > last)
        throw Failure(errors::IndexOutOfBounds, QStringLiteral("Index out of bounds"));
}

FileEntryRef FileListModel::insert(int position, const QString &text)
{
    checkPosition(position, count() + 1);
    const int row = position - 1;
    beginInsertRows({}, row, row);
    // Ids start at 1 and only grow, even across clear, so 0 stays free to mean none and a removed
    // entry's reference finds nothing.
    const quint64 id = m_nextId++;
    m_entries.insert(m_entries.begin() + row, Entry{id, text});
    endInsertRows();
    return {id};
}

FileEntryRef FileListModel::append(const QString &text)
{
    const int row = count();
    beginInsertRows({}, row, row);
    const quint64 id = m_nextId++;
    m_entries.push_back(Entry{id, text});
    endInsertRows();
    return {id};
}

void FileListModel::remove(int position)
{
    checkPosition(position, count());
    const int row = position - 1;
    beginRemoveRows({}, row, row);
    m_entries.erase(m_entries.begin() + row);
    endRemoveRows();
}

void FileListModel::clear()
{
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

FileEntryRef FileListModel::item(int position) const
{
    checkPosition(position, count());
    return {m_entries[size_t(position - 1)].id};
}

const QString &FileListModel::text(int position) const
{
    checkPosition(position, count());
    return m_entries[size_t(position - 1)].text;
}

void FileListModel::setText(int position, const QString &text)
{
    checkPosition(position, count());
    m_entries[size_t(position - 1)].text = text;
    const QModelIndex changed = index(position - 1, 0);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
}

// A linear scan of all entries, so each lookup costs one pass over the list.
int FileListModel::positionOf(FileEntryRef ref) const
{
    if (ref.isNone())
        return 0;
    for (size_t row = 0; row < m_entries.size(); ++row) {
        if (m_entries[row].id == ref.id)
            return int(row) + 1;
    }
    return 0;
}

QStringList FileListModel::texts() const
{
    QStringList result;
    result.reserve(count());
    for (const Entry &entry : m_entries)
        result.append(entry.text);
    return result;
}

void FileListModel::addColumn(const QString &header)
{
    // The entries' own column always exists, so entries can be selected
    // before any header is set; the first header names it.
    if (m_headers.isEmpty()) {
        m_headers.append(header);
        emit headerDataChanged(Qt::Horizontal, 0, 0);
        return;
    }
    // Example: after the first header, columnCount is already 1. A second header inserts column 1,
    // which gives 2 columns.
    beginInsertColumns({}, int(m_headers.size()), int(m_headers.size()));
    m_headers.append(header);
    endInsertColumns();
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : std::max(1, int(m_headers.size()));
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    // Only column 0 has data, so report columns show their headers over empty cells.
    if (!index.isValid() || index.column() != 0 || index.row() >= count())
        return {};
    // The tooltip gives the whole path, which the list may show shortened.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_entries[size_t(index.row())].text;
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers[section];
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace vantor
