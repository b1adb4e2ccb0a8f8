// The schedule calculation on small plans whose answers are known: the
// desktop application gives the same dates for them (several are taken from
// its own files), and the calendar arithmetic they rest on.
#include "failure.h"
#include "mpxreader.h"
#include "mspdireader.h"
#include "project.h"
#include "scheduler.h"
#include "taskrules.h"
#include "testsupport.h"
#include "workingcalendar.h"
#include "xmlduration.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace planhost;

namespace {

// Monday 4 March 2024.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute));
}

Task task(int uid, const QString &name, double days, int level = 1)
{
    Task entry;
    entry.uid = entry.id = uid;
    entry.name = name;
    entry.outlineLevel = level;
    entry.duration = {days * 480, DurationUnit::Days, false};
    // Dates far from the answer, so that a task left alone shows.
    entry.start = entry.finish = QDateTime(QDate(2030, 1, 1), QTime(8, 0));
    return entry;
}

Project plan(const QList<Task> &tasks)
{
    Project project;
    project.setStart(at(4, 8));
    for (const Task &entry : tasks)
        project.appendTask(entry);
    project.updateSummaryFlags();
    return project;
}

const Task &byUid(const Project &project, int uid)
{
    return project.task(project.rowOfUid(uid));
}

QString xmlDate(const QDateTime &value)
{
    return value.toString(Qt::ISODate);
}

// A stretch of an assignment's timephased remaining work, as Project XML
// holds it.
FieldValues workStretch(const QDateTime &start, const QDateTime &finish, int hours)
{
    FieldValues stretch;
    stretch.append("Type", QStringLiteral("1"));
    stretch.append("Start", xmlDate(start));
    stretch.append("Finish", xmlDate(finish));
    stretch.append("Value", QStringLiteral("PT%1H0M0S").arg(hours));
    return stretch;
}

// Calendars for resources on tasks: the standard one (1), mornings only
// (2), evenings only (3) and a resource's that takes Wednesday 6 March off (4).
QList<Calendar> shiftCalendars()
{
    Calendar mornings;
    mornings.uid = 2;
    mornings.name = QStringLiteral("Mornings");
    mornings.baseUid = 1;
    Calendar evenings;
    evenings.uid = 3;
    evenings.name = QStringLiteral("Evenings");
    for (int day = 1; day <= 5; ++day) {
        mornings.days[day] = CalendarDay::working({{8 * 60, 12 * 60}});
        evenings.days[day] = CalendarDay::working({{20 * 60, 24 * 60}});
    }
    evenings.days[0] = evenings.days[6] = CalendarDay::nonWorking();
    Calendar away;
    away.uid = 4;
    away.name = QStringLiteral("Away on Wednesday");
    away.baseUid = 1;
    away.exceptions << CalendarException{QStringLiteral("Day off"), QDate(2024, 3, 6), QDate(2024, 3, 6), false, {}};
    return {Calendar::standard(1), mornings, evenings, away};
}

} // namespace

Q_DECLARE_METATYPE(planhost::FieldValues)

class TestScheduler : public QObject
{
    Q_OBJECT

private slots:
    void calendarArithmetic();
    void links_data();
    void links();
    void constraints_data();
    void constraints();
    void holidaysAndTaskCalendars();
    void recurringExceptionsAsSaved();
    void mpxCalendars();
    void resourcesOnTheirOwnCalendars();
    void resourcesOnTaskCalendars_data();
    void resourcesOnTaskCalendars();
    void shapedAssignments_data();
    void shapedAssignments();
    void progressResumesAfterPause_data();
    void progressResumesAfterPause();
    void progressAndRollUpAsSaved_data();
    void progressAndRollUpAsSaved();
    void manualTasksDriveSuccessors();
    void progressKeepsActualDates();
    void summariesSpanChildren();
    void slackAndCriticalPath();
    void scheduledFromFinish();
    void conflictsBeforeCalculating();
    void badInput_data();
    void badInput();
    void fieldsThatFollowOthers();
};

