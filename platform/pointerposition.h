#pragma once

#include <QPoint>

namespace vantor {

// The pointer's position on the screen, in pixels from the screen's top-left
// corner.
class PointerPosition
{
public:
    virtual ~PointerPosition() = default;
    virtual QPoint position() const = 0;
};

// The real pointer, through QCursor::pos().
class QtPointerPosition : public PointerPosition
{
public:
    QPoint position() const override;
};

} // namespace vantor
