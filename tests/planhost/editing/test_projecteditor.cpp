/*
 * Drives a ProjectEditor over a PlainEditTarget that init() builds fresh from editingSample()
 * before each test and cleanup() deletes after it, so every test starts from the same five-task
 * plan. Edits reach the editor through apply(), which turns an operation word from a data table
 * into one editor call. The tests then read the plan back from the target, compare it with an
 * outline string, check indexesAreConsistent() and count the editor's undo steps. Accepted edits
 * must undo to the earlier plan and redo to the later one, refused edits must throw
 * vantor::Failure and leave the plan and undo stack as they were, and client changes between
 * clientChangeStarting() and clientChangesEnded() must lock the editor and fold into one step.
 */
#include "editingfixtures.h"
#include "failure.h"
#include "projecteditor.h"
#include "taskclipboard.h"

#include <QRandomGenerator>
#include <QTest>

using namespace planhost;
using planhost::test::editingSample;
using planhost::test::outline;
using Field = TaskFieldText::Field;

// Lets QTest::addColumn<Field> and QFETCH carry the field enum through the QVariant-based test
// rows.
Q_DECLARE_METATYPE(TaskFieldText::Field)

class TestProjectEditor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void editUndoRedo_data();
    void editUndoRedo();
    void refusedEditLeavesProject_data();
    void refusedEditLeavesProject();
    void constraintTypeTakesOrDropsItsDate_data();
    void constraintTypeTakesOrDropsItsDate();
    void manyStructuralEditsKeepIndexes();
    void automationChangesAreOneStep();
    void damagedClipboardIsRefused_data();
    void damagedClipboardIsRefused();

private:
    // Runs one edit named by operation on rows; field and text are used only by "set", and the
    // paste operations read text as the target row.
    void apply(const QString &operation, const QList<int> &rows, Field field, const QString &text);

    // Both are created in init() and deleted in cleanup(); the editor is given the target by
    // reference, so the target must outlive it.
    PlainEditTarget *m_target = nullptr;
    ProjectEditor *m_editor = nullptr;
};

void TestProjectEditor::init()
{
    m_target = new PlainEditTarget(editingSample());
    m_editor = new ProjectEditor(*m_target);
}

void TestProjectEditor::cleanup()
{
    // The editor goes first because it still refers to the target.
    delete m_editor;
    delete m_target;
}

void TestProjectEditor::constraintTypeTakesOrDropsItsDate_data()
{
    // Each typed list is entered in order into row 1, so in a row with two entries the second
    // decides what happens to the date the first one set.
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<bool>("hasFinish");
    QTest::addColumn<QString>("dateTaken"); // "start", "finish" or "" for none
    QTest::newRow("a start constraint takes the start") << QStringList{"SNLT"} << true << "start";
    QTest::newRow("a finish constraint takes the finish") << QStringList{"FNLT"} << true << "finish";
    QTest::newRow("without a finish, the start") << QStringList{"MFO"} << false << "start";
    QTest::newRow("a dated constraint keeps its date") << QStringList{"MSO", "FNET"} << true << "start";
    QTest::newRow("as soon as possible drops the date") << QStringList{"MSO", "ASAP"} << true << "";
}

// Typed into the table as automation sets it (one rule for both).
void TestProjectEditor::constraintTypeTakesOrDropsItsDate()
{
    QFETCH(QStringList, typed);
    QFETCH(bool, hasFinish);
    QFETCH(QString, dateTaken);
    // taskAt() hands back a mutable task, so clearing the finish changes the target's plan
    // directly, outside the editor and its undo stack.
    Task &task = m_target->project().taskAt(1);
    if (!hasFinish)
        task.finish = {};
    const QDateTime start = task.start, finish = task.finish;
    // Start and finish must differ, or a row expecting the finish could pass by taking the start.
    QVERIFY(start.isValid() && start != finish);
    for (const QString &type : typed)
        m_editor->setField(1, Field::ConstraintType, type);
    // For example "FNLT" must store the saved finish, "MSO" then "FNET" must keep the start that
    // "MSO" took, and "MSO" then "ASAP" must leave an invalid QDateTime.
    const QDateTime expected = dateTaken == QLatin1String("start") ? start : dateTaken == QLatin1String("finish") ? finish : QDateTime();
    QCOMPARE(m_target->project().task(1).constraintDate, expected);
}

