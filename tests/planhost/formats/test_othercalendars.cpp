// The calendars of plans from other programs: each real file's project
// calendar has the week and the days off the file states, planhost
// --save-as writes them to Project XML and a reading of that keeps them;
// small files of each format show derived calendars, resources' and tasks'
// calendars, and bad calendar data refused naming the file and the place.
#include "planfileerror.h"
#include "planfilereader.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace planhost;
using vantor::test::othersDir;

namespace {

// Formats minutes from midnight as H:MM with the hour unpadded: 450 gives "7:30", 780 gives
// "13:00" and 1440 gives "24:00".
QString clock(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Joins the periods as from-to pairs separated by commas, so {480, 720} and {780, 1020} give
// "8:00-12:00,13:00-17:00"; an empty list gives an empty string.
QString periodsText(const QList<WorkingPeriod> &periods)
{
    QStringList parts;
    for (const WorkingPeriod &period : periods)
        parts << clock(period.from) + u'-' + clock(period.to);
    return parts.join(u',');
}

// "Su off, Mo 8:00-12:00,13:00-17:00, ...", inherited days as "base".
QString weekText(const CalendarWeek &week)
{
    // Index 0 is Sunday and 6 is Saturday, the order in which the expected texts read
    // CalendarWeek's entries.
    static const char *const names[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    QStringList days;
    for (int day = 0; day < 7; ++day) {
        const CalendarDay &entry = week[day];
        // A day inherited from a base calendar prints "base", a non-working day prints "off", and
        // any other day prints its periods.
        const QString what = entry.kind == CalendarDay::Kind::Inherited ? QStringLiteral("base")
                             : entry.kind == CalendarDay::Kind::NonWorking ? QStringLiteral("off")
                                                                           : periodsText(entry.periods);
        days << QString::fromLatin1(names[day]) + u' ' + what;
    }
    return days.join(QStringLiteral(", "));
}

// The expected week when Monday to Friday work 8:00-12:00 and 13:00-17:00 and the weekend is off.
const QString FiveDays = QStringLiteral("Su off, Mo 8:00-12:00,13:00-17:00, Tu 8:00-12:00,13:00-17:00, We 8:00-12:00,13:00-17:00, "
                                        "Th 8:00-12:00,13:00-17:00, Fr 8:00-12:00,13:00-17:00, Sa off");

// An exception of the calendar that covers the date, or nullptr.
const CalendarException *exceptionOn(const Calendar &calendar, const QDate &date)
{
    // Returns the first exception in list order whose from-to range includes the date. The pointer
    // points into the calendar, so that calendar must outlive its use.
    for (const CalendarException &exception : calendar.exceptions) {
        if (exception.from <= date && date <= exception.to)
            return &exception;
    }
    return nullptr;
}

QByteArray xer(const QByteArray &calendarData)
{
    return "ERMHDR\t19.12\t2024-03-01\tProject\tadmin\n"
           "%T\tPROJECT\n%F\tproj_id\tproj_short_name\tclndr_id\n%R\t1\tP\t7\n"
           "%T\tCALENDAR\n%F\tclndr_id\tdefault_flag\tclndr_name\tbase_clndr_id\tclndr_data\n"
           "%R\t7\tY\tWeek\t\t"
           + calendarData
           + "\n%T\tTASK\n%F\ttask_id\tproj_id\twbs_id\ttask_name\tclndr_id\n%R\t1\t1\t\tA\t7\n%E\n";
}

// A GanttProject file with the given week and dates in its calendars.
QByteArray gan(const QByteArray &week, const QByteArray &dates)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<project name=\"P\" version=\"3.2\" view-date=\"2024-01-01\">\n"
           "<calendars><day-types><day-type id=\"0\"/><day-type id=\"1\"/>\n"
           + week + "\n</day-types>\n" + dates
           + "\n</calendars>\n<tasks><task id=\"1\" name=\"A\" start=\"2024-05-27\" duration=\"2\"/></tasks>\n</project>\n";
}

// A Planner file with the given calendars; the project's is calendar 1, the
// resource's calendar 2.
QByteArray planner(const QByteArray &calendars)
{
    return "<?xml version=\"1.0\"?>\n"
           "<project name=\"P\" project-start=\"20240527T000000Z\" mrproject-version=\"2\" calendar=\"1\">\n"
           "<calendars><day-types><day-type id=\"0\" name=\"Working\"/><day-type id=\"1\" name=\"Nonworking\"/>"
           "<day-type id=\"2\" name=\"Use base\"/><day-type id=\"3\" name=\"Short day\"/></day-types>\n"
           + calendars
           + "\n</calendars>\n<tasks><task id=\"1\" name=\"A\" start=\"20240527T080000Z\" end=\"20240528T170000Z\" "
             "work=\"57600\" type=\"normal\" scheduling=\"fixed-work\"/></tasks>\n"
             "<resources><resource id=\"1\" name=\"R\" type=\"1\" units=\"0\" calendar=\"2\"/></resources>\n</project>\n";
}

// Uses day type 0 (Working) from Monday to Friday and type 1 (Nonworking) at the weekend, by the
// day types that planner() declares.
const QByteArray PlannerWeek = "<default-week mon=\"0\" tue=\"0\" wed=\"0\" thu=\"0\" fri=\"0\" sat=\"1\" sun=\"1\"/>";

// A plain Calligra Plan document with the given calendars; its resource
// works on the calendar with id "part".
QByteArray calligraPlan(const QByteArray &calendars)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plan>\n"
           "<plan version=\"0.7.0\" mime=\"application/x-vnd.kde.plan\">\n <project name=\"P\" id=\"p\">\n<calendars>\n"
           + calendars
           + "\n</calendars>\n<resources><resource id=\"r\" name=\"R\" calendar-id=\"part\"/></resources>\n"
             "<tasks><task id=\"a\" name=\"A\"/></tasks>\n </project>\n</plan>\n";
}

// Writes day-numbers 0 to 4 as state 2, each with one interval of the given start and a length in
// milliseconds, and day-numbers 5 and 6 as state 1. The expected weeks show that day-number 0 is
// Monday and state 1 is off, so a start of "08:00:00" with a length of 28800000 (8 hours) gives
// Monday to Friday 8:00-16:00.
QByteArray calligraWeek(const QByteArray &start, const QByteArray &length)
{
    QByteArray week;
    for (int day = 0; day < 5; ++day)
        week += "<weekday day-number=\"" + QByteArray::number(day) + "\" state=\"2\"><time-interval start=\"" + start
                + "\" length=\"" + length + "\"/></weekday>";
    return week + "<weekday day-number=\"5\" state=\"1\"/><weekday day-number=\"6\" state=\"1\"/>";
}

} // namespace

