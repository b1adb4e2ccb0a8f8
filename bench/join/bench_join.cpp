// Joining generated plans through the real planhost, end to end, in two
// modes in one run: on Qt's offscreen platform (the join alone, as the
// tests run it), and on an X display with vantor's window and planhost's
// result window shown as a user sees them ("Add All Project Files In
// Folder", then "Start Joining"). Next to them the floor, measured in the
// same run: starting an instance and opening, closing and quitting each
// file, plus as many trivial automation reads as the join made calls.
//
//   bench_join [FILES [TASKS_PER_FILE]] [--display :N] [--any-cpu]
//
// FILES and TASKS_PER_FILE default to 10 and 1,000. The display is the one
// given, else $DISPLAY, else an Xvfb started for the run. Each mode runs in
// a process of its own (this program, started again with --mode), since one
// process has one window system.
#include "automationclient.h"
#include "benchsupport.h"
#include "errorreport.h"
#include "filelistview.h"
#include "form1.h"
#include "joinrun.h"
#include "listcommands.h"
#include "mspdiwriter.h"
#include "qtskinengine.h"
#include "recordingshell.h"
#include "scripteddialogs.h"
#include "scriptedrandomsource.h"
#include "settingsstore.h"
#include "textprogressbar.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>
#include <cstdio>
#include <sched.h>
#include <sys/resource.h>

using namespace vantor;
using namespace vantor::automation;

namespace {

// Filled by parse. In the first process mode stays empty; each mode's process gets mode and
// plansFolder from --mode and --plans, plus the same counts and --any-cpu. parse raises both
// counts to at least 1.
struct Options
{
    int files = 10;
    int tasksPerFile = 1000;
    bool anyCpu = false;
    // Empty means $DISPLAY is used, and if that is empty too, an Xvfb started by runBoth.
    QString display;
    // Set in the process that runs one mode.
    QString mode;
    // Set by runBoth to a temporary folder and handed to both mode processes, which read plan1.xml
    // to planN.xml from it.
    QString plansFolder;
};

// Counts every call that crosses to an instance.
class CountingObject : public Object
{
public:
    // m_calls refers to the factory's counter, so every wrapper made from it adds to one total,
    // and that counter must outlive them all.
    CountingObject(ObjectPtr inner, qint64 &calls) : m_inner(std::move(inner)), m_calls(calls) {}
    // get, call and defaultValue each count one call through wrap; set, getLater and setLater
    // count theirs directly.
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
        // The call is counted when it is scheduled, so the deferred result goes through wrapResult
        // and is not counted again. The lambda keeps this, so this wrapper must still exist when
        // the function runs.
        return [this, inner] { return wrapResult(inner()); };
    }
    std::function<void()> setLater(const QString &member, const Value &value) override
    {
        ++m_calls;
        return m_inner->setLater(member, value);
    }

private:
    // One count per synchronous round trip, then the result is wrapped.
    Value wrap(const Value &value)
    {
        ++m_calls;
        return wrapResult(value);
    }
    // An object in a result is wrapped with the same counter, so calls on objects reached through
    // other objects are counted too; plain values pass through unchanged.
    Value wrapResult(const Value &value)
    {
        if (value.isObject())
            return Value(ObjectPtr(std::make_shared<CountingObject>(value.toObject(), m_calls)));
        return value;
    }
    ObjectPtr m_inner;
    qint64 &m_calls;
};

// Every object the join creates or fetches comes back wrapped. Creating or fetching is not counted
// itself, only calls on the result.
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
    // Public so that timeJoin can reset it to 0 just before a join and read it just after.
    qint64 calls = 0;

private:
    ObjectFactory &m_inner;
};