void TestProjectEditor::apply(const QString &operation, const QList<int> &rows, Field field, const QString &text)
{
    // An unknown word marks the test failed and returns from apply() without calling the editor.
    if (operation == QLatin1String("set"))
        m_editor->setField(rows.first(), field, text);
    else if (operation == QLatin1String("insert"))
        m_editor->insertTask(rows.first());
    else if (operation == QLatin1String("delete"))
        m_editor->deleteTasks(rows);
    else if (operation == QLatin1String("indent"))
        m_editor->indent(rows);
    else if (operation == QLatin1String("outdent"))
        m_editor->outdent(rows);
    else if (operation == QLatin1String("up"))
        m_editor->moveUp(rows);
    else if (operation == QLatin1String("down"))
        m_editor->moveDown(rows);
    else if (operation == QLatin1String("link"))
        m_editor->link(rows);
    else if (operation == QLatin1String("unlink"))
        m_editor->unlink(rows);
    else if (operation == QLatin1String("copy-paste"))
        m_editor->paste(text.toInt(), m_editor->copy(rows));
    else if (operation == QLatin1String("cut-paste"))
        m_editor->paste(text.toInt(), m_editor->cut(rows));
    else
        QFAIL(qPrintable(QStringLiteral("unknown operation ") + operation));
}

