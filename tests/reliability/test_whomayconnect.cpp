// Who may reach a running instance. Its endpoint is a socket in a folder that
// only its user may enter, so another user of the machine cannot connect;
// and were the folder opened up by mistake, the instance itself still turns
// away a caller of another user before saying a word. The runtime folder
// above is left open to all here, so that nothing but planhost's own folder
// and check stand in the way. The second user is made for the test with the
// system's tools (as root) and the probe runs as that user.
#include "automationclient.h"
#include "instanceendpoint.h"
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantor;
using namespace vantor::automation;

namespace {

// Runs a program and returns what it printed, or "" when it failed.
QString output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

mode_t modeOf(const QString &path, uid_t *owner = nullptr)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    if (owner)
        *owner = info.st_uid;
    return info.st_mode;
}

} // namespace

class TestWhoMayConnect : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void endpointIsOwnerOnly();
    void otherUserCannotAttach_data();
    void otherUserCannotAttach();

private:
    // Makes the second user once; "" when it exists, or why it cannot.
    QString makeSecondUser();
    QString runAsSecondUser(const QString &program, const QStringList &arguments);

    test::TempTree m_tree;
    QString m_endpoint;
    qint64 m_instance = 0;
    QString m_user;
    bool m_madeUser = false;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    QString m_probe;
};

void TestWhoMayConnect::initTestCase()
{
    const QString runtime = m_tree.dir(QStringLiteral("runtime"));
    QCOMPARE(::chmod(QFile::encodeName(m_tree.root()).constData(), 0755), 0);
    QCOMPARE(::chmod(QFile::encodeName(runtime).constData(), 0755), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    m_endpoint = runningInstanceEndpoint();
    QVERIFY(m_endpoint.startsWith(runtime));

    // A visible instance, which listens on the endpoint.
    AutomationClient client(test::planhostProgram());
    ObjectPtr application = client.createObject(QStringLiteral("MSProject.Application"));
    m_instance = AutomationClient::processId(application);
    application->get(QStringLiteral("Projects")).toObject()->call(QStringLiteral("add"));
    application->set(QStringLiteral("Visible"), true);
    QVERIFY(QFileInfo::exists(m_endpoint));

    // The probe, where any user can run it.
    m_probe = m_tree.path(QStringLiteral("attachprobe"));
    QVERIFY(QFile::copy(QStringLiteral(ATTACH_PROBE), m_probe));
    QVERIFY(QFile::setPermissions(m_probe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                               | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
}

void TestWhoMayConnect::cleanupTestCase()
{
    if (m_instance > 0) {
        try {
            AutomationClient(test::planhostProgram()).getObject(QStringLiteral("MSProject.Application"))->call(QStringLiteral("quit"));
        } catch (const Failure &) {
        }
        if (!waitForProcessEnd(m_instance, 5000)) {
            ::kill(pid_t(m_instance), SIGKILL);
            waitForProcessEnd(m_instance, 5000);
        }
    }
    if (m_madeUser)
        QProcess::execute(QStringLiteral("userdel"), {m_user});
}

void TestWhoMayConnect::endpointIsOwnerOnly()
{
    uid_t owner = 0;
    const mode_t folder = modeOf(QFileInfo(m_endpoint).path(), &owner);
    QVERIFY(S_ISDIR(folder));
    QCOMPARE(owner, ::getuid());
    QCOMPARE(folder & 07777, mode_t(0700));
    const mode_t socket = modeOf(m_endpoint, &owner);
    QVERIFY(S_ISSOCK(socket));
    QCOMPARE(owner, ::getuid());
    QCOMPARE(socket & 077, mode_t(0));
    // Its own user gets in.
    AutomationClient client(test::planhostProgram());
    QCOMPARE(AutomationClient::processId(client.getObject(QStringLiteral("MSProject.Application"))), m_instance);
}

void TestWhoMayConnect::otherUserCannotAttach_data()
{
    QTest::addColumn<bool>("openedUp");
    QTest::addColumn<QString>("expected");
    QTest::newRow("private folder") << false << "cannot connect: Permission denied";
    QTest::newRow("folder opened up by mistake") << true << "connected, then closed without a word";
}

void TestWhoMayConnect::otherUserCannotAttach()
{
    QFETCH(bool, openedUp);
    QFETCH(QString, expected);
    const QString why = makeSecondUser();
    if (!why.isEmpty())
        QSKIP(qPrintable(why));

    const QByteArray folder = QFile::encodeName(QFileInfo(m_endpoint).path());
    const QByteArray socket = QFile::encodeName(m_endpoint);
    if (openedUp) {
        QCOMPARE(::chmod(folder.constData(), 0755), 0);
        QCOMPARE(::chmod(socket.constData(), 0777), 0);
    }
    const QString answer = runAsSecondUser(m_probe, {m_endpoint});
    ::chmod(folder.constData(), 0700);
    ::chmod(socket.constData(), 0700);
    QCOMPARE(answer, expected);

    // Our own probe, as a check that the probe itself can get in.
    QCOMPARE(output(m_probe, {m_endpoint}), QStringLiteral("connected and greeted"));
    // The instance goes on serving its own user.
    QVERIFY(!waitForProcessEnd(m_instance, 0));
    AutomationClient client(test::planhostProgram());
    QCOMPARE(client.getObject(QStringLiteral("MSProject.Application"))->get(QStringLiteral("Visible")), Value(true));
}

QString TestWhoMayConnect::makeSecondUser()
{
    if (!m_user.isEmpty())
        return {};
    if (::geteuid() != 0)
        return QStringLiteral("making a second user needs root");
    if (QStandardPaths::findExecutable(QStringLiteral("useradd")).isEmpty())
        return QStringLiteral("useradd is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()
        && QStandardPaths::findExecutable(QStringLiteral("runuser")).isEmpty())
        return QStringLiteral("neither setpriv nor runuser is installed");
    const QString name = QStringLiteral("vantor-probe-%1").arg(QCoreApplication::applicationPid());
    if (QProcess::execute(QStringLiteral("useradd"), {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                                                      QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), name})
        != 0)
        return QStringLiteral("useradd could not make the user %1").arg(name);
    m_madeUser = true;
    m_user = name;
    const passwd *entry = ::getpwnam(QFile::encodeName(name).constData());
    if (!entry)
        return QStringLiteral("the user %1 cannot be found").arg(name);
    m_uid = entry->pw_uid;
    m_gid = entry->pw_gid;
    return {};
}

QString TestWhoMayConnect::runAsSecondUser(const QString &program, const QStringList &arguments)
{
    if (!QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        return output(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=%1").arg(m_uid), QStringLiteral("--regid=%1").arg(m_gid),
                                                            QStringLiteral("--clear-groups"), program}
                                                     + arguments);
    return output(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), m_user, QStringLiteral("--"), program} + arguments);
}

QTEST_GUILESS_MAIN(TestWhoMayConnect)
#include "test_whomayconnect.moc"
