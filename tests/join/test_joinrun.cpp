// The join run against planhost's own application object run in this
// process: the order of steps, the messages, the progress texts, the
// reports and the link remapping. The same run against the planhost program
// is in test_joinplanhost.
#include "faultingfactory.h"
#include "inprocessplanhost.h"
#include "joinharness.h"
#include "listcommands.h"
#include "plansession.h"
#include "testplans.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace vantor;
using namespace vantor::automation;
using test::PlanRow;

namespace {

// A join over an in-process planhost, behind the layer that injects faults.
struct JoinFixture
{
    // Members are built in the order they are declared below: planhost, then the fault layer over
    // it, then the join over the fault layer. Each constructor therefore gets an object that
    // already exists.
    JoinFixture() : faults(planhost), join(faults) {}

    // Registers a plan of these rows under path and lists it.
    void add(const QString &path, const QList<PlanRow> &rows)
    {
        // The plan is named by the path's last segment, so "/plans/first.xml" becomes "first.xml".
        // A join reads a file only if it is both registered with planhost and listed here.
        // fileThatCannotBeOpened lists a path without registering it.
        planhost.addFile(path, test::makePlan(path.section(QLatin1Char('/'), -1), rows));
        AddFileEntry(join.list, path);
    }
    // This presses the join's start button. The tests read results straight after the call, so the
    // whole join, nested event processing included, has finished when it returns.
    void start() { join.run.PushButton2_Click(join.window); }

    // The project the last instance was left with: the join's result.
    const planhost::Project &joined() const
    {
        // Reading instances are started first and the visible result instance last, so the highest
        // session index holds the joined project.
        return planhost.session(planhost.instanceCount() - 1).active()->project;
    }
    QStringList joinedNames() const
    {
        QStringList names;
        for (const planhost::Task &task : joined().tasks())
            names << task.name;
        return names;
    }

    test::InProcessPlanhost planhost;
    test::FaultingFactory faults;
    test::JoinHarness join;
};

// The texts a progress bar had each time it was drawn.
struct BarPaints : QObject
{
    // On every Paint event this records the text the bar holds at that moment. Returning false
    // lets the paint go ahead as usual.
    explicit BarPaints(TextProgressBar &bar) : m_bar(bar) { bar.installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            texts << m_bar.text();
        return false;
    }
    QStringList texts;

private:
    TextProgressBar &m_bar;
};

} // namespace

class TestJoinRun : public QObject
{
    Q_OBJECT
private slots:
    // With no files listed, the run only says so. There is no pointer change, no bar text and no
    // planhost instance.
    void emptyList()
    {
        JoinFixture f;
        f.start();
        QCOMPARE(f.join.messages(), QStringList({"No files added."}));
        QVERIFY(f.join.pointerCodes.isEmpty());
        QVERIFY(f.join.barTexts.isEmpty());
        QVERIFY(!f.join.run.JoinInProgress());
        QCOMPARE(f.planhost.instanceCount(), 0);
    }

    void runningInstanceAnsweredNo()
    {
        JoinFixture f;
        f.add("/p/a.xml", {{"A"}});
        // A visible instance already running makes the join ask first. The queued No ends the run
        // before any file is opened.
        f.planhost.createObject(planClassName())->set(QStringLiteral("Visible"), true);
        f.join.dialogs.messageAnswers.enqueue(MessageAnswer::No);
        f.start();
        QCOMPARE(f.join.dialogs.messages.size(), 1); // the question, nothing more
        QVERIFY(f.join.pointerCodes.isEmpty());
        QVERIFY(!f.join.run.JoinInProgress());
        QCOMPARE(f.planhost.instanceCount(), 1); // only the one already shown
    }

    void runningInstanceAnsweredYesJoins()
    {
        JoinFixture f;
        f.add("/p/a.xml", {{"A"}});
        f.planhost.createObject(planClassName())->set(QStringLiteral("Visible"), true);
        f.join.dialogs.messageAnswers.enqueue(MessageAnswer::Yes);
        f.start();
        QCOMPARE(f.joinedNames(), QStringList({"A"}));
        QCOMPARE(f.join.messages().last(), QStringLiteral("Done."));
    }

