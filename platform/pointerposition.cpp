/*
 * Reads the real pointer position through QCursor.
 */
#include "pointerposition.h"

#include <QCursor>

namespace vantor {

QPoint QtPointerPosition::position() const
{
    return QCursor::pos();
}

} // namespace vantor