class TestOtherCalendars : public QObject
{
    Q_OBJECT

private slots:
    void projectCalendarAsTheFileStatesIt_data();
    void projectCalendarAsTheFileStatesIt();
    void saveAsKeepsTheCalendars_data();
    void saveAsKeepsTheCalendars();
    void calendarData_data();
    void calendarData();
    void derivedCalendars_data();
    void derivedCalendars();
};

void TestOtherCalendars::projectCalendarAsTheFileStatesIt_data()
{
    // The rows read real files from othersDir(); a dayOff of QDate() skips the holiday check.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("calendar");
    QTest::addColumn<QString>("week");
    QTest::addColumn<QDate>("dayOff");    // an exception that is a day off
    QTest::addColumn<QDate>("workingDay"); // a week day no exception touches
    // P6: exception day 43650 is 2019-07-04, 44190 is 2020-12-25.
    QTest::newRow("PredecessorCalendar.xer")
        << "PredecessorCalendar.xer" << "5 Day" << FiveDays << QDate(2019, 7, 4) << QDate(2019, 7, 3);
    QTest::newRow("TwentyFourHourCalendar.xer")
        << "TwentyFourHourCalendar.xer" << "5 Day" << FiveDays << QDate(2020, 12, 25) << QDate(2020, 12, 23);
    // No PROJECT clndr_id: the calendar P6 marks as default.
    QTest::newRow("resource-rates-test.xer")
        << "resource-rates-test.xer" << "Standard 5 Day Workweek" << FiveDays << QDate() << QDate(2000, 4, 26);
    // Planner: Saturday and Sunday off, 8:00-12:00 and 13:00-17:00 on day type 0.
    QTest::newRow("kitchen.planner") << "kitchen.planner" << "Default" << FiveDays << QDate() << QDate(2004, 1, 6);
    QTest::newRow("sample-1.planner") << "sample-1.planner" << "Default" << FiveDays << QDate() << QDate(2004, 7, 1);
    // Calligra Plan: Saturday and Sunday off, one interval of 8 hours on the other days.
    const QString eightToFour = QStringLiteral("Su off, Mo 8:00-16:00, Tu 8:00-16:00, We 8:00-16:00, Th 8:00-16:00, Fr 8:00-16:00, Sa off");
    QTest::newRow("test1.plan") << "test1.plan" << "Base" << eightToFour << QDate() << QDate(2011, 9, 16);
    QTest::newRow("startnotearlier.plan")
        << "startnotearlier.plan" << "Base"
        << QStringLiteral("Su off, Mo 4:00-12:00, Tu 4:00-12:00, We 4:00-12:00, Th 4:00-12:00, Fr 4:00-12:00, Sa off") << QDate()
        << QDate(2011, 9, 19);
    QTest::newRow("Project 1.plan") << "Project 1.plan" << "Base" << eightToFour << QDate() << QDate(2022, 5, 17);
    QTest::newRow("Workpackage_v07.plan") << "Workpackage_v07.plan" << "Base" << eightToFour << QDate() << QDate(2022, 3, 24);
    // GanttProject: Saturday and Sunday are weekends, 2006-02-14 a holiday.
    QTest::newRow("HouseBuildingSample.gan")
        << "HouseBuildingSample.gan" << "default" << FiveDays << QDate(2006, 2, 14) << QDate(2006, 2, 13);
}

