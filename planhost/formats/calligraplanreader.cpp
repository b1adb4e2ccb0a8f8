/*
 * Reads a Calligra Plan document, given either as bare XML or as a zip archive holding
 * maindoc.xml, into a Project. looksLikePlan sniffs the first bytes of a file, and read hands the
 * whole content to a one-shot Reading, whose run() unpacks, checks the encoding, parses, and then
 * fills a PlanBuilder from settings, calendars, resources, tasks, requests and relations, in that
 * order. The order matters: work-time settings feed the conversion of estimates, calendar ids must
 * map to UIDs before resources name them, and readTasks fills the id maps and pending requests
 * that the last two steps look up. Every failure throws a PlanFileError through fail(), with a
 * position in the XML text when one is known.
 */
#include "calligraplanreader.h"

#include "fileorigin.h"

#include "linkcircles.h"
#include "planbuilder.h"
#include "planfileerror.h"
#include "plainspace.h"
#include "richtext.h"
#include "workingperiods.h"
#include "xmlsource.h"
#include "textposition.h"
#include "utf8check.h"
#include "workingcalendar.h"
#include "ziparchive.h"

#include <QHash>
#include <QSet>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

namespace planhost {

namespace {

using Kind = PlanFileError::Kind;

// Name of the archive entry that holds the plan XML; fail() also puts it in front of positions
// when the file was zipped.
const QString MainDocument = QStringLiteral("maindoc.xml");

// Exact byte comparison of element names; pugixml gives a null node the name "", so a null node
// never matches a real name.
bool is(const pugi::xml_node &node, const char *name)
{
    return std::strcmp(node.name(), name) == 0;
}

// The XML whitespace set, shared by the prologue scan, the trimming of numbers and looksLikePlan.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Plan's scheduling names and our constraints.
struct ConstraintName
{
    const char *name;
    ConstraintType type;
};
// Matched by exact strcmp in taskFromElement; a scheduling value not listed leaves
// task.constraintType as Task starts it.
const ConstraintName ConstraintNames[] = {
    {"ASAP", ConstraintType::AsSoonAsPossible},
    {"ALAP", ConstraintType::AsLateAsPossible},
    {"MustStartOn", ConstraintType::MustStartOn},
    {"MustFinishOn", ConstraintType::MustFinishOn},
    {"StartNotEarlier", ConstraintType::StartNoEarlierThan},
    {"FinishNotLater", ConstraintType::FinishNoLaterThan},
    // A fixed interval starts and ends on its dates: its start is what a
    // single constraint can keep.
    {"FixedInterval", ConstraintType::MustStartOn},
};

struct LinkName
{
    const char *name;
    LinkType type;
};
// Matched by exact strcmp in readRelations; any other type leaves link.type as TaskLink starts it.
const LinkName LinkNames[] = {
    {"Finish-Start", LinkType::FinishToStart},
    {"Start-Start", LinkType::StartToStart},
    {"Finish-Finish", LinkType::FinishToFinish},
};

// Where the root element starts, past the prologue (declaration, comments,
// processing instructions, a document type declaration); -1 when the bytes
// end first or hold something else.
qsizetype rootElementOffset(const QByteArray &bytes)
{
    // Skips a UTF-8 byte order mark.
    qsizetype at = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (true) {
        while (at < bytes.size() && isSpace(bytes[at]))
            ++at;
        // Text or the end of the bytes before any '<' means no root element can be found.
        if (at >= bytes.size() || bytes[at] != '<')
            return -1;
        const QByteArrayView rest = QByteArrayView(bytes).sliced(at);
        qsizetype end = -1;
        if (rest.startsWith("<?"))
            end = bytes.indexOf("?>", at) + 2;
        else if (rest.startsWith("<!--"))
            end = bytes.indexOf("-->", at) + 3;
        else if (rest.startsWith("<!DOCTYPE")) {
            const qsizetype bracket = bytes.indexOf('[', at);
            const qsizetype close = bytes.indexOf('>', at);
            // A '[' before the first '>' opens an internal subset, whose declarations hold their
            // own '>' characters, so the declaration ends at "]>". For "<!DOCTYPE x [<!ENTITY a
            // 'b'>]>" the first '>' sits inside the entity declaration.
            end = bracket >= 0 && bracket < close ? bytes.indexOf("]>", bracket) + 2 : close + 1;
        } else
            return at;
        // An unclosed construct makes indexOf return -1, so end becomes 0, 1 or 2, never past at +
        // 1; a closed one always lands beyond it, so this test alone separates the two.
        if (end <= at + 1)
            return -1;
        at = end;
    }
}

// The state of one read: the input bytes by reference (they must outlive the object, which read()
// ensures by keeping both inside one call), the XML text, the parsed tree, the builder, and the id
// maps that later steps consult. run() is meant to be called once.
class Reading
{
public:
    Reading(const QByteArray &content, const QString &fileName)
        : m_content(content), m_fileName(fileName)
    {
    }

