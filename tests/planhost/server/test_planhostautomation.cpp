/*
 * Starts real planhost processes and drives them through AutomationClient over the automation
 * link. The tests cover reading and assigning task fields, FileOpen and FileClose with and without
 * saving, how long hidden and visible instances live, attaching to a running instance, and
 * requests sent ahead of their answers. initTestCase writes the fixture plan once. init points the
 * runtime folder into the test's own tree, so a client finds only instances these tests started.
 * Each process id a test records in m_started is killed in cleanup if it is still running, so a
 * failed test leaves no instance behind for the next.
 */
#include "automationclient.h"
#include "instanceendpoint.h"
#include "mspdiwriter.h"
#include "planfilereader.h"
#include "testsupport.h"

#include <QFile>
#include <QProcess>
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

// Registers Value so the refusal test's data column and QFETCH can carry it.
Q_DECLARE_METATYPE(vantor::automation::Value)

namespace {

// The order must match the wanted list built for each task below, index for index. The mixed
// letter case of the names is part of what the instance is asked to accept.
const QStringList FieldNames = {QStringLiteral("name"),          QStringLiteral("duration"),
                                QStringLiteral("Start"),         QStringLiteral("Finish"),
                                QStringLiteral("Predecessors"),  QStringLiteral("ResourceNames"),
                                QStringLiteral("OutlineLevel"),  QStringLiteral("ConstraintType"),
                                QStringLiteral("PercentComplete"), QStringLiteral("Estimated")};

// Returns the Failure thrown by body, or a Failure numbered 0 with an empty description when
// nothing was thrown, so callers test number() != 0. Exceptions of any other type pass through.
Failure failureOf(const std::function<void()> &body)
{
    try {
        body();
    } catch (const Failure &failure) {
        return failure;
    }
    return Failure(0, QString());
}

// A small plan with every kind of value the join reads: links with a lag,
// resources with units, levels, a constraint, progress, an estimate and
// blank rows between tasks.
planhost::Project fixtureProject()
{
    using namespace planhost;
    Project project;
    project.setName(QStringLiteral("Fixture"));
    project.setStart(QDateTime(QDate(2024, 3, 4), QTime(8, 0)));
    Task &plan = project.addTask(QStringLiteral("Plan the move"));
    // 960 minutes is 16 hours, laid over the two days from its start to its finish.
    plan.duration.minutes = 960;
    plan.duration.estimated = false;
    plan.start = QDateTime(QDate(2024, 3, 4), QTime(8, 0));
    plan.finish = QDateTime(QDate(2024, 3, 5), QTime(17, 0));
    plan.percentComplete = 100;
    // The blank row takes row 2, so Pack lands on row 3. The zero-based indexes passed to the
    // setters below count it too.
    project.addBlankRow();
    Task &pack = project.addTask(QStringLiteral("Pack"));
    pack.duration.minutes = 1440;
    pack.duration.estimated = true;
    pack.start = QDateTime(QDate(2024, 3, 7), QTime(8, 0));
    pack.finish = QDateTime(QDate(2024, 3, 11), QTime(17, 0));
    pack.percentComplete = 40;
    pack.constraintType = ConstraintType::StartNoEarlierThan;
    pack.constraintDate = pack.start;
    // Zero-based index 2 is Pack. Its text links it to task 1, finish to start, with one day of
    // lag.
    project.setPredecessorsText(2, QStringLiteral("1FS+1 day"));
    project.setResourceNamesText(2, QStringLiteral("Ann,Bob[50%]"));
    Task &boxes = project.addTask(QStringLiteral("Label the boxes"));
    boxes.duration.minutes = 240;
    boxes.start = QDateTime(QDate(2024, 3, 8), QTime(8, 0));
    boxes.finish = QDateTime(QDate(2024, 3, 8), QTime(12, 0));
    // Index 3 is the boxes task, put one level below Pack.
    project.setOutlineLevel(3, 2);
    // After renumber, ID 3 is Pack, because the blank row holds ID 2. This is a start-to-start
    // link to Pack in the source plan.
    project.setPredecessorsText(3, QStringLiteral("3SS"));
    project.addBlankRow();
    project.renumber();
    project.updateSummaryFlags();
    return project;
}

// The visible instance of this user once it can be reached, or nullptr
// when none can within ten seconds.
ObjectPtr attachWhenRunning(AutomationClient &client)
{
    // Polls getObject because the instance starts on its own and is not reachable at once. Each
    // Failure while it comes up is swallowed, and qWaitFor retries, processing events, until it
    // returns true or 10000 ms pass.
    ObjectPtr attached;
    const bool reached = QTest::qWaitFor([&] {
        try {
            attached = client.getObject(QStringLiteral("MSProject.Application"));
        } catch (const Failure &) {
        }
        return attached != nullptr;
    }, 10000);
    return reached ? attached : nullptr;
}

} // namespace

