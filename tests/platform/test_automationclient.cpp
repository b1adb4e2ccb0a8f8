/*
 * Tests the automation client against a scripted peer program, AUTOMATION_PEER, whose behaviour
 * each test picks through the PEER_MODE and PEER_REPORT environment variables before the client
 * starts it. init puts the mode back to echo and clears the report, so each test starts from a
 * well-behaved peer. Every failure is caught by failureOf and checked by its number and, where it
 * matters, its description. The attach tests point XDG_RUNTIME_DIR at folders in the temporary
 * tree to control what runningInstanceEndpoint finds there.
 */
#include "automationclient.h"
#include "instanceendpoint.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vantor::automation;
namespace errors = vantor::errors;
using vantor::Failure;

namespace {

// Runs body and returns the Failure it throws. When body returns normally it gives Failure(0,
// empty), so a comparison with an expected number fails instead of the test stopping. Exceptions
// of other types pass through.
Failure failureOf(const std::function<void()> &body)
{
    try {
        body();
    } catch (const Failure &failure) {
        return failure;
    }
    return Failure(0, QString());
}

} // namespace

// The client against a scripted peer that stands in for planhost.
class TestAutomationClient : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void callsReachThePeerThroughItsNoise();
    void releasingTheLastReferenceClosesTheLink();
    void anEndedInstanceLeavesNoZombie_data();
    void anEndedInstanceLeavesNoZombie();
    void misbehavingPeers_data();
    void misbehavingPeers();
    void creationFailures_data();
    void creationFailures();
    void attachWithNoneRunningFails();
    void attachRefusesAFolderThatIsNotPrivate();
    void timeoutFromEnvironment();

private:
    vantor::test::TempTree m_tree;
};

// Runs before each test function and each data row. qputenv changes the process environment for
// good, so without this reset one test's mode would leak into the next.
void TestAutomationClient::init()
{
    qputenv("PEER_MODE", "echo");
    qunsetenv("PEER_REPORT");
}

// The echo peer prints noise on stdout and stderr before it greets, so this passes only if the
// client reads nothing but the link. Get answers with the member name, and Call answers with the
// count of positional plus named arguments.
void TestAutomationClient::callsReachThePeerThroughItsNoise()
{
    AutomationClient client(QStringLiteral(AUTOMATION_PEER));
    ObjectPtr application = client.createObject(QStringLiteral("msPROJECT.application"));
    QCOMPARE(application->get(QStringLiteral("ActiveProject")).toString(), QStringLiteral("ActiveProject"));
    // One positional path plus one named ReadOnly gives 1 + 1 = 2.
    QCOMPARE(application->call(QStringLiteral("FileOpen"), {QStringLiteral("/a.mpp")}, {{QStringLiteral("ReadOnly"), true}}).toInt(), 2);
    // The member "fail" makes the peer answer with an Error carrying 1101 and "told to fail".
    const Failure failure = failureOf([&] { application->get(QStringLiteral("fail")); });
    QCOMPARE(failure.number(), 1101);
    QCOMPARE(failure.description(), QStringLiteral("told to fail"));
    // The link survives a failed call.
    QCOMPARE(application->get(QStringLiteral("Tasks")).toString(), QStringLiteral("Tasks"));
    QVERIFY(AutomationClient::processId(application) > 0);
}

// Dropping the only ObjectPtr must close the link. The echo peer then leaves its receive loop,
// writes "closed" to the report and exits, so the process ends within 5 seconds.
void TestAutomationClient::releasingTheLastReferenceClosesTheLink()
{
    const QString report = m_tree.path(QStringLiteral("closed.txt"));
    qputenv("PEER_REPORT", QFile::encodeName(report));
    AutomationClient client(QStringLiteral(AUTOMATION_PEER));
    ObjectPtr application = client.createObject(QStringLiteral("MSProject.Application"));
    const qint64 peer = AutomationClient::processId(application);
    application->get(QStringLiteral("Visible"));
    application.reset();
    QVERIFY(waitForProcessEnd(peer, 5000));
    QVERIFY(QFile::exists(report));
}

