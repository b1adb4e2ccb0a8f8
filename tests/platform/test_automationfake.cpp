/*
 * Checks AutomationFake through the same ObjectPtr calls a client makes. Files registered with
 * addFile are opened through the application's FileOpen and walked down ActiveProject, Tasks and
 * Item. Tasks added through Projects and Tasks are written member by member, and the fake's hooks
 * make opening, field reads and object creation fail on demand. Each test builds its own
 * AutomationFake, so no state passes between tests. Refusals arrive as thrown Failure values whose
 * number the tests compare, and member and class names are given in mixed case to show that
 * lookups ignore case.
 */
#include "automationfake.h"

#include <QTest>

using namespace vantor::automation;
namespace errors = vantor::errors;
using vantor::Failure;

Q_DECLARE_METATYPE(vantor::automation::Value)

namespace {

// Builds a task with a fixed start and a finish one day later, so every helper task has a valid
// Finish to read. The level defaults to 1.
FakeTask task(const QString &name, qint64 level = 1)
{
    FakeTask made;
    made.name = name;
    made.outlineLevel = level;
    made.start = QDateTime(QDate(2024, 3, 4), QTime(8, 0));
    made.finish = QDateTime(QDate(2024, 3, 5), QTime(17, 0));
    return made;
}

// Runs body and returns the number of the Failure it throws, or 0 when it returns normally; other
// exception types are not caught. Callers read 0 as success, so a Failure numbered 0 would pass as
// one.
int failureNumber(const std::function<void()> &body)
{
    try {
        body();
    } catch (const Failure &failure) {
        return failure.number();
    }
    return 0;
}

} // namespace

class TestAutomationFake : public QObject
{
    Q_OBJECT
private slots:
    void readsAnOpenedFile();
    void addsTasksAndRefusesNonsense_data();
    void addsTasksAndRefusesNonsense();
    void failureHooks();
    void runningInstance();
};

// Opens a registered file read-only, reads tasks by one-based Item index with member names in
// mixed case, then closes and quits. It then checks that the fake recorded both and that no
// application is live once every handle is released.
void TestAutomationFake::readsAnOpenedFile()
{
    AutomationFake fake;
    FakeTask second = task(QStringLiteral("Build"), 2);
    second.predecessors = QStringLiteral("1");
    second.estimated = true;
    // The blank row sits between the two tasks, so Item 1 to 3 give Plan, the blank and Build, and
    // count includes the blank.
    fake.addFile(QStringLiteral("/plans/a.mpp"), {task(QStringLiteral("Plan")), FakeTask::blankRow(), second});

    ObjectPtr application = fake.createObject(QStringLiteral("Msproject.Application"));
    QCOMPARE(application->defaultValue().toString(), QStringLiteral("Microsoft Project"));
    application->call(QStringLiteral("FileOpen"), {QStringLiteral("/plans/a.mpp")}, {{QStringLiteral("ReadOnly"), true}});
    ObjectPtr tasks = application->get(QStringLiteral("ActiveProject")).toObject()->get(QStringLiteral("Tasks")).toObject();
    QCOMPARE(tasks->get(QStringLiteral("count")).toInt16(), qint16(3));
    QCOMPARE(tasks->call(QStringLiteral("Item"), {3}).toObject()->get(QStringLiteral("name")), Value(QStringLiteral("Build")));
    ObjectPtr third = tasks->call(QStringLiteral("item"), {3}).toObject();
    QCOMPARE(third->get(QStringLiteral("OUTLINELEVEL")).toInt(), 2);
    QCOMPARE(third->get(QStringLiteral("Estimated")).toBool(), true);
    QCOMPARE(third->get(QStringLiteral("Predecessors")).toString(), QStringLiteral("1"));
    ObjectPtr blank = tasks->call(QStringLiteral("Item"), {2}).toObject();
    // Reading a member of a blank row throws rather than giving an empty value.
    QVERIFY(failureNumber([&] { blank->get(QStringLiteral("name")); }) != 0);

    application->call(QStringLiteral("FileClose"), {0});
    application->call(QStringLiteral("quit"));
    QVERIFY(fake.instances().first()->quit);
    // closedProjects keeps the ReadOnly named argument that was given to FileOpen.
    QCOMPARE(fake.instances().first()->closedProjects.first().readOnly, true);
    // Every handle taken from the application is dropped before the live count is checked,
    // including the task objects.
    application.reset();
    tasks.reset();
    third.reset();
    blank.reset();
    QCOMPARE(fake.liveApplications(), 0);
}