// The automation link against a real planhost process.
class TestPlanhostAutomation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void readsEveryFieldOfEveryTask();
    void createsProjectAndTasksWithEveryField();
    void refusesAssignmentsThatMakeNoSense_data();
    void refusesAssignmentsThatMakeNoSense();
    void fileCloseWithoutSavingLeavesTheFile_data();
    void fileCloseWithoutSavingLeavesTheFile();
    void fileCloseWithSaveKeepsAnotherFormat_data();
    void fileCloseWithSaveKeepsAnotherFormat();
    void hiddenInstanceQuitsWhenItsClientDies();
    void visibleInstanceStaysAndAttachFindsIt();
    void attachWithNoneRunningFails();
    void requestsSentAheadKeepTheirOwnOutcomes();
    void filesNamedOnTheCommandLineOpenInWindows();
    void withoutFilesAnEmptyProjectOpens();

private:
    // Starts a new instance, records its process id for cleanup and opens the fixture in it,
    // read-only unless told otherwise.
    ObjectPtr openFixture(AutomationClient &client, bool readOnly = true);

    // Holds the fixture, copies of other plans and the runtime folder for the whole run.
    vantor::test::TempTree m_tree;
    QString m_fixture;
    // Process ids of instances started by the current test; cleanup empties it after each test.
    QList<qint64> m_started;
};

void TestPlanhostAutomation::initTestCase()
{
    QVERIFY(m_tree.isValid());
    m_fixture = m_tree.path(QStringLiteral("fixture.xml"));
    // Written once for every test, so a test that changed the file on disk would change what the
    // later ones read.
    planhost::MspdiWriter::save(fixtureProject(), m_fixture);
}

void TestPlanhostAutomation::init()
{
    // A runtime folder of this test's own, so no other instance is found.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_tree.dir(QStringLiteral("runtime"))));
    ::chmod(QFile::encodeName(m_tree.path(QStringLiteral("runtime"))).constData(), 0700);
}

void TestPlanhostAutomation::cleanup()
{
    for (const qint64 processId : std::as_const(m_started)) {
        // A wait of 0 only asks whether the process has already ended. One still running is sent
        // SIGKILL and given up to two seconds to go.
        if (!waitForProcessEnd(processId, 0)) {
            ::kill(pid_t(processId), SIGKILL);
            waitForProcessEnd(processId, 2000);
        }
    }
    m_started.clear();
}

ObjectPtr TestPlanhostAutomation::openFixture(AutomationClient &client, bool readOnly)
{
    // The class name is written in a different letter case here than elsewhere; the tests rely on
    // class names matching without regard to case.
    ObjectPtr application = client.createObject(QStringLiteral("Msproject.Application"));
    // Recorded before FileOpen, so cleanup still ends the process if FileOpen throws.
    m_started.append(AutomationClient::processId(application));
    // ReadOnly is passed by name, after the path by position.
    application->call(QStringLiteral("FileOpen"), {m_fixture}, {{QStringLiteral("ReadOnly"), readOnly}});
    return application;
}