void TestAutomationClient::anEndedInstanceLeavesNoZombie_data()
{
    QTest::addColumn<bool>("linkClosedFirst");
    QTest::newRow("ends while its objects are held") << false;
    // As a visible instance does when the user closes its window.
    QTest::newRow("ends after its link has closed") << true;
}

// The linger peer outlives its link until a signal ends it. The false row kills it while the
// object is still held. The true row drops the object first and waits for the report, so the link
// is surely closed before the kill.
void TestAutomationClient::anEndedInstanceLeavesNoZombie()
{
    QFETCH(bool, linkClosedFirst);
    const QString report = m_tree.path(QStringLiteral("lingering.txt"));
    qputenv("PEER_MODE", "linger");
    qputenv("PEER_REPORT", QFile::encodeName(report));
    AutomationClient client(QStringLiteral(AUTOMATION_PEER));
    ObjectPtr application = client.createObject(QStringLiteral("MSProject.Application"));
    const qint64 peer = AutomationClient::processId(application);
    application->get(QStringLiteral("Visible"));
    if (linkClosedFirst) {
        application.reset();
        QTRY_VERIFY(QFile::exists(report));
    }
    // The /proc entry stays while the ended child is a zombie and goes only once it has been
    // reaped.
    const QString processEntry = QStringLiteral("/proc/%1").arg(peer);
    QVERIFY(QFile::exists(processEntry));
    ::kill(pid_t(peer), SIGTERM);
    // Nothing more is asked of the client, and yet the ended instance is
    // collected: its process entry goes instead of staying as a zombie.
    QTRY_VERIFY2(!QFile::exists(processEntry), "the ended instance stays as a zombie");
}

void TestAutomationClient::misbehavingPeers_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("peerEnded");

    QTest::newRow("hangs: timeout ends it") << QByteArray("hang") << errors::ServerUnavailable << true;
    QTest::newRow("crashes mid-call") << QByteArray("crash") << errors::ServerUnavailable << true;
    QTest::newRow("answers garbage") << QByteArray("garbage") << errors::AutomationError << true;
}

// Each mode fails the first request differently. Hang sends no reply, so the timeout ends it with
// ServerUnavailable. Crash aborts the peer, also ServerUnavailable. Garbage sends bytes that are
// no message, giving AutomationError. Every row expects the peer to be gone within 3 seconds.
void TestAutomationClient::misbehavingPeers()
{
    QFETCH(QByteArray, mode);
    QFETCH(int, number);
    QFETCH(bool, peerEnded);

    qputenv("PEER_MODE", mode);
    AutomationClient client(QStringLiteral(AUTOMATION_PEER));
    // A 400 ms timeout keeps the hang row far below the 5000 ms bound checked after the call.
    client.setTimeoutMs(400);
    ObjectPtr application = client.createObject(QStringLiteral("MSProject.Application"));
    const qint64 peer = AutomationClient::processId(application);

    QElapsedTimer clock;
    clock.start();
    const Failure failure = failureOf([&] { application->get(QStringLiteral("ActiveProject")); });
    QCOMPARE(failure.number(), number);
    QVERIFY2(!failure.description().isEmpty(), "a failure says what went wrong");
    QVERIFY2(clock.elapsed() < 5000, "the client is never frozen");
    QCOMPARE(waitForProcessEnd(peer, 3000), peerEnded);
    // Later calls fail at once instead of hanging.
    clock.restart();
    QCOMPARE(failureOf([&] { application->get(QStringLiteral("Visible")); }).number(), errors::ServerUnavailable);
    QVERIFY(clock.elapsed() < 1000);
}