void TestOtherCalendars::projectCalendarAsTheFileStatesIt()
{
    QFETCH(QString, file);
    QFETCH(QString, calendar);
    QFETCH(QString, week);
    QFETCH(QDate, dayOff);
    QFETCH(QDate, workingDay);
    // The real files sit beside the project; when they are absent the test is skipped rather than
    // failed.
    if (othersDir().isEmpty())
        QSKIP("The other programs' plan files (../shared/others) are not beside the project.");
    const Project project = PlanFileReader::read(othersDir() + u'/' + file);
    QVERIFY2(!project.calendars().isEmpty(), qPrintable(file));
    // A copy, so the pointers that exceptionOn returns stay valid while they are checked.
    const Calendar own = project.projectCalendar();
    QCOMPARE(own.name, calendar);
    QCOMPARE(weekText(own.days), week);
    if (dayOff.isValid()) {
        const CalendarException *off = exceptionOn(own, dayOff);
        QVERIFY2(off, qPrintable(dayOff.toString(Qt::ISODate)));
        QVERIFY(!off->working);
    }
    // workingDay must be covered by no exception at all, whether off or working.
    QVERIFY2(!exceptionOn(own, workingDay), qPrintable(workingDay.toString(Qt::ISODate)));
    // Every calendar a task or a resource names is in the plan.
    for (const Task &task : project.tasks())
        QVERIFY(task.calendarUid == -1 || project.calendarByUid(task.calendarUid));
    for (const Resource &resource : project.resources())
        QVERIFY(resource.calendarUid == -1 || project.calendarByUid(resource.calendarUid));
}

void TestOtherCalendars::saveAsKeepsTheCalendars_data()
{
    // Uses the same files as the test above, though this test fetches only the file column.
    projectCalendarAsTheFileStatesIt_data();
}

