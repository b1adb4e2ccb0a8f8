/*
 * Reads a calendar's data text, written as nested "(0||name(attributes)(children))" nodes, into a
 * Calendar. A recursive-descent Parser builds a tree of Nodes and records only the first error,
 * with its 1-based character position. read then finds DaysOfWeek and Exceptions by name and turns
 * each entry's s and f times into minutes. It uses these to fill the calendar's seven days and add
 * its exceptions. Each failure comes back as a message.
 */
#include "xercalendardata.h"

#include "workingperiods.h"

#include <QList>
#include <charconv>
#include <cstring>

namespace planhost {

namespace {

// Nesting beyond this is no calendar P6 writes: refused rather than followed.
constexpr int MaxDepth = 16;

// name and attribute texts are views into the parsed data and are valid only while that data
// lives. Attributes keep their order and their untrimmed text, which attribute() trims on lookup.
struct Node
{
    QByteArrayView name;
    QList<std::pair<QByteArrayView, QByteArrayView>> attributes;
    QList<Node> children;
};

// Works over one cursor, m_at. failAt keeps only the first error, and children stops as soon as
// one is set, so a tree returned with an error is partial.
class Parser
{
public:
    explicit Parser(QByteArrayView data) : m_data(data) {}

    // The top nodes of the data; sets the error when the data breaks off.
    QList<Node> parse()
    {
        QList<Node> nodes = children(0);
        skipSpace();
        // children stops at any character other than "(", so text left after the top nodes, such
        // as an unmatched ")", is reported here.
        if (m_error.isEmpty() && m_at < m_data.size())
            failAt(QStringLiteral("\")\" without its \"(\""));
        return nodes;
    }
    const QString &error() const { return m_error; }

private:
    void skipSpace()
    {
        while (m_at < m_data.size() && (m_data[m_at] == ' ' || m_data[m_at] == '\t' || m_data[m_at] == '\r' || m_data[m_at] == '\n'))
            ++m_at;
    }
    void failAt(const QString &reason)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 at character %2").arg(reason).arg(m_at + 1);
    }
    bool expect(char c)
    {
        if (m_at < m_data.size() && m_data[m_at] == c) {
            ++m_at;
            return true;
        }
        failAt(QStringLiteral("\"%1\" expected").arg(QLatin1Char(c)));
        return false;
    }
    // Text up to the next of `stops`.
    QByteArrayView until(const char *stops)
    {
        const qsizetype start = m_at;
        // Stops at a stop character or at the end, giving an empty view when the cursor already
        // sits on a stop; running out is reported by the expect that follows.
        while (m_at < m_data.size() && !std::strchr(stops, m_data[m_at]))
            ++m_at;
        return m_data.sliced(start, m_at - start);
    }
    QList<Node> children(int depth)
    {
        QList<Node> nodes;
        for (;;) {
            skipSpace();
            // A ")" that closes the parent, or the end of the data, ends the list without being
            // consumed; the caller's expect takes it.
            if (!m_error.isEmpty() || m_at >= m_data.size() || m_data[m_at] != '(')
                return nodes;
            // Checked before recursing, so nodes nest at depths 0 to 15 however deep the data
            // goes.
            if (depth >= MaxDepth) {
                failAt(QStringLiteral("nodes nested more than %1 deep").arg(MaxDepth));
                return nodes;
            }
            nodes << node(depth);
        }
    }
    Node node(int depth)
    {
        Node result;
        // "(0||name(attributes)(children))"
        if (!expect('('))
            return result;
        until("|()");
        if (!expect('|') || !expect('|'))
            return result;
        result.name = until("()").trimmed();
        if (!expect('('))
            return result;
        // Attribute text cannot hold parentheses: until stops at either one, and a "(" here fails
        // the expect(')').
        const QByteArrayView attributes = until("()");
        if (!expect(')'))
            return result;
        // Splitting on "|" alternates names and values: "s|08:00|f|16:00" gives two pairs, while
        // an odd count such as "s|08:00|f" is refused.
        if (!attributes.isEmpty()) {
            QList<QByteArrayView> parts;
            for (qsizetype from = 0;;) {
                const qsizetype bar = attributes.indexOf('|', from);
                parts << attributes.sliced(from, (bar < 0 ? attributes.size() : bar) - from);
                if (bar < 0)
                    break;
                from = bar + 1;
            }
            if (parts.size() % 2 != 0) {
                failAt(QStringLiteral("the attributes \"%1\" are not pairs of name and value")
                           .arg(QString::fromLatin1(attributes.first(std::min<qsizetype>(attributes.size(), 40)))));
                return result;
            }
            for (qsizetype i = 0; i < parts.size(); i += 2)
                result.attributes.append({parts[i], parts[i + 1]});
        }
        skipSpace();
        if (!expect('('))
            return result;
        // The children's list has its own parentheses, and the node then closes with a second ")";
        // spaces may stand between them.
        result.children = children(depth + 1);
        skipSpace();
        if (!expect(')'))
            return result;
        skipSpace();
        expect(')');
        return result;
    }

