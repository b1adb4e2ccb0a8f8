#pragma once

#include "automation.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <array>
#include <functional>

namespace vantor {

class Dialogs;
class FailureReporter;
class FileListView;
class Guard;
class TextProgressBar;

// The procedure tag under which the join reports its failures.
inline const QString StartJoiningTag = QStringLiteral("in Vantor2021/08/31.Form1.PushButton2_Click ");

// What the join needs of the main window.
struct JoinWindow
{
    FileListView &list;
    TextProgressBar &progress;
    std::function<void(int)> setPointer;
};

// One captured task: the ten field values as the application returned them,
// and where the task came from (list entry and slot in that file), so that
// its links can be pointed at the right tasks of the joined project.
struct CapturedTask
{
    static constexpr int FieldCount = 10;
    std::array<automation::Value, FieldCount> fields;
    int listEntry = 0;
    int sourceSlot = 0;
};

// The task fields, in the order they are read and written.
const std::array<QString, CapturedTask::FieldCount> &capturedFieldNames();

// What happens to the joined project at the end: shown for the user to
// review (the window's join), or calculated, saved and closed (a join run
// from the command line).
struct JoinResult
{
    bool show = true;
    bool calculate = false;
    QString saveAs; // "" keeps the project open unsaved
};

// "Start Joining": captures the tasks of every listed file, each in a hidden
// instance of its own, then re-creates them in order in one new project of a
// visible instance, which is left open for the user.
class JoinRun
{
public:
    JoinRun(automation::ObjectFactory &factory, Dialogs &dialogs, FailureReporter &reporter);

    void PushButton2_Click(JoinWindow &window);
    void setResult(const JoinResult &result) { m_result = result; }
    bool JoinInProgress() const { return m_joinInProgress; }

    // The records of the last run, in capture order.
    const QList<CapturedTask> &capturedTasks() const { return m_captured; }
    // The join summary the result instance gave at the end of the last run
    // (one line each); empty when it gave none.
    const QStringList &summary() const { return m_summary; }
    // The files of the last run that were not joined, each with the reason.
    const QStringList &failedFiles() const { return m_failures; }
    // Whether the last run saved its result where setResult said.
    bool resultSaved() const { return m_resultSaved; }

private:
    // Each listed file's whole plan as its instance packed it, with its
    // name, for the result instance to take everything else from.
    struct SourcePlan
    {
        QString fileName;
        QString planData;
    };

    void capture(JoinWindow &window, Guard &guard);
    void create(JoinWindow &window, Guard &guard);
    void openSource(const automation::ObjectPtr &application, const QString &path);

    automation::ObjectFactory &m_factory;
    Dialogs &m_dialogs;
    FailureReporter &m_reporter;
    bool m_joinInProgress = false;
    QList<CapturedTask> m_captured;
    QHash<int, SourcePlan> m_sources; // by list entry
    QStringList m_failures;           // files not joined, with the reason
    QStringList m_summary;
    JoinResult m_result;
    bool m_resultSaved = false;
};

} // namespace vantor
