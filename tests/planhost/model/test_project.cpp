// The project as the automation server edits it: rows, links by unique ID
// that survive renumbering, checked assignments of predecessors, outline
// levels and resource names.
#include "failure.h"
#include "project.h"

#include <QRandomGenerator>
#include <QTest>

using namespace planhost;

class TestProject : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void addTaskTakesFreshIdsAndTheLevelAbove();
    void linksSurviveRenumbering();
    void predecessorsRoundTripThroughText();
    void setPredecessorsRefuses_data();
    void setPredecessorsRefuses();
    void setOutlineLevel_data();
    void setOutlineLevel();
    void resourceNamesAddResourcesOnce();
    void indexesFollowRemovals();
    void idsOfAFileAreFoundWhereverTheyStand();
    void valueOfOneTaskIsAcceptedByAnother();
    void valueCopyStandsOnItsOwn();
    void rowsInsertedRemovedAndMovedKeepIndexes();

private:
    Project m_project; // rows: 1 "A", 2 blank, 3 "B", 4 "C"
};

void TestProject::init()
{
    m_project = Project();
    m_project.addTask(QStringLiteral("A"));
    m_project.addBlankRow();
    m_project.addTask(QStringLiteral("B"));
    m_project.addTask(QStringLiteral("C"));
}

void TestProject::addTaskTakesFreshIdsAndTheLevelAbove()
{
    QCOMPARE(m_project.taskCount(), 4);
    QCOMPARE(m_project.task(1).blank, true);
    QCOMPARE(m_project.task(3).id, 4);
    QCOMPARE(m_project.task(3).uid, 4);
    m_project.setOutlineLevel(3, 2);
    const Task &added = m_project.addTask(QStringLiteral("D"));
    QCOMPARE(added.outlineLevel, 2);
    QCOMPARE(added.id, 5);
    // A new task lasts one day and is an estimate when new tasks are.
    QCOMPARE(m_project.durationText(4), QStringLiteral("1 day?"));
    m_project.setNewTasksEstimated(false);
    m_project.addTask(QStringLiteral("E"));
    QCOMPARE(m_project.durationText(5), QStringLiteral("1 day"));
}

void TestProject::linksSurviveRenumbering()
{
    m_project.setPredecessorsText(3, QStringLiteral("1,3SS+2 days"));
    QCOMPARE(m_project.predecessorsText(3), QStringLiteral("1,3SS+2 days"));
    // Removing the blank row moves B and C up: the text follows the new IDs.
    m_project.removeTask(1);
    QCOMPARE(m_project.task(2).name, QStringLiteral("C"));
    QCOMPARE(m_project.predecessorsText(2), QStringLiteral("1,2SS+2 days"));
    // Removing a predecessor removes the link to it.
    m_project.removeTask(0);
    QCOMPARE(m_project.predecessorsText(1), QStringLiteral("1SS+2 days"));
    QVERIFY(m_project.indexesAreConsistent());
}

void TestProject::predecessorsRoundTripThroughText()
{
    m_project.setPredecessorsText(3, QStringLiteral("1FF-1d,3SF"));
    const Task &c = m_project.task(3);
    QCOMPARE(c.predecessors.size(), 2);
    QCOMPARE(c.predecessors[0].predecessorUid, m_project.task(0).uid);
    QCOMPARE(c.predecessors[0].type, LinkType::FinishToFinish);
    QCOMPARE(c.predecessors[0].lag, -480.0);
    QCOMPARE(c.predecessors[1].type, LinkType::StartToFinish);
    QCOMPARE(m_project.predecessorsText(3, DurationText::Style::Abbreviated), QStringLiteral("1FF-1d,3SF"));
    m_project.setPredecessorsText(3, QString());
    QVERIFY(m_project.task(3).predecessors.isEmpty());
}

void TestProject::setPredecessorsRefuses_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no such task") << 3 << "9" << "Task 9 is not a task of this project.";
    QTest::newRow("blank row") << 3 << "2" << "Task 2 is not a task of this project.";
    QTest::newRow("itself") << 3 << "4" << "Task 4 cannot be its own predecessor.";
    QTest::newRow("named twice") << 3 << "1,1SS" << "Task 1 is named twice.";
    QTest::newRow("closes a circle") << 0 << "3" << "These links would make task 1 its own predecessor.";
    QTest::newRow("malformed") << 3 << "1XX" << "is not a link type";
    QTest::newRow("on a blank row") << 1 << "1" << "Row 2 is blank.";
}

