#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace planhost {

class TaskTableEditing;

// The editor of a task cell: a line edit that starts with the field's text
// (the name without its indent, the duration in the project's words) and
// hands what was typed to the table's editing, which checks it.
class TaskCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    TaskCellDelegate(TaskTableEditing &editing, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // Closes an open editor without applying it.
    void dropOpenEditor();

private:
    TaskTableEditing &m_editing;
    mutable QPointer<QWidget> m_openEditor;
};

} // namespace planhost
