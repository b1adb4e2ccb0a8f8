/*
 * Holds the application title that boxes without one of their own show, in a function-local
 * static; while it is empty, applicationTitle fills it from the application name, so setting ""
 * restores that fallback.
 */
#include "dialogs.h"

#include <QCoreApplication>

namespace vantor {

namespace {
QString &titleStorage()
{
    static QString title;
    return title;
}
} // namespace

const QString &applicationTitle()
{
    if (titleStorage().isEmpty())
        titleStorage() = QCoreApplication::applicationName();
    return titleStorage();
}

void setApplicationTitle(const QString &title)
{
    titleStorage() = title;
}

QString effectiveTitle(const QString &ownTitle)
{
    return ownTitle.isEmpty() ? applicationTitle() : ownTitle;
}

} // namespace vantor
