#include "automationchecks.h"

#include "applicationobject.h"
#include "automationconnection.h"
#include "automationwire.h"
#include "planfileaccess.h"
#include "planfileerror.h"
#include "plansession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cerrno>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace vantor::fuzz {

namespace {

using namespace vantor::automation;

// A plan for any path: three tasks with links and resources and a blank
// row; a path ending in ".bad" cannot be read. Saving keeps nothing.
class MemoryFiles : public planhost::PlanFileAccess
{
public:
    planhost::Project read(const QString &path) override
    {
        if (path.endsWith(QLatin1String(".bad")))
            throw planhost::PlanFileError(planhost::PlanFileError::Kind::Damaged, path, QStringLiteral("it is bad"));
        planhost::Project project;
        project.setName(path.section(u'/', -1));
        project.setStart(QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
        project.addTask(QStringLiteral("Plan"));
        project.addBlankRow();
        project.addTask(QStringLiteral("Build"));
        project.addTask(QStringLiteral("Ship"));
        project.setOutlineLevel(3, 2);
        project.setPredecessorsText(2, QStringLiteral("1FS+1 day"));
        project.setResourceNamesText(2, QStringLiteral("Ann,Bob[50%]"));
        project.renumber();
        project.updateSummaryFlags();
        return project;
    }
    void write(const planhost::Project &, const QString &) override {}
};

// What the client side makes of a handle in a reply.
class HandleOnly : public Object
{
public:
    Value get(const QString &) override { return {}; }
    void set(const QString &, const Value &) override {}
    Value call(const QString &, const QList<Value> &, const QList<NamedArgument> &) override { return {}; }
    Value defaultValue() override { return {}; }
};

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz_automation";
    static char *argv[] = {name, nullptr};
    if (QCoreApplication::instance())
        return;
    new QCoreApplication(argc, argv);
    // Qt's warnings about the odd names clients send would drown the
    // fuzzer's own output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

} // namespace

QString checkClientBytes(const QByteArray &bytes)
{
    ensureApplication();
    MemoryFiles files;
    planhost::PlanSession session(files);
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return QStringLiteral("no socket pair: %1").arg(errno);
    const int client = ends[1];
    auto *connection = new planhost::AutomationConnection(ends[0], std::make_shared<planhost::ApplicationObject>(session));
    bool closed = false;
    QObject::connect(connection, &planhost::AutomationConnection::closed, [&closed] { closed = true; });

    // The client sends everything and goes, while a thread of its own takes
    // the answers as they come: an instance whose answers nobody reads
    // waits for its reader, as it should.
    wire::FrameBuffer answers;
    std::thread reader([client, &answers] {
        while (true) {
            const qsizetype received = answers.receiveFrom(client, 0);
            if (received == 0 || (received < 0 && errno != EINTR))
                break;
        }
    });
    qsizetype sent = 0;
    bool gone = false;
    const QDeadlineTimer deadline(5000);
    while (!closed && !deadline.hasExpired()) {
        if (sent < bytes.size()) {
            const ssize_t written = ::send(client, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (written > 0)
                sent += written;
            else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                sent = bytes.size(); // dropped: nothing more goes through
        } else if (!gone) {
            ::shutdown(client, SHUT_WR);
            gone = true;
        }
        QCoreApplication::processEvents();
    }
    // Closing the instance's end ends the reader's last read.
    delete connection;
    reader.join();
    ::close(client);
    if (!closed)
        return QStringLiteral("the instance still held the link 5 s after its client had sent %1 bytes and gone").arg(bytes.size());

    QByteArrayView body;
    const auto toObject = [](quint32) -> ObjectPtr { return std::make_shared<HandleOnly>(); };
    try {
        while (answers.takeBody(body)) {
            const wire::Message answer = wire::decode(body, toObject);
            if (answer.kind != wire::Kind::Reply && answer.kind != wire::Kind::Error)
                return QStringLiteral("the instance answered with a message of kind %1").arg(int(answer.kind));
        }
    } catch (const Failure &failure) {
        return QStringLiteral("the instance sent an answer its client cannot read: %1").arg(failure.description());
    }
    if (!answers.isEmpty())
        return QStringLiteral("the instance sent part of an answer");
    return {};
}

} // namespace vantor::fuzz
