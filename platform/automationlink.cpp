/*
 * Carries requests from RemoteObject wrappers over the socket to one planhost instance and reads
 * the numbered answers back. Every RemoteObject shares the link through shared_ptr, so the link
 * and its socket live until the last object of that instance goes; each wrapper releases its
 * handle when destroyed. send and awaitAnswer can be split so several requests are in flight;
 * answers for lower ids that arrive early are parked in m_earlyAnswers. receive reads in short
 * socket-timeout slices, lets the main thread repaint, and fails with ServerUnavailable after the
 * timeout; any link failure drops the socket and ends a hidden started instance. Started children
 * are collected by a detached watcher thread, or else through a shared set that
 * collectEndedProcesses sweeps.
 */
#include "automationlink.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSet>
#include <QThread>

#include <optional>
#include <system_error>
#include <thread>

#include <cerrno>
#include <csignal>
#include <sys/time.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantor::automation {

namespace {

// The longest a read blocks before the caller's window gets to repaint.
constexpr int ReadSliceMs = 50;

// A function-local static set shared by registerStartedProcess and collectEndedProcesses; it holds
// only children for which no watcher thread could be started.
QSet<qint64> &startedProcesses()
{
    static QSet<qint64> processes;
    return processes;
}

// An object living in a planhost instance, reached through the link.
class RemoteObject : public Object
{
public:
    RemoteObject(std::shared_ptr<AutomationLink> link, quint32 handle) : m_link(std::move(link)), m_handle(handle) {}
    // After the link has been dropped, release returns at once, so destroying objects of a dead
    // instance does nothing.
    ~RemoteObject() override { m_link->release(m_handle); }

    Value get(const QString &member) override { return m_link->request(wire::Kind::Get, m_handle, member); }
    void set(const QString &member, const Value &value) override
    {
        m_link->request(wire::Kind::Set, m_handle, member, {value});
    }
    Value call(const QString &member, const QList<Value> &positional, const QList<NamedArgument> &named) override
    {
        return m_link->request(wire::Kind::Call, m_handle, member, positional, named);
    }
    Value defaultValue() override { return m_link->request(wire::Kind::Default, m_handle); }
    // The request goes out now and the answer is taken when the returned function runs; a send
    // failure is also held until then, so the caller meets every failure at the same point. The
    // value is captured so that awaitAnswer can still track the Visible setting.
    std::function<void()> setLater(const QString &member, const Value &value) override
    {
        try {
            const quint32 requestId = m_link->send(wire::Kind::Set, m_handle, member, {value});
            return [link = m_link, requestId, handle = m_handle, member, value] {
                link->awaitAnswer(requestId, wire::Kind::Set, handle, member, {value});
            };
        } catch (...) {
            return [failure = std::current_exception()] { std::rethrow_exception(failure); };
        }
    }

    std::function<Value()> getLater(const QString &member) override
    {
        try {
            const quint32 requestId = m_link->send(wire::Kind::Get, m_handle, member);
            return [link = m_link, requestId, handle = m_handle, member] {
                return link->awaitAnswer(requestId, wire::Kind::Get, handle, member, {});
            };
        } catch (...) {
            return [failure = std::current_exception()]() -> Value { std::rethrow_exception(failure); };
        }
    }

    const AutomationLink *link() const { return m_link.get(); }
    quint32 handle() const { return m_handle; }

private:
    std::shared_ptr<AutomationLink> m_link;
    quint32 m_handle;
};

} // namespace

