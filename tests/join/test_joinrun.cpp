// The join run against the in-process stand-in of the plan application:
// the order of steps, the messages, the progress texts, the reports and the
// link remapping. The same run against the real planhost is in
// test_joinplanhost.
#include "automationfake.h"
#include "errorreport.h"
#include "filelistview.h"
#include "joinrun.h"
#include "listcommands.h"
#include "reportlines.h"
#include "scripteddialogs.h"
#include "textprogressbar.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace vantor;
using namespace vantor::automation;

namespace {

FakeTask task(const QString &name, qint64 level = 1, const QString &predecessors = {})
{
    FakeTask t;
    t.name = name;
    t.outlineLevel = level;
    t.predecessors = predecessors;
    t.start = QDateTime(QDate(2026, 3, 2), QTime(8, 0));
    t.finish = QDateTime(QDate(2026, 3, 2), QTime(17, 0));
    return t;
}

struct JoinFixture
{
    JoinFixture()
        : report(dialogs), run(fake, dialogs, report),
          window{list, progress, [this](int code) { pointerCodes << code; pointer = code; }}
    {
        // Each text comes right after the value it goes with.
        QObject::connect(&progress, &TextProgressBar::barTextChanged, [this](const QString &text) {
            barTexts << text;
            barValues << progress.progress();
        });
    }

    void add(const QString &path, const QList<FakeTask> &tasks)
    {
        fake.addFile(path, tasks);
        AddFileEntry(list, path);
    }

    QStringList messages() const { return test::plainMessages(dialogs); }

    QList<int> reportedLines() const { return test::reportedLines(dialogs); }

    // The joined project of the result instance.
    const FakeProject &joined() const
    {
        const FakeInstance &result = *fake.instances().last();
        return result.projects.at(result.activeProject);
    }

    QStringList joinedNames() const
    {
        QStringList names;
        for (const FakeTask &t : joined().tasks)
            names << t.name;
        return names;
    }

    AutomationFake fake;
    ScriptedDialogs dialogs;
    ErrorReport report;
    JoinRun run;
    FileListView list;
    TextProgressBar progress;
    JoinWindow window;
    QList<int> pointerCodes;
    int pointer = 0;
    QStringList barTexts;
    QList<double> barValues;
};

// The texts a progress bar had each time it was drawn.
struct BarPaints : QObject
{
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
    void emptyList()
    {
        JoinFixture f;
        f.run.PushButton2_Click(f.window);
        QCOMPARE(f.messages(), QStringList({"No files added."}));
        QVERIFY(f.pointerCodes.isEmpty());
        QVERIFY(f.barTexts.isEmpty());
        QVERIFY(!f.run.JoinInProgress());
        QVERIFY(f.fake.instances().isEmpty());
    }

    void runningInstanceAnsweredNo()
    {
        JoinFixture f;
        f.add("/p/a.xml", {task("A")});
        f.fake.setRunningInstance(true);
        f.dialogs.messageAnswers.enqueue(MessageAnswer::No);
        f.run.PushButton2_Click(f.window);
        QCOMPARE(f.dialogs.messages.size(), 1); // the question, nothing more
        QVERIFY(f.pointerCodes.isEmpty());
        QVERIFY(!f.run.JoinInProgress());
        QCOMPARE(f.fake.instances().size(), 1); // only the attached one
        QVERIFY(f.fake.instances().first()->attached);
    }

    void runningInstanceAnsweredYesJoins()
    {
        JoinFixture f;
        f.add("/p/a.xml", {task("A")});
        f.fake.setRunningInstance(true);
        f.dialogs.messageAnswers.enqueue(MessageAnswer::Yes);
        f.run.PushButton2_Click(f.window);
        QCOMPARE(f.joinedNames(), QStringList({"A"}));
        QCOMPARE(f.messages().last(), QStringLiteral("Done."));
    }

