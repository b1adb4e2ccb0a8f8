/*
 * Reads MPX text exports into a Project. MpxReader::read checks the signature and hands the bytes
 * to a one-shot Reading. Its run decodes the content by the code page named in the first line,
 * splits each later line into fields by the separator taken from that line, and dispatches each
 * record by its number. The settings records 10, 11 and 12 change how later numbers, durations and
 * dates are read, and records 41 and 61 must come before the resources and tasks they describe.
 * Tasks, links by ID, assignments and the project summary go to a PlanBuilder, whose finish yields
 * the project.
 */
#include "mpxreader.h"

#include "mpxdate.h"
#include "planbuilder.h"
#include "planfileerror.h"

#include <QHash>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <optional>

namespace planhost {

namespace {

using Kind = PlanFileError::Kind;

// Task field numbers of record 61.
namespace taskfield {
// Only these field numbers are read; readTask passes over any other number that record 61 lists.
constexpr int Name = 1;
constexpr int OutlineLevel = 3;
constexpr int Duration = 40;
constexpr int PercentComplete = 44;
constexpr int Start = 50;
constexpr int Finish = 51;
constexpr int ConstraintDate = 68;
constexpr int Predecessors = 70;
constexpr int Milestone = 81;
constexpr int Id = 90;
constexpr int ConstraintType = 91;
constexpr int UniqueId = 98;
constexpr int Summary = 120;
} // namespace taskfield

// Resource field numbers of record 41.
namespace resourcefield {
// Resource fields other than these three are passed over in readResource.
constexpr int Name = 1;
constexpr int Id = 40;
constexpr int UniqueId = 49;
} // namespace resourcefield

// The words of the exporting machine's locale, English and German together:
// no word of one means something else in the other.
const QHash<QString, bool> &booleanWords()
{
    // boolean() trims and lowers the field before lookup, so "Yes", " JA " and "1" all read true.
    static const QHash<QString, bool> words{
        {QStringLiteral("yes"), true}, {QStringLiteral("no"), false},
        {QStringLiteral("ja"), true},  {QStringLiteral("nein"), false},
        {QStringLiteral("true"), true}, {QStringLiteral("false"), false},
        {QStringLiteral("1"), true},   {QStringLiteral("0"), false},
    };
    return words;
}

// Empty text and the NA and NV marks, in any case, mean no value; every caller trims the text
// first.
bool isNotAvailable(const QString &text)
{
    return text.isEmpty() || text.compare(QLatin1String("NA"), Qt::CaseInsensitive) == 0
           || text.compare(QLatin1String("NV"), Qt::CaseInsensitive) == 0;
}

// Each unit word maps to its working unit, and the same word prefixed with "e" or "f" maps to the
// elapsed unit: "d" is Days, while "ed" and "fd" are ElapsedDays. duration() lowers the word and
// strips a final dot before lookup.
const QHash<QString, DurationUnit> &unitWords()
{
    static const QHash<QString, DurationUnit> words = [] {
        QHash<QString, DurationUnit> map;
        const struct
        {
            DurationUnit working;
            DurationUnit elapsed;
            QStringList words;
        } units[] = {
            {DurationUnit::Minutes, DurationUnit::ElapsedMinutes, {"m", "min", "mins"}},
            {DurationUnit::Hours, DurationUnit::ElapsedHours, {"h", "hr", "hrs", "std"}},
            {DurationUnit::Days, DurationUnit::ElapsedDays, {"d", "day", "days", "t", "tg", "tage"}},
            {DurationUnit::Weeks, DurationUnit::ElapsedWeeks, {"w", "wk", "wks", "wo"}},
            {DurationUnit::Months, DurationUnit::ElapsedMonths, {"mo", "mon", "mons", "mt"}},
            {DurationUnit::Percent, DurationUnit::ElapsedPercent, {"%"}},
        };
        for (const auto &unit : units) {
            for (const QString &word : unit.words) {
                map.insert(word, unit.working);
                // English marks elapsed units with "e", German with "f".
                map.insert(QLatin1Char('e') + word, unit.elapsed);
                map.insert(QLatin1Char('f') + word, unit.elapsed);
            }
        }
        return map;
    }();
    return words;
}

// English link-type pairs and their German counterparts map to the same types; predecessors()
// lowers the word first.
const QHash<QString, LinkType> &linkTypeWords()
{
    static const QHash<QString, LinkType> words{
        {QStringLiteral("fs"), LinkType::FinishToStart},  {QStringLiteral("ss"), LinkType::StartToStart},
        {QStringLiteral("ff"), LinkType::FinishToFinish}, {QStringLiteral("sf"), LinkType::StartToFinish},
        {QStringLiteral("ea"), LinkType::FinishToStart},  {QStringLiteral("aa"), LinkType::StartToStart},
        {QStringLiteral("ee"), LinkType::FinishToFinish}, {QStringLiteral("ae"), LinkType::StartToFinish},
    };
    return words;
}

// Accepts the lowered names that constraintTypeText gives, the codes 0 to 7 and German phrases;
// readTask trims and lowers the field before lookup.
const QHash<QString, ConstraintType> &constraintWords()
{
    static const QHash<QString, ConstraintType> words = [] {
        QHash<QString, ConstraintType> map;
        for (int code = 0; code <= 7; ++code) {
            map.insert(constraintTypeText(ConstraintType(code)).toLower(), ConstraintType(code));
            map.insert(QString::number(code), ConstraintType(code));
        }
        const std::pair<const char *, ConstraintType> german[] = {
            {"so früh wie möglich", ConstraintType::AsSoonAsPossible},
            {"so spät wie möglich", ConstraintType::AsLateAsPossible},
            {"muss anfangen am", ConstraintType::MustStartOn},
            {"muss enden am", ConstraintType::MustFinishOn},
            {"anfang nicht früher als", ConstraintType::StartNoEarlierThan},
            {"anfang nicht später als", ConstraintType::StartNoLaterThan},
            {"ende nicht früher als", ConstraintType::FinishNoEarlierThan},
            {"ende nicht später als", ConstraintType::FinishNoLaterThan},
        };
        for (const auto &[word, type] : german)
            map.insert(QString::fromUtf8(word), type);
        return map;
    }();
    return words;
}

// A predecessor as the file names it, by task ID.
struct PendingLink
{
    // The predecessor's task ID as written, not its unique ID; the builder resolves it once all
    // rows are read.
    int taskId = 0;
    TaskLink link;
};

// The state of one read; nothing outlives the call.
class Reading
{
public:
    // Keeps a reference to content, so the bytes must outlive the Reading; read() holds both only
    // for the length of the call.
    Reading(const QByteArray &content, const QString &fileName)
        : m_content(content), m_fileName(fileName)
    {
    }

