/*
 * Starts planhost instances or attaches to a running one, and hands back the application object
 * behind an AutomationLink. createObject takes a prestarted instance when one is still alive;
 * otherwise startInstance spawns planhost with one end of a socket pair as descriptor 3 and
 * registers the child for collecting. getObject instead connects to the per-user endpoint, after
 * checking that the folder and the peer both belong to this user. Either way nothing is returned
 * until the instance's greeting arrives, and a link whose greeting fails has already been dropped.
 * waitForProcessEnd lets callers poll any process id until it has ended.
 */
#include "automationclient.h"

#include "automationlink.h"
#include "instanceendpoint.h"
#include "paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <utility>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace vantor::automation {

qint64 remoteProcessId(const ObjectPtr &object);

namespace {

constexpr int DefaultTimeoutMs = 30000;
// The instance finds its end of the private socket pair here.
constexpr int ChildSocketFd = 3;

int timeoutFromEnvironment()
{
    bool ok = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("VANTOR_AUTOMATION_TIMEOUT_MS", &ok);
    // An unset, unparsable, zero or negative variable falls back to the default; for example "0"
    // or "abc" gives 30000 ms.
    return ok && fromEnvironment > 0 ? fromEnvironment : DefaultTimeoutMs;
}

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

AutomationClient::AutomationClient() : AutomationClient(locatePlanhost()) {}

AutomationClient::AutomationClient(QString planhostPath)
    : m_planhostPath(std::move(planhostPath)), m_timeoutMs(timeoutFromEnvironment())
{
}

QString AutomationClient::locatePlanhost()
{
    const QString beside = RunningProgramFolder() + QStringLiteral("/planhost");
    const QFileInfo info(beside);
    if (info.isFile() && info.isExecutable())
        return beside;
    return QStandardPaths::findExecutable(QStringLiteral("planhost"));
}

ObjectPtr AutomationClient::createObject(const QString &className)
{
    if (!isPlanClass(className))
        throw Failure(errors::CannotCreateObject, QStringLiteral("Cannot create object: no class is registered as \"%1\"").arg(className));
    // Collects children that no watcher thread could be started for, so they do not pile up as
    // zombies.
    collectEndedProcesses();
    // An instance started ahead of need is taken first; should it have died
    // meanwhile, a fresh one is started as usual.
    if (std::shared_ptr<AutomationLink> early = std::exchange(m_prestarted, nullptr)) {
        try {
            // A failed greeting has already dropped that link and ended its hidden instance, so
            // falling through just starts a fresh one.
            early->awaitHello();
            return early->applicationObject();
        } catch (const Failure &) {
        }
    }
    auto link = startInstance(className);
    try {
        link->awaitHello();
    } catch (const Failure &failure) {
        throw Failure(errors::CannotCreateObject,
                      QStringLiteral("Cannot create \"%1\": %2 did not start: %3").arg(className, m_planhostPath, failure.description()));
    }
    return link->applicationObject();
}

void AutomationClient::prestart()
{
    if (m_prestarted)
        return;
    try {
        m_prestarted = startInstance(planClassName());
    } catch (const Failure &) {
        // Creating the object later reports what is wrong.
    }
}

std::shared_ptr<AutomationLink> AutomationClient::startInstance(const QString &className)
{
    if (m_planhostPath.isEmpty())
        throw Failure(errors::CannotCreateObject,
                      QStringLiteral("Cannot create \"%1\": the planhost program was found neither beside this program nor on PATH").arg(className));

    int ends[2];
    // Close-on-exec on both ends keeps them out of any other program this process starts; only the
    // child's copy at descriptor 3 survives the exec.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw Failure(errors::CannotCreateObject, QStringLiteral("Cannot create \"%1\": %2").arg(className, systemMessage(errno)));
    // Keep the child's end away from the slot it is moved to, so the move
    // in the child always clears close-on-exec.
    if (ends[1] <= ChildSocketFd) {
        // F_DUPFD_CLOEXEC takes the lowest free descriptor at or above 4; for example end 3
        // becomes 4, and dup2(4, 3) in the child then yields a descriptor without close-on-exec.
        const int moved = ::fcntl(ends[1], F_DUPFD_CLOEXEC, ChildSocketFd + 1);
        ::close(ends[1]);
        ends[1] = moved;
    }

    const QByteArray program = QFile::encodeName(m_planhostPath);
    // The child is told on its command line which descriptor holds its end, here "3".
    const QByteArray fdText = QByteArray::number(ChildSocketFd);
    char *arguments[] = {const_cast<char *>(program.constData()), const_cast<char *>("--automation-fd"),
                         const_cast<char *>(fdText.constData()), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], ChildSocketFd);
    // The instance gets an empty standard input and never reads from this program's terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // An empty mask and default handling of SIGPIPE, SIGINT and SIGTERM keep blocked or ignored
    // signals of this process from carrying over to the instance.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Its own session: a visible instance outlives this program and its terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    pid_t child = 0;
    // posix_spawn reports failure through its return value, not errno, so that value is the one
    // turned into a message.
    const int spawnError = ::posix_spawn(&child, program.constData(), &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[1]);
    if (spawnError != 0) {
        ::close(ends[0]);
        throw Failure(errors::CannotCreateObject,
                      QStringLiteral("Cannot create \"%1\": cannot start %2: %3").arg(className, m_planhostPath, systemMessage(spawnError)));
    }
    registerStartedProcess(child);
    // startedHere is true, so dropping this link may end the instance while it is not visible.
    return std::make_shared<AutomationLink>(ends[0], child, true, m_timeoutMs);
}

