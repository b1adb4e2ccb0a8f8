// Work, units and cost following edits: through the table's fields, the
// Task Information dialog's catalogue fields, the resource sheet and
// automation, each undone and redone back to equality.
#include "derivedvalues.h"
#include "fieldcatalogue.h"
#include "inprocessplanhost.h"
#include "planfilereader.h"
#include "plansession.h"
#include "testsupport.h"
#include "projecteditor.h"
#include "xmlduration.h"

#include <QFileInfo>
#include <QTest>

using namespace planhost;
using Field = TaskFieldText::Field;

// Data-driven Qt test of how work, cost, units and remaining values are recomputed after edits.
// Each slot builds the Dig plan and edits it through ProjectEditor or automation. It then compares
// the result with hand-worked numbers, and for editor edits requires undo to restore the exact
// earlier project and redo the edited one.
class TestDerivedValues : public QObject
{
    Q_OBJECT
private slots:
    // Builds a fresh target and editor before every slot and data row, so one row's undo history
    // cannot reach the next. The editor is built on the target, so the target must exist first.
    void init();
    // Deletes the editor before the target it was built on.
    void cleanup();
    void editFollows_data();
    void editFollows();
    void rateEditFollows();
    void deletedTaskGivesUpItsTotals();
    void valuesThatCannotBeWorkedOutStay_data();
    void valuesThatCannotBeWorkedOutStay();
    void automationEditFollows();
    void rulesGiveTheSavedValues_data();
    void rulesGiveTheSavedValues();

private:
    // Holds the project being edited; slots assign a whole plan to its project() before editing.
    PlainEditTarget *m_target = nullptr;
    // Applies each edit to m_target and keeps the undo stack that the slots step back and forth
    // through.
    ProjectEditor *m_editor = nullptr;
};

