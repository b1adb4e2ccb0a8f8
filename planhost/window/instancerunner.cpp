#include "instancerunner.h"

#include "applicationobject.h"
#include "automationserver.h"
#include "failure.h"
#include "plansession.h"
#include "planwindows.h"
#include "qtwindowdialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace planhost {

namespace {

// The core event loop ends with this when the instance is to be shown.
constexpr int ShowWindows = 1000;
// A hidden instance has no window to keep alive, so it waits this long for
// the next request after each answer before going back to its event loop.
constexpr int HiddenHoldMs = 250;

// The life of a visible instance: its windows, the running-instance endpoint
// while it is shown, and its end once it is neither shown nor used.
int runVisible(PlanSession &session, AutomationServer &server)
{
    QtWindowDialogs dialogs;
    PlanWindows windows(session, dialogs);
    const auto endIfUnused = [&session, &server] {
        if (!session.isVisible() && server.clientCount() == 0)
            QCoreApplication::exit(InstanceRunner::Quit);
    };
    QObject::connect(&server, &AutomationServer::lastClientGone, qApp, endIfUnused);
    QObject::connect(&session, &PlanSession::quitRequested, qApp, [] { QCoreApplication::exit(InstanceRunner::Quit); });
    QObject::connect(&session, &PlanSession::visibleChanged, qApp, [&server, endIfUnused](bool visible) {
        QString reason;
        if (visible && !server.listen(&reason))
            std::fprintf(stderr, "planhost: not reachable as the running instance: %s\n", qPrintable(reason));
        if (!visible) {
            server.stopListening();
            // Let the closing window finish before deciding.
            QTimer::singleShot(0, qApp, endIfUnused);
        }
    });
    if (session.isVisible()) {
        QString reason;
        if (!server.listen(&reason))
            std::fprintf(stderr, "planhost: not reachable as the running instance: %s\n", qPrintable(reason));
    }
    server.resume();
    QApplication::setQuitOnLastWindowClosed(false);
    const int code = QCoreApplication::exec();
    server.stopListening();
    windows.closeAllWithoutAsking();
    return code;
}

} // namespace

int InstanceRunner::runForAutomation(int &argc, char **argv, int socketFd, PlanFileAccess &files)
{
    PlanSession session(files);
    AutomationServer server(std::make_shared<ApplicationObject>(session));
    int code = Quit;
    {
        // Hidden: a core application only, so the display is not touched.
        QCoreApplication core(argc, argv);
        QObject context;
        server.setHoldMs(HiddenHoldMs);
        server.addClient(socketFd);
        QObject::connect(&server, &AutomationServer::lastClientGone, &context, [&session] {
            if (!session.isVisible())
                QCoreApplication::exit(Quit);
        });
        QObject::connect(&session, &PlanSession::quitRequested, &context, [&server] {
            server.setHoldMs(0);
            QCoreApplication::exit(Quit);
        });
        QObject::connect(&session, &PlanSession::visibleChanged, &context, [&server](bool visible) {
            if (visible) {
                server.setHoldMs(0);
                // Answered once the windows are up.
                server.deferCurrentAnswer();
                QCoreApplication::exit(ShowWindows);
            }
        });
        if (server.clientCount() == 0)
            return Quit;
        code = QCoreApplication::exec();
        server.suspend();
    }
    if (code != ShowWindows)
        return code;
    QApplication gui(argc, argv);
    QApplication::setApplicationName(QStringLiteral("planhost"));
    return runVisible(session, server);
}

int InstanceRunner::runWithFiles(int &argc, char **argv, const QStringList &paths, PlanFileAccess &files)
{
    QApplication gui(argc, argv);
    QApplication::setApplicationName(QStringLiteral("planhost"));
    PlanSession session(files);
    AutomationServer server(std::make_shared<ApplicationObject>(session));
    QtWindowDialogs dialogs;
    QStringList failures;
    for (const QString &path : paths) {
        try {
            session.openFile(path, false);
        } catch (const vantor::Failure &failure) {
            failures.append(failure.description());
        }
    }
    for (const QString &failure : failures) {
        std::fprintf(stderr, "planhost: %s\n", qPrintable(failure));
        dialogs.showError(nullptr, failure);
    }
    if (session.projects().empty())
        return 1;
    session.setVisible(true);
    return runVisible(session, server);
}

} // namespace planhost
