// The calendars of plans from other programs: each real file's project
// calendar has the week and the days off the file states, planhost
// --save-as writes them to Project XML and a reading of that keeps them,
// and bad calendar data is refused naming the file and the place.
#include "mspdireader.h"
#include "planfileerror.h"
#include "planfilereader.h"
#include "testsupport.h"
#include "xerreader.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace planhost;

namespace {

QString othersDir()
{
    const QString shared = vantor::test::sharedDir();
    return shared.isEmpty() || !QFileInfo(shared + QStringLiteral("/others")).isDir() ? QString()
                                                                                       : shared + QStringLiteral("/others");
}

QString clock(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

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
    static const char *const names[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
    QStringList days;
    for (int day = 0; day < 7; ++day) {
        const CalendarDay &entry = week[day];
        const QString what = entry.kind == CalendarDay::Kind::Inherited ? QStringLiteral("base")
                             : entry.kind == CalendarDay::Kind::NonWorking ? QStringLiteral("off")
                                                                           : periodsText(entry.periods);
        days << QString::fromLatin1(names[day]) + u' ' + what;
    }
    return days.join(QStringLiteral(", "));
}

const QString FiveDays = QStringLiteral("Su off, Mo 8:00-12:00,13:00-17:00, Tu 8:00-12:00,13:00-17:00, We 8:00-12:00,13:00-17:00, "
                                        "Th 8:00-12:00,13:00-17:00, Fr 8:00-12:00,13:00-17:00, Sa off");

// An exception of the calendar that covers the date, or nullptr.
const CalendarException *exceptionOn(const Calendar &calendar, const QDate &date)
{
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

} // namespace

class TestOtherCalendars : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void projectCalendarAsTheFileStatesIt_data();
    void projectCalendarAsTheFileStatesIt();
    void saveAsKeepsTheCalendars_data();
    void saveAsKeepsTheCalendars();
    void xerCalendarData_data();
    void xerCalendarData();
};

void TestOtherCalendars::initTestCase()
{
    if (othersDir().isEmpty())
        QSKIP("The other programs' plan files (../shared/others) are not beside the project.");
}

void TestOtherCalendars::projectCalendarAsTheFileStatesIt_data()
{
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
}

void TestOtherCalendars::projectCalendarAsTheFileStatesIt()
{
    QFETCH(QString, file);
    QFETCH(QString, calendar);
    QFETCH(QString, week);
    QFETCH(QDate, dayOff);
    QFETCH(QDate, workingDay);
    const Project project = PlanFileReader::read(othersDir() + u'/' + file);
    QVERIFY2(!project.calendars().isEmpty(), qPrintable(file));
    const Calendar own = project.projectCalendar();
    QCOMPARE(own.name, calendar);
    QCOMPARE(weekText(own.days), week);
    if (dayOff.isValid()) {
        const CalendarException *off = exceptionOn(own, dayOff);
        QVERIFY2(off, qPrintable(dayOff.toString(Qt::ISODate)));
        QVERIFY(!off->working);
    }
    QVERIFY2(!exceptionOn(own, workingDay), qPrintable(workingDay.toString(Qt::ISODate)));
    // Every calendar a task or a resource names is in the plan.
    for (const Task &task : project.tasks())
        QVERIFY(task.calendarUid == -1 || project.calendarByUid(task.calendarUid));
    for (const Resource &resource : project.resources())
        QVERIFY(resource.calendarUid == -1 || project.calendarByUid(resource.calendarUid));
}

void TestOtherCalendars::saveAsKeepsTheCalendars_data()
{
    projectCalendarAsTheFileStatesIt_data();
}

void TestOtherCalendars::saveAsKeepsTheCalendars()
{
    QFETCH(QString, file);
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString saved = temporary.filePath(QStringLiteral("saved.xml"));
    QProcess process;
    process.start(vantor::test::planhostProgram(), {QStringLiteral("--save-as"), saved, othersDir() + u'/' + file});
    QVERIFY2(process.waitForFinished(60000), "planhost did not finish");
    QVERIFY2(process.exitCode() == 0, qPrintable(QString::fromUtf8(process.readAllStandardError())));
    const Project read = PlanFileReader::read(othersDir() + u'/' + file);
    const Project again = PlanFileReader::read(saved);
    QCOMPARE(again.calendars().size(), read.calendars().size());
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
    QCOMPARE(again.projectCalendar().uid, read.projectCalendar().uid);
    QCOMPARE(again.taskCount(), read.taskCount());
    for (int row = 0; row < read.taskCount(); ++row)
        QCOMPARE(again.task(row).calendarUid, read.task(row).calendarUid);
    QCOMPARE(again.resources(), read.resources());
}

void TestOtherCalendars::xerCalendarData_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("week");     // empty when refused
    QTest::addColumn<QString>("problem");  // part of the message when refused
    QTest::addColumn<QString>("exception"); // working time on 2023-03-15 (day 45000), if any
    const QByteArray days = "(0||1()())(0||2()((0||0(s|08:00|f|12:00)())))";
    QTest::newRow("week and a working exception")
        << "(0||CalendarData()((0||DaysOfWeek()(" + days + "))(0||Exceptions()((0||0(d|45000)((0||0(s|9:00|f|00:00)())))))))"
        << QStringLiteral("Su off, Mo 8:00-12:00, Tu off, We off, Th off, Fr off, Sa off") << QString()
        << QStringLiteral("9:00-24:00");
    QTest::newRow("no data: the standard week") << QByteArray() << FiveDays << QString() << QString();
    QTest::newRow("ends before it starts")
        << QByteArray("(0||CalendarData()((0||DaysOfWeek()((0||2()((0||0(s|12:00|f|08:00)())))))))") << QString()
        << QStringLiteral("ends (08:00) before it starts (12:00)") << QString();
    QTest::newRow("no time of day")
        << QByteArray("(0||CalendarData()((0||DaysOfWeek()((0||2()((0||0(s|25:00|f|26:00)())))))))") << QString()
        << QStringLiteral("no time of day") << QString();
    QTest::newRow("day that does not exist")
        << QByteArray("(0||CalendarData()((0||Exceptions()((0||0(d|-3)())))))") << QString() << QStringLiteral("no day number") << QString();
    QTest::newRow("cut short") << "(0||CalendarData()((0||DaysOfWeek()(" + days << QString() << QStringLiteral("expected") << QString();
    QTest::newRow("nested without end") << QByteArray(100000, '(') << QString() << QStringLiteral("cannot be read") << QString();
}

void TestOtherCalendars::xerCalendarData()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, week);
    QFETCH(QString, problem);
    QFETCH(QString, exception);
    try {
        const Project project = XerReader::read(xer(data), QStringLiteral("calendar.xer"));
        QVERIFY2(!week.isEmpty(), "bad calendar data was read");
        QCOMPARE(weekText(project.projectCalendar().days), week);
        QCOMPARE(project.task(0).calendarUid, -1); // the project's own
        const CalendarException *found = exceptionOn(project.projectCalendar(), QDate(2023, 3, 15));
        QCOMPARE(found ? periodsText(found->periods) : QString(), exception);
    } catch (const PlanFileError &error) {
        QVERIFY2(week.isEmpty(), qPrintable(error.description()));
        QCOMPARE(error.fileName(), QStringLiteral("calendar.xer"));
        QCOMPARE(error.place(), QStringLiteral("line 7"));
        QVERIFY2(error.reason().contains(problem), qPrintable(error.reason()));
    }
}

QTEST_GUILESS_MAIN(TestOtherCalendars)
#include "test_othercalendars.moc"