namespace {

// Row indexes in digPlan's outline: Phase at row 0 becomes a summary only because Dig at row 1 is
// indented to level 2.
constexpr int PhaseRow = 0;
constexpr int DigRow = 1;

// A phase holding one task, Dig: one day, Ann at 100 % (10 an hour, 30 a
// use) and Bob at 50 % (5 an hour), two hours of Ann's and one of Bob's
// work done; every total as the desktop plan application saves it (costs in
// hundredths).
Project digPlan(int taskType, bool effortDriven)
{
    Project project;
    project.setStart(QDateTime(QDate(2024, 3, 4), QTime(8, 0)));
    project.addTask(QStringLiteral("Phase"));
    Task &dig = project.addTask(QStringLiteral("Dig"));
    // One day as 480 minutes, kept in the days unit.
    dig.duration = {480, DurationUnit::Days, false};
    // Dig must be indented before updateSummaryFlags so that Phase is flagged as its summary.
    project.setOutlineLevel(DigRow, 2);
    project.updateSummaryFlags();
    // Creates Ann and then Bob, with one assignment each in that order. The
    // resources().at(0)/at(1) and assignments[0]/[1] lookups below rely on this order. Bob's
    // assignment is at 50 % units.
    project.setResourceNamesText(DigRow, QStringLiteral("Ann,Bob[50%]"));

    // Turns name/text pairs into FieldValues in the order given.
    const auto values = [](std::initializer_list<std::pair<const char *, const char *>> entries) {
        FieldValues result;
        for (const auto &[name, text] : entries)
            result.append(name, QString::fromLatin1(text));
        return result;
    };
    const int ann = project.resources().at(0).uid;
    const int bob = project.resources().at(1).uid;
    // Saved resource totals, costs in hundredths. Ann works 8h at 10 an hour plus 30 a use: 80 +
    // 30 = 110, stored as 11000. Bob works 4h at 5 with no cost per use: 20, stored as 2000.
    project.setResourceFields(ann, values({{"Work", "PT8H0M0S"}, {"StandardRate", "10"}, {"Cost", "11000"}, {"CostPerUse", "3000"}}));
    project.setResourceFields(bob, values({{"Work", "PT4H0M0S"}, {"StandardRate", "5"}, {"Cost", "2000"}, {"CostPerUse", "0"}}));
    Task &task = project.taskAt(DigRow);
    // Assignment work is in minutes: 480 for Ann at 100 % of one day, 240 for Bob at 50 %.
    task.assignments[0].work = 480;
    // Ann's 2 done hours cost 2 × 10 + 30 = 50 (5000), and her remaining 6h cost 60 (6000).
    task.assignments[0].fields = values({{"ActualCost", "5000"}, {"ActualWork", "PT2H0M0S"}, {"Cost", "11000"},
                                         {"RemainingCost", "6000"}, {"RemainingWork", "PT6H0M0S"}});
    // Bob's 1 done hour costs 5 (500), and his remaining 3h cost 15 (1500).
    task.assignments[1].work = 240;
    task.assignments[1].fields = values({{"ActualCost", "500"}, {"ActualWork", "PT1H0M0S"}, {"Cost", "2000"},
                                         {"RemainingCost", "1500"}, {"RemainingWork", "PT3H0M0S"}});
    // Task totals are the sums over both assignments: 8h + 4h = 12h and 110 + 20 = 130 (13000).
    // Actual is 3h and 55, remaining 9h and 75. Type carries the data row's task-type code.
    task.fields = values({{"Type", QByteArray::number(taskType).constData()}, {"Work", "PT12H0M0S"},
                          {"EffortDriven", effortDriven ? "1" : "0"}, {"FixedCost", "0"}, {"Cost", "13000"},
                          {"ActualCost", "5500"}, {"ActualWork", "PT3H0M0S"}, {"RemainingCost", "7500"},
                          {"RemainingWork", "PT9H0M0S"}});
    // Phase and the project summary row hold the same totals as Dig, because Dig is the only task
    // under them.
    project.taskAt(PhaseRow).fields = values({{"Work", "PT12H0M0S"}, {"Cost", "13000"}});
    project.setSummaryTaskFields(values({{"Work", "PT12H0M0S"}, {"Cost", "13000"}}));
    return project;
}

// Reads an XML duration field as hours; the parser yields minutes, hence the division by 60. A
// missing or unreadable field becomes -1 minutes, so a vanished field cannot pass a comparison
// against 0 hours.
double hours(const FieldValues &values, std::string_view name)
{
    return XmlDuration::parse(values.value(name).toStdString()).value_or(-1) / 60;
}

double money(const FieldValues &values, std::string_view name)
{
    // Costs are stored in hundredths, so "11000" reads as 110.
    return values.value(name).toDouble() / 100;
}

// Each assignment as "name work units% cost": "Ann 16h 100% 190".
QString assignmentsText(const Project &project, const Task &task)
{
    QStringList entries;
    for (const Assignment &assignment : task.assignments) {
        // Negative work means the assignment has no work set and is printed as "none", as for Cy
        // in the effort-driven row.
        const QString work = assignment.work < 0 ? QStringLiteral("none") : QString::number(assignment.work / 60) + u'h';
        // Units are a fraction, so 0.5 prints as 50. The cost is the assignment's own Cost field,
        // converted to whole units.
        entries << QStringLiteral("%1 %2 %3% %4")
                       .arg(project.resourceByUid(assignment.resourceUid)->name, work)
                       .arg(assignment.units * 100)
                       .arg(money(assignment.fields, "Cost"));
    }
    return entries.join(QStringLiteral(", "));
}

// The totals that follow a task's: its summary's, the project's and its
// resources', each the sum of what is under it, and remaining values work or cost less actual.
void checkTotals(const Project &project)
{
    // Only Dig is checked, since it is the only task in digPlan with assignments.
    const Task &dig = project.task(DigRow);
    const Task &phase = project.task(PhaseRow);
    // Both Phase and the project summary row must equal Dig's totals, since Dig is all that sits
    // under them.
    for (const FieldValues &summary : {phase.fields, project.summaryTaskFields()}) {
        QCOMPARE(hours(summary, "Work"), hours(dig.fields, "Work"));
        QCOMPARE(money(summary, "Cost"), money(dig.fields, "Cost"));
    }
    // Remaining values are clamped at zero: with 0h work and 3h actual, the expected remaining is
    // 0, not -3.
    QCOMPARE(hours(dig.fields, "RemainingWork"), std::max(0.0, hours(dig.fields, "Work") - hours(dig.fields, "ActualWork")));
    QCOMPARE(money(dig.fields, "RemainingCost"), std::max(0.0, money(dig.fields, "Cost") - money(dig.fields, "ActualCost")));
    for (const Resource &resource : project.resources()) {
        double work = 0;
        double cost = 0;
        // Sums each resource's work and cost over Dig's assignments; a negative ("none") work
        // counts as zero.
        for (const Assignment &assignment : dig.assignments) {
            if (assignment.resourceUid == resource.uid) {
                work += std::max(0.0, assignment.work) / 60;
                cost += money(assignment.fields, "Cost");
            }
        }
        // Resources without a Work field are skipped; only those carrying saved totals must match
        // the sums.
        if (resource.fields.contains("Work")) {
            QCOMPARE(hours(resource.fields, "Work"), work);
            QCOMPARE(money(resource.fields, "Cost"), cost);
        }
    }
}

} // namespace