void TestPlanhostAutomation::readsEveryFieldOfEveryTask()
{
    AutomationClient client(QStringLiteral(PLANHOST_PATH));
    ObjectPtr application = openFixture(client);
    // The application's default value is its display name string.
    QCOMPARE(application->defaultValue(), Value(QStringLiteral("Microsoft Project")));

    // What the file holds, read in this process by the same readers.
    const planhost::Project expected = planhost::readPlanFile(m_fixture);
    ObjectPtr tasks = application->get(QStringLiteral("ActiveProject")).toObject()->get(QStringLiteral("Tasks")).toObject();
    // The count comes back as a 16-bit integer and includes the two blank rows: three tasks plus
    // two blanks make 5.
    QCOMPARE(tasks->get(QStringLiteral("count")).toInt16(), qint16(5));
    QCOMPARE(expected.taskCount(), 5);
    for (int position = 1; position <= 5; ++position) {
        const planhost::Task &task = expected.task(position - 1);
        // Item counts rows from 1, blank rows included, so position - 1 indexes the plan read
        // locally.
        ObjectPtr slot = tasks->call(QStringLiteral("Item"), {qint64(position)}).toObject();
        // Reading any field of a blank row must fail; only the name is tried.
        if (task.blank) {
            const Failure failure = failureOf([&] { slot->get(QStringLiteral("name")); });
            QVERIFY2(failure.number() != 0, qPrintable(QStringLiteral("blank row %1 has a name").arg(position)));
            continue;
        }
        // One expected value per entry of FieldNames, in the same order. The constraint type is
        // compared as its integer value.
        const QList<Value> wanted = {task.name,
                                     qint64(task.duration.minutes),
                                     task.start,
                                     task.finish,
                                     expected.predecessorsText(position - 1),
                                     expected.resourceNamesText(position - 1),
                                     qint64(task.outlineLevel),
                                     qint64(int(task.constraintType)),
                                     qint64(task.percentComplete),
                                     task.estimated()};
        for (int field = 0; field < FieldNames.size(); ++field) {
            const Value got = slot->get(FieldNames.at(field));
            QVERIFY2(got == wanted.at(field), qPrintable(QStringLiteral("task %1 %2: got %3, want %4")
                                                             .arg(position)
                                                             .arg(FieldNames.at(field), got.describe(), wanted.at(field).describe())));
        }
    }
    // Spot checks that do not lean on the readers.
    ObjectPtr pack = tasks->call(QStringLiteral("Item"), {3}).toObject();
    // Member names are matched without regard to case, here in capitals and below as "item" in
    // lower case.
    QCOMPARE(pack->get(QStringLiteral("NAME")).toString(), QStringLiteral("Pack"));
    QCOMPARE(pack->get(QStringLiteral("ResourceNames")).toString(), QStringLiteral("Ann,Bob[50%]"));
    QCOMPARE(pack->get(QStringLiteral("Predecessors")).toString(), QStringLiteral("1FS+1 day"));
    QCOMPARE(pack->get(QStringLiteral("Estimated")), Value(true));
    QCOMPARE(tasks->call(QStringLiteral("item"), {4}).toObject()->get(QStringLiteral("OutlineLevel")), Value(qint64(2)));
    QCOMPARE(failureOf([&] { pack->get(QStringLiteral("NoSuchField")); }).number(), errors::UnknownMember);
    // Item needs a number; a word fails with TypeMismatch rather than being looked up.
    QCOMPARE(failureOf([&] { tasks->call(QStringLiteral("Item"), {QStringLiteral("third")}); }).number(), errors::TypeMismatch);
    // A file that cannot be read fails FileOpen, naming the file.
    const QString missing = m_tree.path(QStringLiteral("missing.mpp"));
    const Failure unreadable = failureOf([&] { application->call(QStringLiteral("FileOpen"), {missing}); });
    QVERIFY(unreadable.number() != 0);
    QVERIFY2(unreadable.description().contains(QLatin1String("missing.mpp")), qPrintable(unreadable.description()));
    // The failed FileOpen added no project: only the fixture is open.
    QCOMPARE(application->get(QStringLiteral("Projects")).toObject()->get(QStringLiteral("count")).toInt(), 1);

    const qint64 processId = AutomationClient::processId(application);
    // FileClose with 0 closes without saving. The instance then ends on quit, and
    // waitForProcessEnd confirms it within five seconds.
    application->call(QStringLiteral("FileClose"), {0});
    application->call(QStringLiteral("quit"));
    QVERIFY(waitForProcessEnd(processId, 5000));
}