    void twoFilesOfThreeAndTwoTasks()
    {
        JoinFixture f;
        f.add("/plans/first.xml", {{"F1", 1}, {"F2", 2}, {"F3", 2}});
        f.add("/plans/second.xml", {{"S1", 1}, {"S2", 2}});
        f.start();

        QCOMPARE(f.joinedNames(), QStringList({"F1", "F2", "F3", "S1", "S2"}));
        QList<int> levels;
        for (const planhost::Task &task : f.joined().tasks())
            levels << task.outlineLevel;
        QCOMPARE(levels, QList<int>({1, 2, 2, 1, 2}));
        // Each file read moves the bar by its share of the files: 1 of 2 gives 50, 2 of 2 gives
        // 100. The five tasks are then counted 0 to 4 of 4, at n*25 each. Finally the bar goes
        // back to its resting text and 0.
        QCOMPARE(f.join.barTexts, QStringList({"Processing: first.xml", "Processing: second.xml", "Creating task: 0 of 4",
                                               "Creating task: 1 of 4", "Creating task: 2 of 4", "Creating task: 3 of 4",
                                               "Creating task: 4 of 4", "Progress Bar"}));
        QCOMPARE(f.join.barValues, QList<double>({50, 100, 0, 25, 50, 75, 100, 0}));
        QCOMPARE(f.join.messages(), QStringList({"Done."}));
        QVERIFY(f.join.reportedLines().isEmpty());
        // These are the first pointer code the run set and the pointer it leaves behind, compared
        // as plain codes.
        QCOMPARE(f.join.pointerCodes.first(), 11);
        QCOMPARE(f.join.pointer(), 0);
        QVERIFY(!f.join.run.JoinInProgress());

        // One hidden reading instance per file, opened read-only, closed
        // without saving and quit; then one visible result instance.
        QCOMPARE(f.planhost.instanceCount(), 3);
        for (int i = 0; i < 2; ++i) {
            const planhost::PlanSession &reader = f.planhost.session(i);
            QVERIFY(!reader.isVisible());
            QVERIFY(f.planhost.hasQuit(i));
            QVERIFY(reader.projects().empty());
        }
        QVERIFY(f.planhost.files().saves().isEmpty());
        // The log holds each call made through the fault layer. Each file is opened once,
        // read-only, and a close is logged once per file read.
        const QStringList log = f.faults.callLog();
        QCOMPARE(log.count("Application.FileOpen(Text \"/plans/first.xml\",ReadOnly:=Boolean True)"), 1);
        QCOMPARE(log.count("Application.FileOpen(Text \"/plans/second.xml\",ReadOnly:=Boolean True)"), 1);
        QCOMPARE(log.count("Application.FileClose(Integer 0)"), 2);
        const planhost::PlanSession &result = f.planhost.session(2);
        QVERIFY(result.isVisible());
        QVERIFY(!f.planhost.hasQuit(2));
        // All application objects handed out during the run have been released by the time it
        // returns.
        QCOMPARE(f.planhost.liveApplications(), 0); // the run keeps no reference
    }