    void twoFilesOfThreeAndTwoTasks()
    {
        JoinFixture f;
        f.add("/plans/first.xml", {task("F1", 1), task("F2", 2), task("F3", 2)});
        f.add("/plans/second.xml", {task("S1", 1), task("S2", 2)});
        f.run.PushButton2_Click(f.window);

        QCOMPARE(f.joinedNames(), QStringList({"F1", "F2", "F3", "S1", "S2"}));
        QList<qint64> levels;
        for (const FakeTask &t : f.joined().tasks)
            levels << t.outlineLevel;
        QCOMPARE(levels, QList<qint64>({1, 2, 2, 1, 2}));
        QCOMPARE(f.barTexts, QStringList({"Processing: first.xml", "Processing: second.xml", "Creating task: 0 of 4",
                                          "Creating task: 1 of 4", "Creating task: 2 of 4", "Creating task: 3 of 4",
                                          "Creating task: 4 of 4", "Progress Bar"}));
        QCOMPARE(f.barValues, QList<double>({50, 100, 0, 25, 50, 75, 100, 0}));
        QCOMPARE(f.messages(), QStringList({"Done."}));
        QVERIFY(f.reportedLines().isEmpty());
        QCOMPARE(f.pointerCodes.first(), 11);
        QCOMPARE(f.pointerCodes.last(), 0);
        QVERIFY(!f.run.JoinInProgress());

        // One hidden reading instance per file, opened read-only, closed
        // without saving and quit; then one visible result instance.
        QCOMPARE(f.fake.instances().size(), 3);
        for (int i = 0; i < 2; ++i) {
            const FakeInstance &reader = *f.fake.instances()[i];
            QVERIFY(!reader.visible);
            QVERIFY(reader.quit);
            QCOMPARE(reader.closedProjects.size(), 1);
            QVERIFY(reader.closedProjects.first().readOnly);
        }
        const FakeInstance &result = *f.fake.instances().last();
        QVERIFY(result.visible);
        QVERIFY(!result.quit);
        QCOMPARE(f.fake.liveApplications(), 0); // the run keeps no reference
        QVERIFY(f.fake.callLog().contains("Application.FileClose(0)"));
    }

    void fieldsAreCopied()
    {
        JoinFixture f;
        FakeTask full = task("Full");
        full.duration = 1440;
        full.resourceNames = "Ann,Bob[50%]";
        full.constraintType = 4;
        full.percentComplete = 40;
        full.estimated = true;
        f.add("/p/a.xml", {full});
        f.run.PushButton2_Click(f.window);
        const FakeTask &made = f.joined().tasks.first();
        QCOMPARE(made.duration, qint64(1440));
        QCOMPARE(made.start, full.start);
        QCOMPARE(made.finish, full.finish);
        QCOMPARE(made.resourceNames, QStringLiteral("Ann,Bob[50%]"));
        QCOMPARE(made.constraintType, qint64(4));
        QCOMPARE(made.percentComplete, qint64(40));
        QVERIFY(made.estimated);
        QCOMPARE(f.barValues.mid(1, 1), QList<double>({100})); // the only task shows 100
    }

    void blankRowsAndEmptyFiles()
    {
        JoinFixture f;
        f.add("/p/blanks.xml", {FakeTask::blankRow(), task("A"), FakeTask::blankRow(), task("B")});
        f.add("/p/allblank.xml", {FakeTask::blankRow(), FakeTask::blankRow()});
        f.add("/p/none.xml", {});
        f.run.PushButton2_Click(f.window);
        QCOMPARE(f.joinedNames(), QStringList({"A", "B"}));
        QVERIFY(f.reportedLines().isEmpty());

        JoinFixture empty;
        empty.add("/p/none.xml", {});
        empty.add("/p/allblank.xml", {FakeTask::blankRow()});
        empty.run.PushButton2_Click(empty.window);
        QVERIFY(empty.fake.instances().last()->visible);
        QVERIFY(empty.joined().tasks.isEmpty());
        QCOMPARE(empty.messages(), QStringList({"Done."}));
        QCOMPARE(empty.progress.barText(), QStringLiteral("Progress Bar"));
    }

    void fileThatCannotBeOpened()
    {
        JoinFixture f;
        f.add("/p/a.xml", {task("A1"), task("A2")});
        f.add("/p/broken.xml", {task("never")});
        f.fake.setFileOpenFails("/p/broken.xml");
        f.add("/p/c.xml", {task("C1")});
        f.run.PushButton2_Click(f.window);
        QCOMPARE(f.reportedLines(), QList<int>({148}));
        // Nothing of the previous file is read again for the broken one.
        QCOMPARE(f.joinedNames(), QStringList({"A1", "A2", "C1"}));
        QVERIFY(f.fake.instances()[1]->quit);
        QCOMPARE(f.messages(), QStringList({"Done."}));
    }

