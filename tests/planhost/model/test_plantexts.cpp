// The text forms of durations, predecessors and resource names: what the task
// table shows and what automation assigns.
#include "durationtext.h"
#include "failure.h"
#include "predecessortext.h"
#include "resourcenamestext.h"

#include <QTest>

using namespace planhost;

// These declarations let QTest columns and QFETCH hold the three enum types, which travel through
// QVariant; without them the addColumn and QFETCH calls for these types do not compile.
Q_DECLARE_METATYPE(planhost::DurationUnit)
Q_DECLARE_METATYPE(planhost::DurationText::Style)
Q_DECLARE_METATYPE(planhost::LinkType)

class TestPlanTexts : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs each slot ending in _data with the slot of the same name without the suffix,
    // and runs that slot once for each row the data slot adds.
    void durationFormat_data();
    void durationFormat();
    void durationParse_data();
    void durationParse();
    void durationParseRefuses_data();
    void durationParseRefuses();
    // durationRoundTrip has no data slot; it loops over its own cases.
    void durationRoundTrip();

    void predecessorFormat();
    void predecessorParse_data();
    void predecessorParse();
    void predecessorParseRefuses_data();
    void predecessorParseRefuses();

    void resourceNames_data();
    void resourceNames();
    void resourceNamesRefuses_data();
    void resourceNamesRefuses();
};

// Rows give the stored minutes, display unit, estimate flag, working minutes per day, style and
// expected text. Working units scale by minutesPerDay: with 450-minute days, 4500 minutes show as
// 4500 / 450 = 10d. Elapsed units ignore it: 1440 minutes is one elapsed day, and 30 × 1440 =
// 43200 is one elapsed month.
void TestPlanTexts::durationFormat_data()
{
    QTest::addColumn<double>("minutes");
    QTest::addColumn<DurationUnit>("unit");
    QTest::addColumn<bool>("estimated");
    QTest::addColumn<int>("minutesPerDay");
    QTest::addColumn<DurationText::Style>("style");
    QTest::addColumn<QString>("text");

    const auto longStyle = DurationText::Style::Long;
    const auto shortStyle = DurationText::Style::Abbreviated;
    QTest::newRow("one day estimated, long") << 480.0 << DurationUnit::Days << true << 480 << longStyle << "1 day?";
    QTest::newRow("one day estimated, short") << 480.0 << DurationUnit::Days << true << 480 << shortStyle << "1d?";
    QTest::newRow("plural days") << 960.0 << DurationUnit::Days << false << 480 << longStyle << "2 days";
    // Zero takes the plural word, like any count other than one.
    QTest::newRow("zero days is plural") << 0.0 << DurationUnit::Days << false << 480 << longStyle << "0 days";
    QTest::newRow("450-minute days") << 4500.0 << DurationUnit::Days << false << 450 << shortStyle << "10d";
    // 62.4 / 480 = 0.13 days, shown with at most two decimals.
    QTest::newRow("fraction rounded to two places") << 62.4 << DurationUnit::Days << false << 480 << shortStyle << "0.13d";
    // Only minutesPerDay is set per row, so weeks and months use the default work time: here 2400
    // minutes is one week and 9600 is one twenty-day month.
    QTest::newRow("week") << 2400.0 << DurationUnit::Weeks << false << 480 << longStyle << "1 wk";
    QTest::newRow("month of 20 days") << 9600.0 << DurationUnit::Months << false << 480 << shortStyle << "1mo";
    QTest::newRow("minutes") << 1.0 << DurationUnit::Minutes << false << 480 << longStyle << "1 min";
    QTest::newRow("elapsed day is 24 hours") << 1440.0 << DurationUnit::ElapsedDays << false << 480 << shortStyle << "1ed";
    QTest::newRow("elapsed hours") << 180.0 << DurationUnit::ElapsedHours << false << 480 << longStyle << "3 ehrs";
    QTest::newRow("elapsed month is 30 days") << 43200.0 << DurationUnit::ElapsedMonths << false << 480 << shortStyle << "1emo";
    // For the percent unit the minutes column carries the percentage itself, 50, not a count of
    // minutes.
    QTest::newRow("percent") << 50.0 << DurationUnit::Percent << false << 480 << longStyle << "50%";
}