    Project run();

private:
    // Adds "line N" while a line is being read; with m_lineNumber at 0 the error names no
    // location.
    [[noreturn]] void fail(Kind kind, const QString &reason) const
    {
        throw PlanFileError(kind, m_fileName, reason,
                            m_lineNumber > 0 ? QStringLiteral("line %1").arg(m_lineNumber) : QString());
    }
    [[noreturn]] void damaged(const QString &reason) const { fail(Kind::Damaged, reason); }
    // Quotes at most 40 characters of the value, so a huge field cannot swell the message.
    [[noreturn]] void badField(const QString &field, const QString &value, const char *expected) const
    {
        damaged(QStringLiteral("the %1 \"%2\" is not %3").arg(field, value.left(40), QString::fromLatin1(expected)));
    }

    void readSignature(const QByteArray &firstLine);
    QStringList splitFields(const QString &line) const;
    // Refuses the fields of a last line without a line end that cannot be a
    // whole record: a record number alone, or a task or resource with fewer
    // fields than its field numbers (record 61 or 41) name.
    void refuseCutRecord(const QStringList &fields) const;
    void readRecord(const QStringList &fields);

    std::optional<double> number(QString text) const;
    int whole(const QString &text, const QString &field) const;
    bool boolean(const QString &text, const QString &field) const;
    DurationValue duration(const QString &text, const QString &field) const;
    QDateTime dateTime(const QString &text, const QString &field, QTime defaultTime) const;
    QList<PendingLink> predecessors(const QString &text) const;

    void readCurrencySettings(const QStringList &fields);
    void readDefaultSettings(const QStringList &fields);
    void readDateSettings(const QStringList &fields);
    void readProjectHeader(const QStringList &fields);
    void readResource(const QStringList &fields);
    void readBaseCalendar(const QStringList &fields);
    void readCalendarHours(const QStringList &fields);
    void readCalendarException(const QStringList &fields);
    void readResourceCalendar(const QStringList &fields);
    QList<WorkingPeriod> workingPeriods(const QStringList &fields, int first, const QString &field) const;
    void readTask(const QStringList &fields);
    void readAssignment(const QStringList &fields);

    const QByteArray &m_content;
    QString m_fileName;
    int m_lineNumber = 0;
    bool m_atCut = false; // reading a last line without a line end

    // The separator and number marks until the signature line and record 10 set them.
    QChar m_separator = u',';
    QChar m_decimal = u'.';
    QChar m_thousands = u',';
    // Record 12 sets this; dates read before it use MpxDate's default form.
    MpxDate::Form m_dateForm;
    // Times for dates written without one: starts take the start time from record 12, and finishes
    // take the finish time, which the project calendar's latest working hour can replace in record
    // 30.
    QTime m_defaultStartTime{8, 0};
    QTime m_defaultFinishTime{17, 0};
    // The unit of durations and lags written without a unit word; record 11 sets it.
    DurationUnit m_defaultUnit = DurationUnit::Days;
    WorkTime m_workTime;
    // The name of the base calendar last opened by record 20, under which record 25 files its day
    // end.
    QString m_currentCalendar;
    // The calendar named in the project header; run() makes the base calendar of that name the
    // project's calendar.
    QString m_projectCalendar;
    // Base calendars (records 20, 25, 26); the last one is the current one.
    QList<Calendar> m_calendars;
    bool m_inBaseCalendar = false;
    // A resource calendar (records 55, 56, 57) of the last resource read.
    bool m_inResourceCalendar = false;
    std::optional<int> m_lastResourceUid;
    // The latest working-hour end per calendar name, from record 25; readProjectHeader takes the
    // project calendar's value as the default finish time.
    QHash<QString, QTime> m_calendarDayEnd;

