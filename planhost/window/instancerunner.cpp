#include "instancerunner.h"

#include "applicationobject.h"
#include "automationserver.h"
#include "failure.h"
#include "passwordprompt.h"
#include "plansession.h"
#include "planwindow.h"
#include "planwindows.h"
#include "qtwindowdialogs.h"
#include "recoveryoffer.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace planhost {

namespace {

constexpr int VisibleHoldMs = 5;

void startListening(AutomationServer &server)
{
    QString reason;
    if (!server.listen(&reason))
        std::fprintf(stderr, "planhost: not reachable as the running instance: %s\n", qPrintable(reason));
}

// The life of a visible instance, on the running application object.
int runVisible(PlanSession &session, AutomationServer &server)
{
    QtWindowDialogs dialogs;
    // Made before the windows and ended after them: closing a project at the
    // end (a normal quit) removes its copy.
    RecoveryKeeper recovery(session);
    PlanWindows windows(session, dialogs);
    const auto endIfUnused = [&session, &server] {
        if (!session.isVisible() && server.clientCount() == 0)
            QCoreApplication::exit(0);
    };
    QObject::connect(&server, &AutomationServer::lastClientGone, qApp, endIfUnused);
    // The clients are done writing: the windows may edit again.
    QObject::connect(&server, &AutomationServer::lastClientGone, &session, &PlanSession::endClientChanges);
    QObject::connect(&session, &PlanSession::quitRequested, qApp, [] { QCoreApplication::exit(0); });
    QObject::connect(&session, &PlanSession::visibleChanged, qApp, [&server, endIfUnused](bool visible) {
        if (visible) {
            startListening(server);
        } else {
            server.stopListening();
            // Let the closing window finish before deciding.
            QTimer::singleShot(0, qApp, endIfUnused);
        }
    });
    if (session.isVisible())
        startListening(server);
    // A client filling the visible project sends call after call: wait a
    // moment for the next one instead of going round the event loop each
    // time (the connection still returns to the loop often enough to repaint).
    server.setHoldMs(VisibleHoldMs);
    server.resume();
    // Offered once the loop runs, so a client waiting for its answer (the
    // join that made this instance visible) is answered first.
    QTimer::singleShot(0, qApp, [&recovery, &dialogs, &windows] {
        const QList<PlanWindow *> shown = windows.windows();
        offerRecoveredProjects(recovery, dialogs, shown.isEmpty() ? nullptr : shown.last());
    });
    QApplication::setQuitOnLastWindowClosed(false);
    const int code = QCoreApplication::exec();
    server.stopListening();
    windows.closeAllWithoutAsking();
    return code;
}

} // namespace

int InstanceRunner::showWindows(int &argc, char **argv, PlanSession &session, AutomationServer &server)
{
    QApplication gui(argc, argv);
    QApplication::setApplicationName(QStringLiteral("planhost"));
    return runVisible(session, server);
}

int InstanceRunner::openFiles(int &argc, char **argv, const QStringList &paths, PlanFileAccess &files)
{
    QApplication gui(argc, argv);
    QApplication::setApplicationName(QStringLiteral("planhost"));
    PlanSession session(files);
    AutomationServer server(std::make_shared<ApplicationObject>(session));
    QtWindowDialogs dialogs;
    QStringList failures;
    // Started without files, as from the desktop's menu: a new project.
    if (paths.isEmpty())
        session.addProject(QDateTime(QDate::currentDate(), QTime(8, 0)));
    for (const QString &path : paths) {
        try {
            openAskingPassword(session, dialogs, nullptr, path);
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
