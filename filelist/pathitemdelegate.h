#pragma once

#include <QStyledItemDelegate>

class QFontMetrics;

namespace vantor {

// A path shortened to fit a width: the ellipsis takes the middle of the
// folder part and the file name stays whole at the end
// ("/home/ann/pro…/plan.mpp"); a name too long for even that is shortened in
// its own middle. A path that fits is returned as it is.
QString elidedPath(const QString &path, const QFontMetrics &metrics, int width);

// Draws each entry of the file list as a path shortened to its column, so
// that a long path still shows its file name.
class PathItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text an entry shows in the place the option gives it.
    QString shownText(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace vantor
