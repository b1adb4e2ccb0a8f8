// Plan files that try to make the reader fetch or expand something: external
// entities, an external document type, parameter entities, XInclude. The
// real planhost reads each (as FileOpen does) and fetches nothing: the local
// file they point at is never opened (watched with inotify), the address
// they point at never gets a connection, and nothing of either ends up in
// the saved plan.
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

const QByteArray Secret("SECRET-7f3a");

QByteArray plan(const QByteArray &prologue, const QByteArray &name, const QByteArray &inTask = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + prologue
           + "\n<Project xmlns=\"http://schemas.microsoft.com/project\" xmlns:xi=\"http://www.w3.org/2001/XInclude\">\n"
             "<Tasks><Task><UID>1</UID><ID>1</ID><Name>"
           + name + "</Name><OutlineLevel>1</OutlineLevel>" + inTask + "</Task></Tasks>\n</Project>\n";
}

} // namespace

class TestExternalEntities : public QObject
{
    Q_OBJECT
private slots:
    void nothingIsFetched_data();
    void nothingIsFetched();
};

void TestExternalEntities::nothingIsFetched_data()
{
    QTest::addColumn<QByteArray>("content"); // FILE and URL stand for the bait
    QTest::addColumn<bool>("refused");
    QTest::newRow("external entity, file") << plan("<!DOCTYPE Project [<!ENTITY bait SYSTEM \"FILE\">]>", "&bait;") << true;
    QTest::newRow("external entity, address") << plan("<!DOCTYPE Project [<!ENTITY bait SYSTEM \"URL\">]>", "&bait;") << true;
    QTest::newRow("external document type") << plan("<!DOCTYPE Project SYSTEM \"URL\">", "Task") << true;
    QTest::newRow("parameter entity")
        << plan("<!DOCTYPE Project [<!ENTITY % bait SYSTEM \"FILE\"> %bait;]>", "Task") << true;
    QTest::newRow("public identifier") << plan("<!DOCTYPE Project PUBLIC \"-//Bait//EN\" \"URL\">", "Task") << true;
    QTest::newRow("XInclude") << plan("", "Task", "<xi:include href=\"FILE\" parse=\"text\"/>") << false;
}

void TestExternalEntities::nothingIsFetched()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, refused);
    vantor::test::TempTree tree;
    const QString bait = tree.file(QStringLiteral("bait.txt"), Secret);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    connect(&server, &QTcpServer::newConnection, [&] {
        ++connections;
        delete server.nextPendingConnection();
    });
    content.replace("FILE", "file://" + QFile::encodeName(bait));
    content.replace("URL", "http://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/bait.dtd");
    const QString input = tree.file(QStringLiteral("plan.xml"), content);
    const QString output = tree.path(QStringLiteral("saved.xml"));

    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(bait).constData(), IN_OPEN | IN_ACCESS) >= 0);

    QProcess planhost;
    planhost.start(vantor::test::planhostProgram(), {QStringLiteral("--save-as"), output, input});
    QVERIFY(planhost.waitForFinished(30000));
    QTest::qWait(100); // a connection attempt would have arrived by now
    const QString errors = QString::fromUtf8(planhost.readAllStandardError());

    char events[4096];
    const ssize_t got = ::read(watch, events, sizeof events);
    ::close(watch);
    QCOMPARE(got, ssize_t(-1)); // no event: the bait was never opened
    QCOMPARE(connections, 0);
    QVERIFY(!server.hasPendingConnections());
    QVERIFY(!errors.contains(QString::fromLatin1(Secret)));
    if (refused) {
        QCOMPARE(planhost.exitCode(), 1);
        QVERIFY2(errors.contains(QStringLiteral("document type declaration (DOCTYPE)"))
                     && errors.contains(QStringLiteral("nothing in it is expanded or fetched")),
                 qPrintable(errors));
        QVERIFY(!QFile::exists(output));
    } else {
        QCOMPARE(planhost.exitCode(), 0);
        QFile saved(output);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(!saved.readAll().contains(Secret));
    }
}

QTEST_GUILESS_MAIN(TestExternalEntities)
#include "test_externalentities.moc"
