#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <vector>

namespace vantor {

// A reference to one entry of the file list; it stays valid while that very
// entry is in the list, and names nothing once the entry has left it.
struct FileEntryRef
{
    quint64 id = 0;
    bool isNone() const { return id == 0; }
    friend bool operator==(FileEntryRef, FileEntryRef) = default;
};

// The entries of the file list: texts in display order, addressed from 1.
// Each entry also carries an identity, so that a reference to an entry that
// was removed or replaced by a copy no longer finds it.
class FileListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit FileListModel(QObject *parent = nullptr);

    int count() const { return int(m_entries.size()); }
    // Inserts an entry at position 1..count+1; throws a Failure otherwise.
    FileEntryRef insert(int position, const QString &text);
    FileEntryRef append(const QString &text);
    void remove(int position);
    void clear();
    FileEntryRef item(int position) const;
    const QString &text(int position) const;
    void setText(int position, const QString &text);
    // The entry's current position, or 0 when it no longer belongs to the list.
    int positionOf(FileEntryRef ref) const;
    QStringList texts() const;

    // Adds a report column with its header; the first one names the
    // entries' own column.
    void addColumn(const QString &header);
    int headerCount() const { return int(m_headers.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Entry
    {
        quint64 id;
        QString text;
    };
    void checkPosition(int position, int last) const;

    std::vector<Entry> m_entries;
    QStringList m_headers;
    quint64 m_nextId = 1;
};

} // namespace vantor