void TestDerivedValues::init()
{
    // The target is created first, because the editor takes a reference to it.
    m_target = new PlainEditTarget;
    m_editor = new ProjectEditor(*m_target);
}

void TestDerivedValues::cleanup()
{
    delete m_editor;
    delete m_target;
}

void TestDerivedValues::editFollows_data()
{
    // Each row gives the task type, the effort-driven flag, a catalogue field name, the text typed
    // into it, and the expected assignments, work in hours and cost in whole units.
    QTest::addColumn<int>("taskType");
    QTest::addColumn<bool>("effortDriven");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("assignments");
    QTest::addColumn<double>("work");
    QTest::addColumn<double>("cost");
    // Empty: the values are what planhost's rules give; else a word of the note.
    QTest::addColumn<QString>("note");

    // Units times the working duration; cost per use times the units.
    QTest::newRow("fixed units, longer") << 0 << false << "Duration" << "2d" << "Ann 16h 100% 190, Bob 8h 50% 40"
                                         << 24.0 << 230.0 << "";
    // Same numbers as the fixed-units row. Doubling the duration doubles each assignment's work at
    // its units: Ann 16h × 10 + 30 = 190, Bob 8h × 5 = 40, giving 230 over 24h.
    QTest::newRow("fixed duration, longer") << 1 << false << "Duration" << "2d" << "Ann 16h 100% 190, Bob 8h 50% 40"
                                            << 24.0 << 230.0 << "";
    // Half a day: Ann 4h × 10 + 30 = 70 and Bob 2h × 5 = 10, giving 80 over 6h.
    QTest::newRow("fixed units, shorter") << 0 << false << "Duration" << "4h" << "Ann 4h 100% 70, Bob 2h 50% 10"
                                          << 6.0 << 80.0 << "";
    // A fixed-work task keeps its work: the units follow the duration.
    QTest::newRow("fixed work, longer") << 2 << false << "Duration" << "2d" << "Ann 8h 50% 95, Bob 4h 25% 20" << 12.0
                                        << 115.0 << "";
    // A task of no length keeps a resource's cost per use.
    QTest::newRow("milestone") << 0 << false << "Duration" << "0d" << "Ann 0h 100% 30, Bob 0h 50% 0" << 0.0 << 30.0
                               << "";
    // With the duration held at one day, new units change the work. Ann at 50 % works 4h: 40 + 30
    // × 0.5 = 55. Bob keeps 4h and 20, for 75 in all.
    QTest::newRow("fixed duration, new units") << 1 << false << "Resource Names" << "Ann[50%],Bob[50%]"
                                               << "Ann 4h 50% 55, Bob 4h 50% 20" << 8.0 << 75.0 << "";
    // Cy is new and has no rates, so his 8h at 100 % cost 0. Work is 8 + 4 + 8 = 20h, and the cost
    // stays 130.
    QTest::newRow("resource added") << 0 << false << "Resource Names" << "Ann,Bob[50%],Cy"
                                    << "Ann 8h 100% 110, Bob 4h 50% 20, Cy 8h 100% 0" << 20.0 << 130.0 << "";
    // Removing Bob drops his 4h and 20, leaving 8h and 110.
    QTest::newRow("resource removed") << 0 << false << "Resource Names" << "Ann" << "Ann 8h 100% 110" << 8.0 << 110.0
                                      << "";
    // The fixed cost is added on top of the assignment costs: 130 + 25 = 155, with work unchanged.
    QTest::newRow("fixed cost") << 0 << false << "Fixed Cost" << "25" << "Ann 8h 100% 110, Bob 4h 50% 20" << 12.0
                                << 155.0 << "";
    // A rename must leave every derived value as it was.
    QTest::newRow("rename leaves them") << 0 << false << "Name" << "Dig deep" << "Ann 8h 100% 110, Bob 4h 50% 20"
                                        << 12.0 << 130.0 << "";
    // Where the desktop plan application would move the duration or share
    // the work out, planhost leaves work and cost and says so.
    QTest::newRow("fixed units, new units") << 0 << false << "Resource Names" << "Ann[50%],Bob[50%]"
                                            << "Ann 8h 50% 110, Bob 4h 50% 20" << 12.0 << 130.0 << "units times";
    // The expected text shows Cy with no work and unchanged totals, and the reason must contain
    // "no work". In the row above, the reason must contain "units times".
    QTest::newRow("effort driven, resource added") << 0 << true << "Resource Names" << "Ann,Bob[50%],Cy"
                                                   << "Ann 8h 100% 110, Bob 4h 50% 20, Cy none 100% 0" << 12.0 << 130.0
                                                   << "no work";
}