// Rows give an edit, the outline and field text expected after it, and how many undo steps it
// leaves. As the rows read, each outline word is a task name, its outline level, and after "<" its
// predecessors as 1-based task numbers, so "C2<2" is C at level 2 following task 2.
void TestProjectEditor::editUndoRedo_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("outlineAfter");
    QTest::addColumn<QString>("fieldAfter");
    QTest::addColumn<int>("steps");

    // The outline of editingSample() itself, used as the expected outline for edits that change no
    // structure.
    const QString base = QStringLiteral("A1 B2 C2<2 D1<3 E1");
    QTest::newRow("name") << "set" << QList<int>{1} << Field::Name << "Build" << "A1 Build2 C2<2 D1<3 E1" << "Build" << 1;
    QTest::newRow("duration, estimated") << "set" << QList<int>{4} << Field::Duration << "2 wks?" << base << "2 wks?" << 1;
    QTest::newRow("start moves the task") << "set" << QList<int>{4} << Field::Start << "Tue 2024-03-05" << base
                                          << "Tue 2024-03-05" << 1;
    QTest::newRow("finish") << "set" << QList<int>{4} << Field::Finish << "2024-03-08" << base << "Fri 2024-03-08" << 1;
    // Predecessor text is stored in a normal form, so "1FS+2d,2" reads back as "1FS+2 days,2".
    QTest::newRow("predecessors") << "set" << QList<int>{4} << Field::Predecessors << "1FS+2d,2"
                                  << "A1 B2 C2<2 D1<3 E1<1FS+2 days,2" << "1FS+2 days,2" << 1;
    QTest::newRow("resources, one of them new") << "set" << QList<int>{2} << Field::ResourceNames << "Ann[50%],Zed"
                                                << base << "Ann[50%],Zed" << 1;
    // The percent sign is accepted on input but not shown when read back.
    QTest::newRow("percent complete") << "set" << QList<int>{1} << Field::PercentComplete << "45%" << base << "45" << 1;
    // Constraint type codes are taken in any case and read back by their full name.
    QTest::newRow("constraint type takes the start") << "set" << QList<int>{1} << Field::ConstraintType << "mso" << base
                                                     << "Must Start On" << 1;
    QTest::newRow("constraint date") << "set" << QList<int>{2} << Field::ConstraintDate << "2024-04-01" << base
                                     << "Mon 2024-04-01" << 1;
    // The new task takes row 2's level, and D's predecessor C moves from task 3 to task 4.
    QTest::newRow("insert at the level of the row") << "insert" << QList<int>{2} << Field::Name << ""
                                                    << "A1 B2 new2 C2<2 D1<4 E1" << "" << 1;
    // Row 5 is one past the last row, so the new task goes at the end at level 1.
    QTest::newRow("insert at the end") << "insert" << QList<int>{5} << Field::Name << "" << base + " new1" << "" << 1;
    // Deleting summary A also removes B and C under it, and with C gone D loses its predecessor.
    QTest::newRow("delete a summary with its tasks and links") << "delete" << QList<int>{0} << Field::Name << ""
                                                               << "D1 E1" << "" << 1;
    QTest::newRow("delete drops the links to it") << "delete" << QList<int>{2} << Field::Name << "" << "A1 B2 D1 E1"
                                                  << "" << 1;
    // Rows come out of order; removing B and E also drops the C-after-B link, and D's predecessor
    // C is renumbered from 3 to 2.
    QTest::newRow("delete rows apart") << "delete" << QList<int>{4, 1} << Field::Name << "" << "A1 C2 D1<2" << "" << 1;
    QTest::newRow("indent") << "indent" << QList<int>{4} << Field::Name << "" << "A1 B2 C2<2 D1<3 E2" << "" << 1;
    QTest::newRow("indent takes the tasks under it") << "indent" << QList<int>{3, 4} << Field::Name << ""
                                                     << "A1 B2 C2<2 D2<3 E2" << "" << 1;
    QTest::newRow("outdent") << "outdent" << QList<int>{1} << Field::Name << "" << "A1 B1 C2<2 D1<3 E1" << "" << 1;
    // D jumps over A with both its tasks, and every predecessor number follows the moved rows: D
    // now follows C as task 4.
    QTest::newRow("move up past a summary and its tasks") << "up" << QList<int>{3} << Field::Name << ""
                                                          << "D1<4 A1 B2 C2<3 E1" << "" << 1;
    // Moving A down past D gives the same plan as moving D up past A's group.
    QTest::newRow("move a summary down") << "down" << QList<int>{0} << Field::Name << "" << "D1<4 A1 B2 C2<3 E1" << ""
                                         << 1;
    // B and C trade places under A, so C now follows task 3 (B) and D follows task 2 (C).
    QTest::newRow("move up under its summary") << "up" << QList<int>{2} << Field::Name << "" << "A1 C2<3 B2 D1<2 E1"
                                               << "" << 1;
    // The first row selected becomes the predecessor of the next: E (task 5) goes before A.
    QTest::newRow("link in the order selected") << "link" << QList<int>{4, 0} << Field::Name << ""
                                                << "A1<5 B2 C2<2 D1<3 E1" << "" << 1;
    // Chains B, E, D in that order: E follows B and D gains E beside its C.
    QTest::newRow("link three") << "link" << QList<int>{1, 4, 3} << Field::Name << "" << "A1 B2 C2<2 D1<3,5 E1<2" << ""
                                << 1;
    // One selected row loses every link it has, both to B and from D.
    QTest::newRow("unlink one task from all") << "unlink" << QList<int>{2} << Field::Name << "" << "A1 B2 C2 D1 E1"
                                              << "" << 1;
    // With several rows, only links between them go; D keeps following C.
    QTest::newRow("unlink among the tasks") << "unlink" << QList<int>{1, 2} << Field::Name << "" << "A1 B2 C2 D1<3 E1"
                                            << "" << 1;
    // B and C are pasted at row 5 as level-1 tasks, and their link is renumbered to the copy of B,
    // task 6.
    QTest::newRow("copy and paste keeps links among the rows") << "copy-paste" << QList<int>{1, 2} << Field::Name
                                                               << "5" << base + " B1 C1<6" << "" << 1;
    // The cut and the paste are separate undo steps, hence 2.
    QTest::newRow("cut and paste above") << "cut-paste" << QList<int>{3} << Field::Name << "0" << "D1 A1 B2 C2<3 E1"
                                         << "" << 2;
}

