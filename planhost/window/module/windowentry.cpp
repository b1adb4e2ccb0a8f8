// The entry points of the window module that planhost loads when it first
// shows something (see windowmodule.h in the server).
#include "chartdocument.h"
#include "instancerunner.h"
#include "planfileaccess.h"

extern "C" {

__attribute__((visibility("default"))) int planhost_show_windows(int *argc, char **argv, planhost::PlanSession *session,
                                                                 planhost::AutomationServer *server)
{
    return planhost::InstanceRunner::showWindows(*argc, argv, *session, *server);
}

__attribute__((visibility("default"))) int planhost_open_files(int *argc, char **argv, const QStringList *paths,
                                                               planhost::PlanFileAccess *files)
{
    return planhost::InstanceRunner::openFiles(*argc, argv, *paths, *files);
}

__attribute__((visibility("default"))) int planhost_export_chart(int *argc, char **argv, const QStringList *arguments,
                                                                 planhost::PlanFileAccess *files)
{
    return planhost::runExportCommand(*argc, argv, *arguments, [files](const QString &path) { return files->read(path); });
}

} // extern "C"
