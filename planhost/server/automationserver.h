#pragma once

#include "automation.h"
#include "automationconnection.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QSocketNotifier;

namespace planhost {

// Serves the application object of this instance to its clients: the one
// that started it, over the inherited private socket, and, while the
// instance is visible, any client of the same user that attaches through
// the per-user running-instance endpoint.
class AutomationServer : public QObject
{
    Q_OBJECT
public:
    explicit AutomationServer(vantor::automation::ObjectPtr application, QObject *parent = nullptr);
    ~AutomationServer() override;

    // Serves a connected socket (the inherited end of the private pair, or
    // one accepted on the endpoint); closes it at once when as many clients
    // as the limits allow are served already.
    void addClient(int socketFd);

    // The limits every client is held to (the defaults unless set).
    void setLimits(const ClientLimits &limits);
    // The memory the clients' unanswered bytes hold, all together.
    qint64 heldBytes() const { return m_pendingBytes; }

    // Starts serving the running-instance endpoint. False (with the reason)
    // when another instance already serves it or the folder is not private.
    bool listen(QString *reason = nullptr);
    void stopListening();
    bool isListening() const { return m_listenFd >= 0; }

    int clientCount() const;

    // Stops and restarts watching every socket, around a change of the
    // application object that owns the event loop.
    void suspend();
    void resume();
    // Holds back the answer to the request being handled until resume().
    void deferCurrentAnswer();
    // How long each connection waits for its client's next request before
    // going back to the event loop (see AutomationConnection::setHoldMs).
    void setHoldMs(int milliseconds);

signals:
    // The last connected client has gone.
    void lastClientGone();

private:
    void acceptClient();
    void forget(AutomationConnection *connection);

    vantor::automation::ObjectPtr m_application;
    QList<QPointer<AutomationConnection>> m_connections;
    int m_listenFd = -1;
    QSocketNotifier *m_listenNotifier = nullptr;
    QString m_listenPath;
    int m_holdMs = 0;
    quint64 m_listenInode = 0;
    ClientLimits m_limits;
    qint64 m_pendingBytes = 0;
};

} // namespace planhost
