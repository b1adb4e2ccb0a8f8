/*
 * Drives a join the way the main window does. The constructor wires the run to the scripted
 * dialogs and the error report, and gives the window a pointer callback that records each code. It
 * also records the bar's text and value each time the text changes. start fills the file list and
 * presses the button; the report helpers read back from the dialogs, and joinedTasks reads the
 * result through the factory's getObject.
 */
#include "joinharness.h"

#include "automationclient.h"
#include "listcommands.h"
#include "reportlines.h"
#include "testsupport.h"

#include <csignal>

namespace vantor::test {

using automation::ObjectPtr;
using automation::Value;

// Members initialise in declaration order, so dialogs and report exist before run, and list and
// progress exist before window, which take them.
JoinHarness::JoinHarness(automation::ObjectFactory &objectFactory)
    : factory(objectFactory), report(dialogs), run(objectFactory, dialogs, report),
      window{list, progress, [this](int code) { pointerCodes << code; }}
{
    QObject::connect(&progress, &TextProgressBar::barTextChanged, [this](const QString &text) {
        barTexts << text;
        // The value is read when the text signal fires, so barValues[i] belongs with barTexts[i].
        barValues << progress.progress();
    });
}

void JoinHarness::start(const QStringList &files)
{
    for (const QString &file : files)
        AddFileEntry(list, file);
    run.PushButton2_Click(window);
}

QList<int> JoinHarness::reportedLines() const
{
    return test::reportedLines(dialogs);
}

QStringList JoinHarness::messages() const
{
    return plainMessages(dialogs);
}

QString JoinHarness::reports() const
{
    return reportTexts(dialogs).join(QStringLiteral("\n---\n"));
}

QList<JoinedTask> JoinHarness::joinedTasks()
{
    QList<JoinedTask> tasks;
    ObjectPtr application = factory.getObject(automation::planClassName());
    ObjectPtr collection = application->get(QStringLiteral("ActiveProject")).toObject()->get(QStringLiteral("Tasks")).toObject();
    const qint64 count = collection->get(QStringLiteral("count")).toInt();
    // Tasks are fetched with Item from 1 to count, one-based.
    for (qint64 j = 1; j <= count; ++j) {
        ObjectPtr task = collection->call(QStringLiteral("Item"), {Value(j)}).toObject();
        tasks.append({task->get(QStringLiteral("name")).toString(), int(task->get(QStringLiteral("OutlineLevel")).toInt()),
                      task->get(QStringLiteral("Predecessors")).toString()});
    }
    return tasks;
}

QStringList JoinHarness::joinedNames()
{
    QStringList names;
    for (const JoinedTask &task : joinedTasks())
        names << task.name;
    return names;
}

void endPlanhostInstances()
{
    automation::AutomationClient client(planhostProgram());
    // Up to three rounds: a visible instance is asked to quit, then each remaining process is
    // waited for with a limit of 5000.
    for (int attempt = 0; attempt < 3 && !processesOf(planhostProgram()).isEmpty(); ++attempt) {
        try {
            client.getObject(automation::planClassName())->call(QStringLiteral("quit"));
        } catch (const Failure &) {
        }
        for (const qint64 processId : processesOf(planhostProgram()))
            automation::waitForProcessEnd(processId, 5000);
    }
    // Any process that outlives the rounds is sent SIGCONT and then SIGKILL, and is waited for.
    for (const qint64 processId : processesOf(planhostProgram())) {
        ::kill(pid_t(processId), SIGCONT);
        ::kill(pid_t(processId), SIGKILL);
        automation::waitForProcessEnd(processId, 5000);
    }
}

} // namespace vantor::test