    void fieldsAreCopied()
    {
        JoinFixture f;
        // The plan is built by hand so fields that makePlan has no column for can be set before
        // the file is registered.
        planhost::Project source = test::makePlan(QStringLiteral("a.xml"), {{"Full"}});
        planhost::Task &full = source.taskAt(0);
        // The duration is 1440 minutes, one day, shown in days and marked estimated. The copy must
        // keep both the minutes and the estimate flag.
        full.duration = {1440, planhost::DurationUnit::Days, true};
        full.start = QDateTime(QDate(2026, 3, 2), QTime(8, 0));
        full.finish = QDateTime(QDate(2026, 3, 4), QTime(17, 0));
        full.constraintType = planhost::ConstraintType::StartNoEarlierThan;
        full.percentComplete = 40;
        source.setResourceNamesText(0, QStringLiteral("Ann,Bob[50%]"));
        f.planhost.addFile(QStringLiteral("/p/a.xml"), source);
        AddFileEntry(f.join.list, QStringLiteral("/p/a.xml"));
        f.start();

        QCOMPARE(f.join.reportedLines(), QList<int>());
        const planhost::Task &made = f.joined().task(0);
        QCOMPARE(made.name, QStringLiteral("Full"));
        QCOMPARE(made.duration.minutes, 1440.0);
        QVERIFY(made.estimated());
        QCOMPARE(made.start, full.start);
        QCOMPARE(made.finish, full.finish);
        QCOMPARE(f.joined().resourceNamesText(0), QStringLiteral("Ann,Bob[50%]"));
        QCOMPARE(made.constraintType, planhost::ConstraintType::StartNoEarlierThan);
        QCOMPARE(made.percentComplete, 40);
        // With one file, entry 0 is that file's 100 and entry 1 is the first task's value, which
        // must also be 100.
        QCOMPARE(f.join.barValues.mid(1, 1), QList<double>({100})); // the only task shows 100
    }

    void blankRowsAndEmptyFiles()
    {
        JoinFixture f;
        // An empty row {} is a blank task. Blank tasks are skipped without a report, and a file
        // with only blanks or no rows adds nothing.
        f.add("/p/blanks.xml", {{}, {"A"}, {}, {"B"}});
        f.add("/p/allblank.xml", {{}, {}});
        f.add("/p/none.xml", {});
        f.start();
        QCOMPARE(f.joinedNames(), QStringList({"A", "B"}));
        QVERIFY(f.join.reportedLines().isEmpty());

        // A join that finds no task at all still opens a visible result instance, ends with
        // "Done." and puts the bar's resting text back.
        JoinFixture empty;
        empty.add("/p/none.xml", {});
        empty.add("/p/allblank.xml", {{}});
        empty.start();
        QVERIFY(empty.planhost.session(empty.planhost.instanceCount() - 1).isVisible());
        QCOMPARE(empty.joined().taskCount(), 0);
        QCOMPARE(empty.join.messages(), QStringList({"Done."}));
        QCOMPARE(empty.join.progress.barText(), QStringLiteral("Progress Bar"));
    }

    void fileThatCannotBeOpened()
    {
        JoinFixture f;
        f.add("/p/a.xml", {{"A1"}, {"A2"}});
        // This path is listed but never registered with planhost, so opening it fails.
        AddFileEntry(f.join.list, QStringLiteral("/p/missing.xml"));
        f.add("/p/c.xml", {{"C1"}});
        f.start();
        QCOMPARE(f.join.reportedLines(), QList<int>({148}));
        QVERIFY2(f.join.reports().contains(QStringLiteral("missing.xml")), qPrintable(f.join.reports()));
        // Nothing of the previous file is read again for the missing one.
        QCOMPARE(f.joinedNames(), QStringList({"A1", "A2", "C1"}));
        // Instance 1 is the one that tried the missing file; it is still quit.
        QVERIFY(f.planhost.hasQuit(1));
        QCOMPARE(f.join.messages(), QStringList({"Done."}));
    }

    void failedFieldReadLeavesItEmpty()
    {
        JoinFixture f;
        f.add("/p/a.xml", {{"A"}, {"B"}});
        // The test expects the second task's ResourceNames read to fail. That gives one report,
        // and the task is still captured with its field at index 5 left empty.
        f.faults.setFieldReadFails("ResourceNames", 2);
        f.start();
        QCOMPARE(f.join.reportedLines(), QList<int>({188}));
        QCOMPARE(f.join.run.capturedTasks().size(), 2);
        QVERIFY(f.join.run.capturedTasks()[1].fields[5].isEmpty());
        QCOMPARE(f.joinedNames(), QStringList({"A", "B"}));
    }

