/*
 * Turns the calendar table of an MPP file into the project's calendars. read walks the fixed
 * table's records and takes each UID, base UID and resource UID at offsets chosen by the layout.
 * Base calendars are named from the var data and start from a standard week; resource calendars
 * take their resource's name. When data is wanted, readCalendarData decodes the week and
 * exceptions, and keepExceptionDays adds the older per-day listing to the fields. Afterwards read
 * detaches calendars whose base is missing, links resources to their calendars, picks the project
 * calendar by name and hands the list to the project.
 */
#include "calendartable.h"

#include "byteview.h"
#include "fixedtable.h"
#include "mppvalues.h"
#include "project.h"
#include "vardata.h"
#include "workingcalendar.h"

#include <QHash>
#include <algorithm>

namespace planhost::mpp {

namespace {

// The var-data keys read under a calendar's UID for its name and its data value.
constexpr int NameKey = 1;
constexpr int DataKey = 8;

// The data value: seven day blocks from Sunday, then the exceptions.
constexpr qint64 DayBlockSize = 60;
// The seven 60-byte blocks end at 420, so the count sits there and the first exception starts at
// 424.
constexpr qint64 ExceptionCountAt = 7 * DayBlockSize;
constexpr qint64 FirstExceptionAt = ExceptionCountAt + 4;
// A day block: a flag (1: as by default), the number of working periods,
// their starts (u16, tenths of a minute from midnight) and their lengths
// (u32, tenths of a minute).
constexpr quint16 DefaultDay = 1;
constexpr qint64 PeriodCountAt = 2;
constexpr qint64 PeriodStartsAt = 8;
constexpr qint64 PeriodLengthsAt = 20;
constexpr int MaxPeriods = 5;
// An exception: its first and last day, how often it recurs, whether it was
// entered by occurrences, a day block with its working times, the
// recurrence type and its parameters, and its name (a length and UTF-16 text).
constexpr qint64 ExceptionFixedSize = 92;
constexpr qint64 ExceptionDayBlockAt = 12;
constexpr qint64 ExceptionTypeAt = 72;
constexpr qint64 ExceptionNameLengthAt = 88;

// 14400 tenths of a minute make a day; periods become whole minutes by dividing by 10.
constexpr int TenthsPerDay = 24 * 60 * 10;

QDate dayFromWord(quint16 days)
{
    static const QDate epoch(1983, 12, 31);
    // The word counts days from the epoch, so 1 gives 1 January 1984. 0xFFFF gives an invalid
    // date, which later drops the exception.
    return days == 0xFFFF ? QDate() : epoch.addDays(days);
}

// The working periods of a day block; none when it has no working time or
// its times make no sense.
QList<WorkingPeriod> periodsOf(const ByteView &block)
{
    QList<WorkingPeriod> periods;
    // The count is capped at the five slots the block holds: five u16 starts from offset 8 and
    // five u32 lengths from offset 20.
    const int count = std::min<int>(block.value<quint16>(PeriodCountAt), MaxPeriods);
    for (int k = 0; k < count; ++k) {
        // A start that cannot be read falls back to TenthsPerDay, which fails the check below, so
        // a short block yields no periods.
        const qint64 start = block.value<quint16>(PeriodStartsAt + 2 * k, TenthsPerDay);
        const qint64 length = block.value<quint32>(PeriodLengthsAt + 4 * k, 0);
        // A single bad period discards the whole day. For example, start 4800 and length 2400 give
        // 480 to 720, which is 8:00 to 12:00.
        if (start >= TenthsPerDay || length <= 0 || start + length > TenthsPerDay)
            return {};
        const WorkingPeriod period{int(start / 10), int((start + length) / 10)};
        // Periods must run forward and in order without overlap, but they may touch. Start 4805
        // and length 3 truncate to 480 to 480 and are rejected.
        if (period.to <= period.from || (!periods.isEmpty() && period.from < periods.back().to))
            return {};
        periods << period;
    }
    return periods;
}

CalendarWeek standardWeek()
{
    CalendarWeek week;
    for (int day = 0; day < 7; ++day)
        week[day] = day == 0 || day == 6 ? CalendarDay::nonWorking() : CalendarDay::working(CalendarDay::standardPeriods());
    return week;
}

void readRecurrence(const ByteView &record, CalendarException &exception)
{
    using Recurrence = CalendarException::Recurrence;
    const quint16 type = record.value<quint16>(ExceptionTypeAt, 1);
    // A type outside 1 to 7 is read as Daily.
    exception.recurrence = type >= 1 && type <= 7 ? Recurrence(type) : Recurrence::Daily;
    const quint8 first = record.value<quint8>(ExceptionTypeAt + 4);
    const quint8 second = record.value<quint8>(ExceptionTypeAt + 5);
    // word covers the same two bytes as first and second; only EveryNDays uses it, as a day count.
    const quint16 word = record.value<quint16>(ExceptionTypeAt + 4);
    // A step of 0, or one that cannot be read, becomes 1, so a repeat never has a zero period.
    const quint16 period = std::max<quint16>(1, record.value<quint16>(ExceptionTypeAt + 6));
    switch (exception.recurrence) {
    case Recurrence::Daily:
        break;
    case Recurrence::EveryNDays:
        exception.period = std::max<quint16>(1, word);
        break;
    case Recurrence::Weekly:
        exception.daysOfWeek = first & 0x7F;
        exception.period = period;
        break;
    case Recurrence::MonthlyByPosition:
        exception.monthPosition = first;
        exception.monthItem = second;
        exception.period = period;
        break;
    case Recurrence::MonthlyByDay:
        exception.monthDay = first;
        exception.period = period;
        break;
    case Recurrence::YearlyByPosition:
        exception.month = first;
        exception.monthPosition = second;
        exception.monthItem = record.value<quint8>(ExceptionTypeAt + 6);
        break;
    case Recurrence::YearlyByDay:
        exception.month = first;
        exception.monthDay = second;
        break;
    }
}

// The exceptions in the older form Project XML gives them beside its
// Exceptions: one WeekDay of type 0 per day an exception falls on, a range
// of every day as a whole, all in the order of their dates; a day two
// exceptions give alike is listed once.
void keepExceptionDays(Calendar &calendar)
{
    struct Day
    {
        QDate from;
        QDate to;
        const CalendarException *exception;
    };
    QList<Day> days;
    for (const CalendarException &exception : std::as_const(calendar.exceptions)) {
        // Daily exceptions stay as one range; every other kind is expanded into its single dates.
        if (exception.recurrence == CalendarException::Recurrence::Daily) {
            if (exception.from.isValid() && exception.to.isValid() && exception.from <= exception.to)
                days.append({exception.from, exception.to, &exception});
            continue;
        }
        for (const QDate &date : WorkingCalendar::datesOf(exception))
            days.append({date, date, &exception});
    }
    // The stable sort keeps exceptions that share a start date in their table order.
    std::stable_sort(days.begin(), days.end(), [](const Day &a, const Day &b) { return a.from < b.from; });
    const auto time = [](int minutes) {
        // The hour wraps modulo 24, so a period ending at minute 1440 is written as "00:00:00".
        return QTime(minutes / 60 % 24, minutes % 60).toString(QStringLiteral("HH:mm:ss"));
    };
    // Sorted by date, the days a repeat can match stand at the end.
    QList<std::pair<QDate, FieldValues>> listed;
    const auto listedAlready = [&](const QDate &date, const FieldValues &weekDay) {
        // The scan stops at the first earlier date. This works only because days arrive sorted, so
        // entries for one date sit together at the end.
        for (auto it = listed.crbegin(); it != listed.crend() && it->first == date; ++it) {
            if (it->second == weekDay)
                return true;
        }
        return false;
    };
    for (const Day &day : std::as_const(days)) {
        FieldValues weekDay;
        weekDay.append("DayType", QStringLiteral("0"));
        weekDay.append("DayWorking", day.exception->working ? QStringLiteral("1") : QStringLiteral("0"));
        FieldValues period;
        period.append("FromDate", QDateTime(day.from, QTime(0, 0)).toString(Qt::ISODate));
        period.append("ToDate", QDateTime(day.to, QTime(23, 59)).toString(Qt::ISODate));
        weekDay.appendGroup("TimePeriod", period);
        if (day.exception->working && !day.exception->periods.isEmpty()) {
            FieldValues times;
            for (const WorkingPeriod &working : day.exception->periods) {
                FieldValues workingTime;
                workingTime.append("FromTime", time(working.from));
                workingTime.append("ToTime", time(working.to));
                times.appendGroup("WorkingTime", workingTime);
            }
            weekDay.appendGroup("WorkingTimes", times);
        }
        // Only single-day entries are checked for duplicates; ranges are always listed.
        if (day.from == day.to && listedAlready(day.from, weekDay))
            continue;
        listed.append({day.from, weekDay});
    }
    for (const auto &[date, weekDay] : std::as_const(listed))
        calendar.fields.appendGroup("WeekDay", weekDay);
}

} // namespace

void CalendarTable::readCalendarData(const QByteArray &data, bool base, Calendar &calendar)
{
    const ByteView view(data);
    const CalendarWeek defaults = base ? standardWeek() : CalendarWeek{};
    for (int day = 0; day < 7; ++day) {
        const ByteView block = view.mid(day * DayBlockSize, DayBlockSize);
        // A block shorter than 60 bytes, or one flagged as default, takes the standard week's day
        // for a base calendar and a default-constructed day otherwise.
        if (block.size() < DayBlockSize || block.value<quint16>(0) == DefaultDay) {
            calendar.days[day] = defaults[day];
            continue;
        }
        const QList<WorkingPeriod> periods = periodsOf(block);
        // A block whose periods are all missing or invalid makes the day non-working.
        calendar.days[day] = periods.isEmpty() ? CalendarDay::nonWorking() : CalendarDay::working(periods);
    }

    const int count = view.value<quint16>(ExceptionCountAt);
    qint64 at = FirstExceptionAt;
    // Reading stops after count records or when the 92-byte fixed part no longer fits. A record
    // with a 10-byte name advances by (92 + 10 + 3) / 4 * 4 = 104.
    for (int i = 0; i < count && view.fits(at, ExceptionFixedSize); ++i) {
        const ByteView record = view.mid(at, ExceptionFixedSize);
        const quint32 nameLength = record.value<quint32>(ExceptionNameLengthAt);
        // A name that runs past the data ends the reading of all further exceptions.
        if (!view.fits(at + ExceptionFixedSize, nameLength))
            break;
        CalendarException exception;
        exception.from = dayFromWord(record.value<quint16>(0));
        exception.to = dayFromWord(record.value<quint16>(2));
        exception.occurrences = record.value<quint16>(4);
        exception.enteredByOccurrences = record.value<quint16>(8) == 1;
        exception.periods = periodsOf(record.mid(ExceptionDayBlockAt, DayBlockSize));
        // An exception is working exactly when its day block gave periods.
        exception.working = !exception.periods.isEmpty();
        readRecurrence(record, exception);
        exception.name = values::utf16Text(view.mid(at + ExceptionFixedSize, nameLength));
        // Invalid or reversed ranges are dropped, but the offset still advances past them.
        if (exception.from.isValid() && exception.to.isValid() && exception.from <= exception.to)
            calendar.exceptions << exception;
        // Records start on four-byte boundaries.
        at += (ExceptionFixedSize + qint64(nameLength) + 3) / 4 * 4;
    }
}

void CalendarTable::read(const FixedTable &fixed, const VarData &var, Layout layout, bool withData,
                         const QString &projectCalendarName, Project &project)
{
    QList<Calendar> calendars;
    QHash<int, int> resourceOfCalendar;
    for (const FixedTable::Item &item : fixed.items()) {
        if (item.deleted() || item.null())
            continue;
        // The two layouts store the same three 32-bit fields in a different order.
        const qint64 uidAt = layout == Layout::UidFirst ? 0 : 8;
        const qint64 baseAt = layout == Layout::UidFirst ? 4 : 0;
        const qint64 resourceAt = layout == Layout::UidFirst ? 8 : 4;
        qint32 uid = 0, baseUid = 0, resourceUid = 0;
        // Records too short for all three fields, with a non-positive UID, or repeating a UID
        // already read are skipped; the first record with a UID wins.
        if (!item.record.read(uidAt, &uid) || !item.record.read(baseAt, &baseUid)
            || !item.record.read(resourceAt, &resourceUid) || uid <= 0
            || std::any_of(calendars.cbegin(), calendars.cend(), [&](const Calendar &c) { return c.uid == uid; }))
            continue;
        Calendar calendar;
        calendar.uid = uid;
        // A base UID of zero or less, or one equal to the calendar's own UID, marks a base
        // calendar.
        const bool base = baseUid <= 0 || baseUid == uid;
        if (base) {
            calendar.name = var.text(quint32(uid), NameKey);
            calendar.days = standardWeek();
        } else {
            // A resource's calendar; one of a resource the plan does not
            // list (the built-in resource 0) belongs to nobody.
            const Resource *resource = project.resourceByUid(resourceUid);
            if (!resource || resourceUid == 0)
                continue;
            calendar.baseUid = baseUid;
            calendar.name = resource->name;
            resourceOfCalendar.insert(uid, resourceUid);
        }
        // Without data, a base calendar keeps the standard week and a resource calendar keeps
        // default days, and neither gets exceptions.
        const QByteArray data = withData ? var.value(quint32(uid), DataKey) : QByteArray();
        if (!data.isEmpty()) {
            readCalendarData(data, base, calendar);
            keepExceptionDays(calendar);
        }
        calendars << calendar;
    }
    // A base the table does not hold leaves the calendar on its own.
    for (Calendar &calendar : calendars) {
        // A derived calendar whose base UID names no base calendar in the list gets baseUid -1.
        if (!calendar.isBase()
            && std::none_of(calendars.cbegin(), calendars.cend(), [&](const Calendar &c) { return c.uid == calendar.baseUid && c.isBase(); }))
            calendar.baseUid = -1;
    }
    // When no calendar was read, the project's calendars, calendar UID and resource links are left
    // untouched.
    if (calendars.isEmpty())
        return;
    for (auto it = resourceOfCalendar.cbegin(); it != resourceOfCalendar.cend(); ++it)
        project.setResourceCalendarUid(it.value(), it.key());
    for (const Calendar &calendar : std::as_const(calendars)) {
        // The first base calendar with a matching name becomes the project calendar; if none
        // matches, the calendar UID is not set.
        if (calendar.isBase() && calendar.name == projectCalendarName) {
            project.setCalendarUid(calendar.uid);
            break;
        }
    }
    project.setCalendars(calendars);
}

} // namespace planhost::mpp
