// The receiving end of a join: each source's calendars, resources and custom
// fields come into the joined project by the merge rules, each task takes
// its source task's values, and the joined plan calculates as its sources.
#include "customfieldids.h"
#include "failure.h"
#include "planmerge.h"
#include "scheduler.h"

#include <QTest>

using namespace planhost;

namespace {

// Monday 4 March 2024 at 08:00; the plans below start here or a whole number of weeks later, so
// each starts on the same weekday.
const QDateTime Monday(QDate(2024, 3, 4), QTime(8, 0));

// Starts from Calendar::standard for the UID and gives days 1 to 5 the same working periods; any
// other day keeps what the standard calendar gave it.
Calendar calendar(int uid, const QString &name, QList<WorkingPeriod> periods)
{
    Calendar made = Calendar::standard(uid);
    made.name = name;
    for (int day = 1; day <= 5; ++day)
        made.days[day] = CalendarDay::working(periods);
    return made;
}

Calendar standardDay(int uid) { return calendar(uid, QStringLiteral("Standard"), CalendarDay::standardPeriods()); }
// Shares the name "Standard" with standardDay but works only minutes 1320 to 1440, 22:00 to
// midnight, so only the working time tells the two apart.
Calendar nightShift(int uid) { return calendar(uid, QStringLiteral("Standard"), {{22 * 60, 24 * 60}}); }

// UID and ID are the same number; an empty rate leaves StandardRate out of the fields rather than
// storing empty text.
Resource resource(int uid, const QString &name, const QString &rate)
{
    Resource made;
    made.uid = uid;
    made.id = uid;
    made.name = name;
    if (!rate.isEmpty())
        made.fields.append("StandardRate", rate);
    return made;
}

// A plan of one calendar (UID 7, the project's), starting at start, with
// tasks "<prefix>1" (2 days) and "<prefix>2" after it, and a resource.
Project plan(const QString &prefix, const QDateTime &start, const Calendar &own, const Resource &worker)
{
    Project made;
    made.setStart(start);
    made.setCalendars({own});
    made.setCalendarUid(own.uid);
    made.appendResource(worker);
    Task &first = made.addTask(prefix + QLatin1Char('1'));
    // Two days of eight hours: 2 * 8 * 60 = 960 minutes.
    first.duration.minutes = 2 * 8 * 60;
    first.fields.append("Notes", QStringLiteral("note of ") + prefix);
    // One assignment of the plan's resource at units 0.5 with 480 minutes of work, as the resource
    // test checks after the join.
    first.assignments = {Assignment{worker.uid, 0.5, 8 * 60, 1}};
    Task &second = made.addTask(prefix + QLatin1Char('2'));
    second.duration.minutes = 8 * 60;
    // Row 1's predecessor text "1" names the first task by its 1-based position; join() reads this
    // number back and shifts it.
    made.setPredecessorsText(1, QStringLiteral("1"));
    return made;
}

// What a join does to the joined project: each source added, its tasks made
// with the join's own fields, then given the rest of their values.
Project join(PlanMerge &merge, const QList<QPair<QString, Project>> &sources, QStringList *summary = nullptr)
{
    Project joined;
    for (const auto &[fileName, source] : sources) {
        // The number addSource returns is how takeTaskValues and releaseSource name this source,
        // so it must come before any task values are taken.
        const int number = merge.addSource(joined, source, fileName);
        const int firstRow = joined.taskCount();
        // Every row of the source is added before any values are taken, so each row that
        // takeTaskValues or a shifted link names already exists.
        for (int row = 0; row < source.taskCount(); ++row)
            joined.addTask(source.task(row).name);
        for (int row = 0; row < source.taskCount(); ++row) {
            QString links = source.predecessorsText(row);
            if (!links.isEmpty())
                joined.setPredecessorsText(firstRow + row, QString::number(firstRow + links.toInt()));
            merge.takeTaskValues(joined, number, firstRow + row, row);
        }
        // After release the number is refused by takeTaskValues, as rowsThatDoNotExistAreRefused
        // checks.
        merge.releaseSource(number);
    }
    // finish runs once, after every source, with an empty second argument; its lines are the
    // summary the tests search for file names.
    const QStringList lines = merge.finish(joined, {});
    if (summary)
        *summary = lines;
    return joined;
}

QString calendarName(const Project &project, int uid)
{
    const Calendar *found = project.calendarByUid(uid);
    // A null QString when no calendar has the UID, which is what the tests expect for a task with
    // no calendar of its own.
    return found ? found->name : QString();
}

QString sourceFileOf(const Task &task, int fieldId)
{
    // Walks the task's ExtendedAttribute groups for the one whose FieldID matches and returns its
    // Value; a null string when none does.
    for (const FieldValues &value : task.fields.groups("ExtendedAttribute")) {
        if (value.value("FieldID").toInt() == fieldId)
            return value.value("Value");
    }
    return {};
}

} // namespace

