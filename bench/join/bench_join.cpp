// Joining 10 generated plans of 1,000 tasks each through the real planhost,
// end to end, next to its floor measured in the same run: starting an
// instance and opening, closing and quitting each file, plus as many trivial
// automation reads as the join made calls.
#include "automationclient.h"
#include "benchsupport.h"
#include "errorreport.h"
#include "filelistview.h"
#include "joinrun.h"
#include "listcommands.h"
#include "mspdiwriter.h"
#include "scripteddialogs.h"
#include "textprogressbar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <sched.h>

using namespace vantor;
using namespace vantor::automation;

namespace {

constexpr int FileCount = 10;
constexpr int TasksPerFile = 1000;

// Counts every call that crosses to an instance.
class CountingObject : public Object
{
public:
    CountingObject(ObjectPtr inner, qint64 &calls) : m_inner(std::move(inner)), m_calls(calls) {}
    Value get(const QString &member) override { return wrap(m_inner->get(member)); }
    void set(const QString &member, const Value &value) override
    {
        ++m_calls;
        m_inner->set(member, value);
    }
    Value call(const QString &member, const QList<Value> &positional, const QList<NamedArgument> &named) override
    {
        return wrap(m_inner->call(member, positional, named));
    }
    Value defaultValue() override { return wrap(m_inner->defaultValue()); }
    std::function<Value()> getLater(const QString &member) override
    {
        ++m_calls;
        auto inner = m_inner->getLater(member);
        return [this, inner] { return wrapResult(inner()); };
    }
    std::function<void()> setLater(const QString &member, const Value &value) override
    {
        ++m_calls;
        return m_inner->setLater(member, value);
    }

private:
    Value wrap(const Value &value)
    {
        ++m_calls;
        return wrapResult(value);
    }
    Value wrapResult(const Value &value)
    {
        if (value.isObject())
            return Value(ObjectPtr(std::make_shared<CountingObject>(value.toObject(), m_calls)));
        return value;
    }
    ObjectPtr m_inner;
    qint64 &m_calls;
};

class CountingFactory : public ObjectFactory
{
public:
    explicit CountingFactory(ObjectFactory &inner) : m_inner(inner) {}
    ObjectPtr createObject(const QString &className) override
    {
        return std::make_shared<CountingObject>(m_inner.createObject(className), calls);
    }
    ObjectPtr getObject(const QString &className) override
    {
        return std::make_shared<CountingObject>(m_inner.getObject(className), calls);
    }
    qint64 calls = 0;

private:
    ObjectFactory &m_inner;
};

QStringList generatePlans(const QString &folder)
{
    QStringList paths;
    for (int file = 1; file <= FileCount; ++file) {
        planhost::Project project;
        project.setName(QStringLiteral("plan%1.xml").arg(file));
        project.setTitle(QStringLiteral("Generated plan %1").arg(file));
        project.setStart(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
        for (int task = 0; task < TasksPerFile; ++task) {
            project.addTask(QStringLiteral("Plan %1 task %2").arg(file).arg(task + 1));
            const int row = project.taskCount() - 1;
            // Every tenth task is a summary of the nine below it.
            project.setOutlineLevel(row, task % 10 == 0 ? 1 : 2);
            if (task % 10 > 1)
                project.setPredecessorsText(row, QString::number(row) + (task % 3 ? QString() : QStringLiteral("SS+1 day")));
            if (task % 7 == 0)
                project.setResourceNamesText(row, QStringLiteral("Ann,Bob[50%]"));
        }
        project.renumber();
        project.updateSummaryFlags();
        const QString path = folder + QStringLiteral("/plan%1.xml").arg(file);
        planhost::MspdiWriter::save(project, path);
        paths << path;
    }
    return paths;
}

void quitVisible(AutomationClient &client)
{
    ObjectPtr visible = client.getObject(QStringLiteral("MSProject.Application"));
    const qint64 id = AutomationClient::processId(visible);
    visible->call(QStringLiteral("quit"));
    visible.reset();
    waitForProcessEnd(id, 10000);
}

} // namespace

int main(int argc, char *argv[])
{
    // Both programs on one CPU by default, as in the automation benchmark:
    // on this kind of virtual machine a process pair spread over two CPUs
    // sometimes waits tens of microseconds to wake the other side, which
    // swamps what is measured. --any-cpu leaves the placement to the system.
    bool anyCpu = false;
    for (int i = 1; i < argc; ++i)
        anyCpu = anyCpu || std::strcmp(argv[i], "--any-cpu") == 0;
    if (!anyCpu) {
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        CPU_SET(0, &cpus);
        sched_setaffinity(0, sizeof cpus, &cpus);
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QApplication application(argc, argv);
    QTemporaryDir folder;
    const QStringList plans = generatePlans(folder.path());
    AutomationClient client(QStringLiteral(VANTOR_PLANHOST));

    // The join, end to end.
    CountingFactory counting(client);
    ScriptedDialogs dialogs;
    ErrorReport report(dialogs);
    JoinRun run(counting, dialogs, report);
    FileListView list;
    TextProgressBar progress;
    JoinWindow window{list, progress, [](int) {}};
    // When the creation phase starts, to tell the two phases apart.
    qint64 creationStartNs = 0;
    QElapsedTimer phaseClock;
    QObject::connect(&progress, &TextProgressBar::barTextChanged, [&](const QString &text) {
        if (!creationStartNs && text.startsWith(QLatin1String("Creating task: 0 ")))
            creationStartNs = phaseClock.nsecsElapsed();
    });
    for (const QString &plan : plans)
        AddFileEntry(list, plan);
    bench::resetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    phaseClock.start();
    run.PushButton2_Click(window);
    const double joinMs = timer.nsecsElapsed() / 1e6;
    const long vantorPeakKiB = bench::statusKiB("VmHWM");
    const int reports = int(dialogs.messages.size()) - 1;
    quitVisible(client);
    const long planhostPeakKiB = bench::childrenPeakKiB();

    // The floor: the same instances, opens, closes and quits, and as many
    // trivial reads as the join made calls, on one hidden instance.
    timer.restart();
    qint64 floorCalls = 0;
    for (const QString &plan : plans) {
        ObjectPtr reader = client.createObject(QStringLiteral("MSProject.Application"));
        reader->call(QStringLiteral("FileOpen"), {Value(plan)}, {NamedArgument{QStringLiteral("ReadOnly"), Value(true)}});
        reader->call(QStringLiteral("FileClose"), {Value(qint64(0))});
        reader->call(QStringLiteral("quit"));
        floorCalls += 3;
    }
    ObjectPtr result = client.createObject(QStringLiteral("MSProject.Application"));
    while (floorCalls < counting.calls) {
        result->get(QStringLiteral("Visible"));
        ++floorCalls;
    }
    result->call(QStringLiteral("quit"));
    const double floorMs = timer.nsecsElapsed() / 1e6;

    const int tasks = FileCount * TasksPerFile;
    std::printf("placement: %s\n", anyCpu ? "any CPU" : "one CPU");
    std::printf("join: %d files, %d tasks, %lld automation calls, %d reports\n", FileCount, tasks,
                static_cast<long long>(counting.calls), reports);
    std::printf("join total        %10.1f ms   %8.3f ms/task\n", joinMs, joinMs / tasks);
    std::printf("  capture phase   %10.1f ms\n  creation phase  %10.1f ms\n", creationStartNs / 1e6,
                joinMs - creationStartNs / 1e6);
    std::printf("floor             %10.1f ms   %8.3f ms/task\n", floorMs, floorMs / tasks);
    std::printf("ratio join/floor  %10.2f\n", joinMs / floorMs);
    std::printf("peak memory: vantor side %ld KiB, planhost (largest instance) %ld KiB\n", vantorPeakKiB,
                planhostPeakKiB);
    return reports == 0 ? 0 : 1;
}