void TestOtherCalendars::saveAsKeepsTheCalendars()
{
    QFETCH(QString, file);
    if (othersDir().isEmpty())
        QSKIP("The other programs' plan files (../shared/others) are not beside the project.");
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString saved = temporary.filePath(QStringLiteral("saved.xml"));
    QProcess process;
    // Runs the built planhost program as a separate process, which converts the file to XML in the
    // temporary folder.
    process.start(vantor::test::planhostProgram(), {QStringLiteral("--save-as"), saved, othersDir() + u'/' + file});
    // Waits up to 60 seconds; a nonzero exit code fails the test with the program's error output.
    QVERIFY2(process.waitForFinished(60000), "planhost did not finish");
    QVERIFY2(process.exitCode() == 0, qPrintable(QString::fromUtf8(process.readAllStandardError())));
    // Reads the original again here, so that both sides come from the same readers.
    const Project read = PlanFileReader::read(othersDir() + u'/' + file);
    const Project again = PlanFileReader::read(saved);
    QCOMPARE(again.calendars().size(), read.calendars().size());
    // The calendars must come back in the same order. Their fields are compared one by one before
    // full equality, so a failure names the first field that differs.
    for (qsizetype at = 0; at < read.calendars().size(); ++at) {
        const Calendar &want = read.calendars()[at];
        const Calendar &got = again.calendars()[at];
        QCOMPARE(got.uid, want.uid);
        QCOMPARE(got.name, want.name);
        QCOMPARE(got.baseUid, want.baseUid);
        QCOMPARE(weekText(got.days), weekText(want.days));
        QCOMPARE(got.exceptions.size(), want.exceptions.size());
        QVERIFY2(got == want, qPrintable(want.name));
    }
    // The project's calendar, and each task's calendar, must keep their UIDs through the save.
    QCOMPARE(again.projectCalendar().uid, read.projectCalendar().uid);
    QCOMPARE(again.taskCount(), read.taskCount());
    for (int row = 0; row < read.taskCount(); ++row)
        QCOMPARE(again.task(row).calendarUid, read.task(row).calendarUid);
    QCOMPARE(again.resources(), read.resources());
}