void TestScheduler::calendarArithmetic()
{
    const WorkingCalendar standard({}, Calendar::standard());
    using M = WorkingCalendar;
    // A day's work from Monday 8:00 ends at 17:00, not on Tuesday 8:00.
    QCOMPARE(M::dateTime(standard.addWork(M::moment(at(4, 8)), 480)), at(4, 17));
    // Half a day ends at noon; the afternoon half starts after lunch.
    QCOMPARE(M::dateTime(standard.addWork(M::moment(at(4, 8)), 240)), at(4, 12));
    QCOMPARE(M::dateTime(standard.nextWorkStart(M::moment(at(4, 12)))), at(4, 13));
    // Friday evening to Monday morning, and back.
    QCOMPARE(M::dateTime(standard.nextWorkStart(M::moment(at(8, 17)))), at(11, 8));
    QCOMPARE(M::dateTime(standard.previousWorkEnd(M::moment(at(11, 8)))), at(8, 17));
    QCOMPARE(M::dateTime(standard.addWork(M::moment(at(11, 17)), -960)), at(8, 8));
    QCOMPARE(standard.workBetween(M::moment(at(8, 12)), M::moment(at(11, 10))), 240 + 120);
    QCOMPARE(standard.workBetween(M::moment(at(11, 10)), M::moment(at(8, 12))), -360);

    // Beyond the centuries the running sums cover, whole weeks are counted
    // at once: 52,000 weeks less a holiday in the 26th century, a work week
    // of Fridays off in the 29th, and back.
    Calendar far = Calendar::standard();
    CalendarException holiday;
    holiday.from = holiday.to = QDate(2500, 6, 2); // a Wednesday
    far.exceptions << holiday;
    CalendarWorkWeek fridaysOff;
    fridaysOff.from = QDate(2800, 1, 1);
    fridaysOff.to = fridaysOff.from.addDays(69); // ten of each week day
    fridaysOff.days[5].kind = CalendarDay::Kind::NonWorking;
    far.workWeeks << fridaysOff;
    const WorkingCalendar centuries({}, far);
    const M::Moment monday = M::moment(at(4, 0));
    const M::Moment later = monday + 52000LL * 7 * 24 * 60;
    QCOMPARE(centuries.workBetween(monday, later), 52000LL * 2400 - 480 - 10 * 480);
    QCOMPARE(centuries.workBetween(later, monday), -(52000LL * 2400 - 480 - 10 * 480));

    // The time two calendars share: the standard one with a week of
    // 10:00-14:00 days from 11 March and Wednesday 6 March off, and
    // mornings. The week of 4 March gives four mornings, the next one five
    // times 10:00-12:00, the one after five mornings again.
    Calendar shortWeek = Calendar::standard(1);
    CalendarWorkWeek lateDays;
    lateDays.from = QDate(2024, 3, 11);
    lateDays.to = QDate(2024, 3, 15);
    for (int day = 1; day <= 5; ++day)
        lateDays.days[day] = CalendarDay::working({{10 * 60, 14 * 60}});
    shortWeek.workWeeks << lateDays;
    shortWeek.exceptions << CalendarException{QStringLiteral("Day off"), QDate(2024, 3, 6), QDate(2024, 3, 6), false, {}};
    const QList<Calendar> calendars = shiftCalendars();
    const WorkingCalendar shared = M::intersection(WorkingCalendar(calendars, shortWeek), WorkingCalendar(calendars, calendars[1]));
    QCOMPARE(shared.workBetween(M::moment(at(4, 0)), M::moment(at(11, 0))), 4 * 240);
    QCOMPARE(shared.workBetween(M::moment(at(11, 0)), M::moment(at(18, 0))), 5 * 120);
    QCOMPARE(shared.workBetween(M::moment(at(18, 0)), M::moment(at(25, 0))), 5 * 240);
    QCOMPARE(M::dateTime(shared.nextWorkStart(M::moment(at(11, 8)))), at(11, 10));
}

void TestScheduler::links_data()
{
    QTest::addColumn<LinkType>("type");
    QTest::addColumn<double>("lag");
    QTest::addColumn<DurationUnit>("lagUnit");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("finish");
    // The predecessor runs Monday 8:00 to Tuesday 17:00; the successor lasts a day.
    QTest::newRow("FS") << LinkType::FinishToStart << 0.0 << DurationUnit::Days << at(6, 8) << at(6, 17);
    QTest::newRow("FS +1 day") << LinkType::FinishToStart << 480.0 << DurationUnit::Days << at(7, 8) << at(7, 17);
    QTest::newRow("FS -4 hours") << LinkType::FinishToStart << -240.0 << DurationUnit::Hours << at(5, 13) << at(6, 12);
    QTest::newRow("FS +1 elapsed day") << LinkType::FinishToStart << 1440.0 << DurationUnit::ElapsedDays << at(7, 8) << at(7, 17);
    QTest::newRow("FS +50%") << LinkType::FinishToStart << 50.0 << DurationUnit::Percent << at(7, 8) << at(7, 17);
    QTest::newRow("SS +2 hours") << LinkType::StartToStart << 120.0 << DurationUnit::Hours << at(4, 10) << at(5, 10);
    QTest::newRow("FF") << LinkType::FinishToFinish << 0.0 << DurationUnit::Days << at(5, 8) << at(5, 17);
    // A finish a link sets on a morning stays there (the desktop
    // application's own file holds 08:00 finishes for such tasks).
    QTest::newRow("SF +1 day") << LinkType::StartToFinish << 480.0 << DurationUnit::Days << at(4, 8) << at(4, 17);
    QTest::newRow("SF +2 elapsed days") << LinkType::StartToFinish << 2880.0 << DurationUnit::ElapsedDays << at(5, 8) << at(6, 8);
}

void TestScheduler::links()
{
    QFETCH(LinkType, type);
    QFETCH(double, lag);
    QFETCH(DurationUnit, lagUnit);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, finish);
    Task successor = task(2, QStringLiteral("B"), 1);
    successor.predecessors = {{1, type, lag, lagUnit}};
    Project project = plan({task(1, QStringLiteral("A"), 2), successor});
    QVERIFY(Scheduler::calculate(project).isEmpty());
    QCOMPARE(byUid(project, 1).start, at(4, 8));
    QCOMPARE(byUid(project, 1).finish, at(5, 17));
    QCOMPARE(byUid(project, 2).start, start);
    QCOMPARE(byUid(project, 2).finish, finish);
}

