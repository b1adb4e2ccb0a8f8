#pragma once

#include <QPushButton>

namespace vantor {

// A tall push button that shows its picture above its caption, the caption
// wrapped to the button's width.
class PictureButton : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vantor