// Writes options.files plans, each with options.tasksPerFile tasks. In each block of ten, task 0
// is at level 1 and the rest at level 2; tasks 0 and 1 get no predecessors. Tasks 2 to 9 are
// linked to the number of their own row, so task 2 gets "2", task 3 (a multiple of 3) gets "3SS+1
// day", task 4 "4", and task 6 and task 9 the SS+1 day form. Tasks 0, 7, 14 and so on also get two
// resources.
void generatePlans(const QString &folder, const Options &options)
{
    for (int file = 1; file <= options.files; ++file) {
        planhost::Project project;
        project.setName(QStringLiteral("plan%1.xml").arg(file));
        project.setTitle(QStringLiteral("Generated plan %1").arg(file));
        project.setStart(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
        for (int task = 0; task < options.tasksPerFile; ++task) {
            project.addTask(QStringLiteral("Plan %1 task %2").arg(file).arg(task + 1));
            const int row = project.taskCount() - 1;
            // Every tenth task is a summary of the nine below it.
            project.setOutlineLevel(row, task % 10 == 0 ? 1 : 2);
            if (task % 10 > 1)
                project.setPredecessorsText(row, QString::number(row) + (task % 3 ? QString() : QStringLiteral("SS+1 day")));
            if (task % 7 == 0)
                project.setResourceNamesText(row, QStringLiteral("Ann,Bob[50%]"));
        }
        // Numbers and summary flags are set once all rows exist, since whether a row is a summary
        // depends on the rows after it.
        project.renumber();
        project.updateSummaryFlags();
        // The file name matches the one set by setName and the paths runMode builds again.
        planhost::MspdiWriter::save(project, folder + QStringLiteral("/plan%1.xml").arg(file));
    }
}

// CPU time of this process so far, user and system, in milliseconds.
QPair<double, double> ownCpuMs()
{
    // Zero-initialised, and getrusage's result is not checked, so a failed call reads as 0 ms.
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // For example 2 s and 250,000 µs give 2,250 ms.
    const auto ms = [](const timeval &time) { return time.tv_sec * 1e3 + time.tv_usec / 1e3; };
    return {ms(usage.ru_utime), ms(usage.ru_stime)};
}

// One mode's figures, printed as "name value" lines for the run that
// started it.
using Figures = QHash<QString, double>;

// Hash order is arbitrary; runChild reads the figures back by name, so order does not matter.
void printFigures(const Figures &figures)
{
    for (auto it = figures.constBegin(); it != figures.constEnd(); ++it)
        std::printf("%s %.3f\n", qPrintable(it.key()), it.value());
}

// The result planhost's figures, read just before it is asked to quit; then
// it quits.
void measureAndQuitVisible(AutomationClient &client, Figures &figures)
{
    // The result instance is fetched, not created, and its figures are read before it is told to
    // quit.
    ObjectPtr visible = client.getObject(QStringLiteral("MSProject.Application"));
    const qint64 id = AutomationClient::processId(visible);
    // VmHWM is the peak resident size over the whole life of that process, in KiB.
    figures[QStringLiteral("planhost_peak_kib")] = bench::statusKiB("VmHWM", id);
    const auto [userMs, systemMs] = bench::processCpuMs(id);
    figures[QStringLiteral("planhost_cpu_user_ms")] = userMs;
    figures[QStringLiteral("planhost_cpu_system_ms")] = systemMs;
    visible->call(QStringLiteral("quit"));
    // The reference held here is dropped before waiting up to 10 s for the process to end.
    visible.reset();
    waitForProcessEnd(id, 10000);
}

// Opens and closes each plan read-only in an instance of its own, counting three calls per plan,
// then pads with Visible reads on one instance until the join's count is reached. With 10 plans
// and a join of 25,000 calls that is 30 plus 24,970 reads; if the join made 30 calls or fewer, no
// reads follow. It goes through the client directly, so nothing here is counted.
double floorMs(AutomationClient &client, const QStringList &plans, qint64 calls)
{
    QElapsedTimer timer;
    timer.start();
    qint64 floorCalls = 0;
    for (const QString &plan : plans) {
        ObjectPtr reader = client.createObject(QStringLiteral("MSProject.Application"));
        reader->call(QStringLiteral("FileOpen"), {Value(plan)}, {NamedArgument{QStringLiteral("ReadOnly"), Value(true)}});
        reader->call(QStringLiteral("FileClose"), {Value(qint64(0))});
        reader->call(QStringLiteral("quit"));
        floorCalls += 3;
    }
    ObjectPtr result = client.createObject(QStringLiteral("MSProject.Application"));
    while (floorCalls < calls) {
        result->get(QStringLiteral("Visible"));
        ++floorCalls;
    }
    result->call(QStringLiteral("quit"));
    return timer.nsecsElapsed() / 1e6;
}

// Times a join: from the call of start until it returns, with the moment the
// creation phase begins, the calls made and the CPU this process spent.
template<typename Start>
void timeJoin(TextProgressBar &progress, CountingFactory &counting, Start start, Figures &figures)
{
    // Stays 0 if the bar never shows the first creation text; capture_ms is then 0 and printMode
    // gives the whole join to the creation phase.
    qint64 creationStartNs = 0;
    QElapsedTimer timer;
    const QMetaObject::Connection phases =
        QObject::connect(&progress, &TextProgressBar::barTextChanged, [&](const QString &text) {
            if (!creationStartNs && text.startsWith(QLatin1String("Creating task: 0 ")))
                creationStartNs = timer.nsecsElapsed();
        });
    // Reset here so that calls made while building the list or window are left out.
    counting.calls = 0;
    const auto [userBefore, systemBefore] = ownCpuMs();
    timer.start();
    start();
    const double joinMs = timer.nsecsElapsed() / 1e6;
    const auto [userAfter, systemAfter] = ownCpuMs();
    // Disconnected before returning, because the lambda refers to creationStartNs and timer,
    // locals that end with this function.
    QObject::disconnect(phases);
    figures[QStringLiteral("join_ms")] = joinMs;
    figures[QStringLiteral("capture_ms")] = creationStartNs / 1e6;
    figures[QStringLiteral("calls")] = double(counting.calls);
    figures[QStringLiteral("vantor_cpu_user_ms")] = userAfter - userBefore;
    figures[QStringLiteral("vantor_cpu_system_ms")] = systemAfter - systemBefore;
    // A peak over this process's whole life, not only over the join.
    figures[QStringLiteral("vantor_peak_kib")] = bench::statusKiB("VmHWM");
}

// The join as the tests run it: the list and the bar exist but are not shown.
int runOffscreen(const QStringList &plans)
{
    AutomationClient client(QStringLiteral(VANTOR_PLANHOST));
    CountingFactory counting(client);
    ScriptedDialogs dialogs;
    ErrorReport report(dialogs);
    // The join reaches planhost only through counting, so each of its instance calls adds to
    // counting.calls.
    JoinRun run(counting, dialogs, report);
    FileListView list;
    TextProgressBar progress;
    JoinWindow window{list, progress, [](int) {}};
    for (const QString &plan : plans)
        AddFileEntry(list, plan);
    Figures figures;
    timeJoin(progress, counting, [&] { run.PushButton2_Click(window); }, figures);
    // One message is not counted, so a clean join reads 0. A join with no message at all reads -1,
    // which also fails runBoth's check.
    figures[QStringLiteral("reports")] = double(dialogs.messages.size() - 1);
    // Taken before the floor runs, so the result planhost has quit before the floor starts
    // instances of its own.
    measureAndQuitVisible(client, figures);
    // The floor makes as many calls as the join just did.
    figures[QStringLiteral("floor_ms")] = floorMs(client, plans, qint64(figures[QStringLiteral("calls")]));
    printFigures(figures);
    return 0;
}

// The join as a user runs it: vantor's window loaded and shown, the folder
// added with "Add All Project Files In Folder", then "Start Joining"; the
// result window is shown by planhost itself.
int runOnDisplay(const Options &options)
{
    AutomationClient client(QStringLiteral(VANTOR_PLANHOST));
    CountingFactory counting(client);
    // Settings live in a temporary folder removed when this mode ends, so the user's stored
    // settings are neither read nor changed.
    QTemporaryDir settingsFolder;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    ScriptedRandomSource random;
    SettingsStore settings(settingsFolder.path());
    QtSkinEngine skin;
    Services services;
    services.dialogs = &dialogs;
    services.shell = &shell;
    services.random = &random;
    services.settings = &settings;
    services.skin = &skin;
    services.automation = &counting;
    services.programFolder = QFileInfo(QStringLiteral(VANTOR_PLANHOST)).absolutePath();
    // Only reported; the run goes on.
    services.terminate = [] { std::fprintf(stderr, "bench_join: vantor's window asked to end the program\n"); };

    Form1 form(services);
    form.Form_Load();
    form.show();
    form.centreOnScreen();
    // Waits up to 10 s for the window to be exposed, handling events 50 ms at a time; if it never
    // is, the run goes on anyway.
    const QDeadlineTimer exposed(10000);
    while (!(form.windowHandle() && form.windowHandle()->isExposed()) && !exposed.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    // The answers are queued before the click: "xml" for the text asked and the plans folder for
    // the folder asked.
    dialogs.inputAnswers.enqueue(QStringLiteral("xml"));
    dialogs.folderAnswers.enqueue(options.plansFolder);
    form.PushButton4->click();
    // The folder holds only the generated plans, so any other count means adding them went wrong.
    if (form.ListView1->count() != options.files) {
        std::fprintf(stderr, "bench_join: the folder gave %d files, not %d\n", form.ListView1->count(), options.files);
        return 1;
    }
    QCoreApplication::processEvents();
    // Messages from adding the folder are cleared so that only the join's messages count as
    // reports.
    dialogs.messages.clear();

    Figures figures;
    // The click runs the whole join before returning, so the time runs from click to end of join.
    timeJoin(*form.ProgressBar1, counting, [&] { form.PushButton2->click(); }, figures);
    figures[QStringLiteral("reports")] = double(dialogs.messages.size() - 1);
    measureAndQuitVisible(client, figures);
    // No floor here; runBoth takes it from the offscreen run.
    printFigures(figures);
    return 0;
}

int runMode(int argc, char *argv[], const Options &options)
{
    // Both programs on one CPU by default, as in the automation benchmark:
    // on this kind of virtual machine a process pair spread over two CPUs
    // sometimes waits tens of microseconds to wake the other side, which
    // swamps what is measured. --any-cpu leaves the placement to the system.
    if (!options.anyCpu) {
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        CPU_SET(0, &cpus);
        // Pins this process (0 means the caller) to CPU 0. Processes it starts later inherit that
        // placement, planhost instances included. The result is not checked.
        sched_setaffinity(0, sizeof cpus, &cpus);
    }
    QTemporaryDir runtime;
    // Set before the application is created; each mode gets a runtime folder of its own, removed
    // when the mode returns.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QApplication application(argc, argv);
    // Any mode other than "display" runs offscreen.
    if (options.mode == QLatin1String("display"))
        return runOnDisplay(options);
    QStringList plans;
    // The same paths generatePlans wrote.
    for (int file = 1; file <= options.files; ++file)
        plans << options.plansFolder + QStringLiteral("/plan%1.xml").arg(file);
    return runOffscreen(plans);
}

// An X server for the run, on the first free display.
class VirtualDisplay
{
public:
    bool start()
    {
        m_server.setProgram(QStringLiteral("Xvfb"));
        // -displayfd 1 makes Xvfb choose a free display and write its number to standard output
        // once it is ready.
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp")});
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start();
        if (!m_server.waitForStarted(5000))
            return false;
        QByteArray number;
        // Reads until a full line arrives or 10 s pass with no output; on timeout start returns
        // false.
        while (!number.contains('\n') && m_server.waitForReadyRead(10000))
            number += m_server.readAllStandardOutput();
        // For example "99\n" gives ":99".
        m_name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        return number.contains('\n');
    }
    ~VirtualDisplay()
    {
        // Stops a server started here when runBoth returns, after both modes have ended, waiting
        // up to 5 s.
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(5000);
        }
    }
    QString name() const { return m_name; }
    // 0 when no server was started, which is how runBoth tells that it owns the display.
    qint64 processId() const { return m_server.processId(); }

private:
    QProcess m_server;
    QString m_name;
};

// Starts this program again in one mode; its standard error is passed through, and standard output
// is read once it ends. No time limit is set. On a crash or nonzero exit the figures are empty,
// which runBoth treats as failure. Lines such as "join_ms 1234.567" become entries; any line that
// does not split into two parts at a space is skipped.
Figures runChild(const QString &program, const Options &options, const QString &mode, const QProcessEnvironment &environment)
{
    QProcess child;
    child.setProgram(program);
    QStringList arguments{QString::number(options.files), QString::number(options.tasksPerFile), QStringLiteral("--mode"),
                          mode, QStringLiteral("--plans"), options.plansFolder};
    if (options.anyCpu)
        arguments << QStringLiteral("--any-cpu");
    child.setArguments(arguments);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start();
    Figures figures;
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "bench_join: the %s run failed\n", qPrintable(mode));
        return figures;
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            figures[QString::fromLatin1(parts[0])] = parts[1].toDouble();
    }
    return figures;
}