    Project run();

private:
    // An offset of -1 gives no position. Positions are described within m_xml, the XML text
    // itself, so for a zipped file the entry name is put first, joined by a comma.
    [[noreturn]] void fail(Kind kind, qsizetype offset, const QString &reason) const
    {
        QString place = offset < 0 ? QString() : TextPosition::describe(m_xml, offset);
        if (m_zipped)
            place = place.isEmpty() ? MainDocument : MainDocument + QStringLiteral(", ") + place;
        throw PlanFileError(kind, m_fileName, reason, place);
    }
    [[noreturn]] void damaged(const pugi::xml_node &node, const QString &reason) const
    {
        fail(Kind::Damaged, offsetOf(node), reason);
    }
    // When the byte before the reported offset is '<', the position moves back onto it so messages
    // point at the tag's start; a negative offset_debug stays negative and fail() then gives no
    // position.
    qsizetype offsetOf(const pugi::xml_node &node) const
    {
        const qsizetype offset = node.offset_debug();
        return offset > 0 && m_xml.at(offset - 1) == '<' ? offset - 1 : offset;
    }

    void unpack();
    void checkEncoding();
    void parse();
    QString attribute(const pugi::xml_node &node, const char *name) const;
    QDateTime dateTime(const pugi::xml_node &node, const char *name) const;
    std::optional<double> number(const pugi::xml_node &node, const char *name) const;
    double duration(const pugi::xml_node &node, const char *name) const;
    [[noreturn]] void badValue(const pugi::xml_node &node, const char *name, const char *expected) const;

    void readSettings(const pugi::xml_node &project);
    void readCalendars(const pugi::xml_node &project);
    Calendar readCalendar(const pugi::xml_node &element) const;
    QList<WorkingPeriod> readIntervals(const pugi::xml_node &owner) const;
    void readResources(const pugi::xml_node &project);
    void readTasks(const pugi::xml_node &project);
    Task taskFromElement(const pugi::xml_node &element);
    void readRequests(const pugi::xml_node &project);
    void readRelations(const pugi::xml_node &project);

