/*
 * Parses MPX date texts by sorting whitespace-separated tokens into AM/PM marks, a time and date
 * tokens. The date is then read either as one token split by the form's separator in the form's
 * order, or as three tokens with a month name. Month names come from a table of English and German
 * full names and short forms that is built once. Two-digit years are widened, and the date must
 * pass PlanDates::holds before a QDateTime is returned.
 */
#include "mpxdate.h"

#include "plandates.h"

#include <QHash>
#include <QStringList>

namespace planhost {

namespace {

// Built on first use; all keys are lower case, so callers lower the text before lookup. German
// names are read as UTF-8 because of the umlaut.
const QHash<QString, int> &monthWords()
{
    static const QHash<QString, int> words = [] {
        QHash<QString, int> map;
        const char *english[] = {"january", "february", "march", "april", "may", "june", "july",
                                 "august", "september", "october", "november", "december"};
        const char *german[] = {"januar", "februar", "märz", "april", "mai", "juni", "juli",
                                "august", "september", "oktober", "november", "dezember"};
        for (int month = 1; month <= 12; ++month) {
            const QString en = QString::fromLatin1(english[month - 1]);
            const QString de = QString::fromUtf8(german[month - 1]);
            map.insert(en, month);
            // Three-letter forms such as "nov" and "mär"; where English and German share one, such
            // as "apr", the same month is simply inserted twice.
            map.insert(en.left(3), month);
            map.insert(de, month);
            map.insert(de.left(3), month);
        }
        // Two further short forms that the first three letters of the full names do not give.
        map.insert(QStringLiteral("mrz"), 3);
        map.insert(QStringLiteral("jän"), 1);
        return map;
    }();
    return words;
}

// Matches the locale's own text, if one is set, or the English one, ignoring case; an empty local
// text never matches.
bool isText(const QString &token, const QString &localText, QLatin1StringView englishText)
{
    return (!localText.isEmpty() && token.compare(localText, Qt::CaseInsensitive) == 0)
           || token.compare(englishText, Qt::CaseInsensitive) == 0;
}

// E.g. "05" becomes 2005 and "84" becomes 1984; three or more digits stay as written.
int fullYear(int value, qsizetype digits)
{
    // Two-digit years: the desktop application's dates run from 1984.
    if (digits <= 2)
        return value >= 84 ? 1900 + value : 2000 + value;
    return value;
}

} // namespace

std::optional<QDateTime> MpxDate::parse(const QString &text, const Form &form, QTime defaultTime)
{
    // Only spaces separate tokens, so commas and dots stay inside tokens; SkipEmptyParts ensures
    // token.front() below always has a character.
    const QStringList tokens = text.trimmed().split(u' ', Qt::SkipEmptyParts);
    QTime time = defaultTime;
    bool afternoon = false;
    bool morning = false;
    QStringList dateTokens;
    for (const QString &token : tokens) {
        if (isText(token, form.pmText, QLatin1StringView("PM"))) {
            afternoon = true;
        } else if (isText(token, form.amText, QLatin1StringView("AM"))) {
            morning = true;
        } else if (token.contains(form.timeSeparator) && token.front().isDigit()) {
            const QStringList parts = token.split(form.timeSeparator);
            bool hourOk = false, minuteOk = false;
            // A 12-hour time such as "01:00PM" gives hour 1, minute digits "00" and the suffix
            // "PM".
            const int hour = parts.value(0).toInt(&hourOk);
            QString minuteText = parts.value(1);
            // A 12-hour form may glue the AM/PM text to the minutes.
            qsizetype digits = 0;
            while (digits < minuteText.size() && minuteText[digits].isDigit())
                ++digits;
            const QString suffix = minuteText.mid(digits);
            if (!suffix.isEmpty()) {
                if (isText(suffix, form.pmText, QLatin1StringView("PM")))
                    afternoon = true;
                else if (isText(suffix, form.amText, QLatin1StringView("AM")))
                    morning = true;
                else
                    return std::nullopt;
                minuteText = minuteText.left(digits);
            }
            const int minute = minuteText.toInt(&minuteOk);
            time = QTime(hour, minute);
            // QTime is invalid for values such as 25:00 or 10:75, so those are refused here.
            if (!hourOk || !minuteOk || !time.isValid())
                return std::nullopt;
        } else {
            dateTokens << token;
        }
    }
    // 12-hour conversion: 1 PM becomes 13:00, 12 AM becomes 0:00 and 12 PM stays 12:00. A PM mark
    // without a time shifts defaultTime.
    if (afternoon && time.hour() < 12)
        time = time.addSecs(12 * 3600);
    else if (morning && time.hour() == 12)
        time = time.addSecs(-12 * 3600);

    // These values make an invalid date, and ok is false in every branch that fails to set them.
    int day = 0, month = 0, year = -1;
    bool ok = true;
    // A leading weekday ("Tue", "Di") carries nothing the date does not.
    if (dateTokens.size() > 1 && !dateTokens.front().front().isDigit()
        && !monthWords().contains(dateTokens.front().toLower().remove(u'.')))
        dateTokens.removeFirst();
    // One token holding the date separator, e.g. "17/10/14" with DayMonthYear gives day 17, month
    // 10 and year 2014.
    if (dateTokens.size() == 1 && dateTokens.front().contains(form.dateSeparator)) {
        const QStringList parts = dateTokens.front().split(form.dateSeparator);
        if (parts.size() != 3)
            return std::nullopt;
        // Every part must be a number; ok collects any failure so the date is refused after the
        // switch.
        int values[3];
        for (int i = 0; i < 3; ++i) {
            bool partOk = false;
            values[i] = parts[i].toInt(&partOk);
            ok = ok && partOk;
        }
        switch (form.order) {
        case Order::DayMonthYear:
            day = values[0], month = values[1], year = fullYear(values[2], parts[2].size());
            break;
        case Order::YearMonthDay:
            year = fullYear(values[0], parts[0].size()), month = values[1], day = values[2];
            break;
        case Order::MonthDayYear:
            month = values[0], day = values[1], year = fullYear(values[2], parts[2].size());
            break;
        }
    } else if (dateTokens.size() == 3) {
        // "14 November 2005", "14. Nov 05", "November 14 2005".
        QString first = dateTokens[0], second = dateTokens[1];
        // Dots and commas are dropped, so "14." and "November," read like "14" and "November".
        first.remove(u'.').remove(u',');
        second.remove(u'.').remove(u',');
        // A first token that does not start with a digit is the month: "November 14 2005" rather
        // than "14 November 2005".
        const bool monthFirst = first.isEmpty() || !first.front().isDigit();
        const QString dayText = monthFirst ? second : first;
        const QString monthText = (monthFirst ? first : second).toLower();
        bool dayOk = false, yearOk = false;
        day = dayText.toInt(&dayOk);
        // An unknown month word gives 0, which makes ok false below.
        month = monthWords().value(monthText, 0);
        // The digit count comes from the third token as written, so "05" becomes 2005.
        year = fullYear(dateTokens[2].toInt(&yearOk), dateTokens[2].size());
        ok = dayOk && yearOk && month > 0;
    } else {
        ok = false;
    }
    const QDate date(year, month, day);
    if (!ok || !PlanDates::holds(date))
        return std::nullopt;
    return QDateTime(date, time);
}

} // namespace planhost
