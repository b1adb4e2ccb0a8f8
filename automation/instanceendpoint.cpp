/*
 * Builds the per-user socket path $XDG_RUNTIME_DIR/planhost/running, or falls back to a temp-path
 * folder named with the user's uid.
 */
#include "instanceendpoint.h"

#include <QDir>

#include <unistd.h>

namespace vantor::automation {

QString runningInstanceEndpoint()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty())
        base = QDir::tempPath() + QStringLiteral("/planhost-%1").arg(::getuid());
    else
        base += QStringLiteral("/planhost");
    return base + QStringLiteral("/running");
}

} // namespace vantor::automation