void TestPlanhostAutomation::createsProjectAndTasksWithEveryField()
{
    AutomationClient client(QStringLiteral(PLANHOST_PATH));
    // Read every task of the fixture in one instance...
    ObjectPtr source = openFixture(client);
    ObjectPtr sourceTasks = source->get(QStringLiteral("ActiveProject")).toObject()->get(QStringLiteral("Tasks")).toObject();
    QList<QList<Value>> captured;
    // Blank rows are skipped by their failing name read, so only the three tasks are captured.
    for (int position = 1; position <= sourceTasks->get(QStringLiteral("count")).toInt16(); ++position) {
        ObjectPtr slot = sourceTasks->call(QStringLiteral("Item"), {qint64(position)}).toObject();
        if (failureOf([&] { slot->get(QStringLiteral("name")); }).number() != 0)
            continue;
        QList<Value> fields;
        for (const QString &field : FieldNames)
            fields.append(slot->get(field));
        captured.append(fields);
    }
    QCOMPARE(captured.size(), 3);

    // ...and give them to new tasks of a new project in another.
    ObjectPtr result = client.createObject(QStringLiteral("MSProject.Application"));
    m_started.append(AutomationClient::processId(result));
    // Projects.add makes a new project, which also becomes the active one, as the Name comparison
    // shows.
    ObjectPtr added = result->get(QStringLiteral("Projects")).toObject()->call(QStringLiteral("add")).toObject();
    ObjectPtr active = result->get(QStringLiteral("ActiveProject")).toObject();
    QCOMPARE(active->get(QStringLiteral("Name")), added->get(QStringLiteral("Name")));
    ObjectPtr tasks = active->get(QStringLiteral("Tasks")).toObject();
    QCOMPARE(tasks->get(QStringLiteral("count")).toInt(), 0);
    // Predecessor texts keep the source's IDs. The source's blank row is not
    // copied, so the last task's "3SS" names itself here and is refused,
    // which the join ignores; every other value is taken back unchanged.
    QList<bool> predecessorsTaken;
    for (const QList<Value> &fields : std::as_const(captured)) {
        // The name goes to add; every other field is then assigned in FieldNames order.
        ObjectPtr task = tasks->call(QStringLiteral("add"), {fields.first()}).toObject();
        for (int field = 1; field < FieldNames.size(); ++field) {
            if (FieldNames.at(field) == QLatin1String("Predecessors"))
                predecessorsTaken.append(failureOf([&] { task->set(FieldNames.at(field), fields.at(field)); }).number() == 0);
            else
                task->set(FieldNames.at(field), fields.at(field));
        }
    }
    // The copy numbers its tasks 1 to 3 with no blank row. Plan's empty text and Pack's "1FS+1
    // day" are taken, but the boxes task's "3SS" now names itself and is refused, giving true,
    // true, false.
    QCOMPARE(predecessorsTaken, (QList<bool>{true, true, false}));
    QCOMPARE(tasks->get(QStringLiteral("count")).toInt(), captured.size());
    for (int position = 1; position <= captured.size(); ++position) {
        ObjectPtr task = tasks->call(QStringLiteral("Item"), {qint64(position)}).toObject();
        for (int field = 0; field < FieldNames.size(); ++field) {
            const Value got = task->get(FieldNames.at(field));
            // Where the predecessors were refused, the task must show none, an empty string,
            // rather than the source's text.
            const Value want = FieldNames.at(field) == QLatin1String("Predecessors") && !predecessorsTaken.at(position - 1)
                ? Value(QString())
                : captured.at(position - 1).at(field);
            QVERIFY2(got == want, qPrintable(QStringLiteral("task %1 %2: got %3, want %4")
                                                 .arg(position)
                                                 .arg(FieldNames.at(field), got.describe(), want.describe())));
        }
    }
}

void TestPlanhostAutomation::refusesAssignmentsThatMakeNoSense_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("member");
    QTest::addColumn<Value>("value");
    QTest::addColumn<int>("number"); // 0: any failure

    // The fixture has five rows, so ID 9 is no task.
    QTest::newRow("predecessor that is no task") << 3 << "Predecessors" << Value(QStringLiteral("9")) << 0;
    // Row 2 is the blank row, which cannot be a predecessor.
    QTest::newRow("predecessor on a blank row") << 3 << "Predecessors" << Value(QStringLiteral("2")) << 0;
    // Pack on row 3 already follows task 1, so making task 1 follow row 3 would close a loop.
    QTest::newRow("circular link") << 1 << "Predecessors" << Value(QStringLiteral("3")) << 0;
    QTest::newRow("itself") << 3 << "Predecessors" << Value(QStringLiteral("3")) << 0;
    QTest::newRow("outline two below the task above") << 4 << "OutlineLevel" << Value(4) << 0;
    QTest::newRow("outline level 0") << 3 << "OutlineLevel" << Value(0) << 0;
    // Rows with a specific number expect exactly that failure; rows with 0 accept any failure.
    QTest::newRow("constraint type 8") << 3 << "ConstraintType" << Value(8) << errors::InvalidArgument;
    QTest::newRow("percent complete 150") << 3 << "PercentComplete" << Value(150) << errors::InvalidArgument;
    QTest::newRow("negative duration") << 3 << "duration" << Value(-60) << errors::InvalidArgument;
    QTest::newRow("duration as a word") << 3 << "duration" << Value(QStringLiteral("long")) << errors::TypeMismatch;
    QTest::newRow("start as a word") << 3 << "Start" << Value(QStringLiteral("soon")) << errors::TypeMismatch;
    // An empty Value is not taken as a date.
    QTest::newRow("start as empty") << 3 << "Start" << Value() << errors::TypeMismatch;
    // A blank row has no fields to assign.
    QTest::newRow("field of a blank row") << 2 << "name" << Value(QStringLiteral("x")) << 0;
    QTest::newRow("unknown member") << 3 << "Colour" << Value(1) << errors::UnknownMember;
}