void TestAutomationClient::creationFailures_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("described");

    // Each row fails creation with CannotCreateObject but names its own cause. An empty program
    // finds nothing, a missing path is named in the text, a non-executable file cannot start, a
    // silent peer never greets before the timeout, and an unknown class name is quoted back.
    QTest::newRow("no planhost found") << "" << "MSProject.Application" << QByteArray("echo") << "found neither";
    QTest::newRow("planhost missing") << "/nonexistent/planhost" << "MSProject.Application" << QByteArray("echo")
                                      << "/nonexistent/planhost";
    QTest::newRow("not a program") << "/etc/hostname" << "MSProject.Application" << QByteArray("echo") << "cannot start";
    QTest::newRow("never greets") << QString::fromUtf8(AUTOMATION_PEER) << "MSProject.Application" << QByteArray("silent")
                                  << "did not start";
    QTest::newRow("unknown class") << QString::fromUtf8(AUTOMATION_PEER) << "Other.Application" << QByteArray("echo")
                                   << "Other.Application";
}

void TestAutomationClient::creationFailures()
{
    QFETCH(QString, program);
    QFETCH(QString, className);
    QFETCH(QByteArray, mode);
    QFETCH(QString, described);

    qputenv("PEER_MODE", mode);
    AutomationClient client(program);
    // Bounds the wait for the silent peer's greeting.
    client.setTimeoutMs(400);
    const Failure failure = failureOf([&] { client.createObject(className); });
    QCOMPARE(failure.number(), errors::CannotCreateObject);
    QVERIFY2(failure.description().contains(described), qPrintable(failure.description()));
}

// First case: the runtime folder holds no endpoint at all.
void TestAutomationClient::attachWithNoneRunningFails()
{
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_tree.dir(QStringLiteral("empty-runtime"))));
    AutomationClient client(QStringLiteral(AUTOMATION_PEER));
    const Failure failure = failureOf([&] { client.getObject(QStringLiteral("MSProject.Application")); });
    QCOMPARE(failure.number(), errors::NoRunningInstance);

    // A socket file left behind by an instance that died counts as none.
    const QString folder = m_tree.dir(QStringLiteral("stale-runtime/planhost"));
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    // The folder is chmod 0700 so it passes the privacy check that
    // attachRefusesAFolderThatIsNotPrivate trips with 0777.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_tree.path(QStringLiteral("stale-runtime"))));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(runningInstanceEndpoint());
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // bind creates the socket file, and closing it without listen leaves a file that nobody
    // accepts on, as a dead instance would.
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    QCOMPARE(failureOf([&] { client.getObject(QStringLiteral("MSProject.Application")); }).number(), errors::NoRunningInstance);
}

// A planhost folder that others can write to is refused with NoRunningInstance, and the
// description says "not private".
void TestAutomationClient::attachRefusesAFolderThatIsNotPrivate()
{
    const QString folder = m_tree.dir(QStringLiteral("open-runtime/planhost"));
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_tree.path(QStringLiteral("open-runtime"))));
    AutomationClient client(QStringLiteral(AUTOMATION_PEER));
    const Failure failure = failureOf([&] { client.getObject(QStringLiteral("MSProject.Application")); });
    QCOMPARE(failure.number(), errors::NoRunningInstance);
    QVERIFY2(failure.description().contains(QLatin1String("not private")), qPrintable(failure.description()));
}

// The timeout comes from VANTOR_AUTOMATION_TIMEOUT_MS when the client is built, and defaults to
// 30000 ms when it is unset. Unsetting it keeps the override from reaching later clients.
void TestAutomationClient::timeoutFromEnvironment()
{
    qputenv("VANTOR_AUTOMATION_TIMEOUT_MS", "1234");
    QCOMPARE(AutomationClient(QStringLiteral("/x")).timeoutMs(), 1234);
    qunsetenv("VANTOR_AUTOMATION_TIMEOUT_MS");
    QCOMPARE(AutomationClient(QStringLiteral("/x")).timeoutMs(), 30000);
}

// GUI-less main: only a core application is created, since no test opens a window.
QTEST_GUILESS_MAIN(TestAutomationClient)
#include "test_automationclient.moc"