void TestScheduler::constraints_data()
{
    QTest::addColumn<ConstraintType>("type");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<bool>("conflict");
    // The predecessor ends Tuesday 17:00: links alone start the task Wednesday.
    QTest::newRow("as soon as possible") << ConstraintType::AsSoonAsPossible << QDateTime() << at(6, 8) << false;
    QTest::newRow("start no earlier than") << ConstraintType::StartNoEarlierThan << at(7, 13) << at(7, 13) << false;
    QTest::newRow("start no earlier, met by links") << ConstraintType::StartNoEarlierThan << at(4, 8) << at(6, 8) << false;
    QTest::newRow("finish no earlier than") << ConstraintType::FinishNoEarlierThan << at(8, 17) << at(8, 8) << false;
    QTest::newRow("must start on") << ConstraintType::MustStartOn << at(11, 8) << at(11, 8) << false;
    QTest::newRow("must finish on") << ConstraintType::MustFinishOn << at(12, 17) << at(12, 8) << false;
    QTest::newRow("start no later, met") << ConstraintType::StartNoLaterThan << at(8, 8) << at(6, 8) << false;
    QTest::newRow("start no later, broken by links") << ConstraintType::StartNoLaterThan << at(5, 8) << at(5, 8) << true;
    QTest::newRow("finish no later, broken by links") << ConstraintType::FinishNoLaterThan << at(5, 17) << at(5, 8) << true;
    QTest::newRow("must start on, before links") << ConstraintType::MustStartOn << at(4, 8) << at(4, 8) << true;
    // Its successor's start is the latest it can finish by.
    QTest::newRow("as late as possible") << ConstraintType::AsLateAsPossible << QDateTime() << at(8, 8) << false;
    // A date on a Saturday: the work starts on Monday morning.
    QTest::newRow("start no earlier, on a weekend") << ConstraintType::StartNoEarlierThan << at(9, 10) << at(11, 8) << false;
}

void TestScheduler::constraints()
{
    QFETCH(ConstraintType, type);
    QFETCH(QDateTime, date);
    QFETCH(QDateTime, start);
    QFETCH(bool, conflict);
    Task constrained = task(2, QStringLiteral("B"), 1);
    constrained.predecessors = {{1, LinkType::FinishToStart, 0, DurationUnit::Days}};
    constrained.constraintType = type;
    constrained.constraintDate = date;
    Task other = task(3, QStringLiteral("C"), 5);
    Task last = task(4, QStringLiteral("D"), 1);
    last.predecessors = {{2, LinkType::FinishToStart, 0, DurationUnit::Days}, {3, LinkType::FinishToStart, 0, DurationUnit::Days}};
    Project project = plan({task(1, QStringLiteral("A"), 2), constrained, other, last});
    const QList<ScheduleConflict> conflicts = Scheduler::calculate(project);
    QCOMPARE(byUid(project, 2).start, start);
    QCOMPARE(conflicts.size(), conflict ? 1 : 0);
    if (conflict) {
        QCOMPARE(conflicts.front().uid, 2);
        QVERIFY2(conflicts.front().reason.contains(QLatin1String("2024-03-0")), qPrintable(conflicts.front().reason));
    }
}

void TestScheduler::holidaysAndTaskCalendars()
{
    Calendar standard = Calendar::standard(1);
    standard.exceptions << CalendarException{QStringLiteral("Holiday"), QDate(2024, 3, 5), QDate(2024, 3, 5)};
    Calendar mornings;
    mornings.uid = 2;
    mornings.name = QStringLiteral("Mornings");
    mornings.baseUid = 1;
    for (int day = 1; day <= 5; ++day)
        mornings.days[day] = CalendarDay::working({{8 * 60, 12 * 60}});
    Task twoDays = task(1, QStringLiteral("Two days"), 2);
    Task onMornings = task(2, QStringLiteral("On mornings"), 1);
    onMornings.calendarUid = 2;
    Project project = plan({twoDays, onMornings});
    project.setCalendars({standard, mornings});
    Scheduler::calculate(project);
    // Tuesday is a holiday: two days are Monday and Wednesday.
    QCOMPARE(byUid(project, 1).finish, at(6, 17));
    // A day's work is two mornings, the holiday (from the base) skipped.
    QCOMPARE(byUid(project, 2).start, at(4, 8));
    QCOMPARE(byUid(project, 2).finish, at(6, 12));
}

void TestScheduler::recurringExceptionsAsSaved()
{
    // The desktop application saves each recurring exception both as its rule
    // and as the days it falls on: the rules must give those very days.
    const QString path = vantor::test::sharedDir()
                         + QStringLiteral("/mpp/calendar-recurring-exceptions/calendar-recurring-exceptions-project2010-mspdi.xml");
    if (vantor::test::sharedDir().isEmpty() || !QFile::exists(path))
        QSKIP("the shared plan files are not beside the project");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    const Project project = MspdiReader::read(content, path);
    QCOMPARE(project.calendars().size(), 1);
    const Calendar &calendar = project.calendars().front();
    QVERIFY(calendar.exceptions.size() > 20);
    QSet<QDate> fromRules;
    for (const CalendarException &exception : calendar.exceptions) {
        const QList<QDate> dates = WorkingCalendar::datesOf(exception);
        QVERIFY2(!dates.isEmpty(), qPrintable(exception.name));
        for (const QDate &date : dates)
            fromRules.insert(date);
    }
    QSet<QDate> saved;
    static const QRegularExpression dayEntry(
        QStringLiteral("<DayType>0</DayType>\\s*<DayWorking>\\d</DayWorking>\\s*<TimePeriod>\\s*<FromDate>(\\d{4}-\\d\\d-\\d\\d)T[^<]*</FromDate>\\s*<ToDate>(\\d{4}-\\d\\d-\\d\\d)"));
    for (auto match = dayEntry.globalMatch(QString::fromUtf8(content)); match.hasNext();) {
        const QRegularExpressionMatch entry = match.next();
        for (QDate date = QDate::fromString(entry.captured(1), Qt::ISODate);
             date <= QDate::fromString(entry.captured(2), Qt::ISODate); date = date.addDays(1))
            saved.insert(date);
    }
    QVERIFY(saved.size() > 50);
    QCOMPARE(fromRules, saved);
}

