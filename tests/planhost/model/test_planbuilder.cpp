// The builder every plan-file reader feeds: which rows it refuses, what a
// blank slot and the project summary become, and which links and
// assignments survive the end of the read.
#include "planbuilder.h"

#include <QTest>

using namespace planhost;
using Outcome = PlanBuilder::Outcome;
using DuplicateUids = PlanBuilder::DuplicateUids;
using SelfLinks = PlanBuilder::SelfLinks;

// Declaring the enums as meta-types lets QTest hold them in data columns and read them back with
// QFETCH.
Q_DECLARE_METATYPE(planhost::PlanBuilder::Outcome)
Q_DECLARE_METATYPE(planhost::PlanBuilder::DuplicateUids)
Q_DECLARE_METATYPE(planhost::PlanBuilder::SelfLinks)

namespace {

// The project's only resource.
constexpr int ResourceUid = 5;

// "uid/id", then " blank", " L<level>" when not 1, " <" and the predecessor
// UIDs (each with its link type when not FS), " @" and the assigned resource
// UIDs; rows apart by "; ".
QString describe(const Project &project)
{
    QStringList rows;
    for (const Task &task : project.tasks()) {
        // For example UID 4 and ID 2, blank at level 0, reads "4/2 blank L0".
        QString row = QStringLiteral("%1/%2").arg(task.uid).arg(task.id);
        if (task.blank)
            row += QStringLiteral(" blank");
        if (task.outlineLevel != 1)
            row += QStringLiteral(" L%1").arg(task.outlineLevel);
        QStringList uids;
        for (const TaskLink &link : task.predecessors)
            uids << QString::number(link.predecessorUid)
                        + (link.type == LinkType::FinishToStart ? QString() : linkTypeText(link.type));
        if (!uids.isEmpty())
            row += QStringLiteral(" <") + uids.join(u',');
        uids.clear();
        for (const Assignment &assignment : task.assignments)
            uids << QString::number(assignment.resourceUid);
        if (!uids.isEmpty())
            row += QStringLiteral(" @") + uids.join(u',');
        rows << row;
    }
    return rows.join(QStringLiteral("; "));
}

// A link as a step gives it: the predecessor's UID (or ID), with its link
// type after it when not FS ("3", "3SS").
TaskLink linkOf(const QString &text)
{
    // Leading digits are the UID; for "3SS" that is 3, and "SS" goes to linkTypeFromText. With no
    // suffix the link keeps TaskLink's default type.
    TaskLink link;
    qsizetype digits = 0;
    while (digits < text.size() && text[digits].isDigit())
        ++digits;
    link.predecessorUid = text.left(digits).toInt();
    if (digits < text.size())
        linkTypeFromText(text.mid(digits), &link.type);
    return link;
}

} // namespace

class TestPlanBuilder : public QObject
{
    Q_OBJECT

private slots:
    void build_data();
    void build();
    void summaryRowTitlesAnUntitledProject();
};