// Runs the edit, checks the result, then undoes, redoes and undoes again the given number of
// steps, so redo must rebuild the edited plan and leave it undoable.
void TestProjectEditor::editUndoRedo()
{
    QFETCH(QString, operation);
    QFETCH(QList<int>, rows);
    QFETCH(Field, field);
    QFETCH(QString, text);
    QFETCH(QString, outlineAfter);
    QFETCH(QString, fieldAfter);
    QFETCH(int, steps);

    // Held by value so it can be compared after the undo.
    const Project before = m_target->project();
    apply(operation, rows, field, text);
    const Project after = m_target->project();
    QCOMPARE(outline(after), outlineAfter);
    // Only field edits have field text to read back; structural rows leave fieldAfter empty.
    if (operation == QLatin1String("set"))
        QCOMPARE(TaskFieldText::editText(after, rows.first(), field), fieldAfter);
    QVERIFY(after.indexesAreConsistent());
    QCOMPARE(m_editor->undoStack().count(), steps);

    for (int step = 0; step < steps; ++step)
        m_editor->undo();
    QVERIFY(m_target->project() == before);
    QVERIFY(m_target->project().indexesAreConsistent());
    for (int step = 0; step < steps; ++step)
        m_editor->redo();
    QVERIFY(m_target->project() == after);
    QVERIFY(m_target->project().indexesAreConsistent());
    for (int step = 0; step < steps; ++step)
        m_editor->undo();
    QVERIFY(m_target->project() == before);
}

// Each row names an edit on the sample that the editor must refuse and a part of the text its
// Failure must carry.
void TestProjectEditor::refusedEditLeavesProject_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("duration of soon") << "set" << QList<int>{1} << Field::Duration << "soon"
                                      << "\"soon\" is not a duration";
    QTest::newRow("negative duration") << "set" << QList<int>{1} << Field::Duration << "-2d" << "cannot be negative";
    QTest::newRow("its own predecessor") << "set" << QList<int>{1} << Field::Predecessors << "2"
                                         << "Task 2 cannot be its own predecessor";
    // B already leads to D through C, so D as B's predecessor would close the loop.
    QTest::newRow("a link that closes a loop") << "set" << QList<int>{1} << Field::Predecessors << "4"
                                               << "would make task 2 its own predecessor";
    QTest::newRow("a task that is not there") << "set" << QList<int>{1} << Field::Predecessors << "9"
                                              << "Task 9 is not a task of this project";
    QTest::newRow("a day that does not exist") << "set" << QList<int>{1} << Field::Start << "2024-02-30"
                                               << "February 2024 has no day 30";
    QTest::newRow("a month that does not exist") << "set" << QList<int>{1} << Field::ConstraintDate << "2024-13-01"
                                                 << "there is no month 13";
    QTest::newRow("not a date") << "set" << QList<int>{1} << Field::Finish << "next week" << "\"next week\" is not a date";
    QTest::newRow("finish before start") << "set" << QList<int>{1} << Field::Finish << "2024-03-01"
                                         << "is before the start";
    QTest::newRow("an unclosed bracket") << "set" << QList<int>{1} << Field::ResourceNames << "Ann[50%"
                                         << "\"Ann[50%\" has a bracket that is not closed";
    QTest::newRow("percent beyond 100") << "set" << QList<int>{1} << Field::PercentComplete << "150"
                                        << "\"150\" is not a percentage";
    QTest::newRow("unknown constraint") << "set" << QList<int>{1} << Field::ConstraintType << "sometime"
                                        << "\"sometime\" is not a constraint type";
    // B sits right under A, so indenting it would put it two levels below A.
    QTest::newRow("indent two levels below") << "indent" << QList<int>{1} << Field::Name << ""
                                             << "Task 2 cannot be indented";
    QTest::newRow("outdent the top level") << "outdent" << QList<int>{0} << Field::Name << "" << "top level";
    // D before B, in selection order, closes the same B, C, D loop.
    QTest::newRow("link into a loop") << "link" << QList<int>{3, 1} << Field::Name << ""
                                      << "would make task 2 its own predecessor";
    QTest::newRow("the first task under its summary") << "up" << QList<int>{1} << Field::Name << ""
                                                      << "first task under its summary";
    QTest::newRow("the last row down") << "down" << QList<int>{4} << Field::Name << "" << "last row cannot move down";
}