// Creation phase is the join minus the capture phase; with a join of 5,000 ms, a capture of 1,200
// ms and 10,000 tasks it prints 3,800 ms for creation and 0.500 ms per task.
void printMode(const char *title, const Figures &figures, int tasks)
{
    const double joinMs = figures.value(QStringLiteral("join_ms"));
    const double captureMs = figures.value(QStringLiteral("capture_ms"));
    std::printf("%s\n", title);
    std::printf("  join total          %10.1f ms   %8.3f ms/task   (%.0f calls, %.0f reports)\n", joinMs, joinMs / tasks,
                figures.value(QStringLiteral("calls")), figures.value(QStringLiteral("reports")));
    std::printf("    capture phase     %10.1f ms\n    creation phase    %10.1f ms\n", captureMs, joinMs - captureMs);
    std::printf("  vantor side         %10.1f ms CPU (%.1f system), peak %.0f KiB\n",
                figures.value(QStringLiteral("vantor_cpu_user_ms")) + figures.value(QStringLiteral("vantor_cpu_system_ms")),
                figures.value(QStringLiteral("vantor_cpu_system_ms")), figures.value(QStringLiteral("vantor_peak_kib")));
    std::printf("  result planhost     %10.1f ms CPU (%.1f system), peak %.0f KiB\n",
                figures.value(QStringLiteral("planhost_cpu_user_ms")) + figures.value(QStringLiteral("planhost_cpu_system_ms")),
                figures.value(QStringLiteral("planhost_cpu_system_ms")), figures.value(QStringLiteral("planhost_peak_kib")));
}