void TestPlanTexts::durationFormat()
{
    QFETCH(double, minutes);
    QFETCH(DurationUnit, unit);
    QFETCH(bool, estimated);
    QFETCH(int, minutesPerDay);
    QFETCH(DurationText::Style, style);
    QFETCH(QString, text);
    // A default WorkTime with only the day length overridden; every other length keeps its
    // default.
    WorkTime workTime;
    workTime.minutesPerDay = minutesPerDay;
    QCOMPARE(DurationText::format({minutes, unit, estimated}, workTime, style), text);
}

// The expected minutes follow the default WorkTime that durationParse passes: "2" takes the
// default unit, days, giving 2 × 480 = 960. "1,5 hrs" reads the comma as a decimal mark, giving
// 1.5 × 60 = 90. "1ew" is 7 × 1440 = 10080 elapsed minutes.
void TestPlanTexts::durationParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("minutes");
    QTest::addColumn<DurationUnit>("unit");
    QTest::addColumn<bool>("estimated");

    QTest::newRow("short estimated") << "1d?" << 480.0 << DurationUnit::Days << true;
    QTest::newRow("long estimated") << "1 day?" << 480.0 << DurationUnit::Days << true;
    QTest::newRow("plural words") << "3 weeks" << 7200.0 << DurationUnit::Weeks << false;
    QTest::newRow("decimal comma") << "1,5 hrs" << 90.0 << DurationUnit::Hours << false;
    QTest::newRow("bare number takes the default unit") << "2" << 960.0 << DurationUnit::Days << false;
    QTest::newRow("elapsed week") << "1ew" << 10080.0 << DurationUnit::ElapsedWeeks << false;
    // Leading, inner and trailing spaces and upper case are all accepted, and the question mark
    // still marks the value as estimated.
    QTest::newRow("upper case and spaces") << "  2 DAYS ? " << 960.0 << DurationUnit::Days << true;
    QTest::newRow("months") << "1 mon" << 9600.0 << DurationUnit::Months << false;
}

void TestPlanTexts::durationParse()
{
    QFETCH(QString, text);
    QFETCH(double, minutes);
    QFETCH(DurationUnit, unit);
    QFETCH(bool, estimated);
    const DurationValue value = DurationText::parse(text, WorkTime());
    QCOMPARE(value.minutes, minutes);
    QCOMPARE(value.unit, unit);
    QCOMPARE(value.estimated, estimated);
}

// Every row must be refused with a vantor::Failure whose description contains "is not a duration".
// Unlike predecessor text, empty duration text is an error.
void TestPlanTexts::durationParseRefuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("no number") << "days";
    QTest::newRow("unknown unit") << "3 fortnights";
    QTest::newRow("two decimal marks") << "1.2.3d";
    QTest::newRow("only a question mark") << "?";
}

void TestPlanTexts::durationParseRefuses()
{
    QFETCH(QString, text);
    try {
        DurationText::parse(text, WorkTime());
        // Reached only if parse returned normally, which counts as a test failure.
        QFAIL("the text was accepted");
    } catch (const vantor::Failure &failure) {
        QVERIFY2(failure.description().contains(QStringLiteral("is not a duration")), qPrintable(failure.description()));
    }
}

// For each unit code the value is three of that unit, converted to minutes by the same WorkTime.
// Three working days would be 3 × 450 = 1350 minutes. Formatting and parsing must then give back
// an equal DurationValue in both styles, with and without the estimate mark.
void TestPlanTexts::durationRoundTrip()
{
    // What the table shows is accepted back unchanged, for every unit.
    WorkTime workTime;
    // These lengths differ from the defaults, so the round trip only passes if parse uses the
    // WorkTime it is given.
    workTime.minutesPerDay = 450;
    workTime.minutesPerWeek = 2250;
    for (int code : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
        for (bool estimated : {false, true}) {
            for (auto style : {DurationText::Style::Long, DurationText::Style::Abbreviated}) {
                const DurationValue original{3 * workTime.minutesPerUnit(DurationUnit(code)), DurationUnit(code), estimated};
                const QString text = DurationText::format(original, workTime, style);
                QCOMPARE(DurationText::parse(text, workTime), original);
            }
        }
    }
}