void TestProjectEditor::refusedEditLeavesProject()
{
    QFETCH(QString, operation);
    QFETCH(QList<int>, rows);
    QFETCH(Field, field);
    QFETCH(QString, text);
    QFETCH(QString, message);

    const Project before = m_target->project();
    // QFAIL is reached only when apply() returns without throwing.
    try {
        apply(operation, rows, field, text);
        QFAIL("the edit was not refused");
    } catch (const vantor::Failure &failure) {
        QVERIFY2(failure.description().contains(message), qPrintable(failure.description()));
    }
    // A refused edit must change nothing and push no undo step.
    QVERIFY(m_target->project() == before);
    QVERIFY(m_target->project().indexesAreConsistent());
    QCOMPARE(m_editor->undoStack().count(), 0);
}

// Only the fixed seed makes the edit sequence repeat from run to run.
void TestProjectEditor::manyStructuralEditsKeepIndexes()
{
    // A longer plan, linked in a chain with a few outline levels, edited at
    // random rows: every state keeps its indexes, and undoing all of it
    // gives the plan back.
    Project plan;
    // Rows 0, 4, 8 and so on stay at level 1 with the three rows after each at level 2, and every
    // third row from 3 gets a predecessor written as the number i - 1.
    for (int i = 0; i < 120; ++i) {
        plan.addTask(QStringLiteral("T%1").arg(i));
        if (i > 0 && i % 4 != 0)
            plan.setOutlineLevel(i, 2);
        if (i > 0 && i % 3 == 0)
            plan.setPredecessorsText(i, QString::number(i - 1));
    }
    // Summary marks are set once after all the levels are in place.
    plan.updateSummaryFlags();
    m_target->project() = plan;
    QRandomGenerator random(7);
    // states[k] is the plan after k undo steps have been pushed, starting with the plan itself.
    QList<Project> states{plan};
    for (int step = 0; step < 150; ++step) {
        const int count = m_target->project().taskCount();
        const int row = random.bounded(count);
        const int other = random.bounded(count);
        try {
            // Eight choices; the default covers a copy of row pasted at other.
            switch (random.bounded(8)) {
            case 0: m_editor->insertTask(row); break;
            // row and other may be the same, which deletes one row.
            case 1: m_editor->deleteTasks({row, other}); break;
            case 2: m_editor->indent({row}); break;
            case 3: m_editor->outdent({row}); break;
            case 4: m_editor->moveUp({row}); break;
            case 5: m_editor->moveDown({row}); break;
            case 6: m_editor->link({row, other}); break;
            default: m_editor->paste(other, m_editor->copy({row})); break;
            }
        } catch (const vantor::Failure &) {
            // Refused edits leave the project as it was, checked below.
        }
        // The step number in the message shows where a random run went wrong.
        QVERIFY2(m_target->project().indexesAreConsistent(), qPrintable(QString::number(step)));
        // Summary marks are set where the change was as if set everywhere.
        Project marked = m_target->project();
        marked.updateSummaryFlags();
        QVERIFY2(marked == m_target->project(), qPrintable(QString::number(step)));
        // A new undo step means the edit was accepted: with one step and one state, the plan is
        // appended and the check below reads 1 == 2 - 1. A refused edit leaves both counts alone.
        if (m_editor->undoStack().count() == states.size())
            states << m_target->project();
        QCOMPARE(m_editor->undoStack().count(), states.size() - 1);
    }
    // Most edits went through.
    QVERIFY2(states.size() > 60, qPrintable(QString::number(states.size())));
    // The last state is the current plan, so the walk starts one below it and ends at the plan
    // built above.
    for (qsizetype state = states.size() - 2; state >= 0; --state) {
        m_editor->undo();
        QVERIFY2(m_target->project() == states[state], qPrintable(QString::number(state)));
        QVERIFY(m_target->project().indexesAreConsistent());
    }
    // Redoing everything must land on the last accepted state.
    while (m_editor->undoStack().canRedo())
        m_editor->redo();
    QVERIFY(m_target->project() == states.last());
}