void TestOtherCalendars::calendarData_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("week");    // empty when refused
    QTest::addColumn<QDate>("date");      // a day an exception may cover
    QTest::addColumn<QString>("onDate");  // "off", its working periods, or empty for no exception
    QTest::addColumn<QString>("problem"); // part of the message when refused
    QTest::addColumn<int>("line");        // where the refusal points

    // Week data shared by several rows; by the first row's expected text, its entry 2 gives Monday
    // 8:00-12:00, and the days it leaves out come out off. In that row the exception's finish of
    // 00:00 after a 9:00 start is read as the day's end, giving 9:00-24:00. In the next row,
    // periods of 13:00-17:00, 8:00-14:00 and 6:00-7:00 are sorted, and the two that overlap join
    // into 8:00-17:00.
    const QByteArray days = "(0||1()())(0||2()((0||0(s|08:00|f|12:00)())))";
    // Day 45000 of P6's count is 2023-03-15.
    QTest::newRow("xer: week and a working exception")
        << "c.xer" << xer("(0||CalendarData()((0||DaysOfWeek()(" + days + "))(0||Exceptions()((0||0(d|45000)((0||0(s|9:00|f|00:00)())))))))")
        << QStringLiteral("Su off, Mo 8:00-12:00, Tu off, We off, Th off, Fr off, Sa off") << QDate(2023, 3, 15)
        << QStringLiteral("9:00-24:00") << QString() << 0;
    // Project XML keeps a day's periods in order and apart: overlapping ones join.
    QTest::newRow("xer: periods out of order and overlapping")
        << "c.xer" << xer("(0||CalendarData()((0||DaysOfWeek()((0||2()((0||0(s|13:00|f|17:00)())(0||1(s|08:00|f|14:00)())(0||2(s|06:00|f|07:00)())))))))")
        << QStringLiteral("Su off, Mo 6:00-7:00,8:00-17:00, Tu off, We off, Th off, Fr off, Sa off") << QDate(2023, 3, 15)
        << QString() << QString() << 0;
    // With empty calendar data the calendar gets the FiveDays week.
    QTest::newRow("xer: no data, the standard week")
        << "c.xer" << xer(QByteArray()) << FiveDays << QDate(2023, 3, 15) << QString() << QString() << 0;
    QTest::newRow("xer: ends before it starts")
        << "c.xer" << xer("(0||CalendarData()((0||DaysOfWeek()((0||2()((0||0(s|12:00|f|08:00)())))))))") << QString()
        << QDate() << QString() << QStringLiteral("Monday has a working period that ends (08:00) before it starts (12:00)") << 7;
    // 25:00 is past the end of the day, so it is no time of day.
    QTest::newRow("xer: no time of day")
        << "c.xer" << xer("(0||CalendarData()((0||DaysOfWeek()((0||2()((0||0(s|25:00|f|26:00)())))))))") << QString()
        << QDate() << QString() << QStringLiteral("no time of day") << 7;
    // A negative exception day number is refused.
    QTest::newRow("xer: a day that does not exist")
        << "c.xer" << xer("(0||CalendarData()((0||Exceptions()((0||0(d|-3)())))))") << QString() << QDate() << QString()
        << QStringLiteral("no day number") << 7;
    // The data stops before its closing brackets, so the reader's message says what it expected.
    QTest::newRow("xer: cut short")
        << "c.xer" << xer("(0||CalendarData()((0||DaysOfWeek()(" + days) << QString() << QDate() << QString()
        << QStringLiteral("expected") << 7;
    // 100000 opening brackets with no closing one are refused as unreadable.
    QTest::newRow("xer: nested without end")
        << "c.xer" << xer(QByteArray(100000, '(')) << QString() << QDate() << QString() << QStringLiteral("cannot be read") << 7;

    // Overriding day type 0 gives every working weekday 7:00-15:00. Day type 3 (Short day) gives
    // 9:00-12:00 on 2024-05-29, and type 1 makes 2024-05-30 a day off. Calendar 2, nested inside
    // calendar 1, is the resource's calendar.
    QTest::newRow("planner: own hours, a short day and a day off")
        << "c.planner"
        << planner("<calendar id=\"1\" name=\"Office\">" + PlannerWeek
                   + "<overridden-day-types><overridden-day-type id=\"0\"><interval start=\"0700\" end=\"1500\"/>"
                     "</overridden-day-type><overridden-day-type id=\"3\"><interval start=\"0900\" end=\"1200\"/>"
                     "</overridden-day-type></overridden-day-types>"
                     "<days><day date=\"20240529\" type=\"day-type\" id=\"3\"/><day date=\"20240530\" type=\"day-type\" id=\"1\"/></days>"
                     "<calendar id=\"2\" name=\"Part time\"><default-week mon=\"2\" tue=\"2\" wed=\"1\" thu=\"2\" fri=\"2\" sat=\"2\" sun=\"2\"/>"
                     "</calendar></calendar>")
        << QStringLiteral("Su off, Mo 7:00-15:00, Tu 7:00-15:00, We 7:00-15:00, Th 7:00-15:00, Fr 7:00-15:00, Sa off")
        << QDate(2024, 5, 29) << QStringLiteral("9:00-12:00") << QString() << 0;
    // An end of 0000 after a start of 1600 is read as midnight, giving 16:00-24:00. An interval
    // from 0000 to 0000 leaves the short day with no work, so 2024-05-29 comes out off.
    QTest::newRow("planner: working to midnight, written 0000")
        << "c.planner"
        << planner("<calendar id=\"1\" name=\"Office\">" + PlannerWeek
                   + "<overridden-day-types><overridden-day-type id=\"0\"><interval start=\"1600\" end=\"0000\"/>"
                     "</overridden-day-type><overridden-day-type id=\"3\"><interval start=\"0000\" end=\"0000\"/>"
                     "</overridden-day-type></overridden-day-types>"
                     "<days><day date=\"20240529\" type=\"day-type\" id=\"3\"/></days></calendar>")
        << QStringLiteral("Su off, Mo 16:00-24:00, Tu 16:00-24:00, We 16:00-24:00, Th 16:00-24:00, Fr 16:00-24:00, Sa off")
        << QDate(2024, 5, 29) << QStringLiteral("off") << QString() << 0;
    // No day types are overridden here, so working days keep 8:00-12:00 and 13:00-17:00.
    QTest::newRow("planner: a day off")
        << "c.planner" << planner("<calendar id=\"1\" name=\"Office\">" + PlannerWeek + "<days><day date=\"20240530\" type=\"day-type\" id=\"1\"/></days></calendar>")
        << FiveDays << QDate(2024, 5, 30) << QStringLiteral("off") << QString() << 0;
    QTest::newRow("planner: a day type that does not exist")
        << "c.planner" << planner("<calendar id=\"1\" name=\"Office\"><default-week mon=\"7\"/></calendar>") << QString()
        << QDate() << QString() << QStringLiteral("mon names day type 7") << 4;
    QTest::newRow("planner: ends before it starts")
        << "c.planner"
        << planner("<calendar id=\"1\" name=\"Office\"><overridden-day-types><overridden-day-type id=\"0\">"
                   "<interval start=\"1700\" end=\"0800\"/></overridden-day-type></overridden-day-types></calendar>")
        << QString() << QDate() << QString() << QStringLiteral("ends before it starts") << 4;
    QTest::newRow("planner: a date that does not exist")
        << "c.planner" << planner("<calendar id=\"1\" name=\"Office\"><days><day date=\"20230230\" type=\"day-type\" id=\"1\"/></days></calendar>")
        << QString() << QDate() << QString() << QStringLiteral("date") << 4;

    // A length of 27000000 ms is 7.5 hours, so a 7:30 start gives 7:30-15:00. The base calendar is
    // the project's through default="1"; "part" inherits from it with day-number 2 off and is the
    // resource's calendar.
    QTest::newRow("plan: own hours, a day off and a derived calendar")
        << "c.plan"
        << calligraPlan("<calendar id=\"base\" name=\"Office\" default=\"1\">" + calligraWeek("07:30:00", "27000000")
                        + "<day date=\"2024-05-29\" state=\"1\"/></calendar>"
                          "<calendar id=\"part\" name=\"Part time\" parent=\"base\"><weekday day-number=\"2\" state=\"1\"/></calendar>")
        << QStringLiteral("Su off, Mo 7:30-15:00, Tu 7:30-15:00, We 7:30-15:00, Th 7:30-15:00, Fr 7:30-15:00, Sa off")
        << QDate(2024, 5, 29) << QStringLiteral("off") << QString() << 0;
    // A dated day with state 2 on Saturday 2024-06-01 is a working exception: 7200000 ms from 9:00
    // gives 9:00-11:00, while the week keeps Saturday off.
    QTest::newRow("plan: a worked Saturday")
        << "c.plan"
        << calligraPlan("<calendar id=\"base\" name=\"Office\" default=\"1\">" + calligraWeek("08:00:00", "28800000")
                        + "<day date=\"2024-06-01\" state=\"2\"><time-interval start=\"09:00:00\" length=\"7200000\"/></day></calendar>")
        << QStringLiteral("Su off, Mo 8:00-16:00, Tu 8:00-16:00, We 8:00-16:00, Th 8:00-16:00, Fr 8:00-16:00, Sa off")
        << QDate(2024, 6, 1) << QStringLiteral("9:00-11:00") << QString() << 0;
    // A length of -3600000 ms makes each weekday end an hour before it starts.
    QTest::newRow("plan: ends before it starts")
        << "c.plan" << calligraPlan("<calendar id=\"base\" name=\"Office\">" + calligraWeek("08:00:00", "-3600000") + "</calendar>")
        << QString() << QDate() << QString() << QStringLiteral("ends before it starts") << 6;
    // State 5 is none of the day states the reader takes.
    QTest::newRow("plan: a day state that does not exist")
        << "c.plan" << calligraPlan("<calendar id=\"base\" name=\"Office\"><weekday day-number=\"0\" state=\"5\"/></calendar>")
        << QString() << QDate() << QString() << QStringLiteral("a day state") << 6;
    QTest::newRow("plan: a date that does not exist")
        << "c.plan" << calligraPlan("<calendar id=\"base\" name=\"Office\"><day date=\"2023-02-30\" state=\"1\"/></calendar>")
        << QString() << QDate() << QString() << QStringLiteral("a date such as") << 6;

    // Setting fri and sat to 1 makes Friday and Saturday the weekend, and the other days get the
    // standard hours. The holiday has an empty year, so it recurs and covers 25 December 2031.
    QTest::newRow("gan: weekends and a yearly holiday")
        << "c.gan" << gan("<default-week sun=\"0\" mon=\"0\" tue=\"0\" wed=\"0\" thu=\"0\" fri=\"1\" sat=\"1\"/>",
                          "<date year=\"\" month=\"12\" date=\"25\" type=\"HOLIDAY\"><![CDATA[Christmas]]></date>")
        << QStringLiteral("Su 8:00-12:00,13:00-17:00, Mo 8:00-12:00,13:00-17:00, Tu 8:00-12:00,13:00-17:00, "
                          "We 8:00-12:00,13:00-17:00, Th 8:00-12:00,13:00-17:00, Fr off, Sa off")
        << QDate(2031, 12, 25) << QStringLiteral("off") << QString() << 0;
    // A WORKING_DAY date on Saturday 2024-06-01 becomes a working exception with the standard
    // hours.
    QTest::newRow("gan: a dated working day")
        << "c.gan" << gan("<default-week sun=\"1\" mon=\"0\" tue=\"0\" wed=\"0\" thu=\"0\" fri=\"0\" sat=\"1\"/>",
                          "<date year=\"2024\" month=\"6\" date=\"1\" type=\"WORKING_DAY\"/>")
        << FiveDays << QDate(2024, 6, 1) << QStringLiteral("8:00-12:00,13:00-17:00") << QString() << 0;
    QTest::newRow("gan: a day type that does not exist")
        << "c.gan" << gan("<default-week sun=\"7\"/>", "") << QString() << QDate() << QString()
        << QStringLiteral("sun") << 4;
    QTest::newRow("gan: a date that does not exist")
        << "c.gan" << gan("", "<date year=\"2023\" month=\"2\" date=\"30\" type=\"HOLIDAY\"/>") << QString() << QDate()
        << QString() << QStringLiteral("a date that does not exist") << 6;
}