class TestPlanMerge : public QObject
{
    Q_OBJECT

private slots:
    void calendarsMergeByNameAndWorkingTime_data()
    {
        QTest::addColumn<bool>("secondWorksNights");
        QTest::addColumn<QStringList>("calendars");
        QTest::addColumn<QString>("secondTasksCalendar");
        // Same name and same hours: the two calendars are taken as one, so the second file's tasks
        // need no calendar of their own.
        QTest::newRow("same working time: one calendar") << false << QStringList{"Standard"} << QString();
        // Same name, other hours: the second calendar is kept beside the first under its name with
        // the file's name appended.
        QTest::newRow("other working time: renamed after its file")
            << true << QStringList{"Standard", "Standard (night.xml)"} << QStringLiteral("Standard (night.xml)");
    }

    void calendarsMergeByNameAndWorkingTime()
    {
        QFETCH(bool, secondWorksNights);
        QFETCH(QStringList, calendars);
        QFETCH(QString, secondTasksCalendar);
        PlanMerge merge;
        // Both files use calendar UID 7 and resource UID 1, so the merge must tell them apart by
        // name and working time, not by UID.
        const Project joined = join(merge, {{"day.xml", plan("A", Monday, standardDay(7), resource(1, "Ann", "50"))},
                                           {"night.xml", plan("B", Monday, secondWorksNights ? nightShift(7) : standardDay(7),
                                                              resource(1, "Bob", "40"))}});
        QStringList names;
        for (const Calendar &held : joined.calendars())
            names << held.name;
        QCOMPARE(names, calendars);
        QCOMPARE(calendarName(joined, joined.calendarUid()), QStringLiteral("Standard"));
        // The first file's tasks are on the project calendar, the second's
        // on their own file's when it differs.
        QCOMPARE(joined.task(0).calendarUid, -1);
        // Row 2 is the second file's first task, since each plan holds two tasks.
        QCOMPARE(calendarName(joined, joined.task(2).calendarUid), secondTasksCalendar);
    }

    void resourcesAreOnePerNameAndTheFirstValuesHold()
    {
        PlanMerge merge;
        // The same name Ann as the first file's resource, but another UID and rate, so it is meant
        // to join the first file's Ann.
        Project second = plan("B", Monday, standardDay(7), resource(4, "Ann", "60"));
        second.appendResource(resource(5, "Idle", "10")); // assigned to nothing
        QStringList summary;
        const Project joined
            = join(merge, {{"a.xml", plan("A", Monday, standardDay(7), resource(1, "Ann", "50"))}, {"b.xml", second}}, &summary);
        // Ann once and Idle once: a resource assigned to nothing still comes across.
        QCOMPARE(joined.resources().size(), 2);
        QCOMPARE(joined.resources().at(0).name, QStringLiteral("Ann"));
        QCOMPARE(joined.resources().at(0).fields.value("StandardRate"), QStringLiteral("50"));
        QCOMPARE(joined.resources().at(1).name, QStringLiteral("Idle"));
        // The second file's differing rate is not taken; it is reported once in the summary with
        // the file it came from.
        QVERIFY2(summary.filter(QStringLiteral("standard rate is \"60\" in b.xml")).size() == 1, qPrintable(summary.join('\n')));
        // Both files' assignments are Ann's, with their units and work.
        for (const int row : {0, 2}) {
            QCOMPARE(joined.task(row).assignments.size(), 1);
            QCOMPARE(joined.task(row).assignments.at(0).resourceUid, joined.resources().at(0).uid);
            QCOMPARE(joined.task(row).assignments.at(0).units, 0.5);
            QCOMPARE(joined.task(row).assignments.at(0).work, 8.0 * 60);
        }
        // Both assignments come from their files with UID 1; the joined project must give them
        // distinct UIDs.
        QVERIFY(joined.task(0).assignments.at(0).uid != joined.task(2).assignments.at(0).uid);
    }