void TestScheduler::mpxCalendars()
{
    // A base calendar working Saturday mornings with a holiday, named as the
    // project's calendar; a task of two days starting on Friday.
    const QByteArray mpx = "MPX,Microsoft Project for Windows,4.0,ANSI\r\n"
                           "12,1,1,480,/,:,,,9\r\n"
                           "20,Shop,0,1,1,1,1,1,1\r\n"
                           "25,7,09:00,13:00\r\n"
                           "26,11/03/24,11/03/24,0\r\n"
                           "26,12/03/24,12/03/24,1,10:00,12:00\r\n"
                           "30,Plan,,,Shop,08/03/24 08:00\r\n"
                           "61,1,90,40,50,70\r\n"
                           "70,Work,1,2d,08/03/24 08:00\r\n";
    Project project = MpxReader::read(mpx, QStringLiteral("shop.mpx"));
    QCOMPARE(project.calendars().size(), 1);
    const Calendar &shop = project.calendars().front();
    QCOMPARE(shop.name, QStringLiteral("Shop"));
    QCOMPARE(project.projectCalendar().uid, shop.uid);
    QCOMPARE(shop.days[0].kind, CalendarDay::Kind::NonWorking);
    QCOMPARE(shop.days[6].periods, (QList<WorkingPeriod>{{9 * 60, 13 * 60}}));
    QCOMPARE(shop.days[1].periods, CalendarDay::standardPeriods());
    QCOMPARE(shop.exceptions.size(), 2);
    QVERIFY(shop.exceptions[1].working);
    Scheduler::calculate(project);
    // Friday 8 hours, Saturday 4, Monday off, Tuesday 10-12, then 2 more.
    QCOMPARE(project.task(0).start, at(8, 8));
    QCOMPARE(project.task(0).finish, QDateTime(QDate(2024, 3, 13), QTime(10, 0)));
}

void TestScheduler::resourcesOnTheirOwnCalendars()
{
    // As in the desktop application's own sample: a day shift at half time
    // (200 hours) and a night shift at three quarters (300 hours) on one
    // task of 100 days; the task lasts until the later of the two is done.
    // A third resource has a day off of its own.
    const QByteArray mpx = "MPX,Microsoft Project for Windows,4.0,ANSI\r\n"
                           "12,1,1,480,/,:,,,9\r\n"
                           "20,Standard,0,1,1,1,1,1,0\r\n"
                           "20,Night Shift,0,1,1,1,1,1,1\r\n"
                           "25,1\r\n"
                           "25,2,23:00,00:00\r\n"
                           "25,3,00:00,03:00,04:00,08:00,23:00,00:00\r\n"
                           "25,4,00:00,03:00,04:00,08:00,23:00,00:00\r\n"
                           "25,5,00:00,03:00,04:00,08:00,23:00,00:00\r\n"
                           "25,6,00:00,03:00,04:00,08:00,23:00,00:00\r\n"
                           "25,7,00:00,03:00,04:00,08:00\r\n"
                           "30,Sample,,,Standard,07/01/03 08:00\r\n"
                           "41,1,40,49\r\n"
                           "50,Day,1,1\r\n"
                           "55,Standard,2,2,2,2,2,2,2\r\n"
                           "50,Night,2,2\r\n"
                           "55,Night Shift,2,2,2,2,2,2,2\r\n"
                           "50,Away,3,3\r\n"
                           "55,Standard,2,2,2,2,2,2,2\r\n"
                           "57,08/01/03,08/01/03,0\r\n"
                           "61,1,90,40,50\r\n"
                           "70,Both shifts,1,100d,07/01/03 08:00\r\n"
                           "75,1,0.5,200h,0h,0h,0h,0,0,0,07/01/03 08:00,,0d,1\r\n"
                           "75,2,0.75,300h,0h,0h,0h,0,0,0,07/01/03 08:00,,0d,2\r\n"
                           "70,Away a day,2,2d,07/01/03 08:00\r\n"
                           "75,3,1,16h,0h,0h,0h,0,0,0,07/01/03 08:00,,0d,3\r\n"
                           "70,On the project's days,3,2d,07/01/03 08:00\r\n";
    Project project = MpxReader::read(mpx, QStringLiteral("shifts.mpx"));
    const Calendar *away = project.calendarByUid(project.resourceByUid(3)->calendarUid);
    QVERIFY(away);
    QCOMPARE(away->baseUid, project.projectCalendar().uid);
    QCOMPARE(away->exceptions.size(), 1);
    QCOMPARE(project.task(0).assignments.at(1).work, 300 * 60.0);
    Scheduler::calculate(project);
    const auto day = [](int month, int day, int hour) { return QDateTime(QDate(2003, month, day), QTime(hour, 0)); };
    QCOMPARE(project.task(0).start, day(1, 7, 8));
    QCOMPARE(project.task(0).finish, day(3, 18, 8));
    QCOMPARE(project.task(0).lateFinish, day(3, 18, 8));
    // Tuesday, then Thursday: Wednesday is the resource's day off.
    QCOMPARE(project.task(1).finish, day(1, 9, 17));
    QCOMPARE(project.task(2).finish, day(1, 8, 17));
}

void TestScheduler::resourcesOnTaskCalendars_data()
{
    QTest::addColumn<int>("taskCalendar");
    QTest::addColumn<int>("resourceCalendar");
    QTest::addColumn<bool>("ignoresResources");
    QTest::addColumn<QDateTime>("finish");
    // Three days of work from Monday 4 March; mornings are four hours.
    QTest::newRow("only when both work") << 2 << 4 << false << at(12, 12);
    QTest::newRow("the task ignores its resource's calendar") << 2 << 4 << true << at(11, 12);
    QTest::newRow("calendars that never meet leave the task's") << 2 << 3 << false << at(11, 12);
    QTest::newRow("no task calendar: the resource's") << -1 << 4 << false << at(7, 17);
}