void TestOtherCalendars::calendarData()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, week);
    QFETCH(QDate, date);
    QFETCH(QString, onDate);
    QFETCH(QString, problem);
    QFETCH(int, line);
    vantor::test::TempTree tree;
    QVERIFY(tree.isValid());
    // Writes the content to a file of the given name in the temporary tree and returns its path,
    // which the error must name.
    const QString path = tree.file(name, content);
    try {
        const Project project = PlanFileReader::read(path);
        // Reaching this line in a row with an empty week means that bad data was read instead of
        // refused.
        QVERIFY2(!week.isEmpty(), "bad calendar data was read");
        const Calendar calendar = project.projectCalendar();
        QCOMPARE(weekText(calendar.days), week);
        const CalendarException *found = exceptionOn(calendar, date);
        // Turns the exception on the date into the onDate text: empty for none, "off", or its
        // periods.
        QCOMPARE(!found ? QString() : found->working ? periodsText(found->periods) : QStringLiteral("off"), onDate);
        // The project's calendar is every task's.
        for (const Task &task : project.tasks())
            QCOMPARE(task.calendarUid, -1);
    } catch (const PlanFileError &error) {
        // A refusal in a row that expects a week fails with the error's description.
        QVERIFY2(week.isEmpty(), qPrintable(error.description()));
        QCOMPARE(error.fileName(), path);
        // place() must begin with "line N", and reason() must contain the expected problem text.
        QVERIFY2(error.place().startsWith(QStringLiteral("line %1").arg(line)), qPrintable(error.description()));
        QVERIFY2(error.reason().contains(problem), qPrintable(error.description()));
    }
}