void TestPlanBuilder::build_data()
{
    // Steps: "task UID ID [L<level>] [<UID,UID...]", "blank UID ID",
    // "summary", "link SUCCESSOR PREDECESSOR" (by UID), "link SUCCESSOR #ID",
    // "assign TASKUID RESOURCEUID". Every row added but the last must be taken.
    QTest::addColumn<DuplicateUids>("duplicates");
    QTest::addColumn<SelfLinks>("selfLinks");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<Outcome>("lastOutcome");
    QTest::addColumn<QString>("rows");

    // Refusing duplicate UIDs and keeping self links are the options most rows use.
    const auto refuse = DuplicateUids::Refuse;
    const auto keep = SelfLinks::Keep;
    // A blank slot is reported at level 0 though no level was given for it.
    QTest::newRow("blank slot keeps its UID and ID at level 0")
        << refuse << keep << QStringList{"task 1 1", "blank 4 2"} << Outcome::Added << "1/1; 4/2 blank L0";
    QTest::newRow("duplicate UID refused") << refuse << keep << QStringList{"task 1 1", "task 1 2"}
                                           << Outcome::DuplicateUid << "1/1";
    QTest::newRow("duplicate UID of a blank slot refused")
        << refuse << keep << QStringList{"blank 1 1", "task 1 2"} << Outcome::DuplicateUid << "1/1 blank L0";
    // "task 1 2 L0" would also fail the level check; DuplicateUid shows the UID is looked at
    // first.
    QTest::newRow("duplicate UID refused before the level is looked at")
        << refuse << keep << QStringList{"task 1 1", "task 1 2 L0"} << Outcome::DuplicateUid << "1/1";
    // With LastWins, blank 1 3 replaces task 1 1, and the new row sits where it was added, after
    // 2/2.
    QTest::newRow("duplicate UID: the later row replaces, at its own place")
        << DuplicateUids::LastWins << keep << QStringList{"task 1 1", "task 2 2", "blank 1 3"} << Outcome::Added
        << "2/2; 1/3 blank L0";
    // Levels are taken from 1 to 1000: 0 and 1001 are refused, 1000 is added.
    QTest::newRow("task at outline level 0 refused") << refuse << keep << QStringList{"task 1 1", "task 2 2 L0"}
                                                    << Outcome::OutlineLevelOutOfRange << "1/1";
    QTest::newRow("task deeper than the deepest outline level refused")
        << refuse << keep << QStringList{"task 1 1 L1001"} << Outcome::OutlineLevelOutOfRange << "";
    QTest::newRow("deepest outline level taken") << refuse << keep << QStringList{"task 1 1 L1000"} << Outcome::Added
                                                 << "1/1 L1000";
    // A summary added first takes no row, so the task after it is the only row.
    QTest::newRow("summary row is no row") << refuse << keep << QStringList{"summary", "task 1 1"} << Outcome::Added
                                           << "1/1";

    // Of the predecessors 2, 1, 0 and 99 only 1 is a task row at the end of the read.
    QTest::newRow("links to a blank slot, the summary and a missing task dropped")
        << refuse << keep << QStringList{"task 1 1", "blank 2 2", "task 3 3 <2,1,0,99"} << Outcome::Added
        << "1/1; 2/2 blank L0; 3/3 <1";
    QTest::newRow("link from a blank slot dropped") << refuse << keep << QStringList{"task 1 1", "blank 2 2", "link 2 1"}
                                                    << Outcome::Added << "1/1; 2/2 blank L0";
    // Task 1 names 2 before row 2 exists, and "link 2 1" names a successor not yet added; both are
    // kept and resolved by finish.
    QTest::newRow("link to a later row resolved at the end")
        << refuse << keep << QStringList{"task 1 1 <2", "link 2 1", "task 2 2"} << Outcome::Added << "1/1 <2; 2/2 <1";
    QTest::newRow("self link kept") << refuse << keep << QStringList{"task 1 1 <1", "task 2 2", "link 2 2"}
                                    << Outcome::Added << "1/1 <1; 2/2 <2";
    // With Drop, task 1's own <1 and the separate link 1 1 both go; task 2's link to 1 is no self
    // link and stays.
    QTest::newRow("self link dropped") << refuse << SelfLinks::Drop << QStringList{"task 1 1 <1", "link 1 1", "task 2 2 <1"}
                                       << Outcome::Added << "1/1; 2/2 <1";

    // 1SS comes first, then 1 as FS and 1FF: only the first link to a predecessor stays, whatever
    // the later types.
    QTest::newRow("a predecessor named twice in the row: the first link stands")
        << refuse << keep << QStringList{"task 1 1", "task 2 2 <1SS,1,1FF"} << Outcome::Added << "1/1; 2/2 <1SS";
    // The row's own FS link to 1 wins over the later link steps with SS and FS.
    QTest::newRow("a predecessor in the row and again apart: the row's link stands")
        << refuse << keep << QStringList{"task 1 1", "task 2 2 <1", "link 2 1SS", "link 2 1"} << Outcome::Added
        << "1/1; 2/2 <1";
    // Task 20 already links to 30, added later; #1 resolves to UID 10 with SF, so the later "link
    // 20 10" repeats a predecessor and is dropped, giving <30,10SF.
    QTest::newRow("a predecessor by ID and by UID: the first link stands")
        << refuse << keep << QStringList{"task 10 1", "task 20 2 <30", "link 20 #1SF", "link 20 10", "task 30 3"}
        << Outcome::Added << "10/1; 20/2 <30,10SF; 30/3";
    // Appending a QStringList of 100 copies makes a hundred identical link steps.
    QTest::newRow("the same link a hundred times kept once")
        << refuse << keep << (QStringList{"task 1 1", "task 2 2"} << QStringList(100, QStringLiteral("link 2 1FF")))
        << Outcome::Added << "1/1; 2/2 <1FF";
    QTest::newRow("link by ID goes to the task row's UID")
        << refuse << keep << QStringList{"task 10 1", "task 20 2", "link 20 #1"} << Outcome::Added << "10/1; 20/2 <10";
    QTest::newRow("link by ID to a later row") << refuse << keep << QStringList{"task 10 1", "link 10 #2", "task 20 2"}
                                              << Outcome::Added << "10/1 <20; 20/2";
    QTest::newRow("link by ID to a blank slot's ID dropped")
        << refuse << keep << QStringList{"task 10 1", "blank 11 2", "task 12 3", "link 12 #2", "link 12 #1"}
        << Outcome::Added << "10/1; 11/2 blank L0; 12/3 <10";
    QTest::newRow("link by ID to the summary's ID 0 and a missing ID dropped")
        << refuse << keep << QStringList{"summary", "task 10 1", "link 10 #0", "link 10 #7"} << Outcome::Added << "10/1";
    // ID 1 is held by tasks 10 and 11 and by blank 13; the link goes to the later task row, 11,
    // passing over the blank slot.
    QTest::newRow("link by ID: of two task rows with one ID the later, a blank slot not")
        << refuse << keep << QStringList{"task 10 1", "task 11 1", "blank 13 1", "task 12 2", "link 12 #1"}
        << Outcome::Added << "10/1; 11/1; 13/1 blank L0; 12/2 <11";
    // Both UID 0 rows here end one above the highest other UID (6 after 5, 4 after 3); "link 5 #1"
    // reaches the moved task through its ID, and "link 0 #2" follows it as successor.
    QTest::newRow("task with UID 0 moves to a free UID, its links follow")
        << refuse << keep << QStringList{"task 0 1", "task 5 2", "link 5 #1", "link 0 #2"} << Outcome::Added
        << "6/1 <5; 5/2 <6";
    QTest::newRow("blank slot with UID 0 moves too") << refuse << keep << QStringList{"blank 0 1", "task 3 2"}
                                                     << Outcome::Added << "4/1 blank L0; 3/2";

    QTest::newRow("assignment to a task row") << refuse << keep << QStringList{"task 1 1", "assign 1 5"} << Outcome::Added
                                              << "1/1 @5";
    // assign 2 5 targets a blank slot, assign 9 5 a missing task, assign 1 6 a missing resource;
    // none survives.
    QTest::newRow("assignments to a blank slot, a missing task or resource dropped")
        << refuse << keep << QStringList{"blank 2 2", "task 1 1", "assign 2 5", "assign 9 5", "assign 1 6"}
        << Outcome::Added << "2/2 blank L0; 1/1";
}

