#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace vantor {

// One link of a predecessor text such as "2FS+1 day": the task number and
// what follows it (type and lag), kept as written.
struct PredecessorReference
{
    int taskNumber = 0;
    QString suffix;
};

// Splits a predecessor text at its list separators. Items that do not start
// with a task number are left out.
QList<PredecessorReference> parsePredecessorText(const QString &text);

// Rewrites every task number through newNumberOf; a number that maps to 0
// names no task and its link is dropped. Type and lag stay as written.
QString remapPredecessorText(const QString &text, const std::function<int(int)> &newNumberOf);

} // namespace vantor