    void failedAssignmentIsReportedWithItsLine()
    {
        JoinFixture f;
        f.add("/p/a.xml", {{"A"}});
        f.faults.setFieldWriteFails("PercentComplete");
        f.faults.setFieldWriteFails("Predecessors"); // refusals of links are ignored
        f.start();
        QCOMPARE(f.join.reportedLines(), QList<int>({248}));
        QCOMPARE(f.join.messages(), QStringList({"Done."}));
    }

    void resultInstanceThatCannotStart()
    {
        JoinFixture f;
        f.add("/p/a.xml", {{"A"}});
        // Starting instances fails here. The run reports twice, yet it still ends with "Done." and
        // puts the pointer back to 0.
        f.faults.setCreationFails(true);
        f.start();
        QCOMPARE(f.join.reportedLines(), QList<int>({146, 218}));
        QCOMPARE(f.join.messages(), QStringList({"Done."}));
        QCOMPARE(f.join.pointer(), 0);
    }

    void pressDuringRunIsIgnored()
    {
        JoinFixture f;
        f.add("/p/a.xml", {{"A"}});
        f.add("/p/b.xml", {{"B"}});
        bool pressedWhileRunning = false;
        // Queued with zero delay, this runs only when the join yields to the event loop. It
        // therefore sees the run in progress and presses again. The unchanged count of three
        // instances shows the second press started nothing.
        QTimer::singleShot(0, [&] {
            pressedWhileRunning = f.join.run.JoinInProgress();
            f.start();
        });
        f.start();
        QVERIFY(pressedWhileRunning);
        QCOMPARE(f.joinedNames(), QStringList({"A", "B"}));
        QCOMPARE(f.planhost.instanceCount(), 3);
        QCOMPARE(f.join.messages(), QStringList({"Done."}));
    }

    void linksArePointedAtTheJoinedTasks()
    {
        JoinFixture f;
        // First file: a blank row shifts its later rows.
        f.add("/p/one.xml", {{"A"}, {}, {"B", 1, "1"}, {"C", 1, "3FS+1 day,1SS"}});
        // Second file: a forward link.
        f.add("/p/two.xml", {{"D", 1, "2FF"}, {"E"}, {}, {"F", 1, "2SF-2 days"}});
        // The same file listed twice gets a map of its own.
        f.join.list.items().append("/p/one.xml");
        f.start();
        QStringList links;
        for (int row = 0; row < f.joined().taskCount(); ++row)
            links << f.joined().task(row).name + ":" + f.joined().predecessorsText(row);
        QCOMPARE(links, QStringList({"A:", "B:1", "C:2FS+1 day,1SS", "D:5FF", "E:", "F:5SF-2 days", "A:", "B:7",
                                     "C:8FS+1 day,7SS"}));
    }

    void longJoinDrawsTheBarAsOftenAsAPersonCanSee()
    {
        JoinFixture f;
        QList<PlanRow> rows;
        for (int i = 1; i <= 3000; ++i)
            rows << PlanRow{QStringLiteral("T%1").arg(i)};
        f.add("/p/long.xml", rows);
        TextProgressBar &bar = f.join.progress;
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        BarPaints paints(bar);
        QElapsedTimer clock;
        clock.start();
        f.start();
        const qint64 elapsedMs = clock.elapsed();
        // The join yields after every task and sets a new text each time;
        // the bar is drawn a few times a second, not once per text.
        QCOMPARE(f.joined().taskCount(), 3000);
        // The bar may be painted at most once per ShowIntervalMs of run time, with three paints to
        // spare, however many texts the 3000 tasks set.
        QVERIFY2(paints.texts.size() <= elapsedMs / TextProgressBar::ShowIntervalMs + 3,
                 qPrintable(QStringLiteral("%1 paints in %2 ms").arg(paints.texts.size()).arg(elapsedMs)));
        // What the bar was given last is what it shows in the end.
        QTRY_COMPARE(paints.texts.value(paints.texts.size() - 1), QStringLiteral("Progress Bar"));
        QCOMPARE(bar.value(), 0);
    }
};

QTEST_MAIN(TestJoinRun)
#include "test_joinrun.moc"
