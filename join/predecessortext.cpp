/*
 * Reads and rewrites predecessor link lists. parsePredecessorText splits a comma-separated text
 * into a leading task number and the suffix written after it. remapPredecessorText passes each
 * number through the caller's mapping and joins the links that remain.
 */
#include "predecessortext.h"

#include <QStringList>

namespace vantor {

QList<PredecessorReference> parsePredecessorText(const QString &text)
{
    QList<PredecessorReference> references;
    // Empty items from doubled or trailing commas are dropped, e.g. "2,,3," gives two items.
    const QStringList items = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &rawItem : items) {
        const QString item = rawItem.trimmed();
        qsizetype digits = 0;
        // Only ASCII digits count, so any other digit ends the number; "12FS+2d" gives 2 digits.
        while (digits < item.size() && item.at(digits).isDigit() && item.at(digits).unicode() < 128)
            ++digits;
        if (digits == 0)
            continue;
        bool ok = false;
        const int number = item.left(digits).toInt(&ok);
        // A digit run too long for int fails here, and its item is skipped.
        if (!ok)
            continue;
        // Items are trimmed, so "3, 5SS" yields suffix "SS" for 5 with no space kept.
        references.append({number, item.mid(digits)});
    }
    return references;
}

QString remapPredecessorText(const QString &text, const std::function<int(int)> &newNumberOf)
{
    QStringList items;
    for (const PredecessorReference &reference : parsePredecessorText(text)) {
        const int number = newNumberOf(reference.taskNumber);
        // Only positive numbers survive: "2FS,7" with 2 to 4 and 7 to 0 gives "4FS".
        if (number > 0)
            items.append(QString::number(number) + reference.suffix);
    }
    return items.join(QLatin1Char(','));
}

} // namespace vantor
