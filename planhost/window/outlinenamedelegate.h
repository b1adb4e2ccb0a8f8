#pragma once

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

private:
    OutlineModel *m_model;
};

} // namespace planhost
