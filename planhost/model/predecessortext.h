#pragma once

#include "durationtext.h"
#include "linktype.h"
#include "worktime.h"

#include <QList>
#include <QString>

namespace planhost {

// The text form of a task's predecessors, on row IDs: "2FS+1 day,4", "14SS",
// "12FS-1d". A plain finish-to-start link without lag is the bare ID.
class PredecessorText
{
public:
    // The largest task ID the text can name: at most nine digits.
    static constexpr int MaxTaskId = 999999999;

    // One predecessor as the text names it.
    struct Entry
    {
        int taskId = 0;
        LinkType type = LinkType::FinishToStart;
        double lag = 0; // minutes, or percent for percent units
        DurationUnit lagUnit = DurationUnit::Days;

        bool operator==(const Entry &) const = default;
    };

    static QString format(const QList<Entry> &entries, const WorkTime &workTime,
                          DurationText::Style style = DurationText::Style::Long,
                          QChar separator = u',');

    // Parses a predecessor text; an empty text gives no entries. Type words
    // other than FF/FS/SF/SS can be given (locales spell them differently),
    // in the order FF, FS, SF, SS. Throws vantor::Failure on a malformed text.
    static QList<Entry> parse(const QString &text, const WorkTime &workTime,
                              DurationUnit defaultLagUnit = DurationUnit::Days,
                              QChar separator = u',',
                              const QStringList &typeWords = {});
};

} // namespace planhost