// Each row names a member, a value to set on the second of two added tasks, and whether the set
// should succeed. Predecessor "2" points at that task itself and "9" at no task; the other rows
// probe the bounds of outline level, constraint type, percent complete and a date field.
void TestAutomationFake::addsTasksAndRefusesNonsense_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<Value>("value");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("predecessor of an existing task") << "Predecessors" << Value(QStringLiteral("1FS+1 day")) << true;
    QTest::newRow("predecessor that is no task") << "Predecessors" << Value(QStringLiteral("9")) << false;
    QTest::newRow("itself as predecessor") << "Predecessors" << Value(QStringLiteral("2")) << false;
    QTest::newRow("outline one below") << "OutlineLevel" << Value(2) << true;
    QTest::newRow("outline two below") << "OutlineLevel" << Value(3) << false;
    QTest::newRow("constraint 7") << "ConstraintType" << Value(7) << true;
    QTest::newRow("constraint 8") << "ConstraintType" << Value(8) << false;
    QTest::newRow("percent 101") << "PercentComplete" << Value(101) << false;
    QTest::newRow("start as date") << "Start" << Value(QDateTime(QDate(2024, 1, 1), QTime(8, 0))) << true;
    QTest::newRow("start as word") << "Start" << Value(QStringLiteral("never")) << false;
}

// Starts from an empty project made with Projects.add and adds two tasks, so the second has an
// earlier task to name as predecessor. A refused set must leave the member at its earlier value.
void TestAutomationFake::addsTasksAndRefusesNonsense()
{
    QFETCH(QString, member);
    QFETCH(Value, value);
    QFETCH(bool, accepted);

    AutomationFake fake;
    ObjectPtr application = fake.createObject(QStringLiteral("MSProject.Application"));
    application->get(QStringLiteral("Projects")).toObject()->call(QStringLiteral("add"));
    ObjectPtr tasks = application->get(QStringLiteral("ActiveProject")).toObject()->get(QStringLiteral("Tasks")).toObject();
    tasks->call(QStringLiteral("add"), {QStringLiteral("First")});
    ObjectPtr added = tasks->call(QStringLiteral("add"), {QStringLiteral("Second")}).toObject();
    QCOMPARE(tasks->get(QStringLiteral("count")).toInt(), 2);
    QCOMPARE(added->get(QStringLiteral("name")).toString(), QStringLiteral("Second"));

    // Read before the set, so a refusal can be checked to change nothing.
    const Value before = added->get(member);
    const int number = failureNumber([&] { added->set(member, value); });
    QCOMPARE(number == 0, accepted);
    QVERIFY(added->get(member) == (accepted ? value : before));
}

// A file marked to fail on open and a path never registered both fail FileOpen. The Finish read
// fails only on task 2, while task 1 reads normally. Unknown members and creation after
// setCreationFails each raise their own error number.
void TestAutomationFake::failureHooks()
{
    AutomationFake fake;
    fake.addFile(QStringLiteral("/a.mpp"), {task(QStringLiteral("One")), task(QStringLiteral("Two"))});
    fake.addFile(QStringLiteral("/b.mpp"), {});
    fake.setFileOpenFails(QStringLiteral("/b.mpp"));
    // Only the Finish field of task index 2 fails; the same field on other tasks stays readable.
    fake.setFieldReadFails(QStringLiteral("Finish"), 2);

    ObjectPtr application = fake.createObject(QStringLiteral("MSProject.Application"));
    QVERIFY(failureNumber([&] { application->call(QStringLiteral("FileOpen"), {QStringLiteral("/b.mpp")}); }) != 0);
    QVERIFY(failureNumber([&] { application->call(QStringLiteral("FileOpen"), {QStringLiteral("/missing.mpp")}); }) != 0);
    application->call(QStringLiteral("FileOpen"), {QStringLiteral("/a.mpp")});
    ObjectPtr tasks = application->get(QStringLiteral("ActiveProject")).toObject()->get(QStringLiteral("Tasks")).toObject();
    QVERIFY(tasks->call(QStringLiteral("Item"), {1}).toObject()->get(QStringLiteral("Finish")).toDateTime().isValid());
    QVERIFY(failureNumber([&] { tasks->call(QStringLiteral("Item"), {2}).toObject()->get(QStringLiteral("Finish")); }) != 0);
    QVERIFY(failureNumber([&] { application->get(QStringLiteral("NoSuchMember")); }) == errors::UnknownMember);

    fake.setCreationFails(true);
    QCOMPARE(failureNumber([&] { fake.createObject(QStringLiteral("MSProject.Application")); }), errors::CannotCreateObject);
}

// getObject attaches instead of creating. With no running instance it throws NoRunningInstance;
// after setRunningInstance the object's default value is the given text, and the instance is
// flagged as attached.
void TestAutomationFake::runningInstance()
{
    AutomationFake fake;
    QCOMPARE(failureNumber([&] { fake.getObject(QStringLiteral("MSProject.Application")); }), errors::NoRunningInstance);
    fake.setRunningInstance(true, QStringLiteral("Something Else"));
    QCOMPARE(fake.getObject(QStringLiteral("msproject.application"))->defaultValue().toString(), QStringLiteral("Something Else"));
    QVERIFY(fake.instances().last()->attached);
}

QTEST_GUILESS_MAIN(TestAutomationFake)
#include "test_automationfake.moc"
