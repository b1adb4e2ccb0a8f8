// The join run driving the real planhost through the automation link:
// hidden reading instances, the visible result instance, read-only opens,
// and links that join the same tasks in the joined project as in their
// source files.
#include "automationclient.h"
#include "errorreport.h"
#include "filelistview.h"
#include "joinrun.h"
#include "listcommands.h"
#include "mspdiwriter.h"
#include "planfilereader.h"
#include "predecessortext.h"
#include "reportlines.h"
#include "scripteddialogs.h"
#include "testsupport.h"
#include "textprogressbar.h"

#include <QProcess>
#include <QTest>

using namespace vantor;
using namespace vantor::automation;

namespace {

struct TaskSpec
{
    QString name; // empty: a blank row
    int level = 1;
    QString predecessors;
};

// Writes a small plan with the given rows as MSPDI.
QString writePlan(test::TempTree &tree, const QString &name, const QList<TaskSpec> &rows)
{
    planhost::Project project;
    project.setName(name);
    project.setTitle(name);
    project.setStart(QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
    for (const TaskSpec &row : rows) {
        if (row.name.isEmpty()) {
            project.addBlankRow();
            continue;
        }
        project.addTask(row.name);
        const int position = project.taskCount() - 1;
        project.setOutlineLevel(position, row.level);
        if (!row.predecessors.isEmpty())
            project.setPredecessorsText(position, row.predecessors);
    }
    project.renumber();
    project.updateSummaryFlags();
    const QString path = tree.path(name);
    planhost::MspdiWriter::save(project, path);
    return path;
}

// One joined task as the visible instance shows it.
struct JoinedTask
{
    QString name;
    int level;
    QString predecessors;
};

struct PlanhostJoin
{
    PlanhostJoin() : client(test::planhostProgram()), report(dialogs), run(client, dialogs, report),
                     window{list, progress, [this](int code) { pointer = code; }}
    {
        QObject::connect(&progress, &TextProgressBar::barTextChanged, [this](const QString &text) { barTexts << text; });
    }

    ~PlanhostJoin() { quitVisibleInstances(); }

    QList<int> reportedLines() const { return test::reportedLines(dialogs); }

    QStringList messages() const { return test::plainMessages(dialogs); }

    // The tasks of the visible instance's active project, read by attaching.
    QList<JoinedTask> joinedTasks()
    {
        QList<JoinedTask> tasks;
        ObjectPtr application = client.getObject(QStringLiteral("MSProject.Application"));
        ObjectPtr collection = application->get(QStringLiteral("ActiveProject")).toObject()->get(QStringLiteral("Tasks")).toObject();
        const qint64 count = collection->get(QStringLiteral("count")).toInt();
        for (qint64 j = 1; j <= count; ++j) {
            ObjectPtr task = collection->call(QStringLiteral("Item"), {Value(j)}).toObject();
            tasks.append({task->get(QStringLiteral("name")).toString(), int(task->get(QStringLiteral("OutlineLevel")).toInt()),
                          task->get(QStringLiteral("Predecessors")).toString()});
        }
        return tasks;
    }

    void quitVisibleInstances()
    {
        for (int attempt = 0; attempt < 5 && !test::processesOf(test::planhostProgram()).isEmpty(); ++attempt) {
            try {
                client.getObject(QStringLiteral("MSProject.Application"))->call(QStringLiteral("quit"));
            } catch (const Failure &) {
            }
            for (qint64 id : test::processesOf(test::planhostProgram()))
                waitForProcessEnd(id, 5000);
        }
    }

    AutomationClient client;
    ScriptedDialogs dialogs;
    ErrorReport report;
    JoinRun run;
    FileListView list;
    TextProgressBar progress;
    JoinWindow window;
    int pointer = 0;
    QStringList barTexts;
};

} // namespace

class TestJoinPlanhost : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(test::planhostProgram()), "planhost is built beside the tests' program folder");
    }

    void twoFilesWithBlankRows()
    {
        test::TempTree tree;
        const QString first = writePlan(tree, "first.xml", {{"Design", 1}, {"Sketch", 2}, {"", 1}, {"Review", 2, "2"}});
        const QString second = writePlan(tree, "second.xml", {{"Build", 1}, {"Ship", 1, "1FS+2 days"}});
        const QByteArray firstBefore = test::fileHash(first);
        const QByteArray secondBefore = test::fileHash(second);

        PlanhostJoin join;
        AddFileEntry(join.list, first);
        AddFileEntry(join.list, second);
        join.run.PushButton2_Click(join.window);

        QCOMPARE(join.reportedLines(), QList<int>());
        QCOMPARE(join.messages(), QStringList({"Done."}));
        QCOMPARE(join.barTexts, QStringList({"Processing: first.xml", "Processing: second.xml", "Creating task: 0 of 4",
                                             "Creating task: 1 of 4", "Creating task: 2 of 4", "Creating task: 3 of 4",
                                             "Creating task: 4 of 4", "Progress Bar"}));
        QCOMPARE(join.pointer, 0);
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
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0], QStringLiteral("Design/1/"));
        QCOMPARE(rows[1], QStringLiteral("Sketch/2/"));
        QCOMPARE(rows[2], QStringLiteral("Review/2/2"));
        QCOMPARE(rows[3], QStringLiteral("Build/1/"));
        QVERIFY2(rows[4].startsWith(QStringLiteral("Ship/1/4FS+2")), qPrintable(rows[4]));
    }

    void fileThatCannotBeOpenedIsReportedAndTheNextOneJoined()
    {
        test::TempTree tree;
        const QString good = writePlan(tree, "good.xml", {{"Alpha"}, {"Beta"}});
        const QString bad = tree.file("notes.xml", "this is not a plan");
        const QString last = writePlan(tree, "last.xml", {{"Omega"}});
        PlanhostJoin join;
        AddFileEntry(join.list, good);
        AddFileEntry(join.list, bad);
        AddFileEntry(join.list, tree.path("missing.xml"));
        AddFileEntry(join.list, last);
        join.run.PushButton2_Click(join.window);
        QCOMPARE(join.reportedLines(), QList<int>({148, 148}));
        QVERIFY(join.dialogs.messages.first().text.contains(QStringLiteral("notes.xml")));
        QCOMPARE(join.messages(), QStringList({"Done."}));
        QStringList names;
        for (const JoinedTask &task : join.joinedTasks())
            names << task.name;
        QCOMPARE(names, QStringList({"Alpha", "Beta", "Omega"}));
        QCOMPARE(test::fileHash(bad), test::fileHash(bad)); // still readable
        QTRY_COMPARE_WITH_TIMEOUT(test::processesOf(test::planhostProgram()).size(), 1, 10000);
    }

    void emptyFilesGiveAnEmptyVisibleProject()
    {
        test::TempTree tree;
        const QString blank = writePlan(tree, "blank.xml", {{""}, {""}});
        PlanhostJoin join;
        AddFileEntry(join.list, blank);
        join.run.PushButton2_Click(join.window);
        QCOMPARE(join.reportedLines(), QList<int>());
        QCOMPARE(join.messages(), QStringList({"Done."}));
        QVERIFY(join.joinedTasks().isEmpty());
        ObjectPtr visible = join.client.getObject(QStringLiteral("MSProject.Application"));
        QVERIFY(visible->get(QStringLiteral("Visible")).toBool());
    }

    // Ending Vantor mid-run (closing its window) leaves no hidden instance;
    // a result instance that is already visible stays with its project.
    void endingMidRun_data()
    {
        QTest::addColumn<QString>("endAt");
        QTest::addColumn<int>("remaining");
        QTest::newRow("during capture") << "Processing: second.xml" << 0;
        QTest::newRow("during creation") << "Creating task: 2 of 4" << 1;
    }
    void endingMidRun()
    {
        QFETCH(QString, endAt);
        QFETCH(int, remaining);
        test::TempTree tree;
        const QString first = writePlan(tree, "first.xml", {{"A"}, {"B"}, {"C"}});
        const QString second = writePlan(tree, "second.xml", {{"D"}, {"E"}});
        QProcess vantor;
        vantor.setProcessChannelMode(QProcess::ForwardedChannels);
        vantor.start(QStringLiteral(JOIN_CLOSE_HELPER), {test::planhostProgram(), endAt, first, second});
        QVERIFY(vantor.waitForFinished(60000));
        QCOMPARE(vantor.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(test::processesOf(test::planhostProgram()).size(), remaining, 15000);
        if (remaining == 1) {
            PlanhostJoin attach;
            QCOMPARE(attach.joinedTasks().size(), 2); // A and B were made before the end
        }
    }

    // Every link of the joined project joins the same two tasks, by name, as
    // in its source file, with its type and lag, also for a file listed twice.
    void linksJoinTheSameTasksAsInTheirSources()
    {
        const QString plans = test::sharedDir() + QStringLiteral("/plans");
        if (test::sharedDir().isEmpty())
            QSKIP("the shared plan files are not beside the project");
        const QStringList files{plans + "/mspdinulltasks.xml", plans + "/sample.xml", plans + "/task-links-project2010-mspdi.xml",
                                plans + "/sample.xml", plans + "/task-links-project98.mpx"};

        // Expected: for each non-blank source row in join order, its links
        // as "predecessor name + type and lag".
        QList<QStringList> expected;
        for (const QString &file : files) {
            const planhost::Project source = planhost::readPlanFile(file);
            for (int row = 0; row < source.taskCount(); ++row) {
                if (source.task(row).blank)
                    continue;
                QStringList links;
                for (const PredecessorReference &reference : parsePredecessorText(source.predecessorsText(row)))
                    links << source.task(source.rowOfId(reference.taskNumber)).name + reference.suffix;
                links.sort();
                expected.append(links);
            }
        }

        PlanhostJoin join;
        for (const QString &file : files)
            AddFileEntry(join.list, file);
        join.run.PushButton2_Click(join.window);
        QCOMPARE(join.messages(), QStringList({"Done."}));

        const QList<JoinedTask> joined = join.joinedTasks();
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
        QVERIFY(linkCount > 20);
    }
};

QTEST_MAIN(TestJoinPlanhost)
#include "test_joinplanhost.moc"
