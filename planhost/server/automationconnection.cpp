/*
 * Serves one automation client over a socket. readAvailable reads bytes into a FrameBuffer, and
 * handleBuffered decodes each complete frame. answer then runs the request on the object behind
 * its handle and encodes the reply, which is written before the next frame is taken. Handles map
 * to the objects the client holds: ApplicationHandle is never released, and every object in a
 * reply gets a fresh handle. suspend() stops reading; an answer deferred during a call is sent on
 * resume(). A byte count shared with other connections and an idle timer for half-received
 * requests limit what a client may hold, and close() releases everything and emits closed().
 */
#include "automationconnection.h"

#include "projectbound.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace planhost {

using namespace vantor::automation;
using vantor::Failure;
namespace errors = vantor::errors;

namespace {
// A client that does not take its answer within this time is dropped.
constexpr int SendTimeoutMs = 5000;
} // namespace

AutomationConnection::AutomationConnection(int socketFd, ObjectPtr application, QObject *parent)
    : QObject(parent), m_fd(socketFd)
{
    // The application is registered before resume() starts reading, so the first request can reach
    // it.
    m_handles.insert(wire::ApplicationHandle, std::move(application));
    // The link stays private: nothing this instance might start inherits it.
    ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
    resume();
}

AutomationConnection::~AutomationConnection()
{
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

void AutomationConnection::sendHello()
{
    wire::Message hello;
    hello.kind = wire::Kind::Hello;
    hello.positional = {qint64(wire::ProtocolVersion), qint64(QCoreApplication::applicationPid())};
    // A hello that cannot be sent within SendTimeoutMs closes the link.
    if (!wire::sendAll(m_fd, wire::encode(hello, {}), SendTimeoutMs))
        close();
}

void AutomationConnection::suspend()
{
    m_suspended = true;
    delete m_notifier;
    m_notifier = nullptr;
    // With m_suspended set, watchIdle sees no partial request and stops the clock, so a suspended
    // client is never timed out.
    watchIdle(false);
}

void AutomationConnection::resume()
{
    if (m_fd < 0)
        return;
    m_suspended = false;
    // The held answer goes out before any new request is read, so replies keep the order of their
    // requests.
    if (!m_deferredAnswer.isEmpty()) {
        const QByteArray deferred = std::exchange(m_deferredAnswer, {});
        if (!wire::sendAll(m_fd, deferred, SendTimeoutMs)) {
            close();
            return;
        }
    }
    if (!m_notifier) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &AutomationConnection::readAvailable);
    }
    // Requests that arrived while answers were held back.
    if (!m_incoming.isEmpty())
        QTimer::singleShot(0, this, [this] {
            handleBuffered();
            settle(false);
        });
}

void AutomationConnection::setLimits(qint64 *pending, const ClientLimits &limits)
{
    m_pending = pending;
    m_maxPending = limits.maxPendingBytes;
    if (!m_idle) {
        m_idle = new QTimer(this);
        m_idle->setSingleShot(true);
        connect(m_idle, &QTimer::timeout, this, [this] { close(); });
    }
    // The timer is made once; a later call only changes its interval, and countPending takes in
    // bytes already held.
    m_idle->setInterval(limits.partialRequestIdleMs);
    countPending();
}

bool AutomationConnection::countPending()
{
    if (!m_pending)
        return true;
    // After close() the held size counts as 0, so the whole share leaves the total: counted 1000
    // and held 0 lowers *m_pending by 1000.
    const qint64 held = m_fd < 0 ? 0 : m_incoming.heldSize();
    *m_pending += held - m_counted;
    m_counted = held;
    return *m_pending <= m_maxPending;
}

void AutomationConnection::watchIdle(bool arrived)
{
    if (!m_idle)
        return;
    // Partial means open, reading, no held answer and bytes buffered. Each arrival restarts the
    // clock; otherwise a running clock is left alone.
    const bool partial = m_fd >= 0 && !m_suspended && m_deferredAnswer.isEmpty() && !m_incoming.isEmpty();
    if (!partial)
        m_idle->stop();
    else if (arrived || !m_idle->isActive())
        m_idle->start();
}

void AutomationConnection::settle(bool arrived)
{
    if (m_fd < 0)
        return;
    // Taken bytes are given back only while reading is on and no answer is held back.
    if (!m_suspended && m_deferredAnswer.isEmpty())
        m_incoming.dropTaken();
    countPending();
    watchIdle(arrived);
}

void AutomationConnection::setHoldMs(int milliseconds)
{
    m_holdMs = milliseconds;
    // A hold of 0 leaves the socket option untouched; readAvailable then never makes a waiting
    // read. Negative becomes 0, which waits without limit; 1500 gives {1 s, 500000 us}.
    if (m_fd >= 0 && m_holdMs != 0) {
        // A zero receive timeout means none: the read waits for the request.
        const int limit = qMax(0, m_holdMs);
        timeval hold{limit / 1000, (limit % 1000) * 1000};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &hold, sizeof hold);
    }
}

// Reads what has arrived: Data, Nothing (nothing waiting, or the hold ran
// out), or Gone when the client has gone or the socket failed.
AutomationConnection::Received AutomationConnection::receiveInto(int flags)
{
    Received result = Received::Nothing;
    for (;;) {
        const qsizetype received = m_incoming.receiveFrom(m_fd, flags);
        if (received > 0) {
            result = Received::Data;
            if (!countPending())
                return Received::OverLimit;
            // Past the largest frame a whole request waits: it is answered
            // before more is read.
            if (received < 65536 || m_incoming.pendingSize() > qsizetype(wire::MaxMessageSize) + 4)
                return result;
            // Later reads in a burst never wait, even under a hold.
            flags = MSG_DONTWAIT;
            continue;
        }
        if (received < 0 && errno == EINTR)
            continue;
        // Nothing more waiting: Data if this call read anything, else Nothing. A zero read (the
        // peer closed) or any other error gives Gone.
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return result;
        return Received::Gone;
    }
}