void TestScheduler::resourcesOnTaskCalendars()
{
    QFETCH(int, taskCalendar);
    QFETCH(int, resourceCalendar);
    QFETCH(bool, ignoresResources);
    QFETCH(QDateTime, finish);
    Task worked = task(1, QStringLiteral("Worked"), 3);
    worked.calendarUid = taskCalendar;
    if (ignoresResources)
        worked.fields.append("IgnoreResourceCalendar", QStringLiteral("1"));
    worked.assignments << Assignment{1, 1.0, 3 * 480.0, 1};
    Project project = plan({worked});
    project.setCalendars(shiftCalendars());
    project.appendResource(Resource{1, 1, QStringLiteral("Worker"), resourceCalendar});
    Scheduler::calculate(project);
    QCOMPARE(project.task(0).start, at(4, 8));
    QCOMPARE(project.task(0).finish, finish);
}

void TestScheduler::shapedAssignments_data()
{
    // The task was saved starting on Monday 11 March, two days long; it is
    // calculated from Monday 4 March. Its resource works the project's days.
    QTest::addColumn<bool>("named");
    QTest::addColumn<FieldValues>("assignment");
    QTest::addColumn<QDateTime>("finish");
    auto shaped = [](std::string_view name, const QString &value, const QDateTime &start, const QDateTime &finish) {
        FieldValues values;
        values.append(name, value);
        values.append("Start", xmlDate(start));
        values.append("Finish", xmlDate(finish));
        return values;
    };
    QTest::newRow("flat: work over units") << true << FieldValues() << at(5, 17);
    QTest::newRow("a bell contour keeps its saved length")
        << true << shaped("WorkContour", QStringLiteral("6"), at(11, 8), at(14, 17)) << at(7, 17);
    QTest::newRow("a delay keeps its saved offset")
        << true << shaped("Delay", QStringLiteral("4800"), at(12, 8), at(13, 17)) << at(6, 17);

    // A day's work on the first day and on the last, none in between.
    auto twoDaysApart = [&](int first, int last) {
        FieldValues values = shaped("WorkContour", QStringLiteral("0"), at(first, 8), at(last, 17));
        values.appendGroup("TimephasedData", workStretch(at(first, 8), at(first + 1, 8), 8));
        values.appendGroup("TimephasedData", workStretch(at(first + 1, 8), at(last, 8), 0));
        values.appendGroup("TimephasedData", workStretch(at(last, 8), at(last, 17), 8));
        return values;
    };
    // Monday, then Thursday.
    QTest::newRow("a split keeps its pause") << true << twoDaysApart(11, 14) << at(7, 17);
    QTest::newRow("a split task without resources keeps its pause") << false << twoDaysApart(11, 14) << at(7, 17);
    // Friday, then Monday: the pause is a weekend, no split.
    QTest::newRow("no work over a weekend is no split") << true << twoDaysApart(8, 11) << at(5, 17);
}

void TestScheduler::shapedAssignments()
{
    QFETCH(bool, named);
    QFETCH(FieldValues, assignment);
    QFETCH(QDateTime, finish);
    Task worked = task(1, QStringLiteral("Worked"), 2);
    worked.start = at(11, 8);
    // The task was saved spanning its assignment.
    worked.finish = assignment.contains("Finish") ? QDateTime::fromString(assignment.value("Finish"), Qt::ISODate)
                                                  : at(12, 17);
    if (named)
        worked.assignments << Assignment{1, 1.0, 2 * 480.0, 1, assignment};
    else
        worked.fields.appendGroup("Assignment", assignment);
    Project project = plan({worked});
    project.setCalendars({Calendar::standard(1), Calendar{5, QStringLiteral("Worker"), 1}});
    project.appendResource(Resource{1, 1, QStringLiteral("Worker"), 5});
    Scheduler::calculate(project);
    QCOMPARE(project.task(0).start, at(4, 8));
    QCOMPARE(project.task(0).finish, finish);
    // The assignment moved with its task: calculated again, nothing changes.
    const Project once = project;
    Scheduler::calculate(project);
    QCOMPARE(project, once);
}

void TestScheduler::progressResumesAfterPause_data()
{
    // Four days begun on Monday 4 March, a quarter done: the part done ends
    // on Monday evening.
    QTest::addColumn<QDateTime>("stop");
    QTest::addColumn<QDateTime>("resume");
    QTest::addColumn<QDateTime>("finish");
    QTest::newRow("no pause") << QDateTime() << QDateTime() << at(7, 17);
    QTest::newRow("a pause until Wednesday") << at(4, 17) << at(6, 8) << at(8, 17);
    QTest::newRow("a stop the progress no longer gives") << at(5, 12) << at(6, 8) << at(7, 17);
}

void TestScheduler::progressResumesAfterPause()
{
    QFETCH(QDateTime, stop);
    QFETCH(QDateTime, resume);
    QFETCH(QDateTime, finish);
    Task begun = task(1, QStringLiteral("Begun"), 4);
    begun.actualStart = at(4, 8);
    begun.percentComplete = 25;
    if (stop.isValid()) {
        begun.fields.append("Stop", xmlDate(stop));
        begun.fields.append("Resume", xmlDate(resume));
    }
    Project project = plan({begun});
    Scheduler::calculate(project);
    QCOMPARE(project.task(0).start, at(4, 8));
    QCOMPARE(project.task(0).finish, finish);
}

void TestScheduler::progressAndRollUpAsSaved_data()
{
    QTest::addColumn<QString>("file");
    for (const char *version : {"2003", "2007", "2010", "2013"})
        QTest::newRow(version) << QStringLiteral("/mpp/assignment-assignments/assignment-assignments-project%1-mspdi.xml")
                                      .arg(QLatin1String(version));
}

