// A project whose builder vanished says so: when the automation client that
// was changing a project goes away still holding it, the project's window
// says that it may be incomplete, until the project is saved.
#include "applicationobject.h"
#include "automationserver.h"
#include "automationwire.h"
#include "planwindow.h"
#include "scriptedwindowdialogs.h"
#include "testsupport.h"

#include <QLabel>
#include <QTest>

#include <sys/socket.h>
#include <unistd.h>

using namespace planhost;
namespace wire = vantor::automation::wire;

namespace {

// Plan files that nobody reads; saving keeps the path.
class NoFiles : public PlanFileAccess
{
public:
    Project read(const QString &) override { return {}; }
    void write(const Project &, const QString &path) override { saved.append(path); }
    QStringList saved;
};

QByteArray request(wire::Kind kind, quint32 requestId, quint32 handle, const QString &member = {},
                   const QList<vantor::automation::Value> &positional = {})
{
    wire::Message message;
    message.kind = kind;
    message.requestId = requestId;
    message.handle = handle;
    message.member = member;
    message.positional = positional;
    return wire::encode(message, {});
}

} // namespace

class TestIncompleteProject : public QObject
{
    Q_OBJECT
private slots:
    void clientGoneHoldingTheProject_data();
    void clientGoneHoldingTheProject();
};

void TestIncompleteProject::clientGoneHoldingTheProject_data()
{
    QTest::addColumn<bool>("addsTask");
    QTest::addColumn<bool>("releases");
    QTest::addColumn<bool>("incomplete");

    QTest::newRow("gone in the middle of adding tasks") << true << false << true;
    QTest::newRow("let go before leaving") << true << true << false;
    QTest::newRow("only looked at it") << false << false << false;
}

void TestIncompleteProject::clientGoneHoldingTheProject()
{
    QFETCH(bool, addsTask);
    QFETCH(bool, releases);
    QFETCH(bool, incomplete);

    NoFiles files;
    PlanSession session(files);
    const int id = session.addProject().id;
    AutomationServer server(std::make_shared<ApplicationObject>(session));
    ScriptedWindowDialogs dialogs;
    PlanWindow window(session, id, dialogs);

    int pair[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    server.addClient(pair[0]);
    // Handles are handed out in turn: the active project is 2, its tasks 3,
    // the task added 4.
    QByteArray requests = request(wire::Kind::Get, 1, wire::ApplicationHandle, QStringLiteral("ActiveProject"))
                          + request(wire::Kind::Get, 2, 2, QStringLiteral("Tasks"));
    if (addsTask)
        requests += request(wire::Kind::Call, 3, 3, QStringLiteral("add"), {QStringLiteral("Half done")});
    if (releases)
        requests += request(wire::Kind::Release, 0, 4) + request(wire::Kind::Release, 0, 3)
                    + request(wire::Kind::Release, 0, 2);
    QVERIFY(wire::sendAll(pair[1], requests, 5000));
    // Every answer taken (the greeting first), as a client does before it dies.
    const int answers = 1 + 2 + (addsTask ? 1 : 0);
    int received = 0;
    wire::FrameBuffer incoming;
    QVERIFY(QTest::qWaitFor([&] {
        incoming.receiveFrom(pair[1], MSG_DONTWAIT);
        for (QByteArrayView body; incoming.takeBody(body);)
            ++received;
        return received == answers;
    }, 5000));
    ::close(pair[1]);
    QVERIFY(QTest::qWaitFor([&] { return server.clientCount() == 0; }, 5000));

    QCOMPARE(session.find(id)->project.taskCount(), addsTask ? 1 : 0);
    QCOMPARE(session.find(id)->mayBeIncomplete, incomplete);
    QCOMPARE(window.windowTitle().contains(QStringLiteral("may be incomplete")), incomplete);
    auto *notice = window.findChild<QLabel *>(QStringLiteral("incompleteNotice"));
    QCOMPARE(notice != nullptr, incomplete);
    if (!incomplete)
        return;
    QVERIFY(notice->text().contains(QStringLiteral("may be incomplete")));

    // Saved, it is what the user keeps: the notice goes.
    vantor::test::TempTree tree;
    dialogs.savePaths.enqueue(tree.path(QStringLiteral("kept.xml")));
    QVERIFY(window.save());
    QVERIFY(!session.find(id)->mayBeIncomplete);
    QVERIFY(!window.windowTitle().contains(QStringLiteral("may be incomplete")));
    QVERIFY(!window.findChild<QLabel *>(QStringLiteral("incompleteNotice")));
}

QTEST_MAIN(TestIncompleteProject)
#include "test_incompleteproject.moc"