void TestPlanhostAutomation::refusesAssignmentsThatMakeNoSense()
{
    QFETCH(int, position);
    QFETCH(QString, member);
    QFETCH(Value, value);
    QFETCH(int, number);

    AutomationClient client(QStringLiteral(PLANHOST_PATH));
    // Opened for writing, so a refusal comes from the value itself and not from the project being
    // read-only.
    ObjectPtr application = openFixture(client, false);
    ObjectPtr tasks = application->get(QStringLiteral("ActiveProject")).toObject()->get(QStringLiteral("Tasks")).toObject();
    ObjectPtr task = tasks->call(QStringLiteral("Item"), {position}).toObject();
    // Only members that can be read are checked afterwards for being left unchanged; for the rest,
    // before holds the read's failure.
    const Failure before = failureOf([&] { task->get(member); });
    const Value unchanged = before.number() == 0 ? task->get(member) : Value();

    const Failure refusal = failureOf([&] { task->set(member, value); });
    QVERIFY2(refusal.number() != 0, "the assignment was accepted");
    if (number != 0)
        QCOMPARE(refusal.number(), number);
    // Every refusal has to carry a reason text.
    QVERIFY(!refusal.description().isEmpty());
    if (before.number() == 0)
        QVERIFY(task->get(member) == unchanged);
    // The instance goes on answering after a refusal.
    QCOMPARE(tasks->get(QStringLiteral("count")).toInt(), 5);
}

void TestPlanhostAutomation::fileCloseWithoutSavingLeavesTheFile_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("opened read-only") << true;
    QTest::newRow("opened for writing") << false;
}

void TestPlanhostAutomation::fileCloseWithoutSavingLeavesTheFile()
{
    QFETCH(bool, readOnly);
    QFile original(m_fixture);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    // The modification time is compared at the end as well as the bytes, so even rewriting the
    // same content would be caught.
    const QDateTime modified = QFileInfo(m_fixture).lastModified();

    AutomationClient client(QStringLiteral(PLANHOST_PATH));
    ObjectPtr application = openFixture(client, readOnly);
    ObjectPtr project = application->get(QStringLiteral("ActiveProject")).toObject();
    ObjectPtr tasks = project->get(QStringLiteral("Tasks")).toObject();
    // Both edits are accepted even on a read-only project, so the close below has changed work to
    // deal with.
    tasks->call(QStringLiteral("add"), {QStringLiteral("Not saved")});
    tasks->call(QStringLiteral("Item"), {1}).toObject()->set(QStringLiteral("name"), QStringLiteral("Renamed"));
    // Closing changed work without saying whether to save is refused.
    QVERIFY(failureOf([&] { application->call(QStringLiteral("FileClose")); }).number() != 0);
    // FileClose with 0 discards the changes and closes the project.
    application->call(QStringLiteral("FileClose"), {qint64(0)});
    // With its only project closed the instance has no active project, and the Tasks object taken
    // earlier fails too.
    QVERIFY(failureOf([&] { application->get(QStringLiteral("ActiveProject")); }).number() != 0);
    QVERIFY(failureOf([&] { tasks->get(QStringLiteral("count")); }).number() != 0);

    const qint64 processId = AutomationClient::processId(application);
    // Quitting before the comparison means a write made on the way out would also be seen.
    application->call(QStringLiteral("quit"));
    QVERIFY(waitForProcessEnd(processId, 5000));
    QVERIFY(original.seek(0));
    QCOMPARE(QFile(m_fixture).size(), qint64(bytes.size()));
    QFile again(m_fixture);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), bytes);
    QCOMPARE(QFileInfo(m_fixture).lastModified(), modified);
    // Nothing was written beside it either.
    QCOMPARE(QDir(m_tree.root()).entryList(QDir::Files), QStringList{QStringLiteral("fixture.xml")});
}

