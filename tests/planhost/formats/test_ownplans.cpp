// Our own small plan files: German MPX (separator, decimal comma, words, code
// page), MPX with its own column order, quoting, a blank row and 12-hour
// times, and MSPDI with its elements out of schema order.
#include "planfilereader.h"
#include "plancompare.h"
#include "testsupport.h"

#include <QTest>
#include <pugixml.hpp>

using namespace planhost;

// A QtTest class run by QTEST_GUILESS_MAIN: each _data slot fills a table, and its partner slot
// runs once per row of that table.
class TestOwnPlans : public QObject
{
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void headers();
    void elementOrderDoesNotMatter_data();
    void elementOrderDoesNotMatter();
};

// Each row names a fixture under plans/, a task ID in it, a field name passed to
// plancompare::fieldText and the exact text that field must give, so the row tag is the only place
// that says which rule is checked.
void TestOwnPlans::values_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");

    // German: ";" separates, "," is the decimal mark, 7,50 hours a day.
    QTest::newRow("de: decimal comma in days") << "german.mpx" << 2 << "duration long" << "1.5 days";
    QTest::newRow("de: unique ID") << "german.mpx" << 2 << "uid" << "5";
    QTest::newRow("de: units 0,5") << "german.mpx" << 2 << "resources" << "M\u00fcller[50%]";
    QTest::newRow("de: two assignments") << "german.mpx" << 3 << "resources" << "J\u00e4ger,M\u00fcller[25%]";
    QTest::newRow("de: EA is FS, t is days") << "german.mpx" << 3 << "predecessors" << "2FS+1d";
    QTest::newRow("de: quoted list, EE and AE") << "german.mpx" << 4 << "predecessors" << "3FF-2h,2SF";
    QTest::newRow("de: constraint name") << "german.mpx" << 2 << "constraint" << "Start No Earlier Than 2014-10-17 08:00";
    QTest::newRow("de: finish constraint at the day's end") << "german.mpx" << 3 << "constraint" << "Must Finish On 2014-10-21 16:30";
    // The expected text ends in a space: the constraint has no date, and the comparison is exact,
    // so that trailing space must stay.
    QTest::newRow("de: NV is no date") << "german.mpx" << 1 << "constraint" << "As Soon As Possible ";
    QTest::newRow("de: Ja and Nein") << "german.mpx" << 4 << "flags" << "summary 0 milestone 1 estimated 0";
    QTest::newRow("de: summary") << "german.mpx" << 1 << "flags" << "summary 1 milestone 0 estimated 0";
    QTest::newRow("de: date-only finish ends the calendar day") << "german.mpx" << 1 << "finish" << "2014-10-21 16:30";
    QTest::newRow("de: percent") << "german.mpx" << 4 << "percent" << "100";
    QTest::newRow("de: code page ANSI") << "german.mpx" << 3 << "name" << "Pr\u00fcfung";

    QTest::newRow("columns: quoted name") << "columns.mpx" << 1 << "name" << "Design, phase \"one\"";
    // The file has no unique ID column, so the expected unique ID is the task ID itself, 3.
    QTest::newRow("columns: no unique ID column") << "columns.mpx" << 3 << "uid" << "3";
    QTest::newRow("columns: blank row") << "columns.mpx" << 2 << "blank" << "yes";
    // Only the link to task 1 is expected; the link to the blank row 2 must not show up.
    QTest::newRow("columns: link to the blank row dropped") << "columns.mpx" << 3 << "predecessors" << "1FS+30m";
    QTest::newRow("columns: 8-hour days") << "columns.mpx" << 3 << "duration" << "1.5d";
    QTest::newRow("columns: bare number in the default unit") << "columns.mpx" << 4 << "duration" << "0h";
    QTest::newRow("columns: PM") << "columns.mpx" << 3 << "start" << "2014-11-03 13:00";
    // A 12 PM start must give 12:00, not 00:00 or 24:00.
    QTest::newRow("columns: 12 PM is noon") << "columns.mpx" << 4 << "start" << "2014-11-05 12:00";
    QTest::newRow("columns: code page 850") << "columns.mpx" << 4 << "name" << "M\u00fcnze";
    QTest::newRow("columns: level") << "columns.mpx" << 3 << "level" << "2";

    QTest::newRow("xml: entities decoded") << "shuffled.xml" << 1 << "name" << "Phase <one>";
    QTest::newRow("xml: code 21 takes the project's unit") << "shuffled.xml" << 1 << "duration" << "16h";
    QTest::newRow("xml: code 53 with Estimated") << "shuffled.xml" << 2 << "duration" << "24h?";
    QTest::newRow("xml: code 39 without Estimated is no estimate") << "shuffled.xml" << 4 << "flags" << "summary 0 milestone 0 estimated 0";
    QTest::newRow("xml: lag in hours") << "shuffled.xml" << 2 << "predecessors" << "4SS-2h";
    QTest::newRow("xml: link to a blank row dropped") << "shuffled.xml" << 4 << "predecessors" << "2";
    QTest::newRow("xml: assignments in file order, unassigned skipped") << "shuffled.xml" << 2 << "resources" << "Tanya[50%],Tamara";
    QTest::newRow("xml: blank row keeps its IDs") << "shuffled.xml" << 3 << "uid" << "13";
    QTest::newRow("xml: percent") << "shuffled.xml" << 2 << "percent" << "40";
}

