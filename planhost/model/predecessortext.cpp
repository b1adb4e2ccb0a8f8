/*
 * Converts between a list of predecessor entries and text such as "2FS+1 day,4", with lags spelled
 * by DurationText. parse throws on the first malformed part, so it never returns part of a list.
 */
#include "predecessortext.h"

#include "failure.h"

#include <cmath>

namespace planhost {

namespace {

[[noreturn]] void refuse(const QString &text, const QString &why)
{
    // Every refusal quotes the whole text, not only the part that failed.
    throw vantor::Failure(vantor::errors::InvalidProcedureCall,
                          QStringLiteral("\"%1\" is not a predecessor list: %2.").arg(text, why));
}

} // namespace

QString PredecessorText::format(const QList<Entry> &entries, const WorkTime &workTime,
                                DurationText::Style style, QChar separator)
{
    QStringList parts;
    for (const Entry &entry : entries) {
        QString part = QString::number(entry.taskId);
        // The lag is formatted as a positive amount and its sign is written separately below. A
        // zero lag gives no text at all.
        const QString lagText
            = entry.lag != 0 ? DurationText::format({std::abs(entry.lag), entry.lagUnit, false}, workTime, style) : QString();
        // A lag too small to show ("0 days") is shown as none, as it would
        // read back.
        bool lagShown = !lagText.isEmpty();
        try {
            // Reading the text back in the entry's unit shows whether it rounds to nothing, so a
            // few minutes shown as "0 days" is dropped. A text that cannot be read back is still
            // shown.
            lagShown = lagShown && DurationText::parse(lagText, workTime, entry.lagUnit).minutes != 0;
        } catch (const vantor::Failure &) {
        }
        // The type is left out only for a finish-to-start link with no shown lag. A lag always
        // needs a type before it, so "4FS+2 days" is written but "4FS" alone is not.
        if (entry.type != LinkType::FinishToStart || lagShown)
            part += linkTypeText(entry.type);
        if (lagShown) {
            part += entry.lag < 0 ? u'-' : u'+';
            part += lagText;
        }
        parts << part;
    }
    return parts.join(separator);
}

QList<PredecessorText::Entry> PredecessorText::parse(const QString &text, const WorkTime &workTime,
                                                     DurationUnit defaultLagUnit, QChar separator,
                                                     const QStringList &typeWords)
{
    static const LinkType typeOrder[] = {LinkType::FinishToFinish, LinkType::FinishToStart,
                                         LinkType::StartToFinish, LinkType::StartToStart};
    QList<Entry> entries;
    if (text.trimmed().isEmpty())
        return entries;
    for (const QString &rawPart : text.split(separator)) {
        const QString part = rawPart.trimmed();
        if (part.isEmpty())
            refuse(text, QStringLiteral("an empty entry"));
        qsizetype digitsEnd = 0;
        // isDigit also accepts digits of other scripts, but only ASCII digits are counted here, so
        // toInt reads exactly what was counted.
        while (digitsEnd < part.size() && part[digitsEnd].isDigit() && part[digitsEnd].unicode() < 128)
            ++digitsEnd;
        // Ten or more digits are refused, so an ID never exceeds MaxTaskId and always fits in an
        // int.
        if (digitsEnd == 0 || digitsEnd > 9)
            refuse(text, QStringLiteral("\"%1\" does not start with a task number").arg(part));
        Entry entry;
        entry.taskId = part.left(digitsEnd).toInt();
        entry.lagUnit = defaultLagUnit;
        const QString rest = part.mid(digitsEnd).trimmed();
        // A '+' is looked for first, then a '-', and the sign found splits the type word from the
        // lag: "12FS-1d" gives signAt 2, type "FS" and lag "1d".
        qsizetype signAt = rest.indexOf(u'+');
        if (signAt < 0)
            signAt = rest.indexOf(u'-');
        const QString typeWord = (signAt < 0 ? rest : rest.left(signAt)).trimmed();
        if (!typeWord.isEmpty()) {
            bool known = false;
            for (int i = 0; i < typeWords.size() && i < 4; ++i) {
                if (typeWord.compare(typeWords[i], Qt::CaseInsensitive) == 0) {
                    entry.type = typeOrder[i];
                    known = true;
                    break;
                }
            }
            if (!known && !linkTypeFromText(typeWord, &entry.type))
                refuse(text, QStringLiteral("\"%1\" is not a link type").arg(typeWord));
        }
        if (signAt >= 0) {
            const QString lagText = rest.mid(signAt + 1).trimmed();
            DurationValue lag;
            try {
                lag = DurationText::parse(lagText, workTime, defaultLagUnit);
            } catch (const vantor::Failure &) {
                refuse(text, QStringLiteral("\"%1\" is not a lag").arg(lagText));
            }
            // The lag keeps the unit the text used, which may differ from defaultLagUnit. A part
            // with no sign keeps a zero lag in the default unit.
            entry.lag = rest[signAt] == u'-' ? -lag.minutes : lag.minutes;
            entry.lagUnit = lag.unit;
        }
        entries << entry;
    }
    return entries;
}

} // namespace planhost