// Generates the plans once for both modes, runs offscreen first and then on the display, and
// prints both. Returns 2 if no display can be had, 1 if a mode fails or either reports anything,
// else 0; the display-to-offscreen goal is printed but does not change the result.
int runBoth(int argc, char *argv[], Options options)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir plans;
    options.plansFolder = plans.path();
    generatePlans(options.plansFolder, options);

    VirtualDisplay ownDisplay;
    // --display first, then $DISPLAY, then an Xvfb of our own.
    QString display = options.display.isEmpty() ? qEnvironmentVariable("DISPLAY") : options.display;
    if (display.isEmpty()) {
        if (!ownDisplay.start()) {
            std::fprintf(stderr, "bench_join: no display given and Xvfb could not be started\n");
            return 2;
        }
        display = ownDisplay.name();
    }

    const QString program = QCoreApplication::applicationFilePath();
    QProcessEnvironment offscreenEnvironment = QProcessEnvironment::systemEnvironment();
    offscreenEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Figures offscreen = runChild(program, options, QStringLiteral("offscreen"), offscreenEnvironment);

    QProcessEnvironment displayEnvironment = QProcessEnvironment::systemEnvironment();
    // Removed so that a platform set in the parent's environment cannot keep the display run off
    // X.
    displayEnvironment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    displayEnvironment.insert(QStringLiteral("DISPLAY"), display);
    const qint64 serverId = ownDisplay.processId();
    // The X server's CPU is read around the display run only, and only for a server started here.
    const auto serverBefore = serverId > 0 ? bench::processCpuMs(serverId) : QPair<double, double>();
    const Figures real = runChild(program, options, QStringLiteral("display"), displayEnvironment);
    const auto serverAfter = serverId > 0 ? bench::processCpuMs(serverId) : QPair<double, double>();
    if (offscreen.isEmpty() || real.isEmpty())
        return 1;

    // With the defaults, 10 × 1,000 = 10,000 tasks.
    const int tasks = options.files * options.tasksPerFile;
    std::printf("placement: %s; display %s%s\n", options.anyCpu ? "any CPU" : "one CPU", qPrintable(display),
                serverId > 0 ? " (Xvfb started for the run)" : "");
    std::printf("join: %d files x %d tasks = %d tasks\n", options.files, options.tasksPerFile, tasks);
    printMode("offscreen (nothing shown)", offscreen, tasks);
    printMode("X display (vantor's window and the result window shown)", real, tasks);
    if (serverId > 0)
        std::printf("  X server            %10.1f ms CPU during the run\n",
                    serverAfter.first + serverAfter.second - serverBefore.first - serverBefore.second);
    // Only the offscreen run measures the floor; both ratios divide by it.
    const double floor = offscreen.value(QStringLiteral("floor_ms"));
    const double offscreenMs = offscreen.value(QStringLiteral("join_ms"));
    const double realMs = real.value(QStringLiteral("join_ms"));
    std::printf("floor                 %10.1f ms   %8.3f ms/task\n", floor, floor / tasks);
    std::printf("ratio offscreen/floor %10.2f\n", offscreenMs / floor);
    std::printf("ratio display/floor   %10.2f\n", realMs / floor);
    std::printf("ratio display/offscreen %8.2f   (goal at most 1.5)\n", realMs / offscreenMs);
    const bool clean = offscreen.value(QStringLiteral("reports")) == 0 && real.value(QStringLiteral("reports")) == 0;
    return clean ? 0 : 1;
}

// --any-cpu, --display, --mode and --plans are read as flags, the last three only if a value
// follows. Anything else is a number: the first is FILES, any later one sets TASKS_PER_FILE. Text
// that is not a number reads as 0 and is raised to 1.
Options parse(int argc, char *argv[])
{
    Options options;
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (argument == "--any-cpu")
            options.anyCpu = true;
        else if (argument == "--display" && hasValue)
            options.display = QString::fromLocal8Bit(argv[++i]);
        else if (argument == "--mode" && hasValue)
            options.mode = QString::fromLatin1(argv[++i]);
        else if (argument == "--plans" && hasValue)
            options.plansFolder = QString::fromLocal8Bit(argv[++i]);
        else if (count++ == 0)
            options.files = qMax(1, argument.toInt());
        else
            options.tasksPerFile = qMax(1, argument.toInt());
    }
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    const Options options = parse(argc, argv);
    // No --mode means this is the first process, which starts the two mode processes; with --mode
    // it runs that one mode.
    return options.mode.isEmpty() ? runBoth(argc, argv, options) : runMode(argc, argv, options);
}