void TestScheduler::progressAndRollUpAsSaved()
{
    // Tasks begun, paused and resumed, as the desktop application saved
    // them: calculated, they keep their dates; put under one summary, it
    // rolls up what the file's project summary row holds.
    QFETCH(QString, file);
    const QString path = vantor::test::sharedDir() + file;
    if (vantor::test::sharedDir().isEmpty() || !QFile::exists(path))
        QSKIP("the shared plan files are not beside the project");
    QFile source(path);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray content = source.readAll();
    const Project saved = MspdiReader::read(content, path);
    QVERIFY(std::any_of(saved.tasks().begin(), saved.tasks().end(), [](const Task &entry) {
        return entry.actualStart.isValid() && !entry.actualFinish.isValid() && entry.percentComplete > 0;
    }));

    // The project summary row, the first task of the file.
    const QString text = QString::fromUtf8(content);
    const qsizetype rowStart = text.indexOf(QLatin1String("<Task>"));
    const QString row = text.mid(rowStart, text.indexOf(QLatin1String("</Task>"), rowStart) - rowStart);
    QVERIFY(row.contains(QLatin1String("<UID>0</UID>")));
    auto rowValue = [&row](const QString &name) {
        const QRegularExpression element(QStringLiteral("<%1>([^<]*)</%1>").arg(name));
        return element.match(row).captured(1);
    };

    Project project = saved;
    Task summary = task(100, QStringLiteral("All"), 0);
    const QStringList rolled{QStringLiteral("Work"), QStringLiteral("ActualWork"), QStringLiteral("RemainingWork"),
                             QStringLiteral("ActualDuration"), QStringLiteral("RemainingDuration")};
    for (const QString &name : rolled)
        summary.fields.append(name.toStdString(), QStringLiteral("PT0H0M0S"));
    for (int at = 0; at < project.taskCount(); ++at)
        ++project.taskAt(at).outlineLevel;
    project.insertTask(0, summary);
    project.updateSummaryFlags();
    Scheduler::calculate(project);

    for (const Task &want : saved.tasks()) {
        const Task &got = byUid(project, want.uid);
        QCOMPARE(got.start, want.start);
        QCOMPARE(got.finish, want.finish);
    }
    const Task &all = byUid(project, 100);
    QCOMPARE(all.percentComplete, rowValue(QStringLiteral("PercentComplete")).toInt());
    QCOMPARE(all.duration.minutes, XmlDuration::parse(rowValue(QStringLiteral("Duration")).toStdString()).value_or(-1));
    for (const QString &name : rolled) {
        if (!rowValue(name).isEmpty())
            QCOMPARE(XmlDuration::parse(all.fields.value(name.toStdString()).toStdString()),
                     XmlDuration::parse(rowValue(name).toStdString()));
    }
}

void TestScheduler::manualTasksDriveSuccessors()
{
    Task manual = task(1, QStringLiteral("Fixed by hand"), 1);
    manual.manual = true;
    manual.start = at(6, 8);
    manual.finish = at(7, 17);
    Task successor = task(2, QStringLiteral("After it"), 1);
    successor.predecessors = {{1, LinkType::FinishToStart, 0, DurationUnit::Days}};
    Project project = plan({manual, successor});
    Scheduler::calculate(project);
    QCOMPARE(byUid(project, 1).start, at(6, 8));
    QCOMPARE(byUid(project, 1).finish, at(7, 17));
    QCOMPARE(byUid(project, 2).start, at(8, 8));
}

void TestScheduler::progressKeepsActualDates()
{
    // As in the desktop application's own file: a task begun before the
    // project's start keeps its actual start, the rest follows from it.
    Task begun = task(1, QStringLiteral("Begun"), 10);
    begun.actualStart = QDateTime(QDate(2024, 2, 26), QTime(8, 0));
    begun.percentComplete = 25;
    Project project = plan({begun});
    Scheduler::calculate(project);
    QCOMPARE(byUid(project, 1).start, QDateTime(QDate(2024, 2, 26), QTime(8, 0)));
    QCOMPARE(byUid(project, 1).finish, at(8, 17));
}

void TestScheduler::summariesSpanChildren()
{
    Task phase = task(1, QStringLiteral("Phase"), 0);
    Task first = task(2, QStringLiteral("First"), 1, 2);
    first.percentComplete = 100;
    Task second = task(3, QStringLiteral("Second"), 3, 2);
    second.predecessors = {{2, LinkType::FinishToStart, 0, DurationUnit::Days}};
    Task after = task(4, QStringLiteral("After the phase"), 0);
    after.predecessors = {{1, LinkType::FinishToStart, 0, DurationUnit::Days}};
    Task linkedPhase = task(5, QStringLiteral("Linked phase"), 0);
    linkedPhase.predecessors = {{1, LinkType::StartToStart, 480, DurationUnit::Days}};
    Task inside = task(6, QStringLiteral("Inside"), 1, 2);
    Project project = plan({phase, first, second, after, linkedPhase, inside});
    Scheduler::calculate(project);
    QCOMPARE(byUid(project, 1).start, at(4, 8));
    QCOMPARE(byUid(project, 1).finish, at(7, 17));
    // It lasts the working time it spans, and is done as far as its
    // children's durations are: one day of four.
    QCOMPARE(byUid(project, 1).duration.minutes, 4 * 480.0);
    QCOMPARE(byUid(project, 1).percentComplete, 25);
    // A milestone after the phase sits at its finish.
    QCOMPARE(byUid(project, 4).start, at(7, 17));
    // A link to a summary holds for its children.
    QCOMPARE(byUid(project, 6).start, at(5, 8));
    QCOMPARE(byUid(project, 5).start, at(5, 8));
}

