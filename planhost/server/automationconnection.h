#pragma once

#include "automation.h"
#include "automationwire.h"

#include <QHash>
#include <QObject>

class QSocketNotifier;
class QTimer;

namespace planhost {

// What clients may hold of an instance, however they behave: a client of
// the same user can attach while the instance is shown, and what it sends
// is kept only as it arrives.
struct ClientLimits
{
    // Connections served at once; one more is closed as it comes.
    int maxClients = 32;
    // Bytes received and not yet answered, all clients together: room for
    // several requests of the largest size. The client whose bytes go past
    // it is dropped.
    qint64 maxPendingBytes = 4 * qint64(vantor::automation::wire::MaxMessageSize);
    // A client that has sent part of a request and then nothing for this
    // long is dropped; one that waits between requests is not.
    int partialRequestIdleMs = 30000;
};

// One client's link to this instance: a connected socket, the objects the
// client holds handles to, and the answering of its requests in turn. A
// client that sends garbage is dropped; a failing call answers with an error.
class AutomationConnection : public QObject
{
    Q_OBJECT
public:
    // Takes ownership of the socket; the application object is handle 1.
    AutomationConnection(int socketFd, vantor::automation::ObjectPtr application, QObject *parent = nullptr);
    ~AutomationConnection() override;

    // Greets the client with the protocol version and this process's id.
    void sendHello();

    // Stops and restarts watching the socket, around a change of the
    // application object that owns the event loop.
    void suspend();
    void resume();

    // Holds back the answer to the request being handled until resume().
    void deferCurrentAnswer() { m_deferCurrent = true; }

    // After each answer, waits up to this long for the client's next
    // request before going back to the event loop, so back-to-back calls
    // cost only the two system calls of a read and a write. Negative: no
    // limit, for a hidden instance whose only source of work is this
    // client; positive (a visible instance) serves at most BurstLimitMs in
    // one go so its windows keep repainting; 0 turns it off.
    void setHoldMs(int milliseconds);
    static constexpr int BurstLimitMs = 20;

    bool isClosed() const { return m_fd < 0; }

    // Counts the bytes this client has sent and not yet been answered in
    // pending (shared with the other clients of one server, or nullptr) and
    // applies the limits.
    void setLimits(qint64 *pending, const ClientLimits &limits);
    // The memory this client's unanswered bytes hold.
    qint64 heldBytes() const { return m_incoming.heldSize(); }

    // The connection whose request is being answered right now, or nullptr.
    static AutomationConnection *current() { return s_current; }

signals:
    void closed();

private:
    void readAvailable();
    enum class Received { Data, Nothing, Gone, OverLimit };
    Received receiveInto(int flags);
    void handleBuffered();
    // Brings this client's share of the pending bytes up to date; false when
    // the clients together hold more than they may.
    bool countPending();
    // Starts, restarts (when bytes arrived) or stops the clock of a client
    // that holds part of a request.
    void watchIdle(bool arrived);
    // After requests were answered: gives back their room and updates the
    // count and the clock.
    void settle(bool arrived);
    QByteArray answer(const vantor::automation::wire::Message &request);
    void close();

    int m_fd;
    QSocketNotifier *m_notifier = nullptr;
    vantor::automation::wire::FrameBuffer m_incoming;
    QHash<quint32, vantor::automation::ObjectPtr> m_handles;
    quint32 m_nextHandle = vantor::automation::wire::ApplicationHandle + 1;
    bool m_deferCurrent = false;
    QByteArray m_deferredAnswer;
    bool m_suspended = false;
    int m_holdMs = 0;
    qint64 *m_pending = nullptr;
    qint64 m_counted = 0;
    qint64 m_maxPending = 0;
    QTimer *m_idle = nullptr;
    static inline AutomationConnection *s_current = nullptr;
};

} // namespace planhost
