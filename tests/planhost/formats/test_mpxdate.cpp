// MPX dates in the forms exporting machines write them (record 12's order,
// separators and AM/PM texts), with and without a time, and the texts that
// are no date.
#include "mpxdate.h"

#include <QTest>

using namespace planhost;
using Order = MpxDate::Order;

// Registers Form with Qt's meta-type system, which addColumn<MpxDate::Form> and QFETCH need for a
// column of this type.
Q_DECLARE_METATYPE(planhost::MpxDate::Form)

namespace {

// Builds the Form a row is read with; the separator and AM/PM texts default to "/", "AM" and "PM",
// so only the German form passes its own.
MpxDate::Form form(Order order, const QString &dateSeparator = QStringLiteral("/"),
                   const QString &amText = QStringLiteral("AM"), const QString &pmText = QStringLiteral("PM"))
{
    MpxDate::Form form;
    form.order = order;
    form.dateSeparator = dateSeparator;
    form.amText = amText;
    form.pmText = pmText;
    return form;
}

// The default hour of 8 matches the time parse() is given in the test, so rows whose text carries
// no time expect the day at 08:00.
QDateTime at(int year, int month, int day, int hour = 8, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

} // namespace

class TestMpxDate : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
};

void TestMpxDate::parse_data()
{
    // An invalid expected date: the text is refused. Where a text gives no
    // time, the day starts at 08:00.
    QTest::addColumn<QString>("text");
    QTest::addColumn<MpxDate::Form>("form");
    QTest::addColumn<QDateTime>("expected");

    const MpxDate::Form dmy = form(Order::DayMonthYear);
    const MpxDate::Form mdy = form(Order::MonthDayYear);
    const MpxDate::Form german = form(Order::DayMonthYear, QStringLiteral("."), QStringLiteral("vorm."),
                                      QStringLiteral("nachm."));
    // A default-constructed QDateTime is invalid, and parse() takes an invalid expected value to
    // mean that the text must be refused.
    const QDateTime refused;

    // The forms of the real files: format codes 9, 8 and 2 of record 12.
    QTest::newRow("weekday, day/month/year") << "Fri 17/10/14" << dmy << at(2014, 10, 17);
    QTest::newRow("weekday, day/month/year, 24-hour time") << "Thu 02/12/04 10:32" << dmy << at(2004, 12, 2, 10, 32);
    QTest::newRow("day, month name, year, time") << "14 November 2005 23:05" << dmy << at(2005, 11, 14, 23, 5);
    QTest::newRow("month name first") << "November 14, 2005" << dmy << at(2005, 11, 14);
    QTest::newRow("no weekday") << "07/01/03" << dmy << at(2003, 1, 7);
    QTest::newRow("month/day/year, PM") << "Mon 11/03/14 01:00 PM" << mdy << at(2014, 11, 3, 13, 0);
    QTest::newRow("12 PM is noon") << "11/05/14 12:00 PM" << mdy << at(2014, 11, 5, 12, 0);
    QTest::newRow("12 AM is midnight") << "11/05/14 12:15 AM" << mdy << at(2014, 11, 5, 0, 15);
    QTest::newRow("PM glued to the minutes") << "11/05/14 5:30pm" << mdy << at(2014, 11, 5, 17, 30);
    QTest::newRow("year/month/day") << "2014/10/17 09:15" << form(Order::YearMonthDay) << at(2014, 10, 17, 9, 15);
    QTest::newRow("four-digit year") << "17/10/2014" << dmy << at(2014, 10, 17);
    // Two-digit years map into 1984 to 2083: "84" gives 1984, while "83" gives 2083 rather than
    // 1983.
    QTest::newRow("two-digit years start at 1984") << "01/01/84" << mdy << at(1984, 1, 1);
    QTest::newRow("two-digit years end at 2083") << "12/31/83" << mdy << at(2083, 12, 31);
    QTest::newRow("German weekday and dots") << "Fr 17.10.14" << german << at(2014, 10, 17);
    QTest::newRow("German month name") << QString::fromUtf8("14. März 2005") << german << at(2005, 3, 14);
    QTest::newRow("German short month") << "14. Mrz 05 16:30" << german << at(2005, 3, 14, 16, 30);
    QTest::newRow("German PM text") << "17.10.14 05:30 nachm." << german << at(2014, 10, 17, 17, 30);
    // The German form still accepts the English PM text, so 05:30 PM becomes 17:30, just as it
    // does with "nachm.".
    QTest::newRow("English PM beside a local text") << "17.10.14 05:30 PM" << german << at(2014, 10, 17, 17, 30);

    QTest::newRow("day 32") << "Fri 32/10/14" << dmy << refused;
    QTest::newRow("30 February") << "30/02/14" << dmy << refused;
    QTest::newRow("two parts") << "17/10" << dmy << refused;
    // The dmy form expects "/" between the parts, so a dotted text is refused rather than read
    // with a separator the form does not name.
    QTest::newRow("another separator") << "17.10.14" << dmy << refused;
    QTest::newRow("hour 25") << "17/10/14 25:00" << dmy << refused;
    QTest::newRow("not AM or PM after the minutes") << "17/10/14 5:30xm" << dmy << refused;
    QTest::newRow("unknown month") << "14 Brumaire 2005" << dmy << refused;
    QTest::newRow("five-digit year") << "14 November 20030" << dmy << refused;
    QTest::newRow("a dot for a day") << ". Nov 2005" << dmy << refused;
    QTest::newRow("time alone") << "08:00" << dmy << refused;
    QTest::newRow("empty") << "" << dmy << refused;
    QTest::newRow("NA is for the reader to decide") << "NA" << dmy << refused;
}

void TestMpxDate::parse()
{
    QFETCH(QString, text);
    QFETCH(MpxDate::Form, form);
    QFETCH(QDateTime, expected);

    // The third argument is the time given to dates whose text has none; an empty optional means
    // the text was refused.
    const std::optional<QDateTime> value = MpxDate::parse(text, form, QTime(8, 0));
    // A row whose expected value is invalid passes only when parse() returns no value.
    if (!expected.isValid()) {
        QVERIFY2(!value, qPrintable(value->toString(Qt::ISODate)));
        return;
    }
    // An accepted row needs a value first, and then one equal to the expected date and time.
    QVERIFY(value);
    QCOMPARE(*value, expected);
}

QTEST_GUILESS_MAIN(TestMpxDate)
#include "test_mpxdate.moc"