    void tasksKeepTheirValuesAndSayWhereTheyCameFrom()
    {
        PlanMerge merge;
        Project source = plan("A", Monday, standardDay(7), resource(1, "Ann", "50"));
        source.taskAt(1).constraintType = ConstraintType::FinishNoLaterThan;
        source.taskAt(1).constraintDate = Monday.addDays(30);
        // A later file that has values in the last text field keeps them:
        // the file names go to the last text field no file uses.
        const auto texts = CustomFieldIds::of(CustomFieldIds::Owner::Task, "Text");
        Project later = plan("B", Monday, standardDay(7), resource(1, "Ann", "50"));
        FieldValues ownText;
        ownText.append("FieldID", QString::number(texts.back()));
        ownText.append("Value", QStringLiteral("B's own"));
        later.taskAt(0).fields.appendGroup("ExtendedAttribute", ownText);
        const Project joined = join(merge, {{"a.xml", source}, {"b.xml", later}});
        // B's own attribute is still the task's first ExtendedAttribute group, ahead of the one
        // naming its file.
        QCOMPARE(joined.task(2).fields.groups("ExtendedAttribute").value(0), ownText);
        QCOMPARE(sourceFileOf(joined.task(2), merge.sourceFileFieldId()), QStringLiteral("b.xml"));
        QCOMPARE(joined.task(0).fields.value("Notes"), QStringLiteral("note of A"));
        QCOMPARE(joined.task(0).duration.minutes, 2.0 * 8 * 60);
        QCOMPARE(joined.task(1).constraintType, ConstraintType::FinishNoLaterThan);
        QCOMPARE(joined.task(1).constraintDate, Monday.addDays(30));
        // The first source starts at row 0, so its link text is unchanged.
        QCOMPARE(joined.predecessorsText(1), QStringLiteral("1"));
        // The last Text field is in use by b.xml, so the next-to-last one holds every file's name.
        QCOMPARE(merge.sourceFileFieldId(), texts[texts.size() - 2]);
        QCOMPARE(sourceFileOf(joined.task(1), merge.sourceFileFieldId()), QStringLiteral("a.xml"));
        // The field is defined with its alias, so the window shows it by name.
        const QString definitions = joined.fields().groups("ExtendedAttributes").value(0).groups("ExtendedAttribute").value(0).value("Alias");
        QCOMPARE(definitions, PlanMerge::SourceFileAlias);
    }

    // Calculated, every task lands where calculating its own file puts it:
    // a later plan is held at its own start, a plan on other hours keeps them.
    void joinedPlanCalculatesAsItsSources()
    {
        // Not in order of start: late.xml eight weeks after Monday, early.xml on Monday on a
        // calendar with UID 3, night.xml two weeks on at 22:00 on a night calendar with UID 2.
        const QList<QPair<QString, Project>> sources{
            {"late.xml", plan("L", Monday.addDays(56), standardDay(7), resource(1, "Ann", "50"))},
            {"early.xml", plan("E", Monday, standardDay(3), resource(1, "Bob", "50"))},
            {"night.xml", plan("N", Monday.addDays(14).addSecs(14 * 3600), nightShift(2), resource(1, "Cy", "50"))}};
        QList<Task> expected;
        // The binding copies each pair, so only the copies are calculated and the plans handed to
        // join stay as built; expected rows follow the join order.
        for (auto [fileName, source] : sources) {
            Scheduler::calculate(source);
            expected << source.tasks();
        }
        PlanMerge merge;
        QStringList summary;
        Project joined = join(merge, sources, &summary);
        // The joined project starts at the earliest source start, Monday, not at the first file's
        // start, so the late file's tasks must be held at their own start.
        QCOMPARE(joined.start(), Monday);
        Scheduler::calculate(joined);
        QCOMPARE(joined.taskCount(), expected.size());
        for (int row = 0; row < joined.taskCount(); ++row) {
            // On a mismatch the message gives the task's joined and home dates and the whole
            // summary.
            QVERIFY2(joined.task(row).start == expected[row].start && joined.task(row).finish == expected[row].finish,
                     qPrintable(QStringLiteral("%1: %2-%3, at home %4-%5\n%6")
                                    .arg(joined.task(row).name, joined.task(row).start.toString(Qt::ISODate),
                                         joined.task(row).finish.toString(Qt::ISODate), expected[row].start.toString(Qt::ISODate),
                                         expected[row].finish.toString(Qt::ISODate), summary.join('\n'))));
        }
        QVERIFY2(summary.filter(QStringLiteral("late.xml starts later")).size() == 1, qPrintable(summary.join('\n')));
    }

    void rowsThatDoNotExistAreRefused()
    {
        PlanMerge merge;
        Project joined;
        // The source has two tasks, rows 0 and 1, while the joined project is given a single row.
        const int number = merge.addSource(joined, plan("A", Monday, standardDay(7), resource(1, "Ann", "")), "a.xml");
        joined.addTask(QStringLiteral("A1"));
        // Source row 5 is past the source's two tasks.
        QVERIFY_THROWS_EXCEPTION(vantor::Failure, merge.takeTaskValues(joined, number, 0, 5));
        // Joined row 3 is past the one joined row.
        QVERIFY_THROWS_EXCEPTION(vantor::Failure, merge.takeTaskValues(joined, number, 3, 0));
        // number + 1 was never handed out by addSource.
        QVERIFY_THROWS_EXCEPTION(vantor::Failure, merge.takeTaskValues(joined, number + 1, 0, 0));
        merge.releaseSource(number);
        // Once released, the number is refused even for rows that exist on both sides.
        QVERIFY_THROWS_EXCEPTION(vantor::Failure, merge.takeTaskValues(joined, number, 0, 0));
    }
};

QTEST_MAIN(TestPlanMerge)
#include "test_planmerge.moc"