void registerStartedProcess(qint64 processId)
{
    // A started instance may end long after its link has gone (a visible
    // one ends when the user closes its window): a small thread waits for
    // it and collects it then, so no ended instance stays behind as a
    // zombie. Should no thread be had, it is collected with the others at
    // the next chance.
    try {
        // The thread blocks in waitpid until that child ends, retrying only when interrupted by a
        // signal.
        std::thread([child = pid_t(processId)] {
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error &) {
        // std::thread throws system_error when no thread can be started; the child is then left
        // for collectEndedProcesses.
        startedProcesses().insert(processId);
    }
}

void collectEndedProcesses()
{
    QSet<qint64> &processes = startedProcesses();
    for (auto it = processes.begin(); it != processes.end();) {
        int status = 0;
        const pid_t result = ::waitpid(pid_t(*it), &status, WNOHANG);
        // ECHILD means the id is no longer a child to collect, so keeping it would only make the
        // set grow.
        if (result == pid_t(*it) || (result < 0 && errno == ECHILD))
            it = processes.erase(it);
        else
            ++it;
    }
}

AutomationLink::AutomationLink(int socketFd, qint64 processId, bool startedHere, int timeoutMs)
    : m_fd(socketFd), m_processId(processId), m_startedHere(startedHere), m_timeoutMs(timeoutMs)
{
    // The slice is the timeout capped to 1–50 ms; for example 30000 gives {0 s, 50000 µs}, and a
    // 20 ms timeout gives {0 s, 20000 µs}.
    m_sliceMs = qBound(1, timeoutMs, ReadSliceMs);
    timeval slice{m_sliceMs / 1000, (m_sliceMs % 1000) * 1000};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice);
}

AutomationLink::~AutomationLink()
{
    if (m_fd >= 0)
        ::close(m_fd);
    collectEndedProcesses();
}

void AutomationLink::drop()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // A started instance that cannot be talked to any more is ended, unless
    // the user is looking at it.
    if (m_startedHere && !m_visible && m_processId > 0) {
        ::kill(pid_t(m_processId), SIGKILL);
        // Waits for its end, leaving the collecting to whoever watches it.
        siginfo_t ended{};
        // WNOWAIT waits for the exit but leaves the zombie in place, so the watcher thread's
        // waitpid can still collect it.
        while (::waitid(P_PID, id_t(m_processId), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
        }
    }
    collectEndedProcesses();
}

void AutomationLink::fail(int number, const QString &description)
{
    m_lastFailure = description;
    // The socket is closed before throwing, so every later call fails at once with m_lastFailure
    // instead of waiting again.
    drop();
    throw Failure(number, description);
}

wire::Message AutomationLink::receive(const QString &what)
{
    // The clock is read only when one read did not bring the whole answer,
    // so a quick answer costs no more than the read itself.
    std::optional<QDeadlineTimer> deadline;
    bool firstRead = true;
    bool timedOut = false;
    QByteArrayView body;
    for (;;) {
        try {
            if (m_incoming.takeBody(body)) {
                return wire::decode(body, [this](quint32 handle) -> ObjectPtr {
                    // Each object handle in an answer becomes a RemoteObject holding this link,
                    // which is why the link must be owned by a shared_ptr.
                    return std::make_shared<RemoteObject>(shared_from_this(), handle);
                });
            }
        } catch (const Failure &failure) {
            fail(errors::AutomationError, failure.description());
        }
        if (!firstRead) {
            if (!deadline)
                deadline = QDeadlineTimer(qMax(0, m_timeoutMs - (timedOut ? m_sliceMs : 0)));
            if (deadline->hasExpired())
                fail(errors::ServerUnavailable,
                     QStringLiteral("The plan application did not answer %1 within %2 ms").arg(what).arg(m_timeoutMs));
            // Let the caller's window repaint while a slow call goes on.
            if (timedOut && QCoreApplication::instance()
                && QThread::currentThread() == QCoreApplication::instance()->thread())
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        // A blocking read that gives up after a short slice (the socket's
        // receive timeout).
        const qsizetype received = m_incoming.receiveFrom(m_fd, 0);
        // 0 means the instance closed its end; EAGAIN or EWOULDBLOCK mean that only the slice ran
        // out, and EINTR that a signal interrupted the read; both of these simply read again.
        if (received == 0 || (received < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            fail(errors::ServerUnavailable,
                 QStringLiteral("The plan application closed the link during %1 (it may have ended or crashed)").arg(what));
        firstRead = false;
        timedOut = received < 0;
    }
}

void AutomationLink::awaitHello()
{
    m_busy = true;
    const wire::Message hello = receive(QStringLiteral("its greeting"));
    m_busy = false;
    // The greeting carries the protocol version first and the instance's process id second.
    if (hello.kind != wire::Kind::Hello || hello.positional.value(0).toInt() != wire::ProtocolVersion)
        fail(errors::AutomationError, QStringLiteral("The plan application answered with an unknown greeting"));
    if (m_processId == 0)
        m_processId = hello.positional.value(1).toInt();
}

Value AutomationLink::request(wire::Kind kind, quint32 handle, const QString &member, const QList<Value> &positional,
                              const QList<NamedArgument> &named)
{
    const quint32 requestId = send(kind, handle, member, positional, named);
    return awaitAnswer(requestId, kind, handle, member, positional);
}

quint32 AutomationLink::send(wire::Kind kind, quint32 handle, const QString &member, const QList<Value> &positional,
                             const QList<NamedArgument> &named)
{
    if (m_fd < 0)
        throw Failure(errors::ServerUnavailable,
                      QStringLiteral("The plan application instance is no longer available (%1)").arg(m_lastFailure));
    if (m_busy)
        throw Failure(errors::AutomationError, QStringLiteral("The plan application is busy with another call"));

    wire::Message message;
    message.kind = kind;
    // Request ids start at 1 and rise by one, so awaitAnswer can tell earlier answers from later
    // ones by comparing ids.
    message.requestId = m_nextRequest++;
    message.handle = handle;
    message.member = member;
    message.positional = positional;
    message.named = named;
    // Only objects of this same link can be passed, because handles mean something only inside the
    // instance that issued them.
    const QByteArray bytes = wire::encode(message, [this](const ObjectPtr &object) -> quint32 {
        const auto *remote = dynamic_cast<const RemoteObject *>(object.get());
        if (!remote || remote->link() != this)
            throw Failure(errors::InvalidProcedureCall, QStringLiteral("Only objects of the same instance can be passed"));
        return remote->handle();
    });

    const QString what = member.isEmpty() ? QStringLiteral("the default value") : member;
    if (!wire::sendAll(m_fd, bytes, m_timeoutMs))
        fail(errors::ServerUnavailable, QStringLiteral("The plan application is not reachable (calling %1)").arg(what));
    return message.requestId;
}

Value AutomationLink::awaitAnswer(quint32 requestId, wire::Kind kind, quint32 handle, const QString &member,
                                  const QList<Value> &positional)
{
    const QString what = member.isEmpty() ? QStringLiteral("the default value") : member;
    wire::Message answer;
    // The answer may already have arrived while an awaitAnswer for a later request was reading
    // past it.
    if (auto early = m_earlyAnswers.constFind(requestId); early != m_earlyAnswers.constEnd()) {
        answer = *early;
        m_earlyAnswers.erase(early);
    } else {
        if (m_fd < 0)
            throw Failure(errors::ServerUnavailable,
                          QStringLiteral("The plan application instance is no longer available (%1)").arg(m_lastFailure));
        if (m_busy)
            throw Failure(errors::AutomationError, QStringLiteral("The plan application is busy with another call"));
        m_busy = true;
        try {
            // Answers to requests sent earlier and not yet awaited are kept
            // for their own turn.
            for (answer = receive(what); answer.requestId != requestId && answer.requestId < requestId;
                 answer = receive(what))
                m_earlyAnswers.insert(answer.requestId, answer);
        } catch (...) {
            m_busy = false;
            throw;
        }
        m_busy = false;
    }
    if (answer.requestId != requestId)
        fail(errors::AutomationError, QStringLiteral("The plan application answered out of turn"));
    // An error answer is the instance's own failure: it is thrown without dropping the link, which
    // stays usable.
    if (answer.kind == wire::Kind::Error)
        throw Failure(answer.errorNumber, answer.description);
    if (answer.kind != wire::Kind::Reply)
        fail(errors::AutomationError, QStringLiteral("The plan application sent an unexpected message"));
    // A successful Visible setting on the application object is remembered (name compared without
    // case), so drop leaves a shown instance running.
    if (kind == wire::Kind::Set && handle == wire::ApplicationHandle
        && member.compare(QLatin1String("Visible"), Qt::CaseInsensitive) == 0)
        m_visible = positional.value(0).toBool();
    // A reply without values gives an empty Value.
    return answer.positional.value(0);
}

void AutomationLink::release(quint32 handle)
{
    if (m_fd < 0)
        return;
    wire::Message message;
    message.kind = wire::Kind::Release;
    message.handle = handle;
    // An instance that does not even take a release within the timeout is
    // as good as hung: the link is given up like after a call that timed out.
    if (!wire::sendAll(m_fd, wire::encode(message, {}), m_timeoutMs)) {
        m_lastFailure = QStringLiteral("the plan application stopped reading");
        drop();
    }
}

ObjectPtr AutomationLink::applicationObject()
{
    // The application object always has the fixed ApplicationHandle; every call creates a fresh
    // wrapper for it.
    return std::make_shared<RemoteObject>(shared_from_this(), wire::ApplicationHandle);
}

qint64 remoteProcessId(const ObjectPtr &object);

qint64 remoteProcessId(const ObjectPtr &object)
{
    const auto *remote = dynamic_cast<const RemoteObject *>(object.get());
    // Objects from other factories are not RemoteObjects and give 0.
    return remote ? remote->link()->processId() : 0;
}

} // namespace vantor::automation