// Looks the field up in the catalogue by its display name and applies the typed text as one editor
// edit. It then compares the assignments and totals, and requires undo and redo to reproduce the
// exact before and after projects.
void TestDerivedValues::editFollows()
{
    QFETCH(int, taskType);
    QFETCH(bool, effortDriven);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, assignments);
    QFETCH(double, work);
    QFETCH(double, cost);
    QFETCH(QString, note);
    m_target->project() = digPlan(taskType, effortDriven);
    const Project before = m_target->project();
    // The fixture must already agree with the rules; otherwise an empty reason after the edit
    // would prove nothing.
    QVERIFY2(DerivedValues::differenceReason(before, before.task(DigRow)).isEmpty(),
             qPrintable(DerivedValues::differenceReason(before, before.task(DigRow))));

    const CatalogueField *entry = FieldCatalogue::taskField(field);
    QVERIFY2(entry, qPrintable(field));
    m_editor->setTaskFields(DigRow, {{entry, typed}});
    const Project &after = m_target->project();
    const Task &dig = after.task(DigRow);
    QCOMPARE(assignmentsText(after, dig), assignments);
    QCOMPARE(hours(dig.fields, "Work"), work);
    QCOMPARE(money(dig.fields, "Cost"), cost);
    // A task is a milestone exactly when its duration is zero, and this is checked for every row,
    // not only the 0d one.
    QCOMPARE(dig.milestone, dig.duration.minutes == 0);
    const QString reason = DerivedValues::differenceReason(after, dig);
    // With no note, no reason may be given and every total must follow. With a note, totals are
    // left unchecked and the reason only has to name the case.
    if (note.isEmpty()) {
        QVERIFY2(reason.isEmpty(), qPrintable(reason));
        checkTotals(after);
    } else {
        QVERIFY2(reason.contains(note), qPrintable(reason));
    }

    // Copied before undo, because `after` refers into the target's project, which undo overwrites.
    const Project changed = after;
    m_editor->undo();
    QCOMPARE(m_target->project(), before);
    m_editor->redo();
    QCOMPARE(m_target->project(), changed);
}

// A new standard rate or cost per use reaches the costs of the resource's
// assignments, their task, its summary and the resource, as one step.
void TestDerivedValues::rateEditFollows()
{
    m_target->project() = digPlan(0, false);
    const Project before = m_target->project();
    // Ann's rate goes from 10 to 20 and her cost per use from 30 to 0. Her 8h then cost 160, Bob
    // keeps 20, and the task totals 180.
    m_editor->setResourceField(0, *FieldCatalogue::resourceField(QStringLiteral("Standard Rate")), QStringLiteral("20"));
    m_editor->setResourceField(0, *FieldCatalogue::resourceField(QStringLiteral("Cost Per Use")), QStringLiteral("0"));
    const Project &after = m_target->project();
    QCOMPARE(assignmentsText(after, after.task(DigRow)), QStringLiteral("Ann 8h 100% 160, Bob 4h 50% 20"));
    QCOMPARE(money(after.task(DigRow).fields, "Cost"), 180.0);
    checkTotals(after);

    const Project changed = after;
    // Each setResourceField call is its own undo step, so it takes two undos to get back and two
    // redos to return.
    m_editor->undo();
    m_editor->undo();
    QCOMPARE(m_target->project(), before);
    m_editor->redo();
    m_editor->redo();
    QCOMPARE(m_target->project(), changed);
}