// Each entry is task number, link type, lag in minutes and lag unit. A finish-to-start link with
// no lag prints as the bare number. Any other type with no lag prints the type but no lag, and a
// negative lag prints with a minus sign.
void TestPlanTexts::predecessorFormat()
{
    const QList<PredecessorText::Entry> entries{
        {2, LinkType::FinishToStart, 480, DurationUnit::Days},
        {4, LinkType::FinishToStart, 0, DurationUnit::Days},
        {14, LinkType::StartToStart, 0, DurationUnit::Days},
        {12, LinkType::FinishToStart, -480, DurationUnit::Days},
        {7, LinkType::FinishToStart, 2400, DurationUnit::Weeks},
    };
    // By default the long style is used and entries are separated by commas.
    QCOMPARE(PredecessorText::format(entries, WorkTime()), QStringLiteral("2FS+1 day,4,14SS,12FS-1 day,7FS+1 wk"));
    // The optional arguments switch to abbreviated units and another separator.
    QCOMPARE(PredecessorText::format(entries, WorkTime(), DurationText::Style::Abbreviated, u';'),
             QStringLiteral("2FS+1d;4;14SS;12FS-1d;7FS+1w"));
    // An empty list formats as an empty string.
    QCOMPARE(PredecessorText::format({}, WorkTime()), QString());
}

// Only the entry count and the fields of the last entry are checked. Empty text parses to no
// entries rather than failing.
void TestPlanTexts::predecessorParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("lastId");
    QTest::addColumn<LinkType>("lastType");
    QTest::addColumn<double>("lastLag");
    QTest::addColumn<DurationUnit>("lastUnit");

    QTest::newRow("bare id") << "1" << 1 << 1 << LinkType::FinishToStart << 0.0 << DurationUnit::Days;
    QTest::newRow("two with lag") << "2FS+1 day,4" << 2 << 4 << LinkType::FinishToStart << 0.0 << DurationUnit::Days;
    QTest::newRow("start to start, no lag") << "14SS" << 1 << 14 << LinkType::StartToStart << 0.0 << DurationUnit::Days;
    QTest::newRow("negative lag") << "12FS-1d" << 1 << 12 << LinkType::FinishToStart << -480.0 << DurationUnit::Days;
    QTest::newRow("weeks") << "7FS+1w" << 1 << 7 << LinkType::FinishToStart << 2400.0 << DurationUnit::Weeks;
    // Spaces around the number, type, sign and comma are skipped, and lower-case types are read:
    // "15sf" is start-to-finish with no lag.
    QTest::newRow("lower case and spaces") << " 3 ff + 2 days , 15sf" << 2 << 15 << LinkType::StartToFinish << 0.0 << DurationUnit::Days;
    QTest::newRow("percent lag") << "5FS+50%" << 1 << 5 << LinkType::FinishToStart << 50.0 << DurationUnit::Percent;
    QTest::newRow("empty text") << "" << 0 << 0 << LinkType::FinishToStart << 0.0 << DurationUnit::Days;
}

void TestPlanTexts::predecessorParse()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(int, lastId);
    QFETCH(LinkType, lastType);
    QFETCH(double, lastLag);
    QFETCH(DurationUnit, lastUnit);
    const QList<PredecessorText::Entry> entries = PredecessorText::parse(text, WorkTime());
    QCOMPARE(entries.size(), count);
    // Returning here keeps entries.last() from being called on an empty list.
    if (count == 0)
        return;
    QCOMPARE(entries.last().taskId, lastId);
    QCOMPARE(entries.last().type, lastType);
    QCOMPARE(entries.last().lag, lastLag);
    QCOMPARE(entries.last().lagUnit, lastUnit);
    // Formatting the parsed entries and parsing again gives the same links.
    QCOMPARE(PredecessorText::parse(PredecessorText::format(entries, WorkTime()), WorkTime()), entries);
}