void AutomationConnection::readAvailable()
{
    if (m_fd < 0)
        return;
    // The notifier reported the socket readable, so this read does not wait.
    Received received = receiveInto(MSG_DONTWAIT);
    QElapsedTimer serving;
    serving.start();
    for (;;) {
        if (received == Received::OverLimit) {
            // The clients together would hold more than they may.
            close();
            return;
        }
        handleBuffered();
        settle(received == Received::Data);
        if (received == Received::Gone) {
            // The client has gone (or the socket failed) after what it sent.
            close();
            return;
        }
        if (m_holdMs == 0 || m_fd < 0 || m_suspended || !m_deferredAnswer.isEmpty())
            return;
        // A limited hold serves a burst of calls, then lets the event loop
        // run (windows repaint, other clients get their turn); what is left
        // wakes the socket notifier again.
        if (m_holdMs > 0 && serving.elapsed() >= BurstLimitMs)
            return;
        // A waiting read bounded by SO_RCVTIMEO; with a negative hold it waits until the client
        // sends or goes.
        received = receiveInto(0);
        if (received == Received::Nothing)
            return; // the hold ran out: back to the event loop
    }
}

void AutomationConnection::handleBuffered()
{
    QByteArrayView body;
    // Stops once a call closes or suspends the connection.
    while (m_fd >= 0 && !m_suspended) {
        wire::Message request;
        try {
            if (!m_incoming.takeBody(body))
                return;
            // Handles inside the arguments are resolved while decoding; an unknown one there is a
            // protocol failure and drops the client, unlike an unknown target in answer().
            request = wire::decode(body, [this](quint32 handle) -> ObjectPtr {
                const ObjectPtr object = m_handles.value(handle);
                if (!object)
                    throw Failure(errors::AutomationError, QStringLiteral("unknown handle"));
                return object;
            });
        } catch (const Failure &) {
            close();
            return;
        }
        if (request.kind == wire::Kind::Release) {
            // The application handle stays even when released.
            if (request.handle != wire::ApplicationHandle)
                m_handles.remove(request.handle);
            continue;
        }
        // Only the kinds from Get to Default are requests, by their order in the enum; anything
        // else closes the link.
        if (request.kind < wire::Kind::Get || request.kind > wire::Kind::Default) {
            close();
            return;
        }
        // Lets code reached from the call find this connection, for example to defer its answer.
        s_current = this;
        const QByteArray reply = answer(request);
        s_current = nullptr;
        // The reply waits in m_deferredAnswer and reading stops until resume() sends it.
        if (m_deferCurrent) {
            m_deferCurrent = false;
            m_deferredAnswer = reply;
            return;
        }
        if (!wire::sendAll(m_fd, reply, SendTimeoutMs)) {
            close();
            return;
        }
    }
}

QByteArray AutomationConnection::answer(const wire::Message &request)
{
    // Each object in a reply gets a new handle, even one the client already holds under another.
    const auto toHandle = [this](const ObjectPtr &object) -> quint32 {
        const quint32 handle = m_nextHandle++;
        m_handles.insert(handle, object);
        return handle;
    };
    wire::Message failed;
    failed.kind = wire::Kind::Error;
    failed.requestId = request.requestId;
    try {
        // A released or never-issued target is answered with an ObjectRequired error; the
        // connection stays open.
        const ObjectPtr target = m_handles.value(request.handle);
        if (!target)
            throw Failure(errors::ObjectRequired, QStringLiteral("The object no longer exists"));
        Value result;
        switch (request.kind) {
        case wire::Kind::Get: result = target->get(request.member); break;
        case wire::Kind::Set:
            if (request.positional.size() != 1 || !request.named.isEmpty())
                throw Failure(errors::WrongArguments, QStringLiteral("An assignment takes one value"));
            target->set(request.member, request.positional.first());
            break;
        case wire::Kind::Call: result = target->call(request.member, request.positional, request.named); break;
        // Only Default is left here, because of the kind check in handleBuffered.
        default: result = target->defaultValue(); break;
        }
        return wire::encodeReply(request.requestId, result, toHandle);
    } catch (const Failure &failure) {
        failed.errorNumber = failure.number();
        failed.description = failure.description();
    } catch (const std::exception &error) {
        failed.errorNumber = errors::AutomationError;
        failed.description = QString::fromLocal8Bit(error.what());
    }
    return wire::encode(failed, toHandle);
}

void AutomationConnection::close()
{
    if (m_fd < 0)
        return;
    // The notifier goes before the socket is closed. Setting m_fd to -1 before countPending and
    // watchIdle removes this client's bytes from the shared total and stops its clock.
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_fd);
    m_fd = -1;
    countPending();
    watchIdle(false);
    // The client went without letting go of these: what it was building may
    // be unfinished.
    for (const ObjectPtr &held : std::as_const(m_handles))
        if (auto *bound = dynamic_cast<ProjectBound *>(held.get()))
            bound->holderGone();
    // Clearing drops the connection's references to every object it handed out; closed() is
    // emitted last, once all is released.
    m_handles.clear();
    emit closed();
}

} // namespace planhost