void TestScheduler::slackAndCriticalPath()
{
    Task longer = task(1, QStringLiteral("Long"), 5);
    Task shorter = task(2, QStringLiteral("Short"), 2);
    Task end = task(3, QStringLiteral("End"), 1);
    end.predecessors = {{1, LinkType::FinishToStart, 0, DurationUnit::Days}, {2, LinkType::FinishToStart, 0, DurationUnit::Days}};
    Project project = plan({longer, shorter, end});
    Scheduler::calculate(project);
    QVERIFY(byUid(project, 1).critical);
    QVERIFY(byUid(project, 3).critical);
    QVERIFY(!byUid(project, 2).critical);
    QCOMPARE(byUid(project, 2).totalSlack, 3 * 480.0);
    QCOMPARE(byUid(project, 2).freeSlack, 3 * 480.0);
    QCOMPARE(byUid(project, 2).lateStart, at(7, 8));
    QCOMPARE(byUid(project, 2).lateFinish, at(8, 17));
    QCOMPARE(byUid(project, 2).earlyFinish, at(5, 17));
    QCOMPARE(byUid(project, 1).totalSlack, 0.0);
}

void TestScheduler::scheduledFromFinish()
{
    // A plan that must end on Friday 8 March at 17:00: every task finishes
    // as late as that allows, and the project's start follows from them.
    const QByteArray xml = "<?xml version=\"1.0\"?><Project xmlns=\"http://schemas.microsoft.com/project\">"
                           "<ScheduleFromStart>0</ScheduleFromStart>"
                           "<StartDate>2024-02-01T08:00:00</StartDate><FinishDate>2024-03-08T17:00:00</FinishDate>"
                           "<Tasks>"
                           "<Task><UID>1</UID><ID>1</ID><Name>A</Name><Duration>PT16H0M0S</Duration></Task>"
                           "<Task><UID>2</UID><ID>2</ID><Name>B</Name><Duration>PT8H0M0S</Duration>"
                           "<PredecessorLink><PredecessorUID>1</PredecessorUID><Type>1</Type></PredecessorLink></Task>"
                           "<Task><UID>3</UID><ID>3</ID><Name>C</Name><Duration>PT8H0M0S</Duration></Task>"
                           "</Tasks></Project>";
    Project project = MspdiReader::read(xml, QStringLiteral("from-finish.xml"));
    QVERIFY(!project.scheduleFromStart());
    Scheduler::calculate(project);
    QCOMPARE(byUid(project, 2).start, at(8, 8));
    QCOMPARE(byUid(project, 2).finish, at(8, 17));
    QCOMPARE(byUid(project, 1).start, at(6, 8));
    QCOMPARE(byUid(project, 1).finish, at(7, 17));
    QCOMPARE(byUid(project, 3).start, at(8, 8));
    // The early dates run from the earliest late start: C could start two
    // days sooner, so it has two days of slack; the chain A-B has none.
    QCOMPARE(byUid(project, 3).earlyStart, at(6, 8));
    QCOMPARE(byUid(project, 3).totalSlack, 2 * 480.0);
    QVERIFY(byUid(project, 1).critical);
    QVERIFY(!byUid(project, 3).critical);
}

void TestScheduler::conflictsBeforeCalculating()
{
    Task first = task(1, QStringLiteral("First"), 1);
    first.start = at(4, 8);
    first.finish = at(6, 17);
    Task early = task(2, QStringLiteral("Too early"), 1);
    early.start = at(5, 8);
    early.finish = at(5, 17);
    early.predecessors = {{1, LinkType::FinishToStart, 0, DurationUnit::Days}};
    Task fine = task(3, QStringLiteral("Fine"), 1);
    fine.start = at(7, 8);
    fine.finish = at(7, 17);
    fine.predecessors = {{1, LinkType::FinishToStart, 0, DurationUnit::Days}};
    Task late = task(4, QStringLiteral("Too late"), 1);
    late.start = at(7, 8);
    late.finish = at(7, 17);
    late.constraintType = ConstraintType::FinishNoLaterThan;
    late.constraintDate = at(6, 17);
    // Starts when its predecessor finishes, at the end of a working day: its
    // work begins the next morning.
    Task atPause = task(5, QStringLiteral("At the pause"), 1);
    atPause.start = at(6, 17);
    atPause.finish = at(7, 17);
    atPause.predecessors = {{1, LinkType::FinishToStart, 0, DurationUnit::Days}};
    const Project project = plan({first, early, fine, late, atPause});
    const QHash<int, QString> conflicts = Scheduler::conflicts(project);
    QCOMPARE(conflicts.size(), 2);
    QVERIFY2(conflicts.value(2).contains(QLatin1String("predecessor 1 (First)")), qPrintable(conflicts.value(2)));
    QVERIFY2(conflicts.value(4).contains(QLatin1String("Finish No Later Than")), qPrintable(conflicts.value(4)));
}