void TestProject::setPredecessorsRefuses()
{
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, reason);
    // B (row 3) follows A; C follows B: A cannot follow C.
    m_project.setPredecessorsText(2, QStringLiteral("1"));
    m_project.setPredecessorsText(3, QStringLiteral("3"));
    const Project before = m_project;
    try {
        m_project.setPredecessorsText(row, text);
        QFAIL("the text was accepted");
    } catch (const vantor::Failure &failure) {
        QVERIFY2(failure.description().contains(reason), qPrintable(failure.description()));
    }
    QCOMPARE(m_project, before);
    // A refused assignment leaves no trace in the indexes either: A still
    // has no predecessor, so it may follow C once C no longer follows A.
    QVERIFY(m_project.indexesAreConsistent());
    m_project.setPredecessorsText(2, QString());
    m_project.setPredecessorsText(0, QStringLiteral("4"));
    QCOMPARE(m_project.predecessorsText(0), QStringLiteral("4"));
}

void TestProject::setOutlineLevel_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("first task deeper than 1") << 0 << 2 << false;
    QTest::newRow("one below the task above, over a blank row") << 2 << 2 << true;
    QTest::newRow("two below the task above") << 2 << 3 << false;
    QTest::newRow("zero") << 2 << 0 << false;
    QTest::newRow("blank row") << 1 << 1 << false;
}

void TestProject::setOutlineLevel()
{
    QFETCH(int, row);
    QFETCH(int, level);
    QFETCH(bool, accepted);
    const Project before = m_project;
    try {
        m_project.setOutlineLevel(row, level);
        QVERIFY(accepted);
        QCOMPARE(m_project.task(row).outlineLevel, level);
        // The task above the indented one becomes its summary.
        QCOMPARE(m_project.task(0).summary, true);
        QCOMPARE(m_project.task(row).summary, false);
    } catch (const vantor::Failure &failure) {
        QVERIFY2(!accepted, qPrintable(failure.description()));
        QCOMPARE(m_project, before);
    }
}

void TestProject::resourceNamesAddResourcesOnce()
{
    m_project.setResourceNamesText(0, QStringLiteral("Ann,Bob[50%]"));
    m_project.setResourceNamesText(2, QStringLiteral("Bob,Cid[25%]"));
    QCOMPARE(m_project.resources().size(), 3);
    QCOMPARE(m_project.resourceNamesText(0), QStringLiteral("Ann,Bob[50%]"));
    QCOMPARE(m_project.resourceNamesText(2), QStringLiteral("Bob,Cid[25%]"));
    QCOMPARE(m_project.task(2).assignments[0].resourceUid, m_project.task(0).assignments[1].resourceUid);
    QVERIFY_THROWS_EXCEPTION(vantor::Failure, m_project.setResourceNamesText(0, QStringLiteral("Ann,")));
    QCOMPARE(m_project.resourceNamesText(0), QStringLiteral("Ann,Bob[50%]"));
}

void TestProject::indexesFollowRemovals()
{
    // C follows A and B; A follows nothing.
    m_project.setPredecessorsText(3, QStringLiteral("1,3"));
    const int uidOfC = m_project.task(3).uid;
    const int highestUid = m_project.task(3).uid;

    // The task with the highest UID goes: its UID is free again, as a
    // search of the rows would find.
    m_project.removeTask(3);
    QVERIFY(m_project.indexesAreConsistent());
    QCOMPARE(m_project.rowOfUid(uidOfC), -1);
    QCOMPARE(m_project.nextTaskUid(), highestUid);

    // Links to a removed predecessor go with it; the rows below move up and
    // are found under their UIDs and new IDs.
    Task &d = m_project.addTask(QStringLiteral("D"));
    const int uidOfD = d.uid;
    m_project.setPredecessorsText(3, QStringLiteral("1,3"));
    m_project.removeTask(0);
    QVERIFY(m_project.indexesAreConsistent());
    QCOMPARE(m_project.rowOfUid(uidOfD), 2);
    QCOMPARE(m_project.rowOfId(3), 2);
    QCOMPARE(m_project.predecessorsText(2), QStringLiteral("2"));
    // B has a successor now: making B follow D is a circle.
    QVERIFY_THROWS_EXCEPTION(vantor::Failure, m_project.setPredecessorsText(1, QStringLiteral("3")));
    QVERIFY(m_project.indexesAreConsistent());
}

void TestProject::idsOfAFileAreFoundWhereverTheyStand()
{
    // Readers keep a file's IDs, which need not be row + 1, nor unique.
    Project project;
    for (const auto &[uid, id] : {std::pair{5, 10}, {6, 20}, {7, 20}, {9, 1}}) {
        Task task;
        task.uid = uid;
        task.id = id;
        project.appendTask(task);
    }
    QCOMPARE(project.rowOfId(10), 0);
    QCOMPARE(project.rowOfId(20), 1);
    QCOMPARE(project.rowOfId(1), 3);
    QCOMPARE(project.rowOfId(2), -1);
    QCOMPARE(project.rowOfUid(7), 2);
    QCOMPARE(project.nextTaskUid(), 10);
    project.renumber();
    QCOMPARE(project.rowOfId(2), 1);
    QCOMPARE(project.rowOfId(20), -1);
    QVERIFY(project.indexesAreConsistent());
}