void TestOtherCalendars::derivedCalendars_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("taskCalendar"); // the first task's own calendar, if any
    // Each file has "Part time", derived from the project's calendar with
    // Wednesday off, and gives it to its resource R.
    const QByteArray xerPlan = "ERMHDR\t19.12\t2024-03-01\tProject\tadmin\n"
                               "%T\tPROJECT\n%F\tproj_id\tproj_short_name\tclndr_id\n%R\t1\tP\t7\n"
                               "%T\tCALENDAR\n%F\tclndr_id\tdefault_flag\tclndr_name\tbase_clndr_id\tproj_id\tclndr_data\n"
                               "%R\t7\tN\tWeek\t\t\t\n"
                               "%R\t8\tN\tPart time\t7\t\t(0||CalendarData()((0||DaysOfWeek()((0||4()())))))\n"
                               "%R\t9\tN\tOther project's\t\t2\t\n"
                               "%T\tTASK\n%F\ttask_id\tproj_id\twbs_id\ttask_name\tclndr_id\n%R\t1\t1\t\tA\t8\n"
                               "%T\tRSRC\n%F\trsrc_id\trsrc_name\tclndr_id\n%R\t1\tR\t8\n%E\n";
    // Calendar 9 belongs to project 2 and is not kept, so calendar 7 comes first and "Part time"
    // (8) second. In the data of "Part time", the entry numbered 4 with no periods is Wednesday
    // off, and the other days are inherited. Task A names calendar 8 itself.
    QTest::newRow("xer") << "d.xer" << xerPlan << "Part time";
    // Calendar 2, nested in calendar 1, takes day type 2 (Use base) on every day except Wednesday,
    // which takes type 1 (Nonworking). The task names no calendar.
    QTest::newRow("planner")
        << "d.planner"
        << planner("<calendar id=\"1\" name=\"Office\">" + PlannerWeek
                   + "<calendar id=\"2\" name=\"Part time\"><default-week mon=\"2\" tue=\"2\" wed=\"1\" thu=\"2\" fri=\"2\" sat=\"2\" sun=\"2\"/>"
                     "</calendar></calendar>")
        << QString();
    // "part" names "base" as its parent and turns day-number 2, Wednesday, off. The task names no
    // calendar.
    QTest::newRow("plan")
        << "d.plan"
        << calligraPlan("<calendar id=\"base\" name=\"Office\" default=\"1\">" + calligraWeek("08:00:00", "28800000")
                        + "</calendar><calendar id=\"part\" name=\"Part time\" parent=\"base\"><weekday day-number=\"2\" state=\"1\"/></calendar>")
        << QString();
}

