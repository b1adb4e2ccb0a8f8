#pragma once

#include "automation.h"
#include "automationwire.h"

#include <QHash>
#include <QObject>

class QSocketNotifier;

namespace planhost {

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

    // The connection whose request is being answered right now, or nullptr.
    static AutomationConnection *current() { return s_current; }

signals:
    void closed();

private:
    void readAvailable();
    enum class Received { Data, Nothing, Gone };
    Received receiveInto(int flags);
    void handleBuffered();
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
    static inline AutomationConnection *s_current = nullptr;
};

} // namespace planhost
