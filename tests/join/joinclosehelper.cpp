// Runs a join of the files named on the command line through the real
// planhost and ends the process at once, as closing the main window does,
// when the progress bar first shows the given text.
#include "automationclient.h"
#include "errorreport.h"
#include "filelistview.h"
#include "joinrun.h"
#include "listcommands.h"
#include "scripteddialogs.h"
#include "textprogressbar.h"

#include <QApplication>
#include <cstdlib>

using namespace vantor;

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4)
        return 2;
    automation::AutomationClient client(arguments.at(1));
    const QString endAt = arguments.at(2);
    ScriptedDialogs dialogs;
    ErrorReport report(dialogs);
    JoinRun run(client, dialogs, report);
    FileListView list;
    TextProgressBar progress;
    QObject::connect(&progress, &TextProgressBar::barTextChanged, [&](const QString &text) {
        if (text == endAt)
            std::_Exit(0);
    });
    for (const QString &file : arguments.mid(3))
        AddFileEntry(list, file);
    JoinWindow window{list, progress, [](int) {}};
    run.PushButton2_Click(window);
    return 1; // the run was meant to be cut short
}