void TestOtherCalendars::derivedCalendars()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, taskCalendar);
    vantor::test::TempTree tree;
    QVERIFY(tree.isValid());
    const QString path = tree.file(name, content);
    const Project project = PlanFileReader::read(path);
    // Exactly two calendars are expected: the base one and the derived one, in that order.
    QCOMPARE(project.calendars().size(), 2);
    const Calendar &base = project.calendars()[0];
    const Calendar &derived = project.calendars()[1];
    QCOMPARE(project.projectCalendar().uid, base.uid);
    QVERIFY(base.isBase());
    QCOMPARE(derived.name, QStringLiteral("Part time"));
    QCOMPARE(derived.baseUid, base.uid);
    // The derived calendar keeps only Wednesday as its own day, and every other day reads "base".
    QCOMPARE(weekText(derived.days), QStringLiteral("Su base, Mo base, Tu base, We off, Th base, Fr base, Sa base"));
    const Resource *resource = nullptr;
    // Finds resource R by its name rather than by its position.
    for (const Resource &each : project.resources()) {
        if (each.name == QLatin1String("R"))
            resource = &each;
    }
    QVERIFY(resource);
    QCOMPARE(resource->calendarUid, derived.uid);
    // The first task's own calendar; when none is found the name compared is empty, as the planner
    // and plan rows expect.
    const Calendar *own = project.calendarByUid(project.task(0).calendarUid);
    QCOMPARE(own ? own->name : QString(), taskCalendar);
}

QTEST_GUILESS_MAIN(TestOtherCalendars)
#include "test_othercalendars.moc"
