/*
 * Paints a push button with its icon centred at the top and its caption word-wrapped beneath it,
 * in place of the style's own label layout.
 */
#include "picturebutton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace vantor {

void PictureButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are emptied so the style draws only the button's frame and background; both
    // are painted by hand below.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);

    const QRect area = rect().adjusted(3, 6, -3, -4);
    int textTop = area.top();
    if (!icon().isNull()) {
        const QSize size = iconSize();
        const QRect iconRect(area.left() + (area.width() - size.width()) / 2, area.top(), size.width(), size.height());
        icon().paint(&painter, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        // The caption starts 4 pixels under the icon; without an icon it starts at the top of the
        // inset area.
        textTop = iconRect.bottom() + 4;
    }
    const QRect textRect(area.left(), textTop, area.width(), area.bottom() - textTop);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}

} // namespace vantor
