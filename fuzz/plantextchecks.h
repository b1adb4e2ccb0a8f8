#pragma once

#include <QByteArray>
#include <QString>

// What the text forms of task values promise, for any text an automation
// client may assign: it is taken or refused with a failure, and a text the
// application gives back for a task is taken again, unchanged, by the same
// member of another task (the join copies values that way).
namespace vantor::fuzz {

// Predecessor texts ("2FS+1 day,4"), through the parser and a project.
QString checkPredecessorText(const QByteArray &bytes);
// Resource-names texts ("Ann,Bob[50%]"), through the parser and a project.
QString checkResourceNamesText(const QByteArray &bytes);

} // namespace vantor::fuzz
