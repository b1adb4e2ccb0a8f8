#include "automationinstance.h"

#include "applicationobject.h"
#include "automationserver.h"
#include "plansession.h"

#include <QCoreApplication>

namespace planhost {

namespace {

// The core event loop ends with this when the instance is to be shown.
constexpr int ShowWindowsCode = 1000;
// A hidden instance has no window and no endpoint: its one client is its
// only source of work, so after each answer it waits in the read for the
// next request (or the end of the link) instead of in its event loop.
constexpr int HiddenHoldMs = -1;

} // namespace

int AutomationInstance::run(int &argc, char **argv, int socketFd, PlanFileAccess &files, const ShowWindows &showWindows)
{
    PlanSession session(files);
    AutomationServer server(std::make_shared<ApplicationObject>(session));
    int code = 0;
    {
        QCoreApplication core(argc, argv);
        QObject context;
        server.setHoldMs(HiddenHoldMs);
        server.addClient(socketFd);
        QObject::connect(&server, &AutomationServer::lastClientGone, &context, [&session] {
            if (!session.isVisible())
                QCoreApplication::exit(0);
        });
        QObject::connect(&session, &PlanSession::quitRequested, &context, [&server] {
            server.setHoldMs(0);
            QCoreApplication::exit(0);
        });
        QObject::connect(&session, &PlanSession::visibleChanged, &context, [&server](bool visible) {
            if (visible) {
                // Answered once the windows are up.
                server.setHoldMs(0);
                server.deferCurrentAnswer();
                QCoreApplication::exit(ShowWindowsCode);
            }
        });
        if (server.clientCount() == 0)
            return 0;
        code = QCoreApplication::exec();
        server.suspend();
    }
    if (code != ShowWindowsCode)
        return code;
    return showWindows(argc, argv, session, server);
}

} // namespace planhost