    QByteArrayView m_data;
    qsizetype m_at = 0;
    QString m_error;
};

// Keys match exactly after trimming, and the first match wins. A missing key gives an empty view,
// which number and minutes refuse.
QByteArrayView attribute(const Node &node, QByteArrayView name)
{
    for (const auto &[key, value] : node.attributes) {
        if (key.trimmed() == name)
            return value.trimmed();
    }
    return {};
}

// Matches case-insensitively and takes the first match; the pointer points into nodes and is valid
// only as long as that list.
const Node *child(const QList<Node> &nodes, QByteArrayView name)
{
    for (const Node &node : nodes) {
        if (node.name.compare(name, Qt::CaseInsensitive) == 0)
            return &node;
    }
    return nullptr;
}

// The whole text must be a decimal int: "8" and "-8" parse, while "8a", "+8", "" and values beyond
// int's range fail.
bool number(QByteArrayView text, int *result)
{
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), *result);
    return !text.isEmpty() && parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
}

// "08:00" or "8:00" in minutes from midnight; -1 if it is no time of day.
int minutes(QByteArrayView text)
{
    // colon < 1 demands at least one hour digit before the colon: "8:00" gives 480 and "24:00"
    // gives 1440, while "24:30", "7:60" and "8" give -1.
    const qsizetype colon = text.indexOf(':');
    int hours = 0, minutesOfHour = 0;
    if (colon < 1 || !number(text.first(colon), &hours) || !number(text.sliced(colon + 1), &minutesOfHour)
        || hours < 0 || hours > 24 || minutesOfHour < 0 || minutesOfHour > 59 || (hours == 24 && minutesOfHour > 0))
        return -1;
    return hours * 60 + minutesOfHour;
}

// The working periods below a week day or an exception.
QString periods(const Node &owner, const QString &where, QList<WorkingPeriod> *result)
{
    // Each child entry is one period, whatever its name. Periods are gathered in file order and
    // merged afterwards.
    for (const Node &entry : owner.children) {
        const QByteArrayView startText = attribute(entry, "s");
        const QByteArrayView finishText = attribute(entry, "f");
        const int start = minutes(startText);
        int finish = minutes(finishText);
        if (start < 0 || finish < 0)
            return QStringLiteral("%1 has a working period \"%2\" to \"%3\" that is no time of day")
                .arg(where, QString::fromLatin1(startText.first(std::min<qsizetype>(startText.size(), 20))),
                     QString::fromLatin1(finishText.first(std::min<qsizetype>(finishText.size(), 20))));
        // A period that ends at midnight ends at the end of the day.
        if (finish == 0)
            finish = 24 * 60;
        // No period crosses midnight: "22:00" to "06:00" is refused, while "00:00" to "00:00"
        // becomes 0 to 1440, the whole day.
        if (finish <= start)
            return QStringLiteral("%1 has a working period that ends (%2) before it starts (%3)")
                .arg(where, QString::fromLatin1(finishText), QString::fromLatin1(startText));
        *result << WorkingPeriod{start, finish};
    }
    *result = WorkingPeriods::merged(*result);
    return {};
}

} // namespace

// Fills calendar in place and returns at the first error, so days set before the error stay
// changed. Exceptions are appended to those the calendar already holds, and an empty return means
// success.
QString XerCalendarData::read(QByteArrayView data, bool derived, Calendar *calendar)
{
    Parser parser(data);
    const QList<Node> top = parser.parse();
    if (!parser.error().isEmpty())
        return parser.error();
    const Node *calendarData = child(top, "CalendarData");
    const QList<Node> &sections = calendarData ? calendarData->children : top;

    const Node *week = child(sections, "DaysOfWeek");
    for (int day = 0; day < 7; ++day) {
        if (!week) {
            // No week at all: a base calendar keeps the standard one.
            calendar->days[day] = derived ? CalendarDay() : Calendar::standard().days[day];
            continue;
        }
        // Entries named "1" to "7" stand for day indexes 0 to 6, so entry "2" fills days[1],
        // Monday.
        const Node *entry = child(week->children, QByteArray::number(day + 1));
        if (!entry) {
            // A day the week leaves out is non-working in a base calendar; a derived calendar gets
            // a default CalendarDay there, as it does when there is no week.
            calendar->days[day] = derived ? CalendarDay() : CalendarDay::nonWorking();
            continue;
        }
        QList<WorkingPeriod> working;
        static const char *const dayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
        const QString error = periods(*entry, QString::fromLatin1(dayNames[day]), &working);
        if (!error.isEmpty())
            return error;
        calendar->days[day] = working.isEmpty() ? CalendarDay::nonWorking() : CalendarDay::working(working);
    }

    if (const Node *exceptions = child(sections, "Exceptions")) {
        const QDate dayZero(1899, 12, 30);
        for (const Node &entry : exceptions->children) {
            const QByteArrayView dayText = attribute(entry, "d");
            int dayNumber = 0;
            // Day 1 is 1899-12-31, day 2958465 is 9999-12-31.
            if (!number(dayText, &dayNumber) || dayNumber < 1 || dayNumber > 2958465)
                return QStringLiteral("an exception's day \"%1\" is no day number")
                    .arg(QString::fromLatin1(dayText.first(std::min<qsizetype>(dayText.size(), 20))));
            CalendarException exception;
            // Day numbers count days after dayZero, and each exception covers just that one day.
            exception.from = dayZero.addDays(dayNumber);
            exception.to = exception.from;
            const QString error = periods(entry, QStringLiteral("the exception on %1").arg(exception.from.toString(Qt::ISODate)),
                                          &exception.periods);
            if (!error.isEmpty())
                return error;
            // working is true only when a period was read, so an exception entry without children
            // marks a day off.
            exception.working = !exception.periods.isEmpty();
            calendar->exceptions << exception;
        }
    }
    return {};
}

} // namespace planhost