// A deleted task's work and cost leave its summary task, the project's
// summary row and its resources; undo brings them back.
void TestDerivedValues::deletedTaskGivesUpItsTotals()
{
    Project plan = digPlan(0, false);
    // Fill is appended at row 2 at level 2 under Phase, with no resources; its whole cost is the
    // fixed cost of 700 hundredths, that is 7.
    Task &fill = plan.addTask(QStringLiteral("Fill"));
    fill.outlineLevel = 2;
    fill.fields.append("Work", QStringLiteral("PT5H0M0S"));
    fill.fields.append("FixedCost", QStringLiteral("700"));
    fill.fields.append("Cost", QStringLiteral("700"));
    // Totals before the delete: 12h + 5h = 17h and 130 + 7 = 137 (13700).
    FieldValues totals;
    totals.append("Work", QStringLiteral("PT17H0M0S"));
    totals.append("Cost", QStringLiteral("13700"));
    plan.taskAt(PhaseRow).fields = totals;
    plan.setSummaryTaskFields(totals);
    m_target->project() = plan;

    // Deleting Dig leaves only Fill's 5h and 7 under Phase and in the summary row. Ann and Bob
    // lose their only assignments, so each drops to 0 work and cost.
    m_editor->deleteTasks({DigRow});
    const Project &after = m_target->project();
    for (const FieldValues &totals : {after.task(PhaseRow).fields, after.summaryTaskFields()}) {
        QCOMPARE(hours(totals, "Work"), 5.0);
        QCOMPARE(money(totals, "Cost"), 7.0);
    }
    for (const Resource &resource : after.resources()) {
        QCOMPARE(hours(resource.fields, "Work"), 0.0);
        QCOMPARE(money(resource.fields, "Cost"), 0.0);
    }

    const Project changed = after;
    m_editor->undo();
    // Undo must restore the plan exactly, including the hand-set totals.
    QCOMPARE(m_target->project(), plan);
    m_editor->redo();
    QCOMPARE(m_target->project(), changed);
}

namespace {

// Plans whose work and cost planhost cannot work out, each with a word of the reason it gives.
const struct
{
    // The data row name.
    const char *name;
    // Alters a fresh digPlan so that its values cannot be worked out.
    void (*make)(Project &);
    // Text the reason given for the task must contain.
    const char *reason;
} unworkable[] = {
    {"overtime", [](Project &p) { p.taskAt(DigRow).assignments[0].fields.setValue("OvertimeWork", QStringLiteral("PT2H0M0S")); },
     "overtime"},
    {"contour", [](Project &p) { p.taskAt(DigRow).assignments[0].fields.setValue("WorkContour", QStringLiteral("3")); },
     "contour"},
    {"rate table B", [](Project &p) { p.taskAt(DigRow).assignments[1].fields.setValue("CostRateTable", QStringLiteral("1")); },
     "cost rate table"},
    {"dated rates",
     [](Project &p) {
         // Two dated rates for Ann. The second starts the day after the project start, so the
         // three-day Dig set by the test spans both.
         FieldValues first, second, rates;
         first.append("RatesFrom", QStringLiteral("2024-01-01T00:00:00"));
         first.append("StandardRate", QStringLiteral("10"));
         second.append("RatesFrom", QStringLiteral("2024-03-05T00:00:00"));
         second.append("StandardRate", QStringLiteral("12"));
         rates.appendGroup("Rate", first);
         rates.appendGroup("Rate", second);
         // Ann's fields are copied, extended with the Rates group and written back through
         // setResourceFields.
         FieldValues values = p.resources().at(0).fields;
         values.appendGroup("Rates", rates);
         p.setResourceFields(p.resources().at(0).uid, values);
     },
     "change on dates"},
    {"material resource",
     [](Project &p) {
         FieldValues values = p.resources().at(1).fields;
         // Gives Bob the Type value the catalogue stores for Material.
         values.setValue("Type", QStringLiteral("0"));
         p.setResourceFields(p.resources().at(1).uid, values);
     },
     "material"},
    {"night shift",
     [](Project &p) {
         // A second calendar, uid 2, whose days 1 to 5 work the span {0, 480}. It is given to Ann,
         // while calendar 1 stays standard.
         Calendar night = Calendar::standard(2);
         night.name = QStringLiteral("Night");
         for (int day = 1; day <= 5; ++day)
             night.days[day] = CalendarDay::working({{0, 480}});
         p.setCalendars({Calendar::standard(1), night});
         p.setResourceCalendarUid(p.resources().at(0).uid, 2);
     },
     "calendar of its own"},
};

} // namespace

void TestDerivedValues::valuesThatCannotBeWorkedOutStay_data()
{
    QTest::addColumn<int>("index");
    // One data row per unworkable entry, carrying only its index into the table.
    for (int i = 0; i < int(std::size(unworkable)); ++i)
        QTest::newRow(unworkable[i].name) << i;
}

