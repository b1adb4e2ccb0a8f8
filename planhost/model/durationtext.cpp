/*
 * Converts durations between their minutes and the text that people and plan exports write, in two
 * styles. A single table gives each unit its abbreviated, long singular and long plural word.
 * Formatting picks one of these words, and parsing looks words up in a lower-case map built once
 * from that table plus extra spellings. Both directions size units through the work time's minutes
 * per unit, so the same text can mean different minutes under different work times. Parsing throws
 * a Failure for any text that is not a duration.
 */
#include "durationtext.h"

#include "failure.h"

#include <QHash>
#include <cmath>

namespace planhost {

namespace {

struct UnitWords
{
    DurationUnit unit;
    const char *abbreviated;
    const char *longSingular;
    const char *longPlural;
};

constexpr UnitWords unitWords[] = {
    {DurationUnit::Minutes, "m", "min", "mins"},
    {DurationUnit::ElapsedMinutes, "em", "emin", "emins"},
    {DurationUnit::Hours, "h", "hr", "hrs"},
    {DurationUnit::ElapsedHours, "eh", "ehr", "ehrs"},
    {DurationUnit::Days, "d", "day", "days"},
    {DurationUnit::ElapsedDays, "ed", "eday", "edays"},
    {DurationUnit::Weeks, "w", "wk", "wks"},
    {DurationUnit::ElapsedWeeks, "ew", "ewk", "ewks"},
    {DurationUnit::Months, "mo", "mon", "mons"},
    {DurationUnit::ElapsedMonths, "emo", "emon", "emons"},
    {DurationUnit::Percent, "%", "%", "%"},
    {DurationUnit::ElapsedPercent, "e%", "e%", "e%"},
};

// Every spelling a person or an export might use, lower case.
const QHash<QString, DurationUnit> &unitsByWord()
{
    // Built once on first use. A word that appears twice overwrites the earlier entry, but here
    // every repeated word names the same unit.
    static const QHash<QString, DurationUnit> words = [] {
        QHash<QString, DurationUnit> map;
        for (const UnitWords &entry : unitWords) {
            map.insert(QString::fromLatin1(entry.abbreviated), entry.unit);
            map.insert(QString::fromLatin1(entry.longSingular), entry.unit);
            map.insert(QString::fromLatin1(entry.longPlural), entry.unit);
        }
        const struct
        {
            DurationUnit unit;
            QStringList words;
        } extra[] = {
            {DurationUnit::Minutes, {"minute", "minutes"}},
            {DurationUnit::Hours, {"hour", "hours"}},
            {DurationUnit::Days, {"dy", "dys"}},
            {DurationUnit::Weeks, {"week", "weeks"}},
            {DurationUnit::Months, {"mons", "month", "months"}},
            {DurationUnit::ElapsedMinutes, {"eminute", "eminutes"}},
            {DurationUnit::ElapsedHours, {"ehour", "ehours"}},
            {DurationUnit::ElapsedDays, {"edy", "edys"}},
            {DurationUnit::ElapsedWeeks, {"eweek", "eweeks"}},
            {DurationUnit::ElapsedMonths, {"emonth", "emonths"}},
        };
        for (const auto &entry : extra)
            for (const QString &word : entry.words)
                map.insert(word, entry.unit);
        return map;
    }();
    return words;
}

const UnitWords &wordsOf(DurationUnit unit)
{
    for (const UnitWords &entry : unitWords)
        if (entry.unit == unit)
            return entry;
    // A unit missing from the table falls back to the Days words.
    return unitWords[4];
}

QString amountText(double amount)
{
    // Rounds to two decimals, then trims trailing zeros and a bare point: 2.50 gives "2.5" and
    // 3.00 gives "3". A tiny negative such as -0.001 prints "-0.00", trims to "-0" and becomes
    // "0".
    QString text = QString::number(std::round(amount * 100) / 100, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

[[noreturn]] void refuse(const QString &text)
{
    throw vantor::Failure(vantor::errors::InvalidProcedureCall,
                          QStringLiteral("\"%1\" is not a duration.").arg(text));
}

} // namespace

QString DurationText::unitText(DurationUnit unit, Style style, double amount)
{
    const UnitWords &words = wordsOf(unit);
    if (style == Style::Abbreviated)
        return QString::fromLatin1(words.abbreviated);
    // Singular only when amount is exactly 1.
    return QString::fromLatin1(amount == 1 ? words.longSingular : words.longPlural);
}

bool DurationText::unitFromText(const QString &word, DurationUnit *unit)
{
    const auto found = unitsByWord().constFind(word.trimmed().toLower());
    if (found == unitsByWord().constEnd())
        return false;
    *unit = *found;
    return true;
}

QString DurationText::format(const DurationValue &duration, const WorkTime &workTime, Style style)
{
    // Where the work time gives no positive size for the unit, the minutes are shown unchanged.
    // Otherwise, if a day were 480 minutes, 720 minutes would show as 1.5 days.
    const double size = workTime.minutesPerUnit(duration.unit);
    const double amount = size > 0 ? duration.minutes / size : duration.minutes;
    const QString number = amountText(amount);
    const bool percent = duration.unit == DurationUnit::Percent
                         || duration.unit == DurationUnit::ElapsedPercent;
    // Long style puts a space between number and word, except for percent: "2 days" but "50%".
    const QString space = style == Style::Long && !percent ? QStringLiteral(" ") : QString();
    // The singular test uses the rounded text, so 0.999 days prints "1" and takes "day".
    return number + space + unitText(duration.unit, style, number.toDouble())
           + (duration.estimated ? QStringLiteral("?") : QString());
}

DurationValue DurationText::parse(const QString &text, const WorkTime &workTime,
                                  DurationUnit defaultUnit)
{
    QString rest = text.trimmed();
    DurationValue value;
    // A trailing "?" marks an estimate and is dropped before the number is read, so "1 day?" reads
    // as one estimated day.
    if (rest.endsWith(u'?')) {
        value.estimated = true;
        rest.chop(1);
        rest = rest.trimmed();
    }
    qsizetype numberEnd = 0;
    if (numberEnd < rest.size() && (rest[numberEnd] == u'+' || rest[numberEnd] == u'-'))
        ++numberEnd;
    bool digits = false;
    bool mark = false;
    // Reads an optional sign, ASCII digits and at most one decimal mark; in "2,5 wks" the number
    // ends at the space as "2,5". A second mark ends the number, and what follows is taken as the
    // unit word.
    while (numberEnd < rest.size()) {
        const QChar c = rest[numberEnd];
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
        } else if ((c == u'.' || c == u',') && !mark) {
            mark = true;
        } else {
            break;
        }
        ++numberEnd;
    }
    // A text with no digit, such as "." or "days", is refused.
    if (!digits)
        refuse(text);
    QString number = rest.left(numberEnd);
    number.replace(u',', u'.');
    bool ok = false;
    const double amount = number.toDouble(&ok);
    if (!ok || !std::isfinite(amount))
        refuse(text);
    const QString word = rest.mid(numberEnd).trimmed();
    value.unit = defaultUnit;
    // With no word the amount is in defaultUnit, so "3" is three days by default. An unknown word
    // is refused.
    if (!word.isEmpty() && !unitFromText(word, &value.unit))
        refuse(text);
    const double size = workTime.minutesPerUnit(value.unit);
    value.minutes = size > 0 ? amount * size : amount;
    // Minutes beyond what plan files hold are refused rather than stored.
    if (DurationValue::beyondAnyPlan(value.minutes))
        refuse(text);
    return value;
}

} // namespace planhost
