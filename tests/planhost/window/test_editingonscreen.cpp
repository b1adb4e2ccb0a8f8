// End to end on a real X display (an Xvfb of its own): planhost FILE is
// started, driven by keys as a person would through xdotool, and the file it
// saved is read back. Skipped where Xvfb or xdotool is missing.
#include "failure.h"
#include "formatsfileaccess.h"
#include "planfilereader.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

using namespace planhost;

namespace {

// Runs xdotool on the display; its output, trimmed.
QString xdotool(const QProcessEnvironment &environment, const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(15000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

} // namespace

class TestEditingOnScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void renameIndentLinkUndoRedoSave();

private:
    // Sends keys to the window and gives planhost a moment to act on them.
    void keys(const QStringList &names);
    void type(const QString &text);
    // Waits until the window's title is the given one.
    bool waitForTitle(const QString &title);

    QProcess m_server;
    QProcessEnvironment m_environment;
    QString m_window;
};

void TestEditingOnScreen::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("Xvfb and xdotool are needed for a real display");
    // The first free display, told by the server itself.
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    m_server.setStandardErrorFile(QProcess::nullDevice());
    QVERIFY(m_server.waitForStarted(5000));
    QByteArray number;
    while (!number.contains('\n') && m_server.waitForReadyRead(10000))
        number += m_server.readAllStandardOutput();
    QVERIFY2(number.contains('\n'), "Xvfb did not say its display");
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    m_environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(number.trimmed()));
}

void TestEditingOnScreen::cleanupTestCase()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
}

void TestEditingOnScreen::keys(const QStringList &names)
{
    xdotool(m_environment, QStringList{QStringLiteral("key"), QStringLiteral("--window"), m_window,
                                       QStringLiteral("--delay"), QStringLiteral("80")}
                               + names);
    QThread::msleep(400);
}

void TestEditingOnScreen::type(const QString &text)
{
    xdotool(m_environment, {QStringLiteral("type"), QStringLiteral("--window"), m_window, QStringLiteral("--delay"),
                            QStringLiteral("60"), text});
    QThread::msleep(300);
}

bool TestEditingOnScreen::waitForTitle(const QString &title)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000) {
        if (xdotool(m_environment, {QStringLiteral("getwindowname"), m_window}) == title)
            return true;
        QThread::msleep(100);
    }
    return false;
}

void TestEditingOnScreen::renameIndentLinkUndoRedoSave()
{
    vantor::test::TempTree tree;
    const QString path = tree.path(QStringLiteral("plan.xml"));
    Project plan;
    plan.setStart(QDateTime(QDate(2024, 3, 4), QTime(8, 0)));
    for (const char *name : {"Design", "Build", "Test"})
        plan.addTask(QString::fromLatin1(name));
    FormatsFileAccess().write(plan, path);

    QProcess planhost;
    planhost.setProcessEnvironment(m_environment);
    planhost.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    planhost.start(vantor::test::planhostProgram(), {path});
    QVERIFY(planhost.waitForStarted(10000));
    auto stop = qScopeGuard([&planhost] {
        planhost.kill();
        planhost.waitForFinished(5000);
    });
    m_window = xdotool(m_environment, {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--name"), QStringLiteral("plan\\.xml.* - Planhost")})
                   .section(u'\n', -1);
    QVERIFY2(!m_window.isEmpty(), "no planhost window showed");
    xdotool(m_environment, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window});
    QThread::msleep(500);

    // The table has the keyboard, on the first task's name: typing renames it.
    type(QStringLiteral("Designing"));
    keys({QStringLiteral("Return")});
    QVERIFY(waitForTitle(QStringLiteral("plan.xml* - Planhost")));
    // The second task one level deeper.
    keys({QStringLiteral("Down"), QStringLiteral("alt+shift+Right")});
    // The second and third linked, then the link undone and made again.
    keys({QStringLiteral("shift+Down"), QStringLiteral("ctrl+F2")});
    keys({QStringLiteral("ctrl+z"), QStringLiteral("ctrl+z"), QStringLiteral("ctrl+y"), QStringLiteral("ctrl+y")});
    keys({QStringLiteral("ctrl+s")});
    QVERIFY(waitForTitle(QStringLiteral("plan.xml - Planhost")));

    const Project saved = readPlanFile(path);
    QCOMPARE(saved.taskCount(), 3);
    QCOMPARE(saved.task(0).name, QStringLiteral("Designing"));
    QCOMPARE(saved.task(1).outlineLevel, 2);
    QVERIFY(saved.task(0).summary);
    QCOMPARE(saved.task(2).outlineLevel, 1);
    QCOMPARE(saved.predecessorsText(2), QStringLiteral("2"));
    QCOMPARE(saved.predecessorsText(1), QString());
}

QTEST_GUILESS_MAIN(TestEditingOnScreen)
#include "test_editingonscreen.moc"
