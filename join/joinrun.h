#pragma once

#include "automation.h"

#include <QHash>
#include <QList>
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

// "Start Joining": captures the tasks of every listed file, each in a hidden
// instance of its own, then re-creates them in order in one new project of a
// visible instance, which is left open for the user.
class JoinRun
{
public:
    JoinRun(automation::ObjectFactory &factory, Dialogs &dialogs, FailureReporter &reporter);

    void PushButton2_Click(JoinWindow &window);
    bool JoinInProgress() const { return m_joinInProgress; }

    // The records of the last run, in capture order.
    const QList<CapturedTask> &capturedTasks() const { return m_captured; }

private:
    void capture(JoinWindow &window, Guard &guard);
    void create(JoinWindow &window, Guard &guard);

    automation::ObjectFactory &m_factory;
    Dialogs &m_dialogs;
    FailureReporter &m_reporter;
    bool m_joinInProgress = false;
    QList<CapturedTask> m_captured;
};

} // namespace vantor