void TestPlanhostAutomation::fileCloseWithSaveKeepsAnotherFormat_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("format");
    const QString others = vantor::test::othersDir();
    // Each row gives a plan written by another program and the format name the failure must
    // mention.
    QTest::newRow("XER") << others + QStringLiteral("/PredecessorCalendar.xer") << "a Primavera P6 plan (XER)";
    QTest::newRow("Calligra Plan, zipped") << others + QStringLiteral("/Project 1.plan") << "a Calligra Plan document";
    QTest::newRow("Planner .mrproject") << others + QStringLiteral("/gantt-view.mrproject") << "a Planner plan";
    QTest::newRow("GanttProject") << others + QStringLiteral("/HouseBuildingSample.gan") << "a GanttProject plan";
}

// FileClose with Save on a plan read from another format fails with the
// reason and leaves the file byte for byte, whatever the file is called.
void TestPlanhostAutomation::fileCloseWithSaveKeepsAnotherFormat()
{
    QFETCH(QString, source);
    QFETCH(QString, format);
    if (!QFileInfo::exists(source))
        QSKIP("the other programs' plans are not there");
    // The copy is named from the data tag, spaces turned to dashes, with an .xml ending whatever
    // the real format is.
    const QString path = m_tree.path(QStringLiteral("%1.xml").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
    QFile::remove(path);
    QVERIFY(QFile::copy(source, path));
    // A hash of the whole file, compared again after the instance quits.
    const QByteArray before = vantor::test::fileHash(path);

    AutomationClient client(QStringLiteral(PLANHOST_PATH));
    ObjectPtr application = client.createObject(QStringLiteral("Msproject.Application"));
    m_started.append(AutomationClient::processId(application));
    // Opened for writing, so the only reason to refuse the save is the file's format.
    application->call(QStringLiteral("FileOpen"), {path}, {{QStringLiteral("ReadOnly"), false}});
    // Adding a task gives the close something to save.
    application->get(QStringLiteral("ActiveProject")).toObject()->get(QStringLiteral("Tasks")).toObject()->call(
        QStringLiteral("add"), {QStringLiteral("Added")});
    // FileClose with 1 asks for the save.
    const Failure failure = failureOf([&] { application->call(QStringLiteral("FileClose"), {qint64(1)}); });
    QVERIFY(failure.number() != 0);
    QVERIFY2(failure.description().contains(format) && failure.description().contains(QLatin1String("Project XML only")),
             qPrintable(failure.description()));
    application->call(QStringLiteral("quit"));
    QCOMPARE(vantor::test::fileHash(path), before);
}

void TestPlanhostAutomation::hiddenInstanceQuitsWhenItsClientDies()
{
    QProcess holder;
    // The holder program creates a hidden instance for the path given, prints its process id on
    // one line and then waits until it is killed.
    holder.start(QStringLiteral(AUTOMATION_HOLDER), {QStringLiteral(PLANHOST_PATH)});
    QVERIFY(holder.waitForReadyRead(10000));
    const qint64 instance = holder.readLine().trimmed().toLongLong();
    QVERIFY(instance > 0);
    // Recorded so that cleanup kills the instance if it outlives the test.
    m_started.append(instance);
    QVERIFY(!waitForProcessEnd(instance, 200));
    ::kill(pid_t(holder.processId()), SIGKILL);
    QVERIFY(holder.waitForFinished(5000));
    QVERIFY2(waitForProcessEnd(instance, 5000), "the hidden instance outlived its client");
}

void TestPlanhostAutomation::visibleInstanceStaysAndAttachFindsIt()
{
    qint64 instance = 0;
    {
        AutomationClient client(QStringLiteral(PLANHOST_PATH));
        ObjectPtr application = client.createObject(QStringLiteral("MSProject.Application"));
        instance = AutomationClient::processId(application);
        m_started.append(instance);
        application->get(QStringLiteral("Projects")).toObject()->call(QStringLiteral("add"));
        application->get(QStringLiteral("ActiveProject")).toObject()->get(QStringLiteral("Tasks")).toObject()->call(
            QStringLiteral("add"), {QStringLiteral("Kept")});
        // Made visible; this is what keeps the instance running once its client has gone.
        application->set(QStringLiteral("Visible"), true);
        QCOMPARE(application->get(QStringLiteral("Visible")), Value(true));
    }
    // The client has let go: the instance the user looks at stays.
    QVERIFY(!waitForProcessEnd(instance, 500));

    // Only this user can reach its endpoint.
    struct stat info {};
    // The endpoint path comes from the test's own runtime folder set in init.
    QCOMPARE(::stat(QFile::encodeName(runningInstanceEndpoint()).constData(), &info), 0);
    QVERIFY(S_ISSOCK(info.st_mode));
    // No permission bits for group or others.
    QCOMPARE(info.st_mode & 077, 0u);

    // A peer that sends garbage is dropped; the instance and its project stay.
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(runningInstanceEndpoint());
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        // Bytes that are no valid request, sent straight to the socket without the client library.
        const QByteArray garbage("\x00\x00\x00\x05\x63\x01\x02\x03\x04GET / HTTP/1.0\r\n\r\n", 27);
        ::send(fd, garbage.constData(), size_t(garbage.size()), MSG_NOSIGNAL);
        char answer[256];
        ssize_t got = 0;
        // The greeting may come first; then the instance closes the link.
        for (int reads = 0; reads < 10; ++reads) {
            // Reads up to ten times: a greeting may arrive before the close, and 0 marks the
            // peer's orderly close.
            got = ::recv(fd, answer, sizeof answer, 0);
            if (got <= 0)
                break;
        }
        QCOMPARE(got, ssize_t(0));
        ::close(fd);
    }
    // Dropping the bad peer must not end the instance.
    QVERIFY(!waitForProcessEnd(instance, 200));

    AutomationClient client(QStringLiteral(PLANHOST_PATH));
    // The class name is matched without regard to case here too.
    ObjectPtr attached = client.getObject(QStringLiteral("msproject.APPLICATION"));
    QCOMPARE(attached->defaultValue().toString(), QStringLiteral("Microsoft Project"));
    // Attaching reaches the same process the first client created, not a new one.
    QCOMPARE(AutomationClient::processId(attached), instance);
    ObjectPtr tasks = attached->get(QStringLiteral("ActiveProject")).toObject()->get(QStringLiteral("Tasks")).toObject();
    // The task added by the earlier client is still there.
    QCOMPARE(tasks->call(QStringLiteral("Item"), {1}).toObject()->get(QStringLiteral("name")).toString(), QStringLiteral("Kept"));
    // A second attach while the first is held works too.
    QCOMPARE(client.getObject(QStringLiteral("MSProject.Application"))->get(QStringLiteral("Visible")), Value(true));

    attached->call(QStringLiteral("quit"));
    QVERIFY(waitForProcessEnd(instance, 5000));
    // Once the instance has ended, nothing runs in this runtime folder, so attaching fails with
    // NoRunningInstance.
    QCOMPARE(failureOf([&] { client.getObject(QStringLiteral("MSProject.Application")); }).number(), errors::NoRunningInstance);
}

