/*
 * Hands URLs to the desktop through QDesktopServices::openUrl.
 */
#include "shell.h"

#include <QDesktopServices>

namespace vantor {

bool QtShell::open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace vantor
