// Start-up benchmark: the time from starting vantor to its main window being
// shown (mapped on the X display), next to the same time for a bare Qt window
// program, measured alternately in one run. A third program, vantor's window
// shown without its load step, splits the difference into what Qt needs for
// the window itself and what the load step and installed check add. Run it
// under a display, e.g.
//   xvfb-run -a -s '-screen 0 1280x1024x24' build/bench/app/bench_startup [RUNS]
// vantor starts with a fresh home folder of its own, so its first start also
// records the sample files; the later starts find that record.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <poll.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

// The main window's size; the bare window has the same.
constexpr int WindowWidth = 536;
constexpr int WindowHeight = 321;

class Display
{
public:
    Display()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        m_pidAtom = atom ? xcb_atom_t(atom->atom) : xcb_atom_t(XCB_ATOM_NONE);
        free(atom);
        xcb_flush(m_connection);
        m_ok = m_pidAtom != XCB_ATOM_NONE;
    }
    ~Display() { xcb_disconnect(m_connection); }
    bool ok() const { return m_ok; }

    // Drops the notices of earlier runs.
    void drain()
    {
        // A round trip, so every notice sent so far has arrived.
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            free(event);
    }

    // Waits for a top-level window of the window size, belonging to the
    // process, to be mapped; returns the moment its notice arrived, or
    // nothing after the timeout.
    std::optional<Clock::time_point> waitForWindow(qint64 pid, std::chrono::seconds timeout)
    {
        const Clock::time_point end = Clock::now() + timeout;
        pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        while (Clock::now() < end) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const Clock::time_point arrived = Clock::now();
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                const xcb_window_t window = mapped ? reinterpret_cast<xcb_map_notify_event_t *>(event)->window : 0;
                free(event);
                if (mapped && hasWindowSize(window) && ownerOf(window) == pid)
                    return arrived;
            }
            const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
            poll(&descriptor, 1, std::max(left, 0));
        }
        return std::nullopt;
    }

private:
    bool hasWindowSize(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        const bool match = geometry && geometry->width == WindowWidth && geometry->height == WindowHeight;
        free(geometry);
        return match;
    }

    qint64 ownerOf(xcb_window_t window)
    {
        xcb_get_property_reply_t *property = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        qint64 pid = -1;
        if (property && xcb_get_property_value_length(property) == 4)
            pid = *static_cast<const uint32_t *>(xcb_get_property_value(property));
        free(property);
        return pid;
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    bool m_ok = false;
};

// Starts the program, returns milliseconds until its window was mapped (or
// -1), then ends it.
double timeToWindow(Display &display, const QString &program, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    display.drain();
    const Clock::time_point started = Clock::now();
    process.start(program, {});
    if (!process.waitForStarted(10000))
        return -1;
    const std::optional<Clock::time_point> shown =
        display.waitForWindow(process.processId(), std::chrono::seconds(30));
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (!shown)
        return -1;
    return std::chrono::duration<double, std::milli>(*shown - started).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    Display display;
    if (!display.ok()) {
        std::fprintf(stderr, "bench_startup: no X display; run it under xvfb-run -a -s '-screen 0 1280x1024x24'\n");
        return 2;
    }

    // vantor keeps its settings and runtime folder in a home of its own.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    const QString runtime = home.path() + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // The occasional visit to the web site at start needs a browser; without
    // one it is reported in a box and the window waits behind it. A browser
    // that does nothing keeps every run comparable.
    environment.insert(QStringLiteral("BROWSER"), QStandardPaths::findExecutable(QStringLiteral("true")));

    // A second argument names another build of vantor to time, e.g. a copy
    // of the program folder holding a variant.
    const QString vantor = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(VANTOR_PROGRAM);
    const QString bare = QStringLiteral(BARE_WINDOW_PROGRAM);
    const QString windowOnly = QStringLiteral(WINDOW_ONLY_PROGRAM);

    // The first start of each: vantor records the samples then, and all
    // pay for a cold cache.
    const double vantorFirst = timeToWindow(display, vantor, environment);
    const double bareFirst = timeToWindow(display, bare, environment);
    const double windowFirst = timeToWindow(display, windowOnly, environment);
    std::vector<double> vantorTimes, bareTimes, windowTimes;
    for (int run = 0; run < runs; ++run) {
        bareTimes.push_back(timeToWindow(display, bare, environment));
        windowTimes.push_back(timeToWindow(display, windowOnly, environment));
        vantorTimes.push_back(timeToWindow(display, vantor, environment));
    }
    const auto failed = [](const std::vector<double> &times) { return std::count(times.begin(), times.end(), -1.0) > 0; };
    if (vantorFirst < 0 || bareFirst < 0 || windowFirst < 0 || failed(vantorTimes) || failed(bareTimes)
        || failed(windowTimes)) {
        std::fprintf(stderr, "bench_startup: a window did not show within 30 s\n");
        return 1;
    }
    const double bareMedian = median(bareTimes);
    const double windowMedian = median(windowTimes);
    const double vantorMedian = median(vantorTimes);
    const auto line = [](const char *name, const std::vector<double> &times, double first, const char *note) {
        std::printf("  %-30s: %7.1f ms  (%.1f..%.1f)  first start %.1f ms%s\n", name, median(times),
                    *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()),
                    first, note);
    };
    std::printf("start to window shown, %d runs each (median; min..max)\n", runs);
    line("bare Qt window", bareTimes, bareFirst, "");
    line("vantor's window, no load step", windowTimes, windowFirst, "");
    line("vantor", vantorTimes, vantorFirst, " (records the samples)");
    std::printf("  %-30s: %7.2f  (the window alone: %.2f; load step and installed check: +%.1f ms)\n", "ratio",
                vantorMedian / bareMedian, windowMedian / bareMedian, vantorMedian - windowMedian);
    std::printf("  %-30s  goal: at most 1.50\n", "");
    return 0;
}
