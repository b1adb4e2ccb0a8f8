// The automation server in the test's own process, with small limits: a
// client that sends part of a request holds only the bytes it sent and is
// dropped when it goes quiet, the clients together hold no more than the
// limit allows, and no more clients are served than it allows; a client
// that waits between whole requests is served all along.
#include "automationserver.h"
#include "automationwire.h"

#include <QElapsedTimer>
#include <QtEndian>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

using namespace vantor::automation;
using planhost::AutomationServer;
using planhost::ClientLimits;

namespace {

// Answers a read of any member with the length of its name.
class NameLength : public Object
{
public:
    Value get(const QString &member) override { return qint64(member.size()); }
    void set(const QString &, const Value &) override {}
    Value call(const QString &, const QList<Value> &, const QList<NamedArgument> &) override { return {}; }
    Value defaultValue() override { return {}; }
};

QByteArray readOf(const QString &member, quint32 requestId = 1)
{
    wire::Message request;
    request.kind = wire::Kind::Get;
    request.requestId = requestId;
    request.handle = wire::ApplicationHandle;
    request.member = member;
    return wire::encode(request, {});
}

// The start of a request that announces the largest frame.
QByteArray startOfLargestFrame(qsizetype bodyBytes)
{
    QByteArray bytes(4 + bodyBytes, 'x');
    const quint32 length = qToBigEndian(wire::MaxMessageSize);
    std::memcpy(bytes.data(), &length, 4);
    return bytes;
}

// The client's end of a socket the server serves.
class Client
{
public:
    explicit Client(AutomationServer &server)
    {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
            m_fd = ends[1];
            server.addClient(ends[0]);
        }
    }
    ~Client() { hangUp(); }
    void hangUp()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // Sends while the server runs, so that a full socket drains.
    bool send(const QByteArray &bytes)
    {
        QElapsedTimer waited;
        waited.start();
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t written = ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (written > 0) {
                sent += written;
                continue;
            }
            if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return false;
            if (waited.elapsed() > 5000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    // The next message from the server while it runs; nullopt when it has
    // closed the link or sent nothing within five seconds.
    std::optional<wire::Message> receive()
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            QByteArrayView body;
            if (m_incoming.takeBody(body))
                return wire::decode(body, [](quint32) { return ObjectPtr(); });
            const qsizetype received = m_incoming.receiveFrom(m_fd, MSG_DONTWAIT);
            if (received == 0 || (received < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                return std::nullopt;
            if (received < 0)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return std::nullopt;
    }

    // True when the server has closed its end (what it sent before read).
    bool isDropped()
    {
        char byte = 0;
        for (;;) {
            const ssize_t received = ::recv(m_fd, &byte, 1, MSG_DONTWAIT);
            if (received == 0 || (received < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                return true;
            if (received < 0)
                return false;
        }
    }

    // A read answered in full.
    bool isServed(const QString &member, quint32 requestId)
    {
        if (!send(readOf(member, requestId)))
            return false;
        const std::optional<wire::Message> answer = receive();
        return answer && answer->kind == wire::Kind::Reply && answer->requestId == requestId
               && answer->positional.value(0).toInt() == member.size();
    }

private:
    int m_fd = -1;
    wire::FrameBuffer m_incoming;
};

} // namespace

class TestAutomationServer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aPartialRequestHoldsWhatArrivedUntilItsClientGoesQuiet();
    void clientsTogetherHoldNoMoreThanTheLimit();
    void clientsBeyondTheLimitAreClosed();

private:
    AutomationServer *m_server = nullptr;
};

void TestAutomationServer::init()
{
    m_server = new AutomationServer(std::make_shared<NameLength>());
}

void TestAutomationServer::cleanup()
{
    delete m_server;
}

void TestAutomationServer::aPartialRequestHoldsWhatArrivedUntilItsClientGoesQuiet()
{
    m_server->setLimits({8, 64 * 1024 * 1024, 300});
    Client waiting(*m_server);
    Client partial(*m_server);
    QVERIFY(waiting.receive() && partial.receive()); // the greetings
    QVERIFY(waiting.isServed(QStringLiteral("First"), 1));

    // A quarter of a megabyte of a 16 MB request: the server holds about
    // what came, not what was announced.
    constexpr qsizetype sent = 256 * 1024;
    QVERIFY(partial.send(startOfLargestFrame(sent)));
    QTRY_VERIFY(m_server->heldBytes() >= sent);
    QVERIFY2(m_server->heldBytes() < 2 * sent, qPrintable(QString::number(m_server->heldBytes())));

    // Quiet for longer than allowed: dropped, its bytes let go; the client
    // that waits between whole requests stays.
    QTRY_VERIFY(partial.isDropped());
    QCOMPARE(m_server->clientCount(), 1);
    QVERIFY(m_server->heldBytes() < sent);
    QVERIFY(!waiting.isDropped());
    QVERIFY(waiting.isServed(QStringLiteral("Second"), 2));
}

void TestAutomationServer::clientsTogetherHoldNoMoreThanTheLimit()
{
    constexpr qint64 limit = 4 * 1024 * 1024;
    m_server->setLimits({8, limit, 60000});
    Client large(*m_server);
    Client other(*m_server);
    QVERIFY(large.receive() && other.receive());

    // A whole request of 2.4 MB, all but its last bytes sent.
    const QString member(1200 * 1024, QLatin1Char('m'));
    const QByteArray request = readOf(member, 7);
    QVERIFY(large.send(request.left(request.size() - 100)));
    QTRY_VERIFY(m_server->heldBytes() >= request.size() - 100);

    // Another client's part of a request would take both past the limit:
    // that client goes, the first keeps its part.
    // (Its sending stops where the server lets go.)
    other.send(startOfLargestFrame(2 * 1024 * 1024));
    QTRY_VERIFY(other.isDropped());
    QVERIFY(m_server->heldBytes() <= limit);
    QCOMPARE(m_server->clientCount(), 1);

    QVERIFY(large.send(request.right(100)));
    const std::optional<wire::Message> answer = large.receive();
    QVERIFY(answer && answer->kind == wire::Kind::Reply && answer->requestId == 7);
    QCOMPARE(answer->positional.value(0).toInt(), qint64(member.size()));
    // Answered, the large request's room is given back.
    QTRY_VERIFY(m_server->heldBytes() < request.size());
}

void TestAutomationServer::clientsBeyondTheLimitAreClosed()
{
    m_server->setLimits({2, 64 * 1024 * 1024, 60000});
    Client first(*m_server);
    Client second(*m_server);
    Client third(*m_server);
    QVERIFY(first.receive() && second.receive());
    QVERIFY(!third.receive());
    QCOMPARE(m_server->clientCount(), 2);

    // One leaves: the next is served.
    first.hangUp();
    QTRY_COMPARE(m_server->clientCount(), 1);
    Client fourth(*m_server);
    QVERIFY(fourth.receive());
    QVERIFY(fourth.isServed(QStringLiteral("Name"), 1));
}

QTEST_GUILESS_MAIN(TestAutomationServer)
#include "test_automationserver.moc"