void TestScheduler::badInput_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("named");
    QTest::newRow("link loop") << "loop" << "form a loop" << QStringList{"2 (B)", "3 (C)", "4 (D)"};
    QTest::newRow("loop through a summary") << "summary loop" << "form a loop" << QStringList();
    QTest::newRow("calendar without working time") << "no work" << "has no working time at all" << QStringList();
    QTest::newRow("working time only on one day") << "one day" << "no working time within 20 years" << QStringList();
    // Each task and the last lag as long as a plan allows: about 1,700
    // years apiece, so D, the first to leave the range, would end near 10600.
    QTest::newRow("past the last day") << "past" << "after 9999-12-31, the last day a plan may hold"
                                       << QStringList{"task 4 (UID 4) \"D\""};
    // Back from a finish in the year 3000, A (the first row of the three
    // that leave the range) would start long before year 1.
    QTest::newRow("before the first day") << "before" << "before 0001-01-01, the first day a plan may hold"
                                          << QStringList{"task 1 (UID 1) \"A\""};
}

void TestScheduler::badInput()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(QStringList, named);
    Task a = task(1, QStringLiteral("A"), 1);
    Task b = task(2, QStringLiteral("B"), 1);
    Task c = task(3, QStringLiteral("C"), 1);
    Task d = task(4, QStringLiteral("D"), 1);
    if (fault == QLatin1String("past") || fault == QLatin1String("before")) {
        for (Task *entry : {&a, &b, &c, &d})
            entry->duration.minutes = DurationValue::MaxMinutes;
        b.predecessors = {{1, LinkType::FinishToStart, 0, DurationUnit::Days}};
        c.predecessors = {{2, LinkType::FinishToStart, 0, DurationUnit::Days}};
        d.predecessors = {{3, LinkType::FinishToStart, fault == QLatin1String("past") ? DurationValue::MaxMinutes : 0,
                           DurationUnit::Days}};
    }
    if (fault == QLatin1String("loop")) {
        b.predecessors = {{4, LinkType::StartToStart, 0, DurationUnit::Days}};
        c.predecessors = {{2, LinkType::FinishToStart, 0, DurationUnit::Days}};
        d.predecessors = {{3, LinkType::FinishToFinish, 0, DurationUnit::Days}, {1, LinkType::FinishToStart, 0, DurationUnit::Days}};
    } else if (fault == QLatin1String("summary loop")) {
        b.outlineLevel = 2; // A is B's summary; B drives A.
        a.predecessors = {{2, LinkType::FinishToStart, 0, DurationUnit::Days}};
    } else if (fault == QLatin1String("one day")) {
        c.predecessors = {{2, LinkType::FinishToStart, 0, DurationUnit::Days}};
    }
    Project project = plan({a, b, c, d});
    if (fault == QLatin1String("before")) {
        project.setScheduleFromStart(false);
        project.setFinish(QDateTime(QDate(3000, 1, 1), QTime(17, 0)));
    }
    Calendar calendar = Calendar::standard(1);
    if (fault == QLatin1String("no work") || fault == QLatin1String("one day")) {
        for (CalendarDay &day : calendar.days)
            day = CalendarDay::nonWorking();
    }
    if (fault == QLatin1String("one day"))
        calendar.exceptions << CalendarException{QStringLiteral("Open day"), QDate(2024, 3, 4), QDate(2024, 3, 4), true, {{480, 960}}};
    project.setCalendars({calendar});
    const Project before = project;
    try {
        Scheduler::calculate(project);
        QFAIL("calculated a plan that cannot be");
    } catch (const vantor::Failure &failure) {
        QVERIFY2(failure.description().contains(message), qPrintable(failure.description()));
        for (const QString &name : std::as_const(named))
            QVERIFY2(failure.description().contains(name), qPrintable(failure.description()));
        // The message names the tasks of the loop, and only those.
        if (fault == QLatin1String("loop"))
            QVERIFY(!failure.description().contains(QLatin1String("1 (A)")));
    }
    QCOMPARE(project, before);
    // The table's conflict marks still work on such a plan: in a loop, a
    // task that starts before its predecessor finishes is marked; without
    // working time nothing can be said.
    if (fault == QLatin1String("loop"))
        project.taskAt(2).start = project.taskAt(2).finish = QDateTime(QDate(2029, 12, 31), QTime(8, 0));
    const QHash<int, QString> marks = Scheduler::conflicts(project);
    if (fault == QLatin1String("loop")) {
        QVERIFY2(marks.value(3).contains(QLatin1String("predecessor 2 (B)")), qPrintable(marks.value(3)));
        QVERIFY(!marks.contains(1));
    } else if (fault == QLatin1String("no work")) {
        QCOMPARE(marks, (QHash<int, QString>()));
    }
}

void TestScheduler::fieldsThatFollowOthers()
{
    Task entry = task(1, QStringLiteral("Go/no-go decision"), 1);
    entry.start = at(4, 8);
    entry.finish = at(4, 17);
    const double previous = entry.duration.minutes;
    entry.duration.minutes = 0;
    TaskRules::durationChanged(entry, previous);
    QVERIFY(entry.milestone);
    entry.milestone = false; // set otherwise by hand: it stays so
    TaskRules::durationChanged(entry, 0);
    QVERIFY(!entry.milestone);
    entry.duration.minutes = 480;
    entry.milestone = true;
    TaskRules::durationChanged(entry, 0);
    QVERIFY(!entry.milestone);

    entry.constraintType = ConstraintType::FinishNoLaterThan;
    TaskRules::constraintTypeChanged(entry);
    QCOMPARE(entry.constraintDate, at(4, 17));
    entry.constraintDate = {};
    entry.constraintType = ConstraintType::StartNoEarlierThan;
    TaskRules::constraintTypeChanged(entry);
    QCOMPARE(entry.constraintDate, at(4, 8));
    entry.constraintType = ConstraintType::MustFinishOn;
    TaskRules::constraintTypeChanged(entry);
    QCOMPARE(entry.constraintDate, at(4, 8)); // a date it has stays
}

QTEST_GUILESS_MAIN(TestScheduler)
#include "test_scheduler.moc"
