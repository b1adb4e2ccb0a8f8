#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace planhost {

class OutlineModel;

// Draws a task name indented by its outline level, with an arrow before
// each summary that collapses and expands it when clicked.
class OutlineNameDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int IndentPerLevel = 16;
    static constexpr int MarkWidth = 16;

    OutlineNameDelegate(OutlineModel *model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Where the arrow of a row lies within its cell.
    static QRect markRect(const QRect &cell, int level);

    // Where the table is editable, names are edited by the delegate of its
    // other cells, in the space right of the outline's indent and arrow.
    void setCellEditor(QAbstractItemDelegate *editor) { m_cellEditor = editor; }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    OutlineModel *m_model;
    QPointer<QAbstractItemDelegate> m_cellEditor;
};

} // namespace planhost
