// A real planhost, made visible and filled by a client as a join fills it,
// killed with SIGKILL in the middle: the copy it leaves restores every task
// created before its last write, in order and with its values, at the next
// start; the lock of the killed instance does not hold the copy back.
#include "automationclient.h"
#include "formatsfileaccess.h"
#include "recoverycopy.h"
#include "recoverykeeper.h"
#include "recoveryoffer.h"
#include "scriptedwindowdialogs.h"
#include "testsupport.h"

#include <QDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

using namespace vantor::automation;
using namespace planhost;

namespace {

QString taskName(int number)
{
    return QStringLiteral("Joined task %1").arg(number);
}

// The tasks of the one copy in the folder, -1 while there is none to read.
int tasksInCopy(const QString &folder)
{
    const QStringList copies = RecoveryFolder(folder).copies();
    if (copies.size() != 1)
        return -1;
    try {
        return RecoveryCopy::readProject(copies.first()).taskCount();
    } catch (const vantor::Failure &) {
        return -1;
    }
}

} // namespace

class TestRecoveryKill : public QObject
{
    Q_OBJECT
private slots:
    void killedInTheMiddleOfAJoinLeavesACopy();
};

void TestRecoveryKill::killedInTheMiddleOfAJoinLeavesACopy()
{
    vantor::test::TempTree tree;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(tree.dir(QStringLiteral("runtime"))));
    ::chmod(QFile::encodeName(tree.path(QStringLiteral("runtime"))).constData(), 0700);
    qputenv("XDG_STATE_HOME", QFile::encodeName(tree.dir(QStringLiteral("state"))));
    const QString folder = RecoveryFolder::defaultPath();
    QCOMPARE(folder, tree.path(QStringLiteral("state/planhost/recovery")));

    AutomationClient client(vantor::test::planhostProgram());
    ObjectPtr application = client.createObject(QStringLiteral("MSProject.Application"));
    const qint64 instance = AutomationClient::processId(application);
    application->get(QStringLiteral("Projects")).toObject()->call(QStringLiteral("add"));
    application->set(QStringLiteral("Visible"), true);
    ObjectPtr tasks = application->get(QStringLiteral("ActiveProject")).toObject()->get(QStringLiteral("Tasks")).toObject();
    int created = 0;
    const auto addTasks = [&](int count) {
        for (int i = 0; i < count; ++i) {
            ObjectPtr task = tasks->call(QStringLiteral("add"), {taskName(++created)}).toObject();
            task->set(QStringLiteral("duration"), qint64(60 * created));
            task->set(QStringLiteral("PercentComplete"), qint64(created % 101));
        }
    };

    // The first files of the join, then a pause long enough for a copy.
    addTasks(300);
    const int beforeLastWrite = created;
    QVERIFY2(QTest::qWaitFor([&] { return tasksInCopy(folder) == beforeLastWrite; }, 10000),
             "no copy of the tasks created so far was written");
    // The join goes on, and planhost is killed in the middle of it.
    addTasks(200);
    QCOMPARE(::kill(pid_t(instance), SIGKILL), 0);
    QVERIFY(waitForProcessEnd(instance, 5000));

    // The next visible start offers the copy and restores it.
    FormatsFileAccess files;
    PlanSession session(files);
    ScriptedWindowDialogs dialogs;
    dialogs.recoveryAnswers.enqueue(RecoveryAnswer::Restore);
    RecoveryKeeper keeper(session);
    offerRecoveredProjects(keeper, dialogs);
    QCOMPARE(dialogs.errors, QStringList());
    QCOMPARE(dialogs.recoveryOffers.size(), 1);
    QCOMPARE(dialogs.recoveryOffers.first().size(), 1);
    QCOMPARE(dialogs.recoveryOffers.first().first().info.projectName, QStringLiteral("Project1"));
    QCOMPARE(session.projects().size(), size_t(1));
    const Project &restored = session.projects().front()->project;
    QVERIFY2(restored.taskCount() >= beforeLastWrite && restored.taskCount() <= created,
             qPrintable(QStringLiteral("%1 tasks restored").arg(restored.taskCount())));
    for (int row = 0; row < restored.taskCount(); ++row) {
        const Task &task = restored.task(row);
        QCOMPARE(task.name, taskName(row + 1));
        QCOMPARE(task.duration.minutes, double(60 * (row + 1)));
        QCOMPARE(task.percentComplete, (row + 1) % 101);
    }
}

QTEST_MAIN(TestRecoveryKill)
#include "test_recoverykill.moc"