    // Field numbers from records 61 and 41, in order: column i holds field i + 1 of each task or
    // resource record, after the record number.
    QList<int> m_taskColumns;
    QList<int> m_resourceColumns;
    bool m_haveTaskColumns = false;
    bool m_haveResourceColumns = false;
    // Resource ID to unique ID, for assignments that name only the ID; its size also numbers
    // resources read without an ID.
    QHash<int, int> m_resourceUidById;
    // The UID of the row an assignment record belongs to: the row just read.
    std::optional<int> m_lastRowUid;
    // Refuses duplicate task UIDs and keeps links from a task to itself.
    PlanBuilder m_builder{{PlanBuilder::DuplicateUids::Refuse, PlanBuilder::SelfLinks::Keep}};
};

// looksLikeMpx has checked that the content has a fourth byte and that it is no line end, so
// firstLine[3] exists here.
void Reading::readSignature(const QByteArray &firstLine)
{
    // "MPX,Microsoft Project for Windows,4.0,ANSI": the fourth byte is the
    // list separator of the exporting machine.
    m_separator = QLatin1Char(firstLine[3]);
    const QList<QByteArray> parts = firstLine.split(firstLine[3]);
    // A comma in the version field, such as "4,0", marks a machine that uses a comma as the
    // decimal mark; the thousands mark then becomes the other of comma and dot.
    if (parts.size() >= 3 && parts[2].contains(','))
        m_decimal = u',';
    m_thousands = m_decimal == u',' ? u'.' : u',';
}

QStringList Reading::splitFields(const QString &line) const
{
    QStringList fields;
    QString field;
    qsizetype at = 0;
    const qsizetype size = line.size();
    while (true) {
        field.clear();
        if (at < size && line[at] == u'"') {
            ++at;
            bool closed = false;
            while (at < size) {
                if (line[at] == u'"') {
                    if (at + 1 < size && line[at + 1] == u'"') {
                        field += u'"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    closed = true;
                    break;
                }
                field += line[at++];
            }
            // An unclosed quote on a last line without a line end is reported as a cut-off file
            // rather than as plain damage.
            if (!closed)
                damaged(m_atCut ? QStringLiteral("the file ends inside a quoted field: it was cut short")
                                : QStringLiteral("a quoted field is not closed"));
            // Text after the closing quote up to the separator belongs to it.
            while (at < size && line[at] != m_separator)
                field += line[at++];
        } else {
            const qsizetype end = line.indexOf(m_separator, at);
            // A length of -1 takes the rest of the line when no separator follows.
            field = line.mid(at, end < 0 ? -1 : end - at);
            at = end < 0 ? size : end;
        }
        fields << field;
        if (at >= size)
            break;
        ++at; // the separator
    }
    return fields;
}

std::optional<double> Reading::number(QString text) const
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Skipped when record 10 has made both marks the same, so the decimal mark itself is not
    // removed.
    if (m_thousands != m_decimal)
        text.remove(m_thousands);
    text.replace(m_decimal, u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Any text that is not a whole number throws, so callers only ever get a parsed value back.
int Reading::whole(const QString &text, const QString &field) const
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        badField(field, text, "a whole number");
    return value;
}

bool Reading::boolean(const QString &text, const QString &field) const
{
    const auto found = booleanWords().constFind(text.trimmed().toLower());
    if (found == booleanWords().constEnd())
        badField(field, text, "Yes or No");
    return *found;
}

DurationValue Reading::duration(const QString &text, const QString &field) const
{
    QString rest = text.trimmed();
    DurationValue value;
    if (rest.endsWith(u'?')) {
        value.estimated = true;
        rest.chop(1);
    }
    qsizetype numberEnd = 0;
    // The number ends at the first character that is not a digit, a decimal or thousands mark, or
    // a leading minus.
    while (numberEnd < rest.size()
           && (rest[numberEnd].isDigit() || rest[numberEnd] == m_decimal || rest[numberEnd] == m_thousands
               || (numberEnd == 0 && rest[numberEnd] == u'-')))
        ++numberEnd;
    const std::optional<double> amount = number(rest.left(numberEnd));
    QString word = rest.mid(numberEnd).trimmed().toLower();
    // A final dot is dropped, so abbreviations such as "Tg." or "wks." match.
    if (word.endsWith(u'.'))
        word.chop(1);
    value.unit = m_defaultUnit;
    if (!word.isEmpty()) {
        const auto found = unitWords().constFind(word);
        if (found == unitWords().constEnd())
            badField(field, text, "a duration");
        value.unit = *found;
    }
    // A unit word without a number, such as "d" alone, is refused.
    if (!amount)
        badField(field, text, "a duration");
    const double size = m_workTime.minutesPerUnit(value.unit);
    // When the work time gives the unit no positive size, the amount is kept as it is rather than
    // scaled.
    value.minutes = size > 0 ? *amount * size : *amount;
    if (DurationValue::beyondAnyPlan(value.minutes))
        badField(field, text, "a duration a plan can hold");
    return value;
}

// Returns an invalid QDateTime for an empty, NA or NV field, so callers can tell "no date" from a
// bad date, which throws.
QDateTime Reading::dateTime(const QString &text, const QString &field, QTime defaultTime) const
{
    if (isNotAvailable(text.trimmed()))
        return {};
    const std::optional<QDateTime> value = MpxDate::parse(text, m_dateForm, defaultTime);
    if (!value)
        badField(field, text, "a date");
    return *value;
}

// Each part between list separators is a task ID, an optional type word and an optional signed
// lag: "12FS+2d" gives ID 12, FinishToStart and a lag of two days in minutes, while "7ss-1" gives
// ID 7, StartToStart and a lag of minus one default unit. A field holding several parts must be
// quoted in the file, because splitFields splits at the same separator.
QList<PendingLink> Reading::predecessors(const QString &text) const
{
    QList<PendingLink> links;
    if (text.trimmed().isEmpty())
        return links;
    for (const QString &rawPart : text.split(m_separator)) {
        const QString part = rawPart.trimmed();
        qsizetype digits = 0;
        while (digits < part.size() && part[digits].isDigit())
            ++digits;
        // At most nine digits, so the ID fits an int before toInt.
        if (digits == 0 || digits > 9)
            badField(QStringLiteral("predecessor"), part, "a task number with a link");
        PendingLink pending;
        pending.taskId = part.left(digits).toInt();
        pending.link.lagUnit = m_defaultUnit;
        const QString rest = part.mid(digits).trimmed();
        // The first '+' is used, and a '-' is only looked for when there is no '+'; the sign
        // splits the type word from the lag.
        qsizetype sign = rest.indexOf(u'+');
        if (sign < 0)
            sign = rest.indexOf(u'-');
        const QString typeWord = (sign < 0 ? rest : rest.left(sign)).trimmed().toLower();
        if (!typeWord.isEmpty()) {
            const auto found = linkTypeWords().constFind(typeWord);
            if (found == linkTypeWords().constEnd())
                badField(QStringLiteral("predecessor"), part, "a task number with a link");
            pending.link.type = *found;
        }
        if (sign >= 0) {
            const DurationValue lag = duration(rest.mid(sign + 1), QStringLiteral("predecessor lag"));
            pending.link.lag = rest[sign] == u'-' ? -lag.minutes : lag.minutes;
            pending.link.lagUnit = lag.unit;
        }
        links << pending;
    }
    return links;
}

// Each mark is taken only when its field is a single character, otherwise the earlier mark stands;
// only numbers read after this record are affected.
void Reading::readCurrencySettings(const QStringList &fields)
{
    // Currency symbol, its position, digits, thousands mark, decimal mark.
    if (fields.size() > 5 && fields[5].size() == 1)
        m_decimal = fields[5][0];
    if (fields.size() > 4 && fields[4].size() == 1)
        m_thousands = fields[4][0];
}

// Unit codes 0 to 3 map to minutes, hours, days and weeks.
void Reading::readDefaultSettings(const QStringList &fields)
{
    // Duration unit, fixed-duration default, work unit, hours per day and week.
    if (fields.size() > 1 && !fields[1].trimmed().isEmpty()) {
        const int unit = whole(fields[1], QStringLiteral("default duration unit"));
        static const DurationUnit units[] = {DurationUnit::Minutes, DurationUnit::Hours, DurationUnit::Days,
                                             DurationUnit::Weeks};
        if (unit < 0 || unit > 3)
            badField(QStringLiteral("default duration unit"), fields[1], "0 to 3");
        m_defaultUnit = units[unit];
    }
    if (fields.size() > 4 && !fields[4].trimmed().isEmpty()) {
        const std::optional<double> hours = number(fields[4]);
        // Work time is kept in whole minutes: less than half of one is none.
        if (!hours || *hours * 60 < 0.5 || *hours > 24)
            badField(QStringLiteral("hours per day"), fields[4], "a number of hours from 0 to 24");
        // E.g. 7.5 hours per day gives 450 minutes.
        m_workTime.minutesPerDay = int(std::lround(*hours * 60));
    }
    if (fields.size() > 5 && !fields[5].trimmed().isEmpty()) {
        const std::optional<double> hours = number(fields[5]);
        if (!hours || *hours * 60 < 0.5 || *hours > 168)
            badField(QStringLiteral("hours per week"), fields[5], "a number of hours from 0 to 168");
        // E.g. 37.5 hours per week gives 2250 minutes.
        m_workTime.minutesPerWeek = int(std::lround(*hours * 60));
    }
    // Pushed to the project now and again at the end of run(), so the project ends up with the
    // settings read last.
    m_builder.project().setWorkTime(m_workTime);
    m_builder.project().setDefaultDurationUnit(m_defaultUnit);
}

// The order codes 0, 1 and 2 map to MpxDate::Order in declaration order. The start time is given
// in minutes after midnight, so 480 gives 08:00.
void Reading::readDateSettings(const QStringList &fields)
{
    // Date order, time format, default time, date and time separators, AM and
    // PM texts, date format.
    if (fields.size() > 1 && !fields[1].trimmed().isEmpty()) {
        const int order = whole(fields[1], QStringLiteral("date order"));
        if (order < 0 || order > 2)
            badField(QStringLiteral("date order"), fields[1], "0, 1 or 2");
        m_dateForm.order = MpxDate::Order(order);
    }
    if (fields.size() > 3 && !fields[3].trimmed().isEmpty()) {
        const int minutes = whole(fields[3], QStringLiteral("default start time"));
        if (minutes < 0 || minutes >= 24 * 60)
            badField(QStringLiteral("default start time"), fields[3], "minutes after midnight");
        m_defaultStartTime = QTime(minutes / 60, minutes % 60);
    }
    // These fields are not trimmed: a field of spaces is taken as it stands.
    if (fields.size() > 4 && !fields[4].isEmpty())
        m_dateForm.dateSeparator = fields[4];
    if (fields.size() > 5 && !fields[5].isEmpty())
        m_dateForm.timeSeparator = fields[5];
    if (fields.size() > 6 && !fields[6].isEmpty())
        m_dateForm.amText = fields[6];
    if (fields.size() > 7 && !fields[7].isEmpty())
        m_dateForm.pmText = fields[7];
}

// The project calendar's day end is looked up here, so records 20 and 25 must come before record
// 30 for finish times to follow it.
void Reading::readProjectHeader(const QStringList &fields)
{
    // Title, company, manager, calendar, start, finish, ...
    m_builder.project().setTitle(fields.value(1));
    m_projectCalendar = fields.value(4);
    const auto dayEnd = m_calendarDayEnd.constFind(m_projectCalendar);
    if (dayEnd != m_calendarDayEnd.constEnd())
        m_defaultFinishTime = *dayEnd;
    m_builder.project().setStart(dateTime(fields.value(5), QStringLiteral("project start"), m_defaultStartTime));
}

// Calendar UIDs are numbered 1, 2, ... in reading order, for base and resource calendars alike.
// Day 0 is Sunday, and an empty day keeps the default CalendarDay.
void Reading::readBaseCalendar(const QStringList &fields)
{
    // Name, then Sunday to Saturday: 0 non-working, 1 working, 2 as the base.
    Calendar calendar;
    calendar.uid = int(m_calendars.size()) + 1;
    calendar.name = fields.value(1);
    for (int day = 0; day < 7; ++day) {
        const QString flag = fields.value(day + 2).trimmed();
        if (flag == QLatin1String("0"))
            calendar.days[day] = CalendarDay::nonWorking();
        else if (flag == QLatin1String("1"))
            calendar.days[day] = CalendarDay::working(CalendarDay::standardPeriods());
        else if (flag.isEmpty() || flag == QLatin1String("2"))
            calendar.days[day] = {};
        else
            badField(QStringLiteral("calendar day"), flag, "0, 1 or 2");
    }
    m_calendars << calendar;
    // Opens this calendar for the records 25 and 26 that follow.
    m_inBaseCalendar = true;
}

// Reads from/to time pairs starting at field first, as minutes after midnight; a "to" of 00:00
// means the end of the day (1440). The pairs "08:00","12:00","13:00","17:00" give 480–720 and
// 780–1020. Pairs must rise without overlap; a pair with both fields empty is skipped, and a
// trailing field without a partner is ignored.
QList<WorkingPeriod> Reading::workingPeriods(const QStringList &fields, int first, const QString &field) const
{
    // Built from the record 12 time separator, so "08.00" reads when the separator is ".".
    const QString format = QStringLiteral("HH") + m_dateForm.timeSeparator + QStringLiteral("mm");
    QList<WorkingPeriod> periods;
    for (int i = first; i + 1 < fields.size(); i += 2) {
        if (fields[i].trimmed().isEmpty() && fields[i + 1].trimmed().isEmpty())
            continue;
        const QTime from = QTime::fromString(fields[i].trimmed(), format);
        const QTime to = QTime::fromString(fields[i + 1].trimmed(), format);
        if (!from.isValid())
            badField(field, fields[i], "a time");
        if (!to.isValid())
            badField(field, fields[i + 1], "a time");
        const WorkingPeriod period{from.hour() * 60 + from.minute(), to == QTime(0, 0) ? 24 * 60 : to.hour() * 60 + to.minute()};
        if (period.to <= period.from || (!periods.isEmpty() && period.from < periods.back().to))
            badField(field, fields[i] + QLatin1Char('-') + fields[i + 1], "working times in order");
        periods << period;
    }
    return periods;
}

// Ignored unless a base or resource calendar is open. Day 1 (Sunday) is stored at index 0, and a
// day with no periods becomes non-working.
void Reading::readCalendarHours(const QStringList &fields)
{
    // Day (1 = Sunday), then pairs of from and to times.
    if (!(m_inBaseCalendar || m_inResourceCalendar) || m_calendars.isEmpty())
        return;
    const int day = whole(fields.value(1), QStringLiteral("calendar day"));
    if (day < 1 || day > 7)
        badField(QStringLiteral("calendar day"), fields.value(1), "1 to 7");
    const QList<WorkingPeriod> periods = workingPeriods(fields, 2, QStringLiteral("calendar hours"));
    m_calendars.back().days[day - 1] = periods.isEmpty() ? CalendarDay::nonWorking() : CalendarDay::working(periods);
}

// Dates are read at midnight and only their date part is kept; any flag other than "1" means
// non-working, and a working exception without hours takes the standard periods.
void Reading::readCalendarException(const QStringList &fields)
{
    // From date, to date, working (1) or not (0), then pairs of times.
    if (!(m_inBaseCalendar || m_inResourceCalendar) || m_calendars.isEmpty())
        return;
    CalendarException exception;
    exception.from = dateTime(fields.value(1), QStringLiteral("exception start"), QTime(0, 0)).date();
    exception.to = dateTime(fields.value(2), QStringLiteral("exception finish"), QTime(0, 0)).date();
    if (!exception.from.isValid() || !exception.to.isValid() || exception.to < exception.from)
        badField(QStringLiteral("calendar exception"), fields.value(1) + QLatin1Char('-') + fields.value(2), "a range of dates");
    exception.working = fields.value(3).trimmed() == QLatin1String("1");
    if (exception.working) {
        exception.periods = workingPeriods(fields, 4, QStringLiteral("exception hours"));
        if (exception.periods.isEmpty())
            exception.periods = CalendarDay::standardPeriods();
    }
    m_calendars.back().exceptions << exception;
}

// Both calendar flags are cleared first, so when the calendar is not taken, the records 56 and 57
// that follow are dropped rather than filed into another calendar.
void Reading::readResourceCalendar(const QStringList &fields)
{
    // The calendar of the resource just read: the name of its base, then
    // Sunday to Saturday as in a base calendar (2: as the base).
    m_inBaseCalendar = false;
    m_inResourceCalendar = false;
    if (!m_lastResourceUid)
        return;
    const Resource *resource = m_builder.project().resourceByUid(*m_lastResourceUid);
    // A resource whose calendarUid is already set keeps that calendar.
    if (!resource || resource->calendarUid >= 0)
        return;
    int baseUid = -1;
    // When several base calendars share the name, the last one wins.
    for (const Calendar &base : std::as_const(m_calendars)) {
        if (base.isBase() && base.name == fields.value(1))
            baseUid = base.uid;
    }
    if (baseUid < 0)
        return;
    // Reuses the base-calendar reader for the day flags, then renames the new calendar after the
    // resource and ties it to its base.
    readBaseCalendar(fields);
    m_inBaseCalendar = false;
    m_inResourceCalendar = true;
    Calendar &calendar = m_calendars.back();
    calendar.name = resource->name;
    calendar.baseUid = baseUid;
    m_builder.project().setResourceCalendarUid(resource->uid, calendar.uid);
}

void Reading::readResource(const QStringList &fields)
{
    // Resets the calendar state, so a resource calendar (record 55) only attaches to the resource
    // just before it.
    m_inBaseCalendar = false;
    m_inResourceCalendar = false;
    m_lastResourceUid.reset();
    if (!m_haveResourceColumns)
        damaged(QStringLiteral("a resource (record 50) comes before its field numbers (record 41)"));
    Resource resource;
    bool haveId = false, haveUid = false;
    // Column i holds field i + 1; a record shorter than its field list leaves the remaining fields
    // unset.
    for (int column = 0; column < m_resourceColumns.size() && column + 1 < fields.size(); ++column) {
        const QString &value = fields[column + 1];
        switch (m_resourceColumns[column]) {
        case resourcefield::Name:
            resource.name = value;
            break;
        case resourcefield::Id:
            if (!value.trimmed().isEmpty()) {
                resource.id = whole(value, QStringLiteral("resource ID"));
                haveId = true;
            }
            break;
        case resourcefield::UniqueId:
            if (!value.trimmed().isEmpty()) {
                resource.uid = whole(value, QStringLiteral("resource unique ID"));
                haveUid = true;
            }
            break;
        default:
            break;
        }
    }
    if (!haveId)
        resource.id = int(m_resourceUidById.size()) + 1;
    if (!haveUid)
        resource.uid = resource.id;
    if (m_builder.project().resourceByUid(resource.uid))
        damaged(QStringLiteral("two resources have the unique ID %1").arg(resource.uid));
    m_resourceUidById.insert(resource.id, resource.uid);
    // A nameless resource is mapped by ID but not added to the project, and no resource calendar
    // attaches to it.
    if (!resource.name.isEmpty()) {
        m_builder.project().appendResource(resource);
        m_lastResourceUid = resource.uid;
    }
}

void Reading::readTask(const QStringList &fields)
{
    if (!m_haveTaskColumns)
        damaged(QStringLiteral("a task (record 70) comes before its field numbers (record 61)"));
    Task task;
    bool haveId = false, haveUid = false, haveData = false;
    QString constraintDateText;
    QList<PendingLink> links;
    // Empty fields are skipped, so a blank field keeps Task's default.
    for (int column = 0; column < m_taskColumns.size() && column + 1 < fields.size(); ++column) {
        const QString &value = fields[column + 1];
        if (value.trimmed().isEmpty())
            continue;
        switch (m_taskColumns[column]) {
        case taskfield::Name:
            task.name = value;
            break;
        case taskfield::OutlineLevel:
            task.outlineLevel = whole(value, QStringLiteral("outline level"));
            if (!PlanBuilder::isOutlineLevel(task.outlineLevel))
                badField(QStringLiteral("outline level"), value, "an outline level");
            break;
        case taskfield::Duration:
            if (isNotAvailable(value.trimmed()))
                break;
            task.duration = duration(value, QStringLiteral("duration"));
            haveData = true;
            break;
        case taskfield::PercentComplete: {
            // "50%" and, with a comma decimal, "49,6" both give 50.
            QString percent = value.trimmed();
            if (percent.endsWith(u'%'))
                percent.chop(1);
            const std::optional<double> amount = number(percent);
            if (!amount || *amount < 0 || *amount > 100)
                badField(QStringLiteral("% complete"), value, "a percentage from 0 to 100");
            task.percentComplete = int(std::lround(*amount));
            break;
        }
        case taskfield::Start:
            task.start = dateTime(value, QStringLiteral("start"), m_defaultStartTime);
            // A start, finish or duration counts as data; together with the name it decides
            // whether the row is a task or a blank slot.
            haveData = haveData || task.start.isValid();
            break;
        case taskfield::Finish:
            task.finish = dateTime(value, QStringLiteral("finish"), m_defaultFinishTime);
            haveData = haveData || task.finish.isValid();
            break;
        case taskfield::ConstraintDate:
            // Kept as text until the constraint type is known, because the type decides the
            // default time and may come after the date in column order.
            constraintDateText = value;
            break;
        case taskfield::Predecessors:
            links = predecessors(value);
            break;
        case taskfield::Milestone:
            task.milestone = boolean(value, QStringLiteral("milestone flag"));
            break;
        case taskfield::Id:
            task.id = whole(value, QStringLiteral("ID"));
            haveId = true;
            break;
        case taskfield::ConstraintType: {
            const auto found = constraintWords().constFind(value.trimmed().toLower());
            if (found == constraintWords().constEnd())
                badField(QStringLiteral("constraint type"), value, "a constraint type");
            task.constraintType = *found;
            break;
        }
        case taskfield::UniqueId:
            task.uid = whole(value, QStringLiteral("unique ID"));
            haveUid = true;
            break;
        case taskfield::Summary:
            task.summary = boolean(value, QStringLiteral("summary flag"));
            break;
        default:
            break;
        }
    }
    // The constraint date takes the time of day its kind of constraint uses.
    const bool finishConstraint = task.constraintType == ConstraintType::MustFinishOn
                                  || task.constraintType == ConstraintType::FinishNoEarlierThan
                                  || task.constraintType == ConstraintType::FinishNoLaterThan;
    // An empty constraint field gives an invalid date, meaning no constraint date.
    task.constraintDate = dateTime(constraintDateText, QStringLiteral("constraint date"),
                                   finishConstraint ? m_defaultFinishTime : m_defaultStartTime);

    // MPX marks the project summary row by ID 0. A task row may still carry
    // unique ID 0; the builder moves it to a free one.
    if (haveId && task.id == 0) {
        // The row with ID 0 becomes the project summary rather than a task; with m_lastRowUid
        // cleared, an assignment right after it is reported as damage.
        m_builder.addProjectSummary(task);
        m_lastRowUid.reset();
        return;
    }
    // Without an ID the row is numbered after the rows read so far, and without a unique ID it
    // takes its ID: a fifth row gets ID 5 and UID 5.
    if (!haveId)
        task.id = m_builder.rowCount() + 1;
    if (!haveUid)
        task.uid = task.id;
    // A row with no name and no dates or duration is kept as a blank slot, which preserves the row
    // numbering; its predecessors are dropped.
    const bool blank = task.name.isEmpty() && !haveData;
    switch (blank ? m_builder.addBlankSlot(task.uid, task.id) : m_builder.addTask(task)) {
    case PlanBuilder::Outcome::Added:
        break;
    case PlanBuilder::Outcome::DuplicateUid:
        // damaged does not return, so control never falls into the next case.
        damaged(QStringLiteral("two tasks have the unique ID %1").arg(task.uid));
    case PlanBuilder::Outcome::OutlineLevelOutOfRange:
        // The field's value is 0 to 1000 by now; a task needs 1 or more.
        badField(QStringLiteral("outline level"), QString::number(task.outlineLevel), "1 or more");
    }
    // Predecessors name task IDs: they resolve once every row is read.
    if (!blank) {
        for (const PendingLink &pending : std::as_const(links))
            m_builder.addLinkById(task.uid, pending.taskId, pending.link);
    }
    // The assignments (record 75) that follow attach to this row; readAssignment asks the builder
    // whether it holds a task with this UID before adding one.
    m_lastRowUid = task.uid;
}

void Reading::readAssignment(const QStringList &fields)
{
    // Resource ID, units, work ..., and the resource's unique ID as field 13.
    if (!m_lastRowUid)
        damaged(QStringLiteral("an assignment (record 75) follows no task"));
    if (!m_builder.holdsTask(*m_lastRowUid))
        return;
    // The resource is found by unique ID in field 13 when present, otherwise by ID through
    // m_resourceUidById; an unknown ID gives -1.
    int resourceUid = -1;
    if (fields.size() > 13 && !fields[13].trimmed().isEmpty())
        resourceUid = whole(fields[13], QStringLiteral("resource unique ID"));
    else if (fields.size() > 1 && !fields[1].trimmed().isEmpty())
        resourceUid = m_resourceUidById.value(whole(fields[1], QStringLiteral("resource ID")), -1);
    double units = 1.0;
    if (fields.size() > 2 && !fields[2].trimmed().isEmpty()) {
        QString text = fields[2].trimmed();
        const bool percent = text.endsWith(u'%');
        if (percent)
            text.chop(1);
        const std::optional<double> amount = number(text);
        if (!amount || *amount < 0)
            badField(QStringLiteral("assignment units"), fields[2], "a number");
        // Units may be a fraction or a percentage: "50%" and "0.5" both give 0.5.
        units = percent ? *amount / 100 : *amount;
    }
    // -1 when the work field is missing, empty, NA or NV; otherwise the work is held at 0 or more.
    double work = -1;
    if (fields.size() > 3 && !isNotAvailable(fields[3].trimmed()))
        work = std::max(0.0, duration(fields[3], QStringLiteral("assignment work")).minutes);
    m_builder.addAssignment(*m_lastRowUid, Assignment{resourceUid, units, work});
}

void Reading::refuseCutRecord(const QStringList &fields) const
{
    if (fields.size() == 1)
        damaged(QStringLiteral("the file ends after the record number \"%1\": it was cut short").arg(fields.front().left(20)));
    const QString record = fields.front().trimmed();
    const bool task = record == QLatin1String("70") && m_haveTaskColumns;
    const bool resource = record == QLatin1String("50") && m_haveResourceColumns;
    // Only task and resource records have a known length; for any other record named is 0 and only
    // the bare record number is refused. A last line "70,Design" when record 61 named five fields
    // is refused as 1 of 5.
    const qsizetype named = task ? m_taskColumns.size() : resource ? m_resourceColumns.size() : 0;
    if (fields.size() - 1 < named)
        damaged(QStringLiteral("the file ends in the middle of a %1 record, after %2 of the %3 fields record %4 names: "
                               "it was cut short")
                    .arg(task ? QStringLiteral("task") : QStringLiteral("resource"))
                    .arg(fields.size() - 1)
                    .arg(named)
                    .arg(task ? 61 : 41));
}

void Reading::readRecord(const QStringList &fields)
{
    bool ok = false;
    // The record number is the first field, trimmed; anything that is not a whole number is
    // damage.
    const int record = fields.front().trimmed().toInt(&ok);
    if (!ok)
        damaged(QStringLiteral("\"%1\" is not a record number").arg(fields.front().left(20)));
    switch (record) {
    case 10:
        readCurrencySettings(fields);
        break;
    case 11:
        readDefaultSettings(fields);
        break;
    case 12:
        readDateSettings(fields);
        break;
    case 20:
        // Remembers the calendar's name, under which the record 25 lines that follow file their
        // day end.
        m_currentCalendar = fields.value(1);
        readBaseCalendar(fields);
        break;
    case 26:
        readCalendarException(fields);
        break;
    case 55:
        readResourceCalendar(fields);
        break;
    case 56:
        // Records 56 and 57 count only inside a resource calendar that readResourceCalendar
        // accepted.
        if (m_inResourceCalendar)
            readCalendarHours(fields);
        break;
    case 57:
        if (m_inResourceCalendar)
            readCalendarException(fields);
        break;
    case 25: {
        // Besides setting the hours, this scans the fields from the back for the last valid time
        // and keeps the latest day end per calendar; 00:00 is taken as 23:59 so that it compares
        // as late. Ends of 17:00 on Monday and 18:00 on Friday leave 18:00.
        readCalendarHours(fields);
        // Working hours of one day: the last "to" time ends the working day.
        for (int i = fields.size() - 1; i >= 3; --i) {
            const QTime to = QTime::fromString(fields[i].trimmed(), QStringLiteral("HH") + m_dateForm.timeSeparator + QStringLiteral("mm"));
            if (to.isValid()) {
                QTime &end = m_calendarDayEnd[m_currentCalendar];
                const QTime dayEnd = to == QTime(0, 0) ? QTime(23, 59) : to;
                if (!end.isValid() || dayEnd > end)
                    end = dayEnd;
                break;
            }
        }
        break;
    }
    case 30:
        readProjectHeader(fields);
        break;
    case 41:
    case 61: {
        // Empty fields are left out, so column i is the i-th named field; a second record 41 or 61
        // replaces the earlier list.
        QList<int> columns;
        for (int i = 1; i < fields.size(); ++i) {
            if (fields[i].trimmed().isEmpty())
                continue;
            columns << whole(fields[i], QStringLiteral("field number"));
        }
        if (record == 41) {
            m_resourceColumns = columns;
            m_haveResourceColumns = true;
        } else {
            m_taskColumns = columns;
            m_haveTaskColumns = true;
        }
        break;
    }
    case 50:
        readResource(fields);
        break;
    case 70:
        readTask(fields);
        break;
    case 75:
        readAssignment(fields);
        break;
    default:
        break; // comments, notes, calendars, recurrence and the like
    }
}

Project Reading::run()
{
    // The first line is read as bytes for the separator and code page; the whole content is then
    // decoded, and every line after the first is read as a record.
    const qsizetype firstEnd = m_content.indexOf('\n');
    QByteArray firstLine = m_content.left(firstEnd < 0 ? m_content.size() : firstEnd);
    if (firstLine.endsWith('\r'))
        firstLine.chop(1);
    readSignature(firstLine);

    const QList<QByteArray> signature = firstLine.split(firstLine[3]);
    // The fourth signature field names the code page; a line without one is read as ANSI.
    const QByteArray codePage = signature.size() > 3 ? signature[3].trimmed().toUpper() : QByteArray("ANSI");
    const char *encoding = nullptr;
    if (codePage == "ANSI" || codePage.isEmpty())
        encoding = "windows-1252";
    else if (codePage == "850")
        encoding = "IBM850";
    else if (codePage == "437")
        encoding = "IBM437";
    else if (codePage == "MAC")
        encoding = "macintosh";
    m_lineNumber = 1;
    if (!encoding)
        damaged(QStringLiteral("the code page \"%1\" is none of ANSI, 850, 437 and MAC")
                    .arg(QString::fromLatin1(codePage.left(20))));
    QStringDecoder decoder(encoding);
    // Without the full set of code pages, Latin-1 still reads ANSI text
    // except for the few signs in 0x80 to 0x9F.
    if (!decoder.isValid() && codePage != "ANSI" && !codePage.isEmpty())
        damaged(QStringLiteral("the code page \"%1\" cannot be decoded here").arg(QString::fromLatin1(codePage)));
    // Reached only for ANSI or an empty code page, since the other code pages are refused above.
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Latin1);
    if (!decoder.isValid())
        damaged(QStringLiteral("the code page \"%1\" cannot be decoded here").arg(QString::fromLatin1(codePage)));
    const QString text = decoder(m_content);

    qsizetype lineStart = text.indexOf(u'\n');
    m_lineNumber = 1;
    // The loop begins after the first line end; a file of one line holds no records. A final line
    // end leaves an empty last line, which is skipped.
    while (lineStart >= 0 && lineStart < text.size()) {
        ++lineStart;
        ++m_lineNumber;
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        QString line = text.mid(lineStart, lineEnd - lineStart);
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A NUL character anywhere in the line is refused.
        if (line.contains(QChar(0)))
            damaged(QStringLiteral("the line holds NUL bytes, which MPX text never has"));
        // Exporters end every record with a line end: a last line without
        // one may be a record cut off.
        m_atCut = lineEnd == text.size();
        if (!line.trimmed().isEmpty()) {
            const QStringList fields = splitFields(line);
            if (m_atCut)
                refuseCutRecord(fields);
            readRecord(fields);
        }
        lineStart = lineEnd;
    }
    m_lineNumber = 0;
    m_builder.project().setWorkTime(m_workTime);
    m_builder.project().setDefaultDurationUnit(m_defaultUnit);
    // MPX has no estimated marker, so the file says nothing about new tasks.
    m_builder.project().setNewTasksEstimated(false);
    m_builder.project().setCalendars(m_calendars);
    // The last base calendar named like the project calendar becomes the project's calendar; with
    // no match, none is set here.
    for (const Calendar &calendar : std::as_const(m_calendars)) {
        if (calendar.isBase() && calendar.name == m_projectCalendar)
            m_builder.project().setCalendarUid(calendar.uid);
    }
    return m_builder.finish();
}

} // namespace

// The fourth byte must be a plausible separator, so it may not be a line end, letter, digit, space
// or quote: "MPX,..." and "MPX;..." pass while "MPXfoo" fails. The size check comes before head[3]
// is read.
bool MpxReader::looksLikeMpx(const QByteArray &head)
{
    if (!head.startsWith("MPX") || head.size() < 4)
        return false;
    const char separator = head[3];
    return separator != '\r' && separator != '\n' && !std::isalnum(uchar(separator)) && separator != ' '
           && separator != '"';
}

Project MpxReader::read(const QByteArray &content, const QString &fileName)
{
    // The signature line gives the list separator everything else needs.
    if (!looksLikeMpx(content))
        throw PlanFileError(PlanFileError::Kind::NotAPlanFile, fileName,
                            QStringLiteral("it does not start with the MPX signature line"));
    // Reading holds a reference to content, which stays alive for the length of this call.
    Reading reading(content, fileName);
    return reading.run();
}

} // namespace planhost