ObjectPtr AutomationClient::getObject(const QString &className)
{
    const auto noneRunning = [&className](const QString &why) {
        return Failure(errors::NoRunningInstance,
                       QStringLiteral("No running instance of \"%1\" can be reached: %2").arg(className, why));
    };
    if (!isPlanClass(className))
        throw noneRunning(QStringLiteral("no class is registered under that name"));

    const QString endpoint = runningInstanceEndpoint();
    const QByteArray folder = QFile::encodeName(QFileInfo(endpoint).path());
    struct stat folderInfo {};
    // Only a private folder of our own is trusted: anyone else could plant a
    // socket there.
    if (::lstat(folder.constData(), &folderInfo) != 0)
        throw noneRunning(QStringLiteral("none is running"));
    // The folder must be a real directory (lstat does not follow a link), owned by this user, with
    // no group or other permission bits.
    if (!S_ISDIR(folderInfo.st_mode) || folderInfo.st_uid != ::getuid() || (folderInfo.st_mode & 077) != 0)
        throw noneRunning(QStringLiteral("the folder %1 is not private to this user").arg(QString::fromLocal8Bit(folder)));

    const QByteArray path = QFile::encodeName(endpoint);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the path plus a terminating zero, which the zeroed address already
    // supplies after the copy.
    if (size_t(path.size()) >= sizeof address.sun_path)
        throw noneRunning(QStringLiteral("the endpoint path is too long"));
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw noneRunning(systemMessage(errno));
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        // ENOENT means no socket file exists, and ECONNREFUSED a leftover file with nobody
        // listening; both read as "none is running".
        throw noneRunning(error == ENOENT || error == ECONNREFUSED ? QStringLiteral("none is running") : systemMessage(error));
    }
    ucred peer{};
    socklen_t peerSize = sizeof peer;
    // SO_PEERCRED gives the credentials of the process that owns the listening socket, so a socket
    // from another user is refused even inside a private folder.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 || peer.uid != ::getuid()) {
        ::close(fd);
        throw noneRunning(QStringLiteral("the endpoint belongs to another user"));
    }
    // Process id 0 and startedHere false: the id is learned from the greeting, and this side never
    // ends an attached instance.
    auto link = std::make_shared<AutomationLink>(fd, 0, false, m_timeoutMs);
    try {
        link->awaitHello();
    } catch (const Failure &failure) {
        throw noneRunning(failure.description());
    }
    return link->applicationObject();
}

qint64 AutomationClient::processId(const ObjectPtr &object)
{
    return remoteProcessId(object);
}

// Polls every 5 ms until the deadline: its own child is collected with waitpid, while for a
// process it is not the parent of, waitpid fails and the process counts as ended when kill finds
// no such process or /proc shows it as a zombie.
bool waitForProcessEnd(qint64 processId, int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        int status = 0;
        const pid_t result = ::waitpid(pid_t(processId), &status, WNOHANG);
        if (result == pid_t(processId))
            return true;
        if (result < 0 && ::kill(pid_t(processId), 0) != 0 && errno == ESRCH)
            return true;
        if (result < 0) {
            // Not our child: a zombie waiting for its parent has ended too.
            QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
            if (stat.open(QIODevice::ReadOnly)) {
                const QByteArray line = stat.readAll();
                const qsizetype close = line.lastIndexOf(')');
                // The state letter follows ") " after the command name, whose parentheses may
                // contain more ')'; hence the last ')' is used.
                if (close > 0 && line.mid(close + 2, 1) == "Z")
                    return true;
            }
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
}

} // namespace vantor::automation
