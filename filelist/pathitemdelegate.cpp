/*
 * Paints each file-list entry as a path shortened to the width its text gets. paint copies the
 * option, fills it from the index, replaces its text with shownText and has the widget's style (or
 * the application's) draw the item. shownText measures the text rectangle that style gives and
 * hands the width, less a margin on each side, to elidedPath.
 */
#include "pathitemdelegate.h"

#include <QApplication>
#include <QFontMetrics>

namespace vantor {

QString elidedPath(const QString &path, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    // A path with no slash, or whose only slash is the first character (as "/plan.mpp"), skips the
    // folder split and is shortened in its middle; otherwise the name keeps its leading slash, so
    // "/a/b/plan.mpp" splits at 4 into "/a/b" and "/plan.mpp".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        const QString name = path.mid(slash);
        const QString folder = metrics.elidedText(path.left(slash), Qt::ElideRight, width - metrics.horizontalAdvance(name));
        // An empty folder part means the name left it no room, so the whole path is shortened in
        // its middle instead.
        if (!folder.isEmpty())
            return folder + name;
    }
    return metrics.elidedText(path, Qt::ElideMiddle, width);
}

namespace {

const QStyle *styleOf(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

} // namespace

QString PathItemDelegate::shownText(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QStyle *style = styleOf(item);
    // The room the style leaves for the text, less the margin it keeps on
    // either side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    return elidedPath(item.text, item.fontMetrics, textRect.width() - 2 * margin);
}

void PathItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // shownText gets the untouched option because it runs initStyleOption itself.
    item.text = shownText(option, index);
    styleOf(item)->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
}

} // namespace vantor
