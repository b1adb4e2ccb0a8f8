#pragma once

#include "automationwire.h"

#include <QHash>
#include <QString>
#include <memory>

namespace vantor::automation {

// One client's end of the link to a planhost instance: a connected socket,
// the process behind it when this program started it, and the blocking
// request/answer exchange with a timeout. Objects of the instance hold the
// link; when the last of them goes, the socket closes and a hidden instance
// quits by itself.
class AutomationLink : public std::enable_shared_from_this<AutomationLink>
{
public:
    // Takes ownership of the socket. processId is the started instance, or 0
    // for an attached one (which is never ended by this side).
    AutomationLink(int socketFd, qint64 processId, bool startedHere, int timeoutMs);
    ~AutomationLink();
    AutomationLink(const AutomationLink &) = delete;
    AutomationLink &operator=(const AutomationLink &) = delete;

    // Waits for the instance's greeting; throws when it does not come.
    void awaitHello();

    // Sends a request and waits for its answer; returns the result value or
    // throws the instance's failure, or 462 when the link fails or times out.
    Value request(wire::Kind kind, quint32 handle, const QString &member = {},
                  const QList<Value> &positional = {}, const QList<NamedArgument> &named = {});
    // Sends a request without waiting for its answer and returns its number;
    // awaitAnswer() takes the answer. Answers come in the order of requests.
    quint32 send(wire::Kind kind, quint32 handle, const QString &member = {}, const QList<Value> &positional = {},
                 const QList<NamedArgument> &named = {});
    // Waits for the answer to a request that send() made; returns the result
    // or throws like request().
    Value awaitAnswer(quint32 requestId, wire::Kind kind, quint32 handle, const QString &member,
                      const QList<Value> &positional);
    // Tells the instance that a handle is no longer referred to.
    void release(quint32 handle);

    // The application object of this link.
    ObjectPtr applicationObject();

    qint64 processId() const { return m_processId; }
    bool isBroken() const { return m_fd < 0; }

private:
    wire::Message receive(const QString &what);
    [[noreturn]] void fail(int number, const QString &description);
    void drop();

    int m_fd;
    qint64 m_processId;
    bool m_startedHere;
    bool m_visible = false;
    bool m_busy = false;
    int m_timeoutMs;
    int m_sliceMs = 50;
    quint32 m_nextRequest = 1;
    wire::FrameBuffer m_incoming;
    // Answers that arrived while a later answer was awaited.
    QHash<quint32, wire::Message> m_earlyAnswers;
    QString m_lastFailure;
};

// Registers a started child so that it is collected as soon as it ends.
void registerStartedProcess(qint64 processId);
// Collects every registered child that has ended, without waiting (those
// that could not be watched as they ran).
void collectEndedProcesses();

} // namespace vantor::automation