// Each row reads its file again from disk, so no state passes from one row to the next.
void TestOwnPlans::values()
{
    QFETCH(QString, file);
    QFETCH(int, id);
    QFETCH(QString, field);
    QFETCH(QString, text);
    const Project project = readPlanFile(vantor::test::testDataDir() + QStringLiteral("/plans/") + file);
    // The indexes are checked before rowOfId uses them, so a broken index fails here rather than
    // as a wrong lookup.
    QVERIFY(project.indexesAreConsistent());
    const int row = project.rowOfId(id);
    // rowOfId gives a negative row for an unknown ID; failing here keeps that row from reaching
    // fieldText.
    QVERIFY2(row >= 0, qPrintable(QStringLiteral("%1 has no task ID %2").arg(file).arg(id)));
    QCOMPARE(plancompare::fieldText(project, row, field), text);
}

void TestOwnPlans::headers()
{
    const QString dir = vantor::test::testDataDir() + QStringLiteral("/plans/");
    const Project german = readPlanFile(dir + QStringLiteral("german.mpx"));
    QCOMPARE(german.title(), QStringLiteral("Bauplan"));
    // 7,50 hours a day in the German file is 7.5 × 60 = 450 minutes.
    QCOMPARE(german.workTime().minutesPerDay, 450);
    // 2250 minutes is 5 days of 450 minutes.
    QCOMPARE(german.workTime().minutesPerWeek, 2250);
    QCOMPARE(german.taskCount(), 4); // the summary row (ID 0) is the project
    QCOMPARE(german.start(), QDateTime(QDate(2014, 10, 17), QTime(8, 0)));

    const Project columns = readPlanFile(dir + QStringLiteral("columns.mpx"));
    QCOMPARE(columns.title(), QStringLiteral("Plan, with \"quotes\""));
    QCOMPARE(columns.start(), QDateTime(QDate(2014, 11, 3), QTime(9, 0)));
    QCOMPARE(columns.defaultDurationUnit(), DurationUnit::Hours);

    const Project shuffled = readPlanFile(dir + QStringLiteral("shuffled.xml"));
    QCOMPARE(shuffled.title(), QStringLiteral("Garden"));
    QCOMPARE(shuffled.taskCount(), 4);
    QCOMPARE(shuffled.workTime().minutesPerDay, 420);
    QCOMPARE(shuffled.resources().size(), 2); // the built-in resource 0 names nobody
}

void TestOwnPlans::elementOrderDoesNotMatter_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("sample.xml") << vantor::test::sharedPath(QStringLiteral("plans/sample.xml"));
    QTest::newRow("task-links-project2010-mspdi.xml")
        << vantor::test::sharedPath(QStringLiteral("plans/task-links-project2010-mspdi.xml"));
    QTest::newRow("shuffled.xml") << vantor::test::testDataDir() + QStringLiteral("/plans/shuffled.xml");
}

// Checks that reversing the order of every element's children in the XML file leaves the read plan
// unchanged, once the orders that follow file order are undone.
void TestOwnPlans::elementOrderDoesNotMatter()
{
    QFETCH(QString, path);
    // An empty path means sharedPath found no file, so the test is skipped rather than failed.
    if (path.isEmpty())
        QSKIP("the shared plan files are not beside the project");
    // Reverse the children of every element and read the file again.
    pugi::xml_document document;
    QVERIFY(document.load_file(path.toUtf8().constData()));
    // Works as a depth-first walk with an explicit stack: takeLast pops the node pushed most
    // recently.
    QList<pugi::xml_node> pending{document.document_element()};
    while (!pending.isEmpty()) {
        pugi::xml_node node = pending.takeLast();
        // The children are copied first because prepend_move relinks the sibling chain that
        // node.children() walks.
        QList<pugi::xml_node> children;
        for (pugi::xml_node child : node.children())
            children << child;
        for (pugi::xml_node child : children) {
            // Prepending each child in its old order reverses the list: for A B C, moving A gives
            // A B C, moving B gives B A C, and moving C gives C B A.
            node.prepend_move(child);
            // Text and other non-element nodes are moved as well, but only elements are walked
            // into.
            if (child.type() == pugi::node_element)
                pending << child;
        }
    }
    vantor::test::TempTree tree;
    // The reversed document goes into a temporary file, so it is read through the same
    // readPlanFile path as the original.
    const QString reversed = tree.path(QStringLiteral("reversed.xml"));
    QVERIFY(document.save_file(reversed.toUtf8().constData()));

    Project original = readPlanFile(path);
    Project fromReversed = readPlanFile(reversed);
    // Task rows come in file order, so reversing the Tasks list reverses the rows.
    QList<Task> rows = fromReversed.tasks();
    std::reverse(rows.begin(), rows.end());
    // The copy keeps every project-level value read from the reversed file; only its task list is
    // rebuilt.
    Project reordered = fromReversed;
    // Removing row 0 until none are left empties the list, and the rows are then appended in
    // reversed order.
    while (reordered.taskCount() > 0)
        reordered.removeTask(0);
    for (const Task &task : rows)
        reordered.appendTask(task);
    // Assignments were reversed too.
    for (int row = 0; row < reordered.taskCount(); ++row)
        std::reverse(reordered.taskAt(row).assignments.begin(), reordered.taskAt(row).assignments.end());
    // Predecessor lists from the reversed file come back reversed and are left that way; reversing
    // the original's lists makes both sides follow the same order.
    for (int row = 0; row < original.taskCount(); ++row)
        std::reverse(original.taskAt(row).predecessors.begin(), original.taskAt(row).predecessors.end());
    // The task comparison does not cover the title or the work time, so those are checked on their
    // own below.
    const QStringList problems = plancompare::differences(QFileInfo(path).fileName(), original, reordered,
                                                          plancompare::Dates::Exact, true);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    QCOMPARE(reordered.title(), original.title());
    QCOMPARE(reordered.workTime(), original.workTime());
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestOwnPlans)
#include "test_ownplans.moc"