void TestPlanBuilder::build()
{
    QFETCH(DuplicateUids, duplicates);
    QFETCH(SelfLinks, selfLinks);
    QFETCH(QStringList, steps);
    QFETCH(Outcome, lastOutcome);
    QFETCH(QString, rows);

    // Options in the order duplicates, then self links.
    PlanBuilder builder({duplicates, selfLinks});
    builder.project().appendResource(Resource{ResourceUid, 1, QStringLiteral("R")});
    Outcome outcome = Outcome::Added;
    for (const QString &step : std::as_const(steps)) {
        // Checked before each step, so only the last step may be refused.
        QVERIFY2(outcome == Outcome::Added, qPrintable(QStringLiteral("refused before \"%1\"").arg(step)));
        const QStringList words = step.split(u' ');
        const QString &verb = words.front();
        if (verb == QLatin1String("task")) {
            Task task;
            task.uid = words.value(1).toInt();
            task.id = words.value(2).toInt();
            task.name = QStringLiteral("T") + words.value(1);
            // Words after the ID are either L<level> or a predecessor list whose first character
            // mid(1) drops.
            for (const QString &word : words.mid(3)) {
                if (word.startsWith(u'L')) {
                    task.outlineLevel = word.mid(1).toInt();
                } else {
                    for (const QString &uid : word.mid(1).split(u','))
                        task.predecessors << linkOf(uid);
                }
            }
            outcome = builder.addTask(task);
            if (outcome == Outcome::Added)
                QVERIFY(builder.holdsTask(task.uid));
        } else if (verb == QLatin1String("blank")) {
            outcome = builder.addBlankSlot(words.value(1).toInt(), words.value(2).toInt());
            if (outcome == Outcome::Added)
                QVERIFY(!builder.holdsTask(words.value(1).toInt()));
        } else if (verb == QLatin1String("summary")) {
            Task summary;
            summary.uid = PlanBuilder::ProjectSummaryUid;
            summary.name = QStringLiteral("Plan");
            summary.outlineLevel = 0;
            builder.addProjectSummary(summary);
        } else if (verb == QLatin1String("link")) {
            const int successor = words.value(1).toInt();
            const QString predecessor = words.value(2);
            // A leading # means the number is an ID; the parsed link carries that ID in its UID
            // field and keeps its type.
            if (predecessor.startsWith(u'#')) {
                const TaskLink link = linkOf(predecessor.mid(1));
                builder.addLinkById(successor, link.predecessorUid, link);
            } else {
                builder.addLink(successor, linkOf(predecessor));
            }
        } else if (verb == QLatin1String("assign")) {
            builder.addAssignment(words.value(1).toInt(), Assignment{words.value(2).toInt(), 1.0});
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step \"%1\"").arg(step)));
        }
    }
    QCOMPARE(outcome, lastOutcome);
    // Taken before finish and compared after it: finishing adds or removes no rows.
    const int rowsBuilt = builder.rowCount();
    const Project project = builder.finish();
    QCOMPARE(project.taskCount(), rowsBuilt);
    QCOMPARE(describe(project), rows);
}

void TestPlanBuilder::summaryRowTitlesAnUntitledProject()
{
    Task summary;
    summary.uid = PlanBuilder::ProjectSummaryUid;
    summary.name = QStringLiteral("From the summary");

    // Built with default-constructed options.
    PlanBuilder untitled({});
    untitled.addProjectSummary(summary);
    // With no title set, the summary row's name becomes the project's title.
    QCOMPARE(untitled.finish().title(), summary.name);

    PlanBuilder titled({});
    titled.project().setTitle(QStringLiteral("From the header"));
    titled.addProjectSummary(summary);
    // A title already set holds; the summary's name does not replace it.
    QCOMPARE(titled.finish().title(), QStringLiteral("From the header"));
}

QTEST_GUILESS_MAIN(TestPlanBuilder)
#include "test_planbuilder.moc"
