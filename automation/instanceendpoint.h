#pragma once

#include <QString>

namespace vantor::automation {

// Where a visible plan instance listens for attaching clients of this user:
// a socket in a folder private to the user, under $XDG_RUNTIME_DIR when set.
// The serving instance creates it; clients connect to it.
QString runningInstanceEndpoint();

} // namespace vantor::automation