void TestProject::valueOfOneTaskIsAcceptedByAnother()
{
    // The join copies texts read from one project into another.
    m_project.setPredecessorsText(3, QStringLiteral("1FS+1 wk,3"));
    m_project.setResourceNamesText(3, QStringLiteral("Ann[75%]"));
    Project other;
    for (const char *name : {"W", "X", "Y", "Z"})
        other.addTask(QString::fromLatin1(name));
    other.setPredecessorsText(3, m_project.predecessorsText(3));
    other.setResourceNamesText(3, m_project.resourceNamesText(3));
    QCOMPARE(other.predecessorsText(3), m_project.predecessorsText(3));
    QCOMPARE(other.resourceNamesText(3), QStringLiteral("Ann[75%]"));
}

// A value copy (a snapshot written out elsewhere) equals the project, keeps
// its values when the project changes, and works as a project of its own:
// lookups, link checks and removals rebuild what it did not take along.
void TestProject::valueCopyStandsOnItsOwn()
{
    m_project.setPredecessorsText(2, QStringLiteral("1"));
    m_project.setPredecessorsText(3, QStringLiteral("3"));
    m_project.setResourceNamesText(0, QStringLiteral("Ann,Bob[50%]"));
    Project copy = m_project.valueCopy();
    QCOMPARE(copy, m_project);
    QVERIFY(copy.indexesAreConsistent());

    m_project.addTask(QStringLiteral("Only in the project"));
    m_project.taskAt(0).name = QStringLiteral("Renamed");
    QCOMPARE(copy.taskCount(), 4);
    QCOMPARE(copy.task(0).name, QStringLiteral("A"));
    QVERIFY(m_project.indexesAreConsistent());

    QCOMPARE(copy.rowOfUid(4), 3);
    QCOMPARE(copy.resourceNamesText(0), QStringLiteral("Ann,Bob[50%]"));
    QCOMPARE(copy.nextTaskUid(), 5);
    // C follows B follows A: A after C would close a circle.
    QVERIFY_THROWS_EXCEPTION(vantor::Failure, copy.setPredecessorsText(0, QStringLiteral("4")));
    copy.removeTask(2);
    QCOMPARE(copy.predecessorsText(2), QString());
    QVERIFY(copy.indexesAreConsistent());
}

void TestProject::rowsInsertedRemovedAndMovedKeepIndexes()
{
    // Many more changes in the middle than the index keeps shifts for, set
    // against a plain list of UIDs that changes the same way.
    Project project;
    for (int i = 0; i < 300; ++i) {
        project.addTask(QStringLiteral("T%1").arg(i));
        if (i > 0 && i % 2 == 0)
            project.setPredecessorsText(i, QString::number(i));
    }
    QList<int> uids;
    for (const Task &task : project.tasks())
        uids << task.uid;
    QRandomGenerator random(11);
    for (int step = 0; step < 1500; ++step) {
        const int count = project.taskCount();
        // Removals take two rows, so they come half as often as insertions.
        const int choice = random.bounded(5);
        if (choice < 2) {
            Task task;
            task.uid = project.nextTaskUid();
            task.name = QStringLiteral("New");
            const int row = random.bounded(count + 1);
            project.insertTask(row, task);
            uids.insert(row, task.uid);
        } else if (choice == 2) {
            QList<int> rows{random.bounded(count)};
            const int other = random.bounded(count);
            if (other != rows.first())
                rows << other;
            project.removeTasks(rows);
            std::sort(rows.begin(), rows.end(), std::greater<int>());
            for (const int row : rows)
                uids.removeAt(row);
        } else {
            const int first = random.bounded(count - 3);
            const int destination = random.bounded(count - 3);
            project.moveTasks(first, 3, destination);
            const QList<int> block = uids.mid(first, 3);
            uids.remove(first, 3);
            for (int i = 0; i < 3; ++i)
                uids.insert(destination + i, block[i]);
        }
        QVERIFY(project.taskCount() > 100);
        const int probe = random.bounded(project.taskCount());
        QCOMPARE(project.rowOfUid(uids[probe]), probe);
        if (step % 100 == 0)
            QVERIFY2(project.indexesAreConsistent(), qPrintable(QString::number(step)));
    }
    for (int row = 0; row < project.taskCount(); ++row) {
        QCOMPARE(project.task(row).uid, uids[row]);
        QCOMPARE(project.task(row).id, row + 1);
    }
    QVERIFY(project.indexesAreConsistent());
    // A link to a removed task went with it.
    for (const Task &task : project.tasks()) {
        for (const TaskLink &link : task.predecessors)
            QVERIFY(project.rowOfUid(link.predecessorUid) >= 0);
    }
}

QTEST_GUILESS_MAIN(TestProject)
#include "test_project.moc"
