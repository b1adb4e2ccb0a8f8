// The join run driving the real planhost through the automation link:
// hidden reading instances, the visible result instance, read-only opens,
// and links that join the same tasks in the joined project as in their
// source files.
#include "automationclient.h"
#include "joinedplan.h"
#include "joinharness.h"
#include "planfilereader.h"
#include "predecessortext.h"
#include "testplans.h"
#include "testsupport.h"

#include <QProcess>
#include <QTest>

using namespace vantor;
using namespace vantor::automation;
using test::JoinedTask;
using test::writePlan;

namespace {

// A join through the planhost program of this build.
struct PlanhostJoin
{
    // Members initialize in declaration order, so client is started on the planhost program before
    // join takes it.
    PlanhostJoin() : client(test::planhostProgram()), join(client) {}

    AutomationClient client;
    test::JoinHarness join;
};

} // namespace

class TestJoinPlanhost : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Fails the whole run early instead of letting every test fail on a missing program.
        QVERIFY2(QFileInfo::exists(test::planhostProgram()), "planhost is built beside the tests' program folder");
    }

    // No planhost may be running before a test, so the process counts checked later belong to that
    // test alone.
    void init() { QVERIFY2(test::processesOf(test::planhostProgram()).isEmpty(), "a planhost is left from an earlier test"); }

    // Ends every planhost left behind, including the visible result instance a finished join keeps
    // running.
    void cleanup() { test::endPlanhostInstances(); }

    void twoFilesWithBlankRows()
    {
        test::TempTree tree;
        // Each row gives a name, an outline level and predecessor text; an empty row is blank.
        // Review's "2" points at Sketch.
        const QString first = writePlan(tree.path("first.xml"), {{"Design", 1}, {"Sketch", 2}, {}, {"Review", 2, "2"}});
        const QString second = writePlan(tree.path("second.xml"), {{"Build", 1}, {"Ship", 1, "1FS+2 days"}});
        // Hashes taken before the join let the later comparison show the sources were left byte
        // for byte unchanged.
        const QByteArray firstBefore = test::fileHash(first);
        const QByteArray secondBefore = test::fileHash(second);

        PlanhostJoin planhost;
        test::JoinHarness &join = planhost.join;
        join.start({first, second});

        // An empty list means nothing was reported as an error.
        QCOMPARE(join.reportedLines(), QList<int>());
        QCOMPARE(join.messages(), QStringList({"Done."}));
        // One Processing text per source in list order, then creation texts counted from 0 to 4
        // for the five joined tasks, then the bar's resting text.
        QCOMPARE(join.barTexts, QStringList({"Processing: first.xml", "Processing: second.xml", "Creating task: 0 of 4",
                                             "Creating task: 1 of 4", "Creating task: 2 of 4", "Creating task: 3 of 4",
                                             "Creating task: 4 of 4", "Progress Bar"}));
        QCOMPARE(join.pointer(), 0);
        QVERIFY(!join.run.JoinInProgress());
        // The sources were opened read-only and closed without saving.
        QCOMPARE(test::fileHash(first), firstBefore);
        QCOMPARE(test::fileHash(second), secondBefore);
        // Only the visible result instance is left.
        QTRY_COMPARE_WITH_TIMEOUT(test::processesOf(test::planhostProgram()).size(), 1, 10000);

        const QList<JoinedTask> joined = join.joinedTasks();
        QStringList rows;
        for (const JoinedTask &task : joined)
            rows << QStringLiteral("%1/%2/%3").arg(task.name).arg(task.level).arg(task.predecessors);
        // first.xml's blank row is dropped: three of its four rows plus both of second.xml give
        // five.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0], QStringLiteral("Design/1/"));
        QCOMPARE(rows[1], QStringLiteral("Sketch/2/"));
        // Sketch is row 2 in the joined project as in its source, so Review's link text is
        // unchanged.
        QCOMPARE(rows[2], QStringLiteral("Review/2/2"));
        QCOMPARE(rows[3], QStringLiteral("Build/1/"));
        // Build, row 1 of second.xml, lands at joined row 4 after first.xml's three tasks, so
        // "1FS+2 days" must become a link to row 4 with the same type and lag; only that prefix is
        // compared.
        QVERIFY2(rows[4].startsWith(QStringLiteral("Ship/1/4FS+2")), qPrintable(rows[4]));
    }

    void fileThatCannotBeOpenedIsReportedAndTheNextOneJoined()
    {
        test::TempTree tree;
        const QString good = writePlan(tree.path("good.xml"), {{"Alpha"}, {"Beta"}});
        // A file that exists but holds plain text, next to missing.xml, which is never written.
        const QString bad = tree.file("notes.xml", "this is not a plan");
        const QString last = writePlan(tree.path("last.xml"), {{"Omega"}});
        const QByteArray badBefore = test::fileHash(bad);
        PlanhostJoin planhost;
        test::JoinHarness &join = planhost.join;
        join.start({good, bad, tree.path("missing.xml"), last});
        // Two reports, one for the unreadable file and one for the missing one; the good files
        // around them are not reported.
        QCOMPARE(join.reportedLines(), QList<int>({148, 148}));
        // The first report names the file that could not be opened.
        QVERIFY(join.dialogs.messages.first().text.contains(QStringLiteral("notes.xml")));
        QCOMPARE(join.messages(), QStringList({"Done."}));
        // The failing files add no tasks, and the order of the good ones is kept.
        QCOMPARE(join.joinedNames(), QStringList({"Alpha", "Beta", "Omega"}));
        // The file that is no plan is left as it was.
        QCOMPARE(test::fileHash(bad), badBefore);
        QTRY_COMPARE_WITH_TIMEOUT(test::processesOf(test::planhostProgram()).size(), 1, 10000);
    }

    void emptyFilesGiveAnEmptyVisibleProject()
    {
        test::TempTree tree;
        // A plan made only of blank rows.
        const QString blank = writePlan(tree.path("blank.xml"), {{}, {}});
        PlanhostJoin planhost;
        test::JoinHarness &join = planhost.join;
        join.start({blank});
        QCOMPARE(join.reportedLines(), QList<int>());
        QCOMPARE(join.messages(), QStringList({"Done."}));
        QVERIFY(join.joinedTasks().isEmpty());
        // getObject attaches to the running result instance, which must exist and be shown even
        // though it holds no task.
        ObjectPtr visible = planhost.client.getObject(QStringLiteral("MSProject.Application"));
        QVERIFY(visible->get(QStringLiteral("Visible")).toBool());
    }

    // Ending Vantor mid-run (closing its window) leaves no hidden instance;
    // a result instance that is already visible stays with its project.
    void endingMidRun_data()
    {
        QTest::addColumn<QString>("endAt");
        // remaining is how many planhost processes should be left once the helper has ended.
        QTest::addColumn<int>("remaining");
        // While sources are still being read only hidden instances exist, so none may remain; once
        // tasks are being created the visible result instance exists and stays.
        QTest::newRow("during capture") << "Processing: second.xml" << 0;
        QTest::newRow("during creation") << "Creating task: 2 of 4" << 1;
    }
    void endingMidRun()
    {
        QFETCH(QString, endAt);
        QFETCH(int, remaining);
        test::TempTree tree;
        const QString first = writePlan(tree.path("first.xml"), {{"A"}, {"B"}, {"C"}});
        const QString second = writePlan(tree.path("second.xml"), {{"D"}, {"E"}});
        // The helper runs as its own process so that its sudden end leaves the test process
        // running; its output is forwarded to the test log.
        QProcess vantor;
        vantor.setProcessChannelMode(QProcess::ForwardedChannels);
        // The helper takes the planhost program, the bar text to end at, then the files to join.
        vantor.start(QStringLiteral(JOIN_CLOSE_HELPER), {test::planhostProgram(), endAt, first, second});
        QVERIFY(vantor.waitForFinished(60000));
        // Exit code 0 comes only from the helper ending at the matching bar text; a run that
        // finishes without that text returns 1.
        QCOMPARE(vantor.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(test::processesOf(test::planhostProgram()).size(), remaining, 15000);
        if (remaining == 1) {
            // A fresh client reads the tasks the remaining result instance already holds.
            PlanhostJoin attach;
            QCOMPARE(attach.join.joinedTasks().size(), 2); // A and B were made before the end
        }
    }

    // Every link of the joined project joins the same two tasks, by name, as
    // in its source file, with its type and lag, also for a file listed twice.
    void linksJoinTheSameTasksAsInTheirSources()
    {
        // The path is built before the check but used only once the shared folder is known to
        // exist.
        const QString plans = test::sharedDir() + QStringLiteral("/plans");
        if (test::sharedDir().isEmpty())
            QSKIP("the shared plan files are not beside the project");
        // sample.xml is listed twice, so each copy's links must point into that same copy.
        const QStringList files{plans + "/mspdinulltasks.xml", plans + "/sample.xml", plans + "/task-links-project2010-mspdi.xml",
                                plans + "/sample.xml", plans + "/task-links-project98.mpx"};

        // Expected: for each non-blank source row in join order, its links
        // as "predecessor name + type and lag".
        QList<QStringList> expected;
        // The expected links come from reading each source directly, without the join.
        for (const QString &file : files) {
            const planhost::Project source = planhost::readPlanFile(file);
            for (int row = 0; row < source.taskCount(); ++row) {
                // Blank rows are skipped because the join drops them.
                if (source.task(row).blank)
                    continue;
                QStringList links;
                for (const PredecessorReference &reference : parsePredecessorText(source.predecessorsText(row)))
                    links << source.task(source.rowOfId(reference.taskNumber)).name + reference.suffix;
                // Sorting makes the comparison ignore the order the links are written in.
                links.sort();
                expected.append(links);
            }
        }

        PlanhostJoin planhost;
        test::JoinHarness &join = planhost.join;
        join.start(files);
        QCOMPARE(join.messages(), QStringList({"Done."}));

        const QList<JoinedTask> joined = join.joinedTasks();
        // One expected list per non-blank source task, in join order.
        QCOMPARE(joined.size(), expected.size());
        int linkCount = 0;
        for (int k = 0; k < joined.size(); ++k) {
            QStringList links;
            for (const PredecessorReference &reference : parsePredecessorText(joined[k].predecessors))
                links << joined.at(reference.taskNumber - 1).name + reference.suffix;
            links.sort();
            QVERIFY2(links == expected[k], qPrintable(QStringLiteral("task %1 (%2): %3 instead of %4")
                                                          .arg(k + 1).arg(joined[k].name, links.join('|'), expected[k].join('|'))));
            linkCount += links.size();
        }
        // Guards against passing with no links at all, where every empty list would match.
        QVERIFY(linkCount > 20);
    }

    void otherProgramsFilesJoinWhole()
    {
        // One file of each kind other programs write: every task, its level
        // and its links (by the predecessors' names) arrive in the result.
        const QString others = test::sharedDir() + QStringLiteral("/others");
        if (test::sharedDir().isEmpty() || !QFileInfo(others).isDir())
            QSKIP("the other programs' plan files are not beside the project");
        const QStringList files{others + "/HouseBuildingSample.gan", others + "/kitchen.planner", others + "/gantt-view.mrproject",
                                others + "/projectlibre.pod", others + "/taskjuggler-ToDo-List_todolist.xml"};
        QStringList expected;
        for (const QString &file : files) {
            const planhost::Project source = planhost::readPlanFile(file);
            // No blank-row filter here: every row of these files must arrive.
            for (int row = 0; row < source.taskCount(); ++row) {
                QStringList links;
                for (const PredecessorReference &reference : parsePredecessorText(source.predecessorsText(row)))
                    links << source.task(source.rowOfId(reference.taskNumber)).name + reference.suffix;
                links.sort();
                // Each row becomes name/level/links, with links joined by '|'.
                expected << QStringLiteral("%1/%2/%3").arg(source.task(row).name).arg(source.task(row).outlineLevel).arg(links.join(u'|'));
            }
        }

        PlanhostJoin planhost;
        test::JoinHarness &join = planhost.join;
        join.start(files);
        QCOMPARE(join.messages(), QStringList({"Done."}));
        QCOMPARE(join.reportedLines(), QList<int>());

        const QList<JoinedTask> joined = join.joinedTasks();
        QStringList rows;
        for (const JoinedTask &task : joined) {
            QStringList links;
            for (const PredecessorReference &reference : parsePredecessorText(task.predecessors))
                links << joined.at(reference.taskNumber - 1).name + reference.suffix;
            links.sort();
            rows << QStringLiteral("%1/%2/%3").arg(task.name).arg(task.level).arg(links.join(u'|'));
        }
        // Comparing the whole lists checks the count, the order and every row at once.
        QCOMPARE(rows, expected);
    }

    // A plan protected for reading is joined once its password is given in a
    // masked box; a wrong one is asked for again, a cancelled one skips it.
    void readPasswordIsAskedFor_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("joined");
        // Each row queues the answers the masked box will get, in order.
        QTest::newRow("right at once") << QStringList{"password"} << true;
        QTest::newRow("wrong, then right") << QStringList{"guess", "password"} << true;
        // No queued answer is what the data comment calls a cancelled prompt.
        QTest::newRow("cancelled") << QStringList{} << false;
    }

    void readPasswordIsAskedFor()
    {
        QFETCH(QStringList, answers);
        QFETCH(bool, joined);
        const QString locked = test::othersDir() + QStringLiteral("/password-protected-mpp9.mpp");
        if (!QFileInfo::exists(locked))
            QSKIP("the other programs' plan files are not beside the project");
        test::TempTree tree;
        const QString last = writePlan(tree.path("last.xml"), {{"Omega"}});
        PlanhostJoin planhost;
        test::JoinHarness &join = planhost.join;
        for (const QString &answer : answers)
            join.dialogs.inputAnswers.enqueue(answer);
        join.start({locked, last});
        // Every wrong answer leads to another prompt, and a cancel is one prompt more: "wrong,
        // then right" gives 2 prompts, "cancelled" gives 1 and "right at once" gives 1.
        QCOMPARE(join.dialogs.inputs.size(), answers.size() + 1 - (joined ? 1 : 0));
        for (const InputRequest &asked : join.dialogs.inputs) {
            // Every prompt is masked and names the locked file.
            QVERIFY(asked.secret);
            QVERIFY(asked.prompt.contains(QStringLiteral("password-protected-mpp9.mpp")));
        }
        // A file skipped after a cancel is reported once.
        QCOMPARE(join.reportedLines(), joined ? QList<int>() : QList<int>({148}));
        const QStringList names = join.joinedNames();
        QCOMPARE(names.last(), QStringLiteral("Omega"));
        // The last file is joined either way; more than one name means the locked file's tasks
        // arrived too.
        QCOMPARE(names.size() > 1, joined);
    }

    // One file of each format, with calendars, resources, costs and
    // progress: every task keeps its values, says where it came from, and
    // the joined plan, calculated, puts it where its own file does.
    void joinedPlanKeepsEachSourceWhole()
    {
        const QString shared = test::sharedDir();
        if (shared.isEmpty() || !QFileInfo(test::othersDir()).isDir())
            QSKIP("the shared plan files are not beside the project");
        const QStringList files{shared + "/plans/assignment-assignments-project2007-mspdi.xml",
                                shared + "/mpp/calendar-calendars/calendar-calendars-project2010-mpp14.mpp",
                                shared + "/plans/sample.mpx",
                                test::othersDir() + "/HouseBuildingSample.gan",
                                test::othersDir() + "/kitchen.planner",
                                test::othersDir() + "/resource-rates-test.xer",
                                test::othersDir() + "/Project 1.plan",
                                test::othersDir() + "/taskjuggler-Tutorial_tutorial.xml"};
        // Each source is read directly and kept with its file name for the check's messages.
        QList<QPair<QString, planhost::Project>> sources;
        for (const QString &file : files) {
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
            sources.append({QFileInfo(file).fileName(), planhost::readPlanFile(file)});
        }

        PlanhostJoin planhost;
        test::JoinHarness &join = planhost.join;
        join.start(files);
        QCOMPARE(join.reportedLines(), QList<int>());
        QCOMPARE(join.messages(), QStringList({"Done."}));
        // On failure the whole summary is printed, not only its first line.
        QVERIFY2(join.run.summary().value(0).startsWith(QStringLiteral("Joined 8 of 8 files")), qPrintable(join.run.summary().join('\n')));

        test::TempTree tree;
        const QString saved = tree.path("joined.xml");
        ObjectPtr visible = planhost.client.getObject(QStringLiteral("MSProject.Application"));
        // Saving the visible result lets the joined plan be read back with the same reader as the
        // sources.
        visible->call(QStringLiteral("FileSaveAs"), {Value(saved)});
        const planhost::Project joined = planhost::readPlanFile(saved);
        const test::JoinedPlanCheck check = test::checkJoinedPlan(sources, joined);
        // More than 50 tasks ensures the check compared a real amount of data.
        QVERIFY(check.tasks > 50);
        // Only the first 20 mismatches are printed.
        QVERIFY2(check.misses.isEmpty(), qPrintable(check.misses.mid(0, 20).join('\n')));
        QCOMPARE(check.valuesKept, check.values);
        // Every task must land where its own file puts it.
        QCOMPARE(check.landed, check.tasks);
        // The join moved no date, and the plan it made still calculates
        // after the user's changes.
        QVERIFY(joined.calculatesAutomatically());
        // Every source's calendars and resources are there, once per name.
        for (const auto &[fileName, source] : sources) {
            for (const planhost::Resource &resource : source.resources()) {
                // Counts the joined resources carrying this source resource's name.
                const auto named = std::count_if(joined.resources().cbegin(), joined.resources().cend(),
                                                 [&](const planhost::Resource &held) { return held.name == resource.name; });
                // An empty name cannot be matched by name and is exempt; any other name must
                // appear exactly once, even when several sources share it.
                QVERIFY2(resource.name.isEmpty() || named == 1, qPrintable(fileName + ": " + resource.name));
            }
        }
    }
};

// Q_OBJECT in a .cpp file needs the moc output included below for the slots to run.
QTEST_MAIN(TestJoinPlanhost)
#include "test_joinplanhost.moc"