    // Held by reference, not copied; m_xml is a separate copy, or the extracted entry for an
    // archive.
    const QByteArray &m_content;
    QString m_fileName;
    QByteArray m_xml;
    bool m_zipped = false;
    pugi::xml_document m_document;
    // Configured with DuplicateUids::Refuse and SelfLinks::Drop.
    PlanBuilder m_builder{{PlanBuilder::DuplicateUids::Refuse, PlanBuilder::SelfLinks::Drop}};
    // Defaults used when the file gives no standard work time: 480 minutes is 8 hours, a week is 5
    // such days (2400), a month 22 days (10560). taskFromElement converts "d", "w" and "M"
    // estimates with them.
    double m_minutesPerDay = 480;
    double m_minutesPerWeek = 2400;
    double m_minutesPerMonth = 480 * 22;
    // Task id attribute to row UID, filled by readTasks and read by readRequests and
    // readRelations.
    QHash<QString, int> m_uidOfTask;
    // UID to task name, used only to name the tasks of a circle in readRelations.
    QHash<int, QString> m_nameOfUid;
    QHash<QString, int> m_resourceUid;
    QHash<QString, int> m_calendarUid; // calendar id to UID
    // Built once, on the first summary task, from the project as it stands then; readCalendars has
    // run by that point.
    std::optional<WorkingCalendar> m_projectCalendar;
    // Requests inside 0.6 tasks, by task UID: resource id and units.
    QList<std::tuple<int, QString, double>> m_taskRequests;
};

// Bytes without a zip signature are the XML as they are. For an archive, the mimetype and entry
// names that ZipArchive::entry reports choose the message when maindoc.xml cannot be had.
void Reading::unpack()
{
    if (!ZipArchive::hasSignature(m_content)) {
        m_xml = m_content;
        return;
    }
    m_zipped = true;
    QString mimeType;
    QStringList entryNames;
    m_xml = ZipArchive::entry(m_content, MainDocument, m_fileName, &mimeType, &entryNames);
    // A null result is taken as no maindoc.xml entry.
    if (!m_xml.isNull())
        return;
    // An archive that names itself a Plan document but lacks its main entry is damaged rather than
    // foreign.
    if (mimeType == QLatin1String("application/x-vnd.kde.plan"))
        fail(Kind::Damaged, -1, QStringLiteral("it is a Calligra Plan document, but its zip archive lacks maindoc.xml, "
                                               "the plan itself"));
    // A non-empty text from FileOrigin names what kind of archive this is instead, and becomes the
    // reason.
    const QString origin = FileOrigin::ofZip(mimeType, entryNames);
    if (!origin.isEmpty())
        fail(Kind::NotAPlanFile, -1, origin);
    fail(Kind::NotAPlanFile, -1,
         mimeType.isEmpty() ? QStringLiteral("it is a zip archive without the maindoc.xml of a Calligra Plan document")
                            : QStringLiteral("it is a zip archive of the type %1, not a Calligra Plan document").arg(mimeType));
}

void Reading::checkEncoding()
{
    // Checked before UTF-8 validation, so a UTF-16 file is named as such instead of failing on its
    // first byte; neither 0xFE nor 0xFF can appear in valid UTF-8.
    if (m_xml.startsWith("\xFE\xFF") || m_xml.startsWith("\xFF\xFE"))
        fail(Kind::NotAPlanFile, -1, QStringLiteral("it is encoded in UTF-16; plan documents are UTF-8"));
    const qsizetype bad = Utf8Check::firstInvalid(m_xml);
    // The bad byte is shown as two hex digits, e.g. 0xC0 as "c0".
    if (bad >= 0)
        fail(Kind::Damaged, bad, QStringLiteral("byte 0x%1 is not valid UTF-8 (plan documents are UTF-8)")
                                     .arg(uchar(m_xml[bad]), 2, 16, QLatin1Char('0')));
}

// Doctype and declaration nodes are kept so the loop below can inspect them. The loop runs before
// the parse result is tested, so an internal subset or a foreign encoding it finds is what gets
// reported.
void Reading::parse()
{
    // Entities stay as written and are decoded by attribute(): an unknown one
    // is an error rather than silently kept.
    const unsigned options = (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_doctype | pugi::parse_declaration;
    const pugi::xml_parse_result result = m_document.load_buffer(m_xml.constData(), size_t(m_xml.size()), options,
                                                                 pugi::encoding_utf8);
    for (const pugi::xml_node &node : m_document.children()) {
        // A '[' in the doctype's value marks an internal subset.
        if (node.type() == pugi::node_doctype && std::strchr(node.value(), '['))
            fail(Kind::NotAPlanFile, offsetOf(node),
                 QStringLiteral("its document type declaration declares entities or elements, which plan documents "
                                "never do; nothing in it is expanded or fetched"));
        if (node.type() == pugi::node_declaration) {
            const QString encoding = QString::fromUtf8(node.attribute("encoding").value()).toLower();
            // A missing encoding is accepted; toLower makes "UTF-8" and "utf-8" equal.
            if (!encoding.isEmpty() && encoding != QLatin1String("utf-8") && encoding != QLatin1String("utf8"))
                fail(Kind::NotAPlanFile, offsetOf(node),
                     QStringLiteral("it declares the encoding \"%1\"; plan documents are UTF-8").arg(encoding));
        }
    }
    const pugi::xml_node root = m_document.document_element();
    // Decides the kind of a parse failure: a document whose root is <plan> is a damaged plan,
    // anything else is not a plan file.
    const bool planRoot = root && is(root, "plan");
    if (!result) {
        QString reason = XmlSource::parseErrorText(result.status);
        // An error at or past the last byte means the text stops short: with 1000 bytes, offset
        // 999 qualifies. An empty m_xml also lands here, as its size - 1 is -1.
        if (result.offset >= m_xml.size() - 1)
            reason = QStringLiteral("the document ends in the middle (cut short?)");
        fail(planRoot ? Kind::Damaged : Kind::NotAPlanFile, result.offset,
             planRoot ? reason : QStringLiteral("it is not well-formed XML: %1").arg(reason));
    }
    // Tested before planRoot so a work package gets its own message instead of the generic
    // wrong-root one.
    if (root && is(root, "planwork"))
        fail(Kind::NotAPlanFile, offsetOf(root),
             QStringLiteral("it is a Calligra Plan work package, not a project; open the project it belongs to"));
    if (!planRoot)
        fail(Kind::NotAPlanFile, offsetOf(root), QStringLiteral("its root element is <%1>, not <plan>")
                                                     .arg(QString::fromUtf8(root.name()).left(40)));
}

// Without '&' the raw bytes are the value. Otherwise XmlSource decodes the references, and its
// error callback throws Damaged at this node. A missing attribute has the value "" and gives an
// empty string.
QString Reading::attribute(const pugi::xml_node &node, const char *name) const
{
    const char *raw = node.attribute(name).value();
    if (!std::strchr(raw, '&'))
        return QString::fromUtf8(raw);
    return XmlSource::decodeReferences(raw,
                                       QStringLiteral("in the attribute %1").arg(QString::fromLatin1(name)),
                                       QStringLiteral("plan documents"),
                                       [&](const QString &message) { damaged(node, message); });
}

void Reading::badValue(const pugi::xml_node &node, const char *name, const char *expected) const
{
    // The raw value is cut to 40 characters so a huge attribute cannot swamp the message.
    damaged(node, QStringLiteral("the attribute %1 of <%2> is \"%3\", not %4")
                      .arg(QString::fromLatin1(name), QString::fromUtf8(node.name()),
                           QString::fromUtf8(node.attribute(name).value()).left(40), QString::fromLatin1(expected)));
}

QDateTime Reading::dateTime(const pugi::xml_node &node, const char *name) const
{
    // "2022-05-17T08:00:00+02:00": the wall-clock time where the plan is,
    // the offset dropped as every plan date is local.
    const std::string_view value(node.attribute(name).value());
    // A missing or empty attribute is no error: the result is an invalid QDateTime.
    if (value.empty())
        return {};
    // Only the first 19 characters, "YYYY-MM-DDTHH:MM:SS", are parsed, which drops any fractional
    // seconds and offset; a non-empty value shorter than that is rejected.
    const QDateTime parsed = value.size() >= 19
                                 ? QDateTime::fromString(QString::fromLatin1(value.data(), 19), Qt::ISODate)
                                 : QDateTime();
    if (!parsed.isValid())
        badValue(node, name, "a date such as 2022-05-17T08:00:00");
    return parsed;
}

// Surrounding whitespace is trimmed and an empty value gives nullopt, leaving the default to the
// caller. Otherwise the whole rest must parse as a finite number: "12x", "+5" (from_chars takes no
// plus sign), "inf" and "nan" are all rejected.
std::optional<double> Reading::number(const pugi::xml_node &node, const char *name) const
{
    std::string_view value(node.attribute(name).value());
    while (!value.empty() && isSpace(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && isSpace(value.back()))
        value.remove_suffix(1);
    if (value.empty())
        return std::nullopt;
    double result = 0;
    const auto parsed = std::from_chars(value.data(), value.data() + value.size(), result);
    if (parsed.ec != std::errc() || parsed.ptr != value.data() + value.size() || !std::isfinite(result))
        badValue(node, name, "a number");
    return result;
}

double Reading::duration(const pugi::xml_node &node, const char *name) const
{
    // Plan's durations: "days hours:minutes:seconds.milliseconds", as
    // "1 8:0:0.0" or "0 00:30:00.0"; minutes of the clock come back.
    const std::string_view value(node.attribute(name).value());
    // A missing lag or duration counts as zero.
    if (value.empty())
        return 0;
    double parts[5] = {};
    const char separators[] = {' ', ':', ':', '.'};
    const char *at = value.data();
    const char *end = value.data() + value.size();
    // A single leading '-' negates the whole result; a minus on any later part fails the test
    // below against negative parts.
    bool negative = at < end && *at == '-';
    if (negative)
        ++at;
    int part = 0;
    // Parts are days, hours, minutes, seconds and milliseconds. "1 8:0:0.0" gives 1, 8, 0, 0, 0,
    // which is 1440 + 480 = 1920 minutes; "0 00:30:00.0" gives 30.
    for (; part < 5 && at < end; ++part) {
        const auto parsed = std::from_chars(at, end, parts[part]);
        if (parsed.ec != std::errc() || !std::isfinite(parts[part]) || parts[part] < 0)
            badValue(node, name, "a duration such as 1 8:0:0.0");
        at = parsed.ptr;
        if (at < end) {
            // After each part only its own separator may follow: ' ' after days, ':' after hours
            // and minutes, '.' after seconds; nothing may follow the milliseconds.
            if (part >= 4 || *at != separators[part])
                badValue(node, name, "a duration such as 1 8:0:0.0");
            ++at;
        }
    }
    // At least days through seconds are needed, so "1 8:0:0" passes and "1 8:0" fails.
    if (part < 4)
        badValue(node, name, "a duration such as 1 8:0:0.0");
    const double minutes = parts[0] * 24 * 60 + parts[1] * 60 + parts[2] + parts[3] / 60 + parts[4] / 60000;
    if (DurationValue::beyondAnyPlan(minutes))
        badValue(node, name, "a duration a plan can hold");
    return negative ? -minutes : minutes;
}

// Plan's standard work time: "8h0m", "176h0m".
std::optional<double> hoursMinutes(const char *text)
{
    const std::string_view value(text);
    const size_t h = value.find('h');
    if (value.empty() || h == std::string_view::npos || value.back() != 'm')
        return std::nullopt;
    double hours = 0, minutes = 0;
    const auto first = std::from_chars(value.data(), value.data() + h, hours);
    const auto second = std::from_chars(value.data() + h + 1, value.data() + value.size() - 1, minutes);
    if (first.ec != std::errc() || first.ptr != value.data() + h || second.ec != std::errc()
        || second.ptr != value.data() + value.size() - 1)
        return std::nullopt;
    return hours * 60 + minutes;
}

void Reading::readSettings(const pugi::xml_node &project)
{
    Project &model = m_builder.project();
    model.setTitle(attribute(project, "name"));
    model.setStart(dateTime(project, "start-time"));
    // Looked for directly under <project> first, then inside <project-settings>.
    pugi::xml_node worktime = project.child("standard-worktime");
    if (!worktime)
        worktime = project.child("project-settings").child("standard-worktime");
    if (!worktime)
        return;
    WorkTime workTime;
    const std::optional<double> day = hoursMinutes(worktime.attribute("day").value());
    const std::optional<double> week = hoursMinutes(worktime.attribute("week").value());
    const std::optional<double> month = hoursMinutes(worktime.attribute("month").value());
    // A day is kept only when it is above 0 and at most 24 hours, a week when it is above 0 and at
    // most 7 × 24 hours; outside those the defaults stay.
    if (day && *day > 0 && *day <= 24 * 60) {
        workTime.minutesPerDay = int(std::lround(*day));
        m_minutesPerDay = *day;
    }
    if (week && *week > 0 && *week <= 7 * 24 * 60) {
        workTime.minutesPerWeek = int(std::lround(*week));
        m_minutesPerWeek = *week;
    }
    // Days per month come from the month divided by the day: 176h0m over 8h0m is 22. Only a
    // rounded result from 1 to 31 is stored, but the month's minutes replace the default either
    // way.
    if (month && day && *day > 0) {
        const long days = std::lround(*month / *day);
        if (days >= 1 && days <= 31)
            workTime.daysPerMonth = int(days);
        m_minutesPerMonth = *month;
    }
    model.setWorkTime(workTime);
}

QList<WorkingPeriod> Reading::readIntervals(const pugi::xml_node &owner) const
{
    // 0.6 writes <interval>, 0.7 <time-interval>: a start of the clock and
    // a length in milliseconds.
    QList<WorkingPeriod> periods;
    // Each interval is a clock start and a length in milliseconds: start 08:00:00 with length
    // 28800000 gives minutes 480 to 960.
    for (const pugi::xml_node &interval : owner.children()) {
        if (!is(interval, "interval") && !is(interval, "time-interval"))
            continue;
        const QTime start = QTime::fromString(QString::fromLatin1(interval.attribute("start").value()).trimmed(), Qt::ISODate);
        if (!start.isValid())
            badValue(interval, "start", "a time such as 08:00:00");
        // A missing length counts as 0 and so fails the next test.
        const double length = number(interval, "length").value_or(0);
        const double from = start.msecsSinceStartOfDay() / 60000.0;
        const double to = from + length / 60000;
        if (length <= 0)
            damaged(interval, QStringLiteral("a working interval that ends before it starts (length %1 ms)").arg(length));
        if (to > 24 * 60)
            damaged(interval, QStringLiteral("a working interval that runs past the end of its day"));
        // Calendars count whole minutes: a period of less than one is none.
        const WorkingPeriod period{int(std::lround(from)), int(std::lround(to))};
        if (period.to > period.from)
            periods << period;
    }
    // The kept periods are returned through WorkingPeriods::merged.
    return WorkingPeriods::merged(periods);
}

Calendar Reading::readCalendar(const pugi::xml_node &element) const
{
    // Weekday states: 0 from the parent, 1 not working, 2 working during
    // the intervals. Days count from Monday (0).
    enum State { Undefined = 0, NonWorking = 1, Working = 2 };
    Calendar calendar;
    calendar.name = attribute(element, "name");
    // State 0 leaves the day as CalendarDay() starts. A working day with no usable interval is
    // stored as non-working.
    const auto dayOf = [&](const pugi::xml_node &node) {
        const int state = int(number(node, "state").value_or(Undefined));
        if (state < Undefined || state > Working)
            badValue(node, "state", "a day state from 0 to 2");
        CalendarDay day;
        if (state == NonWorking) {
            day = CalendarDay::nonWorking();
        } else if (state == Working) {
            const QList<WorkingPeriod> periods = readIntervals(node);
            day = periods.isEmpty() ? CalendarDay::nonWorking() : CalendarDay::working(periods);
        }
        return day;
    };
    for (const pugi::xml_node &weekday : element.children("weekday")) {
        // The attribute "day-number" is read when present, "day" otherwise.
        const char *name = weekday.attribute("day-number") ? "day-number" : "day";
        const std::optional<double> number = this->number(weekday, name);
        // Only whole numbers 0 to 6 pass; a missing number is rejected too.
        if (!number || *number < 0 || *number > 6 || *number != std::floor(*number))
            badValue(weekday, name, "a week day from 0 (Monday) to 6 (Sunday)");
        // Shifts the file's Monday-first count so Sunday lands at index 0: 0 (Monday) goes to 1, 6
        // (Sunday) to 0. A repeated weekday overwrites the earlier one.
        calendar.days[(int(*number) + 1) % 7] = dayOf(weekday);
    }
    // Each dated day becomes a one-day exception. Only the first 10 characters are parsed, so a
    // trailing time is ignored, and a day left as inherited adds nothing.
    for (const pugi::xml_node &day : element.children("day")) {
        const QString text = attribute(day, "date").trimmed();
        const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        if (!date.isValid())
            badValue(day, "date", "a date such as 2022-05-17");
        const CalendarDay kind = dayOf(day);
        if (kind.kind == CalendarDay::Kind::Inherited)
            continue;
        CalendarException exception;
        exception.from = date;
        exception.to = date;
        exception.working = kind.kind == CalendarDay::Kind::Working;
        exception.periods = kind.periods;
        calendar.exceptions << exception;
    }
    return calendar;
}

void Reading::readCalendars(const pugi::xml_node &project)
{
    // 0.6 keeps calendars in the project, 0.7 in <calendars>; a derived
    // calendar names its parent, or sits inside it. Walked without recursion.
    QList<std::pair<pugi::xml_node, QString>> pending; // element and its enclosing calendar's id
    for (const pugi::xml_node &element : project.children("calendar"))
        pending.append({element, QString()});
    for (const pugi::xml_node &element : project.child("calendars").children("calendar"))
        pending.append({element, QString()});
    QList<Calendar> calendars;
    QList<QString> parentIds;
    int defaultUid = -1;
    // Breadth-first over a growing list: nested calendars are appended while it is walked. Each
    // UID is the list position plus one, so calendars[uid - 1] is that calendar and parentIds[uid
    // - 1] its parent's id.
    for (qsizetype next = 0; next < pending.size(); ++next) {
        const auto [element, enclosing] = pending[next];
        const QString id = attribute(element, "id");
        if (m_calendarUid.contains(id))
            damaged(element, QStringLiteral("two calendars have the id \"%1\"").arg(id.left(40)));
        Calendar calendar = readCalendar(element);
        calendar.uid = int(calendars.size()) + 1;
        m_calendarUid.insert(id, calendar.uid);
        const QString parent = attribute(element, "parent");
        // An explicit parent attribute wins over the calendar that encloses the element.
        parentIds << (parent.isEmpty() ? enclosing : parent);
        // The first calendar with default="1" becomes the project's calendar; later ones are not.
        if (defaultUid < 0 && attribute(element, "default") == QLatin1String("1"))
            defaultUid = calendar.uid;
        calendars << calendar;
        for (const pugi::xml_node &child : element.children("calendar"))
            pending.append({child, id});
    }
    // A parent the file does not hold, or a chain of parents that comes back
    // round, leaves the calendar on its own.
    for (Calendar &calendar : calendars) {
        const int base = m_calendarUid.value(parentIds[calendar.uid - 1], -1);
        // A calendar naming itself as parent is left without a base.
        calendar.baseUid = base == calendar.uid ? -1 : base;
    }
    // Cycles are broken from whichever calendar is walked first. With A based on B and B on A, A's
    // walk meets A again and loses its base; B's walk then stops at A, so B keeps A as its base.
    for (Calendar &calendar : calendars) {
        QSet<int> chain{calendar.uid};
        for (int at = calendar.baseUid; at != -1; at = calendars[at - 1].baseUid) {
            if (chain.contains(at)) {
                calendar.baseUid = -1;
                break;
            }
            chain.insert(at);
        }
    }
    // A base calendar's days that the file leaves open are not working.
    for (Calendar &calendar : calendars) {
        for (CalendarDay &day : calendar.days) {
            // Only calendars for which isBase() is true are touched; a derived calendar keeps its
            // inherited days.
            if (calendar.isBase() && day.kind == CalendarDay::Kind::Inherited)
                day = CalendarDay::nonWorking();
        }
    }
    // With no calendars in the file, the project's calendars and default calendar are left
    // untouched.
    if (calendars.isEmpty())
        return;
    Project &model = m_builder.project();
    model.setCalendars(calendars);
    model.setCalendarUid(defaultUid);
}

void Reading::readResources(const pugi::xml_node &project)
{
    // 0.6 keeps resources in their groups, 0.7 in one list.
    Project &model = m_builder.project();
    const auto add = [&](const pugi::xml_node &resource) {
        // Resources without a name, after trimming, are skipped and their id maps to nothing, so
        // requests naming them are ignored later.
        const QString name = PlainSpace::trimmed(attribute(resource, "name"));
        if (name.isEmpty())
            return;
        // The UID comes from the project by name, so fields already on that resource are kept:
        // each field below is added only when the resource lacks it.
        const int uid = model.resourceUidForName(name);
        m_resourceUid.insert(attribute(resource, "id"), uid);
        FieldValues fields = model.resourceByUid(uid)->fields;
        // Plan's types: Work, Material, Team; Project XML's: 1, 0.
        if (attribute(resource, "type") == QLatin1String("Material") && !fields.contains("Type"))
            fields.append("Type", QStringLiteral("0"));
        for (const auto &[from, to] : {std::pair{"initials", "Initials"}, std::pair{"email", "EmailAddress"}}) {
            if (const QString value = attribute(resource, from); !value.isEmpty() && !fields.contains(to))
                fields.append(to, value);
        }
        bool unitsOk = false;
        // Plan's units are percent; MaxUnits is a fraction with two decimals, so 100 becomes
        // "1.00" and 50 "0.50".
        if (const double units = attribute(resource, "units").toDouble(&unitsOk); unitsOk && !fields.contains("MaxUnits"))
            fields.append("MaxUnits", QString::number(units / 100, 'f', 2));
        if (const QString notes = RichText::plainText(attribute(resource, "description")); !notes.isEmpty() && !fields.contains("Notes"))
            fields.append("Notes", notes);
        model.setResourceFields(uid, fields);
        // A calendar the file does not hold leaves the resource on the project's.
        const auto calendar = m_calendarUid.constFind(attribute(resource, "calendar-id"));
        // Known only because readCalendars has already run.
        if (calendar != m_calendarUid.constEnd())
            model.setResourceCalendarUid(uid, *calendar);
    };
    // Both the grouped and the flat lists are read; a resource id met twice maps to the UID of its
    // later occurrence.
    for (const pugi::xml_node &group : project.children("resource-group")) {
        for (const pugi::xml_node &resource : group.children("resource"))
            add(resource);
    }
    for (const pugi::xml_node &resource : project.child("resources").children("resource"))
        add(resource);
}

Task Reading::taskFromElement(const pugi::xml_node &element)
{
    Task task;
    task.name = attribute(element, "name");
    if (const QString notes = RichText::plainText(attribute(element, "description")); !notes.isEmpty())
        task.fields.append("Notes", notes);
    const char *scheduling = element.attribute("scheduling").value();
    for (const ConstraintName &known : ConstraintNames) {
        if (std::strcmp(scheduling, known.name) == 0)
            task.constraintType = known.type;
    }
    // Finish-type constraints take their date from constraint-endtime; the rest except ASAP and
    // ALAP, FixedInterval included, take constraint-starttime.
    if (task.constraintType == ConstraintType::MustFinishOn || task.constraintType == ConstraintType::FinishNoLaterThan)
        task.constraintDate = dateTime(element, "constraint-endtime");
    else if (task.constraintType != ConstraintType::AsSoonAsPossible && task.constraintType != ConstraintType::AsLateAsPossible)
        task.constraintDate = dateTime(element, "constraint-starttime");

    const pugi::xml_node estimate = element.child("estimate");
    if (estimate) {
        const double expected = number(estimate, "expected").value_or(0);
        const std::string_view unit(estimate.attribute("unit").value());
        // An empty, "h" or unknown unit counts as hours. A "d" estimate of 2 with an 8-hour day
        // gives 960 minutes shown in days; "s" is turned into minutes and shown as minutes.
        double perUnit = 60;
        DurationUnit shown = DurationUnit::Hours;
        if (unit == "m") {
            perUnit = 1;
            shown = DurationUnit::Minutes;
        } else if (unit == "d") {
            perUnit = m_minutesPerDay;
            shown = DurationUnit::Days;
        } else if (unit == "w") {
            perUnit = m_minutesPerWeek;
            shown = DurationUnit::Weeks;
        } else if (unit == "M") {
            perUnit = m_minutesPerMonth;
            shown = DurationUnit::Months;
        } else if (unit == "s") {
            perUnit = 1.0 / 60;
            shown = DurationUnit::Minutes;
        }
        task.duration.minutes = expected * perUnit;
        task.duration.unit = shown;
        // A negative estimate, or one too large for any plan, is refused.
        if (task.duration.minutes < 0 || DurationValue::beyondAnyPlan(task.duration.minutes))
            badValue(estimate, "expected", "an estimate a plan can hold");
    }

    // The dates of the first schedule the task has.
    for (const pugi::xml_node &schedules : element.children()) {
        if (!is(schedules, "task-schedules") && !is(schedules, "schedules"))
            continue;
        for (const pugi::xml_node &schedule : schedules.children()) {
            if (!is(schedule, "task-schedule") && !is(schedule, "schedule"))
                continue;
            task.start = dateTime(schedule, "start");
            task.finish = dateTime(schedule, "end");
            // The break ends only the scan inside this container; every schedules container is
            // still visited.
            break;
        }
    }

    const pugi::xml_node progress = element.child("progress");
    if (progress) {
        double percent = 0;
        // The last entry that has a percentage wins; an entry without one keeps the earlier value.
        for (const pugi::xml_node &entry : progress.children("completion-entry"))
            percent = number(entry, "percent-finished").value_or(percent);
        // finished="1" overrides the entries with 100.
        if (std::strcmp(progress.attribute("finished").value(), "1") == 0)
            percent = 100;
        // Rounded, then clamped: 104.6 becomes 105 and then 100.
        task.percentComplete = int(std::clamp(std::lround(percent), 0L, 100L));
    }
    return task;
}

void Reading::readTasks(const pugi::xml_node &project)
{
    // 0.6 keeps tasks straight under <project>, 0.7 under <tasks>; subtasks
    // sit inside their task in both. Walked without recursion: nesting is
    // as deep as the file makes it.
    pugi::xml_node container = project.child("tasks");
    if (!container)
        container = project;
    struct Frame
    {
        pugi::xml_node element;
        int level;
    };
    std::vector<Frame> stack;
    // Children are pushed in reverse so they pop in document order, making the walk a pre-order
    // that adds rows in outline order.
    const auto pushChildren = [&](const pugi::xml_node &parent, int level) {
        std::vector<pugi::xml_node> children;
        for (const pugi::xml_node &child : parent.children("task"))
            children.push_back(child);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({*it, level});
    };
    pushChildren(container, 1);
    while (!stack.empty()) {
        const Frame frame = stack.back();
        stack.pop_back();
        // Checked when the task is popped, before it is read.
        if (frame.level > PlanBuilder::MaxOutlineLevel)
            damaged(frame.element, QStringLiteral("tasks are nested more than %1 levels deep").arg(PlanBuilder::MaxOutlineLevel));
        Task task = taskFromElement(frame.element);
        // UIDs follow the row order, 1, 2, 3 and so on; the id equals the UID.
        task.uid = m_builder.rowCount() + 1;
        task.id = task.uid;
        task.outlineLevel = frame.level;
        // Any nested <task> makes this task a summary.
        task.summary = bool(frame.element.child("task"));
        // A milestone needs an <estimate> that comes to zero minutes; a task with no estimate at
        // all is not one.
        task.milestone = !task.summary && task.duration.minutes == 0 && frame.element.child("estimate");
        // A summary's estimate is none of its own: its span is its duration.
        if (task.summary) {
            if (!m_projectCalendar)
                m_projectCalendar.emplace(WorkingCalendar::of(m_builder.project(), -1));
            // The summary's duration is the work on the project calendar between its scheduled
            // start and finish.
            task.duration.minutes = double(m_projectCalendar->workOfSpan(task.start, task.finish));
            task.duration.unit = m_builder.project().defaultDurationUnit();
        }
        const QString id = attribute(frame.element, "id");
        // A task id is required and must be unique, as relations and requests refer to tasks by
        // it.
        if (id.isEmpty())
            damaged(frame.element, QStringLiteral("the task \"%1\" has no id").arg(task.name));
        if (m_uidOfTask.contains(id))
            damaged(frame.element, QStringLiteral("two tasks have the id \"%1\"").arg(id));
        m_uidOfTask.insert(id, task.uid);
        m_nameOfUid.insert(task.uid, task.name);
        for (const pugi::xml_node &group : frame.element.children("resourcegroup-request")) {
            for (const pugi::xml_node &request : group.children("resource-request"))
                m_taskRequests.append({task.uid, attribute(request, "resource-id"), number(request, "units").value_or(100)});
        }
        // Anything other than Added from the builder is treated as damage at this element.
        if (m_builder.addTask(task) != PlanBuilder::Outcome::Added)
            damaged(frame.element, QStringLiteral("the task \"%1\" cannot be placed").arg(task.name));
        pushChildren(frame.element, frame.level + 1);
    }
}

void Reading::readRequests(const pugi::xml_node &project)
{
    QSet<QPair<int, int>> assigned;
    // An unknown resource id is ignored, and only the first request for a task and resource pair
    // counts. Units are percent: 50 becomes 0.5, and 0 or less becomes 1.0.
    const auto assign = [&](int taskUid, const QString &resourceId, double percent) {
        const auto resource = m_resourceUid.constFind(resourceId);
        if (resource == m_resourceUid.constEnd() || assigned.contains({taskUid, *resource}))
            return;
        assigned.insert({taskUid, *resource});
        m_builder.addAssignment(taskUid, Assignment{*resource, percent > 0 ? percent / 100 : 1.0});
    };
    // Requests recorded inside tasks come first, so they win over the separate list below for the
    // same pair.
    for (const auto &[taskUid, resourceId, units] : std::as_const(m_taskRequests))
        assign(taskUid, resourceId, units);
    // A request naming a task that was not read is skipped.
    for (const pugi::xml_node &request : project.child("resource-requests").children("resource-request")) {
        const auto task = m_uidOfTask.constFind(attribute(request, "task-id"));
        if (task != m_uidOfTask.constEnd())
            assign(*task, attribute(request, "resource-id"), number(request, "units").value_or(100));
    }
}

void Reading::readRelations(const pugi::xml_node &project)
{
    std::vector<pugi::xml_node> elements;
    for (const pugi::xml_node &relation : project.children("relation"))
        elements.push_back(relation);
    for (const pugi::xml_node &relation : project.child("relations").children("relation"))
        elements.push_back(relation);

    QList<std::pair<int, int>> pairs;
    QList<TaskLink> links;
    QList<pugi::xml_node> sources;
    QSet<QPair<int, int>> linked;
    for (const pugi::xml_node &relation : elements) {
        const auto predecessor = m_uidOfTask.constFind(attribute(relation, "parent-id"));
        const auto successor = m_uidOfTask.constFind(attribute(relation, "child-id"));
        // Plan itself drops a relation to a task it does not have.
        if (predecessor == m_uidOfTask.constEnd() || successor == m_uidOfTask.constEnd() || linked.contains({*predecessor, *successor}))
            continue;
        linked.insert({*predecessor, *successor});
        TaskLink link;
        link.predecessorUid = *predecessor;
        const char *type = relation.attribute("type").value();
        for (const LinkName &name : LinkNames) {
            if (std::strcmp(type, name.name) == 0)
                link.type = name.type;
        }
        // Plan counts lags in clock time.
        link.lag = duration(relation, "lag");
        // Whole days of clock time are shown in elapsed days, anything else in elapsed hours: 2880
        // gives days, 90 hours, and 0 days.
        link.lagUnit = std::fmod(link.lag, 24 * 60) == 0 ? DurationUnit::ElapsedDays : DurationUnit::ElapsedHours;
        pairs.append({*predecessor, *successor});
        links << link;
        sources << relation;
    }
    QList<int> circle;
    // A non-negative result is taken as the index of the relation that closes a circle, and circle
    // as the UIDs along it.
    const int closing = LinkCircles::find(pairs, &circle);
    if (closing >= 0) {
        QStringList names;
        for (const int uid : std::as_const(circle))
            names << QStringLiteral("\"%1\"").arg(m_nameOfUid.value(uid));
        // The message names the tasks in order joined by " before ", and the position is that of
        // the closing relation.
        damaged(sources[closing], QStringLiteral("the relations form a circle: %1").arg(names.join(QStringLiteral(" before "))));
    }
    // Links are added only when no circle was found, each under its successor's UID.
    for (qsizetype i = 0; i < links.size(); ++i)
        m_builder.addLink(pairs[i].second, links[i]);
}

Project Reading::run()
{
    unpack();
    checkEncoding();
    parse();
    // The <project> element is sought directly under the root <plan>.
    const pugi::xml_node project = m_document.document_element().child("project");
    if (!project)
        fail(Kind::Damaged, offsetOf(m_document.document_element()), QStringLiteral("the document holds no <project>"));
    readSettings(project);
    readCalendars(project);
    readResources(project);
    readTasks(project);
    readRequests(project);
    readRelations(project);
    return m_builder.finish();
}

} // namespace

bool CalligraPlanReader::looksLikePlan(const QByteArray &head)
{
    // Any zip archive counts as a candidate; whether it holds a plan is settled only in read().
    if (ZipArchive::hasSignature(head))
        return true;
    const qsizetype root = rootElementOffset(head);
    if (root < 0)
        return false;
    // The name must be followed by whitespace, '>' or '/', so "<plan>" and "<plan version=" match
    // while "<planner" does not. A head that ends right after the name does not match. "<planwork"
    // is accepted so read() can give its own message.
    for (const char *name : {"<plan", "<planwork"}) {
        const qsizetype end = root + qsizetype(std::strlen(name));
        if (head.mid(root).startsWith(name) && end < head.size()
            && (isSpace(head[end]) || head[end] == '>' || head[end] == '/'))
            return true;
    }
    return false;
}

Project CalligraPlanReader::read(const QByteArray &content, const QString &fileName)
{
    // A fresh Reading on each call, so no state carries over between files.
    Reading reading(content, fileName);
    return reading.run();
}

} // namespace planhost