    void failedFieldReadLeavesItEmpty()
    {
        JoinFixture f;
        f.add("/p/a.xml", {task("A"), task("B")});
        f.fake.setFieldReadFails("ResourceNames", 2);
        f.run.PushButton2_Click(f.window);
        QCOMPARE(f.reportedLines(), QList<int>({188}));
        QCOMPARE(f.run.capturedTasks().size(), 2);
        QVERIFY(f.run.capturedTasks()[1].fields[5].isEmpty());
        QCOMPARE(f.joinedNames(), QStringList({"A", "B"}));
    }

    void failedAssignmentIsReportedWithItsLine()
    {
        JoinFixture f;
        f.add("/p/a.xml", {task("A")});
        f.fake.setFieldWriteFails("PercentComplete");
        f.fake.setFieldWriteFails("Predecessors"); // refusals of links are ignored
        f.run.PushButton2_Click(f.window);
        QCOMPARE(f.reportedLines(), QList<int>({248}));
        QCOMPARE(f.messages(), QStringList({"Done."}));
    }

    void resultInstanceThatCannotStart()
    {
        JoinFixture f;
        f.add("/p/a.xml", {task("A")});
        f.run.PushButton2_Click(f.window);
        JoinFixture g;
        g.add("/p/a.xml", {task("A")});
        g.fake.setCreationFails(true);
        g.run.PushButton2_Click(g.window);
        QCOMPARE(g.reportedLines(), QList<int>({146, 218}));
        QCOMPARE(g.messages(), QStringList({"Done."}));
        QCOMPARE(g.pointer, 0);
    }

    void pressDuringRunIsIgnored()
    {
        JoinFixture f;
        f.add("/p/a.xml", {task("A")});
        f.add("/p/b.xml", {task("B")});
        bool pressedWhileRunning = false;
        QTimer::singleShot(0, [&] {
            pressedWhileRunning = f.run.JoinInProgress();
            f.run.PushButton2_Click(f.window);
        });
        f.run.PushButton2_Click(f.window);
        QVERIFY(pressedWhileRunning);
        QCOMPARE(f.joinedNames(), QStringList({"A", "B"}));
        QCOMPARE(f.fake.instances().size(), 3);
        QCOMPARE(f.messages(), QStringList({"Done."}));
    }

    void linksArePointedAtTheJoinedTasks()
    {
        JoinFixture f;
        // First file: a blank row shifts its later rows.
        f.add("/p/one.xml", {task("A"), FakeTask::blankRow(), task("B", 1, "1"), task("C", 1, "3FS+1 day,1SS")});
        // Second file: a forward link and a link to a blank row.
        f.add("/p/two.xml", {task("D", 1, "2FF"), task("E"), FakeTask::blankRow(), task("F", 1, "3,2SF-2d")});
        // The same file listed twice gets a map of its own.
        f.list.items().append("/p/one.xml");
        f.run.PushButton2_Click(f.window);
        QStringList links;
        for (const FakeTask &t : f.joined().tasks)
            links << t.name + ":" + t.predecessors;
        QCOMPARE(links, QStringList({"A:", "B:1", "C:2FS+1 day,1SS", "D:5FF", "E:", "F:5SF-2d", "A:", "B:7",
                                     "C:8FS+1 day,7SS"}));
    }

    void longJoinDrawsTheBarAsOftenAsAPersonCanSee()
    {
        JoinFixture f;
        QList<FakeTask> tasks;
        for (int i = 1; i <= 3000; ++i)
            tasks << task(QStringLiteral("T%1").arg(i));
        f.add("/p/long.xml", tasks);
        f.progress.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.progress));
        BarPaints paints(f.progress);
        QElapsedTimer clock;
        clock.start();
        f.run.PushButton2_Click(f.window);
        const qint64 elapsedMs = clock.elapsed();
        // The join yields after every task and sets a new text each time;
        // the bar is drawn a few times a second, not once per text.
        QCOMPARE(f.joined().tasks.size(), 3000);
        QVERIFY2(paints.texts.size() <= elapsedMs / TextProgressBar::ShowIntervalMs + 3,
                 qPrintable(QStringLiteral("%1 paints in %2 ms").arg(paints.texts.size()).arg(elapsedMs)));
        // What the bar was given last is what it shows in the end.
        QTRY_COMPARE(paints.texts.value(paints.texts.size() - 1), QStringLiteral("Progress Bar"));
        QCOMPARE(f.progress.value(), 0);
    }
};

QTEST_MAIN(TestJoinRun)
#include "test_joinrun.moc"
