#pragma once

#include "pointerposition.h"

namespace vantor {

// A pointer that stays where a test puts it.
class ScriptedPointerPosition : public PointerPosition
{
public:
    QPoint position() const override { return point; }
    QPoint point;
};

} // namespace vantor