// Reads and assignments sent ahead of their answers: each outcome, value or
// failure, belongs to its own request, also around a sync call in between.
void TestPlanhostAutomation::requestsSentAheadKeepTheirOwnOutcomes()
{
    AutomationClient client(QStringLiteral(PLANHOST_PATH));
    ObjectPtr application = openFixture(client, false);
    ObjectPtr tasks = application->get(QStringLiteral("ActiveProject")).toObject()->get(QStringLiteral("Tasks")).toObject();
    ObjectPtr pack = tasks->call(QStringLiteral("Item"), {3}).toObject();
    ObjectPtr blank = tasks->call(QStringLiteral("Item"), {2}).toObject();

    // getLater and setLater send their request at once and return a callable. Calling it yields
    // that request's value or throws its failure.
    auto name = pack->getLater(QStringLiteral("name"));
    auto blankName = blank->getLater(QStringLiteral("name"));
    // 250 is out of range for a percentage and is refused; 40 right after is accepted.
    auto refused = pack->setLater(QStringLiteral("PercentComplete"), Value(qint64(250)));
    auto accepted = pack->setLater(QStringLiteral("PercentComplete"), Value(qint64(40)));
    auto links = pack->getLater(QStringLiteral("Predecessors"));
    // A call made while those are on their way gets its own answer.
    QCOMPARE(tasks->get(QStringLiteral("count")).toInt(), 5);

    // The answers are collected in the order the requests were sent.
    QCOMPARE(name().toString(), QStringLiteral("Pack"));
    QVERIFY(failureOf([&] { blankName(); }).number() != 0);
    QVERIFY(failureOf([&] { refused(); }).number() != 0);
    QCOMPARE(failureOf([&] { accepted(); }).number(), 0);
    QCOMPARE(links().toString(), QStringLiteral("1FS+1 day"));
    // The refused assignment changed nothing, and the accepted one left 40.
    QCOMPARE(pack->get(QStringLiteral("PercentComplete")).toInt(), 40);
    application->call(QStringLiteral("quit"));
}

