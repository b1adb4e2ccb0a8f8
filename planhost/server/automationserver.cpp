/*
 * Keeps the automation connections of one instance and, on request, a listening Unix socket at the
 * per-user endpoint. Each socket, inherited or accepted, goes through addClient, which wraps it in
 * an AutomationConnection that shares the server's limits, its hold time and one counter of
 * pending bytes. A connection's closed signal leads to forget, and when the last one goes,
 * lastClientGone is raised. listen prepares a private folder, refuses the name while another
 * instance answers on it, and records the socket file's inode so that stopListening removes only
 * its own file. suspend and resume stop and restart all socket watching around a change of event
 * loop.
 */
#include "automationserver.h"

#include "automationconnection.h"
#include "instanceendpoint.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace planhost {

using vantor::automation::ObjectPtr;

namespace {

// Stores the reason only when the caller asked for one, and returns false so callers can end with
// return fail(...).
bool fail(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

// Makes (or checks) a folder that only this user can enter.
bool preparePrivateFolder(const QByteArray &folder, QString *reason)
{
    // A folder that exists already is accepted here; the checks below decide whether it can be
    // used.
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return fail(reason, QStringLiteral("cannot make %1: %2").arg(QString::fromLocal8Bit(folder), QString::fromLocal8Bit(std::strerror(errno))));
    struct stat info {};
    // lstat does not follow links, so a symlink in place of the folder fails the directory test,
    // as does a folder owned by another user.
    if (::lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return fail(reason, QStringLiteral("%1 is not a folder of this user").arg(QString::fromLocal8Bit(folder)));
    // A folder of this user with group or other bits set, say 0755, is narrowed to 0700 rather
    // than refused.
    if ((info.st_mode & 077) != 0 && ::chmod(folder.constData(), 0700) != 0)
        return fail(reason, QStringLiteral("cannot make %1 private").arg(QString::fromLocal8Bit(folder)));
    return true;
}

bool fillAddress(const QByteArray &path, sockaddr_un &address)
{
    address = {};
    address.sun_family = AF_UNIX;
    // The path needs room for the terminating zero that the cleared address supplies: with Linux's
    // 108-byte sun_path, a path of 108 bytes is refused and one of 107 fits.
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

} // namespace

AutomationServer::AutomationServer(ObjectPtr application, QObject *parent)
    : QObject(parent), m_application(std::move(application))
{
}

AutomationServer::~AutomationServer()
{
    stopListening();
}

void AutomationServer::addClient(int socketFd)
{
    // Over the limit the socket is closed right away, so the client sees its link end without a
    // hello.
    if (clientCount() >= m_limits.maxClients) {
        ::close(socketFd);
        return;
    }
    auto *connection = new AutomationConnection(socketFd, m_application, this);
    m_connections.append(connection);
    // Every connection gets the address of the same counter, so the limit on pending bytes applies
    // to all clients together.
    connection->setLimits(&m_pendingBytes, m_limits);
    connection->setHoldMs(m_holdMs);
    connect(connection, &AutomationConnection::closed, this, [this, connection] { forget(connection); });
    connection->sendHello();
}

void AutomationServer::forget(AutomationConnection *connection)
{
    m_connections.removeAll(connection);
    // Deleted later rather than now, because forget runs from the connection's own closed signal.
    connection->deleteLater();
    if (clientCount() == 0)
        emit lastClientGone();
}

int AutomationServer::clientCount() const
{
    int count = 0;
    for (const auto &connection : m_connections)
        count += connection && !connection->isClosed() ? 1 : 0;
    return count;
}

bool AutomationServer::listen(QString *reason)
{
    if (m_listenFd >= 0)
        return true;
    const QString endpoint = vantor::automation::runningInstanceEndpoint();
    const QByteArray path = QFile::encodeName(endpoint);
    const QByteArray folder = QFile::encodeName(QFileInfo(endpoint).path());
    if (!preparePrivateFolder(folder, reason))
        return false;
    sockaddr_un address;
    if (!fillAddress(path, address))
        return fail(reason, QStringLiteral("the endpoint path is too long"));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return fail(reason, QString::fromLocal8Bit(std::strerror(errno)));
    // The name is taken while another instance answers on it; a socket file
    // that nobody answers is left over from an instance that died.
    {
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A probe connection that succeeds means a live instance holds the name; any failure,
        // including no file at all, lets the leftover file be removed below.
        const bool answered = probe >= 0 && ::connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        if (probe >= 0)
            ::close(probe);
        if (answered) {
            ::close(fd);
            return fail(reason, QStringLiteral("another instance is already running"));
        }
        ::unlink(path.constData());
    }
    // With umask 077 the socket file is created accessible to this user only; the previous mask is
    // restored straight after.
    const mode_t previousMask = ::umask(077);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::umask(previousMask);
    if (!bound || ::listen(fd, 8) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(reason, QString::fromLocal8Bit(std::strerror(error)));
    }
    struct stat info {};
    ::stat(path.constData(), &info);
    m_listenFd = fd;
    m_listenPath = endpoint;
    // The inode identifies this socket file, so stopListening can tell it apart from one a later
    // instance binds at the same path.
    m_listenInode = info.st_ino;
    m_listenNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listenNotifier, &QSocketNotifier::activated, this, &AutomationServer::acceptClient);
    return true;
}

void AutomationServer::stopListening()
{
    if (m_listenFd < 0)
        return;
    delete m_listenNotifier;
    m_listenNotifier = nullptr;
    ::close(m_listenFd);
    m_listenFd = -1;
    // Only our own socket file is removed; a successor may have taken the name.
    const QByteArray path = QFile::encodeName(m_listenPath);
    struct stat info {};
    if (::stat(path.constData(), &info) == 0 && info.st_ino == m_listenInode)
        ::unlink(path.constData());
}

void AutomationServer::acceptClient()
{
    for (;;) {
        // The listening socket is non-blocking, so the loop takes every queued connection and ends
        // when accept4 fails with none left.
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        ucred peer{};
        socklen_t size = sizeof peer;
        // Peers whose credentials cannot be read, or that belong to another user, are dropped, and
        // the loop goes on to the next.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
            ::close(fd);
            continue;
        }
        addClient(fd);
    }
}

void AutomationServer::suspend()
{
    for (const auto &connection : m_connections)
        if (connection)
            connection->suspend();
    // The listening socket stays open, only unwatched, so new connections wait in its queue until
    // resume.
    delete m_listenNotifier;
    m_listenNotifier = nullptr;
}

void AutomationServer::resume()
{
    if (m_listenFd >= 0 && !m_listenNotifier) {
        m_listenNotifier = new QSocketNotifier(m_listenFd, QSocketNotifier::Read, this);
        connect(m_listenNotifier, &QSocketNotifier::activated, this, &AutomationServer::acceptClient);
    }
    // The loop walks a copy, so a connection that closes while resuming and is removed by forget
    // does not change the list being walked.
    const auto connections = m_connections;
    for (const auto &connection : connections)
        if (connection)
            connection->resume();
}

void AutomationServer::deferCurrentAnswer()
{
    // Acts only while a connection is handling a request; otherwise there is no answer to hold
    // back.
    if (AutomationConnection *connection = AutomationConnection::current())
        connection->deferCurrentAnswer();
}

} // namespace planhost

namespace planhost {

void AutomationServer::setLimits(const ClientLimits &limits)
{
    m_limits = limits;
    for (const auto &connection : m_connections)
        if (connection)
            connection->setLimits(&m_pendingBytes, limits);
}

void AutomationServer::setHoldMs(int milliseconds)
{
    m_holdMs = milliseconds;
    for (const auto &connection : m_connections)
        if (connection)
            connection->setHoldMs(milliseconds);
}

} // namespace planhost