// Each row gives a substring that the failure description must contain. "12345678901" exceeds the
// 32-bit int range and gets the same reason as text with no number at all.
void TestPlanTexts::predecessorParseRefuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no number") << "FS" << "does not start with a task number";
    QTest::newRow("unknown type") << "3XY" << "is not a link type";
    QTest::newRow("bad lag") << "3FS+soon" << "is not a lag";
    // A doubled comma leaves an empty entry between the two numbers, which is refused rather than
    // skipped.
    QTest::newRow("empty entry") << "1,,2" << "an empty entry";
    QTest::newRow("huge number") << "12345678901" << "does not start with a task number";
}

void TestPlanTexts::predecessorParseRefuses()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);
    try {
        PredecessorText::parse(text, WorkTime());
        QFAIL("the text was accepted");
    } catch (const vantor::Failure &failure) {
        QVERIFY2(failure.description().contains(reason), qPrintable(failure.description()));
    }
}

// Units are stored as a fraction, with the bracketed percentage divided by 100, so 12.5% becomes
// 0.125. A name without brackets gets 1.0, and formatting writes 1.0 as the bare name.
void TestPlanTexts::resourceNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<double>>("units");
    QTest::addColumn<QString>("formatted");

    QTest::newRow("two, one at half") << "Ann,Bob[50%]" << QStringList{"Ann", "Bob"} << QList<double>{1.0, 0.5} << "Ann,Bob[50%]";
    QTest::newRow("spaces trimmed") << " Tamara , Tanya " << QStringList{"Tamara", "Tanya"} << QList<double>{1.0, 1.0} << "Tamara,Tanya";
    QTest::newRow("units over 100") << "Crew[250%]" << QStringList{"Crew"} << QList<double>{2.5} << "Crew[250%]";
    QTest::newRow("fractional percent") << "Ann[12.5%]" << QStringList{"Ann"} << QList<double>{0.125} << "Ann[12.5%]";
    QTest::newRow("100 % is plain") << "Ann[100%]" << QStringList{"Ann"} << QList<double>{1.0} << "Ann";
    QTest::newRow("empty") << "" << QStringList{} << QList<double>{} << "";
    // U+00A0 is not trimmed like an ordinary space: it stays part of the name and is written back
    // by format.
    const QString noBreak(QChar(0xA0));
    QTest::newRow("a no-break space is the name's") << " Ann" + noBreak + " , Bob" + noBreak + "[50%]"
                                                    << QStringList{"Ann" + noBreak, "Bob" + noBreak} << QList<double>{1.0, 0.5}
                                                    << "Ann" + noBreak + ",Bob" + noBreak + "[50%]";
}

void TestPlanTexts::resourceNames()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(QList<double>, units);
    QFETCH(QString, formatted);
    const QList<ResourceNamesText::Entry> entries = ResourceNamesText::parse(text);
    QCOMPARE(entries.size(), names.size());
    // Names and units are compared pairwise in order, after the size check has made the indexes
    // valid for both lists.
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i].name, names[i]);
        QCOMPARE(entries[i].units, units[i]);
    }
    // The parsed entries must format to the canonical text, which can differ from the input, as
    // with trimmed spaces or a dropped [100%].
    QCOMPARE(ResourceNamesText::format(entries), formatted);
}

void TestPlanTexts::resourceNamesRefuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty name") << "Ann,,Bob" << "a name is empty";
    // Brackets with no name before them count as an empty name.
    QTest::newRow("units without a name") << "[50%]" << "a name is empty";
    QTest::newRow("units not a number") << "Ann[half]" << "has no valid units";
    QTest::newRow("no opening bracket") << "Ann50%]" << "has no opening bracket";
    // A negative percentage is refused with the same reason as one that is not a number.
    QTest::newRow("negative units") << "Ann[-5%]" << "has no valid units";
}

void TestPlanTexts::resourceNamesRefuses()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);
    try {
        ResourceNamesText::parse(text);
        QFAIL("the text was accepted");
    } catch (const vantor::Failure &failure) {
        QVERIFY2(failure.description().contains(reason), qPrintable(failure.description()));
    }
}

// This generates main() with a QCoreApplication and no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPlanTexts)
#include "test_plantexts.moc"