// The file's work and cost stay through a new duration, and the task says
// why: nothing false.
void TestDerivedValues::valuesThatCannotBeWorkedOutStay()
{
    QFETCH(int, index);
    Project plan = digPlan(0, false);
    unworkable[index].make(plan);
    m_target->project() = plan;
    // A plain table edit of the duration to three days.
    m_editor->setField(DigRow, Field::Duration, QStringLiteral("3d"));
    const Project &after = m_target->project();
    // Three days of 480 minutes each.
    QCOMPARE(after.task(DigRow).duration.minutes, 3 * 480.0);
    // The expected task is the untouched task with only its duration replaced, so any recomputed
    // work, cost, units or field fails the compare.
    Task expected = plan.task(DigRow);
    expected.duration = after.task(DigRow).duration;
    QCOMPARE(after.task(DigRow), expected);
    QCOMPARE(after.task(PhaseRow), plan.task(PhaseRow));
    QCOMPARE(after.resources(), plan.resources());
    QCOMPARE(after.summaryTaskFields(), plan.summaryTaskFields());
    const QString reason = DerivedValues::differenceReason(after, after.task(DigRow));
    QVERIFY2(reason.contains(QLatin1String(unworkable[index].reason)), qPrintable(reason));
}

// Automation's edits follow the same rules.
void TestDerivedValues::automationEditFollows()
{
    // Runs the host in this process; the plan is registered under the path that FileOpen then
    // opens.
    vantor::test::InProcessPlanhost planhost;
    Project plan = digPlan(0, false);
    plan.setName(QStringLiteral("dig.xml"));
    planhost.addFile(QStringLiteral("/plans/dig.xml"), plan);
    using namespace vantor::automation;
    ObjectPtr application = planhost.createObject(planClassName());
    application->call(QStringLiteral("FileOpen"), {Value(QStringLiteral("/plans/dig.xml"))}, {});
    ObjectPtr tasks = application->get(QStringLiteral("ActiveProject")).toObject()->get(QStringLiteral("Tasks")).toObject();
    // Item numbers start at 1, so row DigRow is item DigRow + 1.
    ObjectPtr dig = tasks->call(QStringLiteral("Item"), {qint64(DigRow + 1)}).toObject();
    // 960 gives the same numbers as the "fixed units, longer" row: Ann 16h and 190, Bob 8h and 40,
    // 24h in all.
    dig->set(QStringLiteral("duration"), qint64(960));
    // The result is read directly from the first project of session 0, not back through
    // automation.
    const Project &after = planhost.session(0).projects().front()->project;
    QCOMPARE(assignmentsText(after, after.task(DigRow)), QStringLiteral("Ann 16h 100% 190, Bob 8h 50% 40"));
    QCOMPARE(hours(after.task(DigRow).fields, "Work"), 24.0);
    checkTotals(after);
}

void TestDerivedValues::rulesGiveTheSavedValues_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("followed");
    // sharedDir may be empty; the paths are still built, and the test slot skips them.
    const QString plans = vantor::test::sharedDir() + QStringLiteral("/plans/");
    // How many tasks with resources each file holds whose values the rules give.
    QTest::newRow("assignments") << plans + QStringLiteral("assignment-assignments-project2007-mspdi.xml") << 3;
    QTest::newRow("sample") << plans + QStringLiteral("sample.xml") << 0;
}

// The desktop plan application's own saved work and cost are what the rules
// give, wherever no reason keeps them: a task either agrees or says why not.
// sample.xml's task with rates has a resource on a night shift.
void TestDerivedValues::rulesGiveTheSavedValues()
{
    QFETCH(QString, path);
    QFETCH(int, followed);
    if (vantor::test::sharedDir().isEmpty() || !QFileInfo::exists(path))
        QSKIP("The shared plan files (../shared/plans) are not beside the project.");
    // The whole file is read with the values the desktop application saved.
    const Project project = PlanFileReader::read(path);
    int agreeing = 0;
    for (const Task &task : project.tasks()) {
        // The test requires both reasons to be equal: both empty where the rules reproduce the
        // saved values, or the same text where the file's values are kept.
        const QString kept = DerivedValues::keptReason(project, task);
        const QString difference = DerivedValues::differenceReason(project, task);
        QVERIFY2(difference == kept, qPrintable(QStringLiteral("%1: %2").arg(task.name, difference)));
        // Adds one for each task that has assignments and no kept reason.
        agreeing += kept.isEmpty() && !task.assignments.isEmpty();
    }
    // The count must match exactly, so a file whose tasks stop following the rules also fails.
    QCOMPARE(agreeing, followed);
}

// Builds a main function without a GUI application that runs every slot.
QTEST_GUILESS_MAIN(TestDerivedValues)
#include "test_derivedvalues.moc"