void TestPlanhostAutomation::attachWithNoneRunningFails()
{
    AutomationClient client(QStringLiteral(PLANHOST_PATH));
    // cleanup has ended every instance earlier tests recorded, so none should be running in the
    // runtime folder.
    const Failure failure = failureOf([&] { client.getObject(QStringLiteral("MSProject.Application")); });
    QCOMPARE(failure.number(), errors::NoRunningInstance);
    QVERIFY(failure.description().contains(QLatin1String("MSProject.Application")));
}

void TestPlanhostAutomation::filesNamedOnTheCommandLineOpenInWindows()
{
    // A second copy, so that two separate files are named.
    const QString second = m_tree.path(QStringLiteral("second.xml"));
    QFile::remove(second);
    QVERIFY(QFile::copy(m_fixture, second));
    QProcess planhost;
    // Started directly with two files on its command line, not through the client.
    planhost.start(QStringLiteral(PLANHOST_PATH), {m_fixture, second});
    QVERIFY(planhost.waitForStarted());

    // The instance shows its windows and can be attached to, as any visible one.
    AutomationClient client(QStringLiteral(PLANHOST_PATH));
    // The process starts on its own, so attaching has to wait until it can be reached.
    const ObjectPtr attached = attachWhenRunning(client);
    QVERIFY(attached);
    QCOMPARE(attached->get(QStringLiteral("Visible")), Value(true));
    ObjectPtr projects = attached->get(QStringLiteral("Projects")).toObject();
    QCOMPARE(projects->get(QStringLiteral("count")).toInt(), 2);
    // Projects are counted from 1 in the order the files were named.
    QCOMPARE(projects->call(QStringLiteral("Item"), {1}).toObject()->get(QStringLiteral("Name")).toString(), QStringLiteral("fixture.xml"));
    // The file named last is the active project.
    QCOMPARE(attached->get(QStringLiteral("ActiveProject")).toObject()->get(QStringLiteral("FullName")).toString(), second);
    attached->call(QStringLiteral("quit"));
    QVERIFY(planhost.waitForFinished(5000));
    // Quitting over the link is a normal exit with code 0.
    QCOMPARE(planhost.exitCode(), 0);
}

void TestPlanhostAutomation::withoutFilesAnEmptyProjectOpens()
{
    // As the desktop's menu starts it.
    QProcess planhost;
    // Started with no arguments at all.
    planhost.start(QStringLiteral(PLANHOST_PATH), {});
    QVERIFY(planhost.waitForStarted());
    AutomationClient client(QStringLiteral(PLANHOST_PATH));
    const ObjectPtr attached = attachWhenRunning(client);
    QVERIFY(attached);
    QCOMPARE(attached->get(QStringLiteral("Visible")), Value(true));
    QCOMPARE(attached->get(QStringLiteral("Projects")).toObject()->get(QStringLiteral("count")).toInt(), 1);
    const ObjectPtr project = attached->get(QStringLiteral("ActiveProject")).toObject();
    // With no file given, the empty project is named "Project1" and has no tasks.
    QCOMPARE(project->get(QStringLiteral("Name")).toString(), QStringLiteral("Project1"));
    QCOMPARE(project->get(QStringLiteral("Tasks")).toObject()->get(QStringLiteral("count")).toInt(), 0);
    attached->call(QStringLiteral("quit"));
    QVERIFY(planhost.waitForFinished(5000));
    QCOMPARE(planhost.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestPlanhostAutomation)
#include "test_planhostautomation.moc"
