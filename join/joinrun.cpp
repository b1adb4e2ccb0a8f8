#include "joinrun.h"

#include "dialogs.h"
#include "filelistview.h"
#include "guard.h"
#include "hostchecks.h"
#include "paths.h"
#include "predecessortext.h"
#include "textprogressbar.h"

#include <QCoreApplication>

namespace vantor {

namespace {

using automation::ObjectPtr;
using automation::Value;

constexpr int BusyPointer = 11;
constexpr int DefaultPointer = 0;
constexpr int NameField = 0;
constexpr int PredecessorsField = 4;
const QString ApplicationClass = QStringLiteral("Msproject.Application");

// Line labels of the field reads and writes, in field order.
constexpr std::array<int, CapturedTask::FieldCount> ReadLines{168, 172, 176, 180, 184, 188, 192, 196, 200, 204};
constexpr std::array<int, CapturedTask::FieldCount> WriteLines{232, 234, 236, 238, 240, 242, 244, 246, 248, 250};

void yieldToWindow()
{
    QCoreApplication::processEvents();
}

// The captured predecessor value as text; a value that is no text names no
// task.
QString predecessorText(const CapturedTask &record)
{
    try {
        return record.fields[PredecessorsField].toString();
    } catch (...) {
        return {};
    }
}

void showMessage(Dialogs &dialogs, const QString &text)
{
    MessageRequest message;
    message.text = text;
    dialogs.showMessage(message);
}

} // namespace

const std::array<QString, CapturedTask::FieldCount> &capturedFieldNames()
{
    static const std::array<QString, CapturedTask::FieldCount> names{
        QStringLiteral("name"),         QStringLiteral("duration"),       QStringLiteral("Start"),
        QStringLiteral("Finish"),       QStringLiteral("Predecessors"),   QStringLiteral("ResourceNames"),
        QStringLiteral("OutlineLevel"), QStringLiteral("ConstraintType"), QStringLiteral("PercentComplete"),
        QStringLiteral("Estimated")};
    return names;
}

JoinRun::JoinRun(automation::ObjectFactory &factory, Dialogs &dialogs, FailureReporter &reporter)
    : m_factory(factory), m_dialogs(dialogs), m_reporter(reporter)
{
}

void JoinRun::PushButton2_Click(JoinWindow &window)
{
    Guard guard(StartJoiningTag, m_reporter);
    if (guard.test(100, [&] { return m_joinInProgress; }))
        return;
    guard.step(102, [&] { m_joinInProgress = true; });

    bool goOn = true;
    if (guard.test(104, [&] { return window.list.count() == 0; })) {
        guard.step(266, [&] { showMessage(m_dialogs, QStringLiteral("No files added.")); });
        goOn = false;
    }
    if (goOn && guard.test(106, [&] { return WarnIfProjectOpen(m_factory, m_dialogs); }))
        goOn = false;

    if (goOn) {
        guard.step(108, [&] { window.setPointer(BusyPointer); });
        guard.step(112, [&] {
            m_captured.clear();
            m_sources.clear();
            m_failures.clear();
            m_summary.clear();
            m_resultSaved = false;
        });
        capture(window, guard);
        create(window, guard);
        guard.step(256, [&] { window.setPointer(DefaultPointer); });
        guard.step(254, [&] { window.progress.setProgress(0); });
        guard.step(258, [&] { window.progress.setBarText(QStringLiteral("Progress Bar")); });
        guard.step(264, [&] { showMessage(m_dialogs, QStringLiteral("Done.")); });
    }
    guard.step(268, [&] { m_joinInProgress = false; });
}

void JoinRun::capture(JoinWindow &window, Guard &guard)
{
    const auto &fields = capturedFieldNames();
    int fileCount = 0;
    guard.step(132, [&] { fileCount = window.list.count(); });
    for (int i = 1; i <= fileCount; ++i) {
        // Everything below belongs to this pass only: a step that fails
        // leaves these empty, and later steps never fall back on the objects
        // or counts of the previous file.
        QString path;
        ObjectPtr application;
        ObjectPtr project;
        ObjectPtr tasks;
        qint64 slotCount = 0;
        bool opened = false;

        guard.step(134, yieldToWindow);
        guard.step(136, [&] { window.setPointer(BusyPointer); });
        guard.step(138, [&] { path = window.list.items().text(i); });
        guard.step(140, [&] {
            const int entries = window.list.count();
            if (entries == 0)
                throw Failure(errors::DivisionByZero, QStringLiteral("Division by zero"));
            window.progress.setProgress(double(i) / double(entries) * 100.0);
        });
        guard.step(142, [&] { window.progress.setBarText(QStringLiteral("Processing: ") + FileNameFromPath(path)); });
        guard.step(144, yieldToWindow);
        guard.step(146, [&] { application = m_factory.createObject(ApplicationClass); });
        if (application)
            opened = guard.step(148, [&] { openSource(application, path); });
        if (!opened)
            m_failures << FileNameFromPath(path) + QStringLiteral(": the file could not be opened");
        if (opened)
            guard.step(150, [&] { project = application->get(QStringLiteral("ActiveProject")).toObject(); });
        if (project) {
            guard.step(152, [&] {
                ObjectPtr collection = project->get(QStringLiteral("Tasks")).toObject();
                slotCount = collection->get(QStringLiteral("count")).toInt();
                tasks = collection;
            });
        }
        for (qint64 j = 1; tasks && j <= slotCount; ++j) {
            guard.step(160, yieldToWindow);
            ObjectPtr task;
            guard.step(162, [&] { task = tasks->call(QStringLiteral("Item"), {Value(j)}).toObject(); });
            Value name;
            if (!task || IsBlankTask(task, &name))
                continue;
            CapturedTask record;
            record.listEntry = i;
            record.sourceSlot = int(j);
            // The blank-row probe has just read the name; the record keeps it.
            record.fields[NameField] = name;
            // The reads go out together; each value (or failure, reported
            // with its own line) is taken in field order.
            std::array<std::function<Value()>, CapturedTask::FieldCount> reads;
            for (int field = 1; field < CapturedTask::FieldCount; ++field)
                reads[field] = task->getLater(fields[field]);
            for (int field = 1; field < CapturedTask::FieldCount; ++field)
                guard.step(ReadLines[field], [&] { record.fields[field] = reads[field](); });
            m_captured.append(record);
        }
        if (project) {
            guard.step(206, [&] {
                m_sources.insert(i, {FileNameFromPath(path), project->get(QStringLiteral("PlanData")).toString()});
            });
        }
        if (opened)
            guard.step(208, [&] { application->call(QStringLiteral("FileClose"), {Value(qint64(0))}); });
        if (application)
            guard.step(210, [&] { application->call(QStringLiteral("quit")); });
        guard.step(212, [&] {
            tasks.reset();
            project.reset();
        });
        guard.step(214, [&] { application.reset(); });
    }
}

void JoinRun::openSource(const ObjectPtr &application, const QString &path)
{
    QList<automation::NamedArgument> arguments{{QStringLiteral("ReadOnly"), Value(true)}};
    for (;;) {
        try {
            application->call(QStringLiteral("FileOpen"), {Value(path)}, arguments);
            return;
        } catch (const Failure &failure) {
            if (failure.number() != errors::ReadPasswordNeeded)
                throw;
            // A plan protected for reading: its password is asked for until
            // it is right or the user gives up, which skips the file.
            InputRequest request;
            request.prompt = QStringLiteral("\"%1\" is protected by a password.\n%2\n\nPassword:")
                                 .arg(FileNameFromPath(path), failure.description());
            request.secret = true;
            const QString password = m_dialogs.inputBox(request);
            if (password.isEmpty())
                throw;
            arguments = {{QStringLiteral("ReadOnly"), Value(true)}, {QStringLiteral("Password"), Value(password)}};
        }
    }
}

void JoinRun::create(JoinWindow &window, Guard &guard)
{
    const auto &fields = capturedFieldNames();
    ObjectPtr application;
    ObjectPtr joinedProject;
    guard.step(218, [&] { application = m_factory.createObject(ApplicationClass); });
    if (application) {
        guard.step(220, [&] { application->get(QStringLiteral("Projects")).toObject()->call(QStringLiteral("add")); });
        if (m_result.show)
            guard.step(222, [&] { application->set(QStringLiteral("Visible"), Value(true)); });
        guard.step(224, [&] { joinedProject = application->get(QStringLiteral("ActiveProject")).toObject(); });
    }

    const int count = int(m_captured.size());
    const int lastIndex = count - 1;

    // Where each source task went: (list entry, slot) to its capture index,
    // and each capture index to its number in the joined project (0 while
    // it does not exist).
    QHash<QPair<int, int>, int> captureIndexOf;
    for (int k = 0; k < count; ++k)
        captureIndexOf.insert({m_captured[k].listEntry, m_captured[k].sourceSlot}, k);
    QList<int> joinedNumber(count, 0);
    int createdTasks = 0;
    QList<QPair<ObjectPtr, int>> laterLinks;

    auto joinedNumberOf = [&](int listEntry, int slot) {
        const auto found = captureIndexOf.constFind({listEntry, slot});
        return found == captureIndexOf.constEnd() ? 0 : joinedNumber[*found];
    };
    auto linksReachForward = [&](int k) {
        for (const PredecessorReference &reference : parsePredecessorText(predecessorText(m_captured[k]))) {
            const auto found = captureIndexOf.constFind({m_captured[k].listEntry, reference.taskNumber});
            if (found != captureIndexOf.constEnd() && *found >= k)
                return true;
        }
        return false;
    };
    // The captured links, pointed at the tasks of the joined project.
    auto joinedLinks = [&](int k) {
        const int entry = m_captured[k].listEntry;
        return remapPredecessorText(predecessorText(m_captured[k]), [&](int slot) { return joinedNumberOf(entry, slot); });
    };
    auto sendLinks = [&](const ObjectPtr &task, int k) { return task->setLater(fields[PredecessorsField], Value(joinedLinks(k))); };
    auto assignLinks = [&](const ObjectPtr &task, int k) {
        // A refused link (a loop, a task the application does not have) is ignored.
        try {
            task->set(fields[PredecessorsField], Value(joinedLinks(k)));
        } catch (...) {
        }
    };

    // Each file's plan comes over whole (calendars, resources, custom
    // fields) before its first task is made, in list order, files without
    // tasks included; its tasks take the rest of their values once all of
    // them are made.
    QHash<int, qint64> sourceNumber; // list entry -> the result instance's number for it
    int lastAddedEntry = 0;
    auto addSourcesUpTo = [&](int entry) {
        for (; lastAddedEntry < entry; ++lastAddedEntry) {
            const auto found = m_sources.constFind(lastAddedEntry + 1);
            if (!joinedProject || found == m_sources.constEnd())
                continue;
            guard.step(216, [&] {
                sourceNumber.insert(lastAddedEntry + 1, joinedProject->call(QStringLiteral("AddJoinSource"),
                                                                            {Value(found->planData), Value(found->fileName)})
                                                             .toInt());
            });
        }
    };
    QString takenPairs;
    auto takeValues = [&](int entry) {
        const auto number = sourceNumber.constFind(entry);
        if (number != sourceNumber.constEnd() && !takenPairs.isEmpty())
            guard.step(252, [&] { joinedProject->call(QStringLiteral("TakeJoinValues"), {Value(*number), Value(takenPairs)}); });
        takenPairs.clear();
    };

    ObjectPtr joinedTasks;
    for (int k = 0; k <= lastIndex; ++k) {
        const CapturedTask &record = m_captured[k];
        if (k > 0 && m_captured[k - 1].listEntry != record.listEntry)
            takeValues(m_captured[k - 1].listEntry);
        addSourcesUpTo(record.listEntry);
        guard.step(226, yieldToWindow);
        guard.step(228, [&] { window.progress.setProgress(lastIndex == 0 ? 100.0 : double(k) / lastIndex * 100.0); });
        guard.step(230, [&] {
            window.progress.setBarText(QStringLiteral("Creating task: %1 of %2").arg(k).arg(lastIndex));
        });
        if (!application)
            continue;
        ObjectPtr task;
        guard.step(WriteLines[NameField], [&] {
            if (!joinedTasks)
                joinedTasks = application->get(QStringLiteral("ActiveProject")).toObject()->get(QStringLiteral("Tasks")).toObject();
            task = joinedTasks->call(QStringLiteral("add"), {record.fields[NameField]}).toObject();
        });
        if (!task)
            continue;
        joinedNumber[k] = ++createdTasks;
        takenPairs += QStringLiteral("%1:%2;").arg(createdTasks).arg(record.sourceSlot);
        // The assignments go out together and their outcomes are taken in
        // field order, each failure reported with its own line: the same
        // steps, with one wait for the instance instead of nine.
        QList<QPair<int, std::function<void()>>> outcomes;
        for (int field = 1; field < CapturedTask::FieldCount; ++field) {
            if (field == PredecessorsField) {
                if (linksReachForward(k))
                    laterLinks.append({task, k});
                else
                    outcomes.append({0, sendLinks(task, k)});
                continue;
            }
            outcomes.append({WriteLines[field], task->setLater(fields[field], record.fields[field])});
        }
        for (const auto &[line, outcome] : outcomes) {
            if (line == 0) {
                // The application may refuse a link (a loop, a task it does
                // not have); such a refusal is ignored.
                try {
                    outcome();
                } catch (...) {
                }
                continue;
            }
            guard.step(line, outcome);
        }
    }
    if (count > 0)
        takeValues(m_captured[lastIndex].listEntry);
    // Files without tasks bring their calendars and resources all the same.
    int lastEntry = 0;
    for (auto source = m_sources.cbegin(); source != m_sources.cend(); ++source)
        lastEntry = std::max(lastEntry, source.key());
    addSourcesUpTo(lastEntry);
    // Links to tasks that did not exist yet when their successor was made.
    for (const auto &[task, k] : laterLinks)
        assignLinks(task, k);
    if (joinedProject) {
        guard.step(262, [&] {
            m_summary = joinedProject->call(QStringLiteral("EndJoin"), {Value(m_failures.join(QLatin1Char('\n')))})
                            .toString()
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        });
    }
    if (!application || m_result.show)
        return;
    if (m_result.calculate)
        guard.step(270, [&] { application->call(QStringLiteral("CalculateProject")); });
    if (!m_result.saveAs.isEmpty())
        m_resultSaved = guard.step(272, [&] { application->call(QStringLiteral("FileSaveAs"), {Value(m_result.saveAs)}); });
    guard.step(274, [&] { application->call(QStringLiteral("FileClose"), {Value(qint64(0))}); });
    guard.step(276, [&] { application->call(QStringLiteral("quit")); });
}

} // namespace vantor
