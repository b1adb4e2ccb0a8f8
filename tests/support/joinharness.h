#pragma once

#include "errorreport.h"
#include "filelistview.h"
#include "joinrun.h"
#include "scripteddialogs.h"
#include "textprogressbar.h"

#include <QList>
#include <QStringList>

namespace vantor::test {

// One task of a joined project as the plan application shows it.
struct JoinedTask
{
    QString name;
    int level = 0;
    QString predecessors;
};

// The join run as the main window runs it, over the given factory: the file
// list, the progress bar and the pointer of a window, dialogs answered from
// a script and the error report, with what the bar and the pointer showed
// recorded in order.
class JoinHarness
{
public:
    explicit JoinHarness(automation::ObjectFactory &objectFactory);

    // Lists the files, then presses Start Joining.
    void start(const QStringList &files);

    // The line labels of the "Application Error" reports, in order.
    QList<int> reportedLines() const;
    // The texts of every other message shown, in order.
    QStringList messages() const;
    // The full texts of the error reports, for failure messages.
    QString reports() const;
    // The pointer last set (0, the default, when none was).
    int pointer() const { return pointerCodes.isEmpty() ? 0 : pointerCodes.last(); }

    // The tasks of the active project of the instance that getObject of the
    // factory reaches: the visible result of the join.
    QList<JoinedTask> joinedTasks();
    QStringList joinedNames();

    automation::ObjectFactory &factory;
    ScriptedDialogs dialogs;
    ErrorReport report;
    JoinRun run;
    FileListView list;
    TextProgressBar progress;
    JoinWindow window;
    QList<int> pointerCodes;
    QStringList barTexts;
    // The bar's value when each of its texts came.
    QList<double> barValues;
};

// Ends every planhost process of this build that tests left: a visible
// instance is told to quit, any other is ended.
void endPlanhostInstances();

} // namespace vantor::test