void TestProjectEditor::automationChangesAreOneStep()
{
    // An ordinary edit, so the client change that follows becomes the second undo step.
    m_editor->setField(0, Field::Name, QStringLiteral("Own"));
    const Project beforeClient = m_target->project();
    // From here until clientChangesEnded() the editor refuses edits and undo.
    m_editor->clientChangeStarting();
    QVERIFY(m_editor->isLocked());
    // As a join fills the project, call after call.
    for (int i = 0; i < 3; ++i)
        m_target->project().addTask(QStringLiteral("Joined %1").arg(i));
    // A second start before the end; one clientChangesEnded() below is enough to unlock.
    m_editor->clientChangeStarting();
    try {
        m_editor->indent({4});
        QFAIL("an edit while a client writes was not refused");
    } catch (const vantor::Failure &failure) {
        QVERIFY(failure.description().contains(QLatin1String("automation")));
    }
    try {
        m_editor->undo();
        QFAIL("an undo while a client writes was not refused");
    } catch (const vantor::Failure &) {
    }
    m_editor->clientChangesEnded();
    QVERIFY(!m_editor->isLocked());
    const Project joined = m_target->project();
    // The name edit and the whole client batch, with the batch on top under
    // ProjectEditor::clientChangesText().
    QCOMPARE(m_editor->undoStack().count(), 2);
    QCOMPARE(m_editor->undoStack().undoText(), ProjectEditor::clientChangesText());
    m_editor->undo();
    QVERIFY(m_target->project() == beforeClient);
    m_editor->undo();
    // Undoing the name edit brings back the sample's first name.
    QCOMPARE(m_target->project().task(0).name, QStringLiteral("A"));
    m_editor->redo();
    m_editor->redo();
    QVERIFY(m_target->project() == joined);
    QVERIFY(m_target->project().indexesAreConsistent());

    // A client that changed nothing leaves no step.
    m_editor->clientChangeStarting();
    // No change between start and end adds no step, so the count stays at 2.
    m_editor->clientChangesEnded();
    QCOMPARE(m_editor->undoStack().count(), 2);
}

// Each row damages the encoding of rows 1 and 2 of the sample in one way; a replace() finds
// nothing unless the encoding holds that exact text, and then the row would hold good data that
// pastes without a throw.
void TestProjectEditor::damagedClipboardIsRefused_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray good = TaskClipboard::encode(editingSample(), {1, 2});
    // Cut off in the middle of the task list.
    QTest::newRow("not JSON") << QByteArray("{\"version\":1,\"tasks\":[");
    QTest::newRow("no rows") << QByteArray(R"({"version":1,"tasks":[]})");
    QTest::newRow("another version") << QByteArray(good).replace("\"version\":1", "\"version\":9");
    QTest::newRow("level beyond any plan") << QByteArray(good).replace("\"level\":2", "\"level\":100000");
    QTest::newRow("endless duration") << QByteArray(good).replace("\"minutes\":480", "\"minutes\":1e300");
    QTest::newRow("no such unit") << QByteArray(good).replace("\"unit\":7", "\"unit\":99");
    QTest::newRow("a bad date") << QByteArray(good).replace("2024-03-04T08:00:00", "2024-02-30T08:00:00");
}

// A damaged clipboard must throw before the paste changes the plan or pushes an undo step.
void TestProjectEditor::damagedClipboardIsRefused()
{
    QFETCH(QByteArray, data);
    const Project before = m_target->project();
    QVERIFY_THROWS_EXCEPTION(vantor::Failure, m_editor->paste(0, data));
    QVERIFY(m_target->project() == before);
    QCOMPARE(m_editor->undoStack().count(), 0);
}

QTEST_GUILESS_MAIN(TestProjectEditor)
#include "test_projecteditor.moc"
