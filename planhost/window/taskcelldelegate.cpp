/*
 * Supplies the task table's cell editor: a frameless line edit filled from, and committed through,
 * TaskTableEditing by task row. Commits are deferred with commitCellTextLater, so none is applied
 * while the delegate is still handling the editor. The last editor created is remembered, so a
 * lock can close it unapplied.
 */
#include "taskcelldelegate.h"

#include "tasktableediting.h"

#include <QLineEdit>

namespace planhost {

TaskCellDelegate::TaskCellDelegate(TaskTableEditing &editing, QObject *parent)
    : QStyledItemDelegate(parent), m_editing(editing)
{
}

QWidget *TaskCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    // A QPointer, so it becomes null when the view destroys the editor and dropOpenEditor then
    // does nothing.
    m_openEditor = editor;
    return editor;
}

void TaskCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(m_editing.cellEditText(m_editing.taskRowOf(index), index.column()));
}

void TaskCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    const auto *line = qobject_cast<QLineEdit *>(editor);
    // Unchanged text is no edit (and no step to undo).
    if (line && line->text() != m_editing.cellEditText(m_editing.taskRowOf(index), index.column()))
        m_editing.commitCellTextLater(m_editing.taskRowOf(index), index.column(), line->text());
}

void TaskCellDelegate::dropOpenEditor()
{
    // Closing only emits closeEditor, with no commitData, so setModelData never runs for this
    // editor.
    if (m_openEditor)
        emit closeEditor(m_openEditor, QAbstractItemDelegate::RevertModelCache);
}

} // namespace planhost
