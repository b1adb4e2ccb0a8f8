/*
 * Paints the name column of the outline: the name is indented by outline level, summaries get a
 * collapse arrow, and the trimmed name is drawn after it. A left click on the arrow toggles the
 * summary through OutlineModel. markRect places the arrow, and paint, sizeHint, the click test and
 * the editor geometry all use it, so they agree on where it is. Editing goes to m_cellEditor when
 * it is set and to the default editor otherwise, and the editor is placed right of the arrow.
 */
#include "outlinenamedelegate.h"

#include "outlinemodel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace planhost {

OutlineNameDelegate::OutlineNameDelegate(OutlineModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model)
{
}

QRect OutlineNameDelegate::markRect(const QRect &cell, int level)
{
    // Levels up to 1 get no indent. At level 3 in a cell starting at x = 100, the mark starts at
    // 103 + 2 × IndentPerLevel.
    return QRect(cell.left() + 3 + IndentPerLevel * std::max(0, level - 1), cell.top(), MarkWidth, cell.height());
}

void OutlineNameDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Works on a copy, so that initStyleOption can fill in the model's text and font without
    // changing the caller's option.
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // The model indents with spaces for plain views; here the indent is drawn.
    const QString name = item.text.trimmed();
    const int level = index.data(OutlineModel::OutlineLevelRole).toInt();
    // With the text cleared, the style draws only the background, selection and focus; the name is
    // drawn by hand below.
    item.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const QRect mark = markRect(option.rect, level);
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    if (index.data(OutlineModel::HasChildrenRole).toBool()) {
        const bool collapsed = index.data(OutlineModel::CollapsedRole).toBool();
        const QPointF c = QRectF(mark).center();
        QPainterPath arrow;
        // Collapsed rows get a right-pointing triangle 5 wide and 9 high; expanded rows get a
        // downward one 9 wide and 5 high, both centred in the mark.
        if (collapsed) {
            arrow.moveTo(c.x() - 2.5, c.y() - 4.5);
            arrow.lineTo(c.x() + 2.5, c.y());
            arrow.lineTo(c.x() - 2.5, c.y() + 4.5);
        } else {
            arrow.moveTo(c.x() - 4.5, c.y() - 2.5);
            arrow.lineTo(c.x() + 4.5, c.y() - 2.5);
            arrow.lineTo(c.x(), c.y() + 2.5);
        }
        arrow.closeSubpath();
        painter->setRenderHint(QPainter::Antialiasing);
        // On selected rows the highlighted-text brush keeps the arrow visible against the
        // highlight.
        painter->fillPath(arrow, selected ? option.palette.highlightedText() : option.palette.text());
    }
    painter->setFont(item.font);
    painter->setPen(selected ? option.palette.color(QPalette::HighlightedText) : option.palette.color(QPalette::Text));
    // The text runs from one pixel right of the mark to 3 pixels short of the cell's right edge,
    // and is elided to fit.
    const QRect text(mark.right() + 1, option.rect.top(), option.rect.right() - mark.right() - 3, option.rect.height());
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(item.font).elidedText(name, Qt::ElideRight, text.width()));
    painter->restore();
}

QSize OutlineNameDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const int level = index.data(OutlineModel::OutlineLevelRole).toInt();
    const int width = QFontMetrics(item.font).horizontalAdvance(item.text.trimmed());
    // The width is indent, plus mark, plus the trimmed name, plus an 8-pixel margin; the height is
    // taken from the option.
    return QSize(IndentPerLevel * std::max(0, level - 1) + MarkWidth + width + 8, option.rect.height());
}

bool OutlineNameDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    // Only presses and double clicks are handled; every other event goes on to the view.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    if (!index.data(OutlineModel::HasChildrenRole).toBool())
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const int level = index.data(OutlineModel::OutlineLevelRole).toInt();
    if (mouse->button() != Qt::LeftButton || !markRect(option.rect, level).contains(mouse->position().toPoint()))
        return false;
    // Only the press toggles. The double click on the arrow is still consumed, so two quick clicks
    // toggle once and open no editor.
    if (event->type() == QEvent::MouseButtonPress)
        m_model->toggleCollapsed(m_model->taskRow(index.row()));
    return true;
}

QWidget *OutlineNameDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    // Editing is handed to m_cellEditor when one is set.
    return m_cellEditor ? m_cellEditor->createEditor(parent, option, index)
                        : QStyledItemDelegate::createEditor(parent, option, index);
}

void OutlineNameDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (m_cellEditor)
        m_cellEditor->setEditorData(editor, index);
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void OutlineNameDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (m_cellEditor)
        m_cellEditor->setModelData(editor, model, index);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

void OutlineNameDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                               const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    const int level = index.data(OutlineModel::OutlineLevelRole).toInt();
    // The editor starts right of the mark, so the arrow stays visible and can still be clicked.
    item.rect.setLeft(markRect(option.rect, level).right() + 1);
    QStyledItemDelegate::updateEditorGeometry(editor, item, index);
}

} // namespace planhost
