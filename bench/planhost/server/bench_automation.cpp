// The automation link to planhost, against floors measured in the same run:
//  1. calls per second to a hidden instance for a trivial read, next to a
//     raw ping-pong of the same message sizes over a socket pair between two
//     processes (the same kind of channel);
//  2. time from creating an instance to its first answer, next to starting
//     /bin/true and waiting for it.
// Usage: bench_automation [--any-cpu] [calls] [starts]
// By default this process and every process it starts share one CPU, for
// the floor and the call path alike: on a virtual machine, a message that
// wakes a process on another, idle CPU can cost ten times the round trip,
// and whether a pair of processes lands that way changes from run to run
// (for the raw floor as well), which buries the difference being measured.
// --any-cpu leaves the placement to the scheduler.
#include "automationclient.h"
#include "automationwire.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

using namespace vantor::automation;

namespace {

bool readExactly(int fd, char *buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::recv(fd, buffer + done, size - done, 0);
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    return true;
}

// A forked process that answers each request frame with a reply frame:
// the floor, with no work between the two system calls on either side.
class RawEcho
{
public:
    RawEcho(const QByteArray &request, const QByteArray &reply) : m_request(request), m_reply(reply)
    {
        int ends[2];
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ends[0]);
            std::vector<char> buffer(size_t(request.size()));
            while (readExactly(ends[1], buffer.data(), buffer.size()))
                ::send(ends[1], reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
            ::_exit(0);
        }
        ::close(ends[1]);
        m_fd = ends[0];
    }
    ~RawEcho()
    {
        ::close(m_fd);
        ::waitpid(m_child, nullptr, 0);
    }
    // Round trips per second over a batch.
    double batch(int calls)
    {
        std::vector<char> buffer(size_t(m_reply.size()));
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < calls; ++i) {
            ::send(m_fd, m_request.constData(), size_t(m_request.size()), MSG_NOSIGNAL);
            readExactly(m_fd, buffer.data(), buffer.size());
        }
        return calls / (timer.nsecsElapsed() / 1e9);
    }

private:
    QByteArray m_request;
    QByteArray m_reply;
    int m_fd = -1;
    pid_t m_child = 0;
};

// Calls per second of the trivial read over a batch.
double automationBatch(const ObjectPtr &application, int calls)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i)
        application->get(QStringLiteral("Visible"));
    return calls / (timer.nsecsElapsed() / 1e9);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double startTrueMs()
{
    QElapsedTimer timer;
    timer.start();
    pid_t child = 0;
    char program[] = "/bin/true";
    char *arguments[] = {program, nullptr};
    ::posix_spawn(&child, program, nullptr, nullptr, arguments, environ);
    ::waitpid(child, nullptr, 0);
    return timer.nsecsElapsed() / 1e6;
}

double createToFirstAnswerMs(AutomationClient &client)
{
    QElapsedTimer timer;
    timer.start();
    ObjectPtr application = client.createObject(QStringLiteral("MSProject.Application"));
    application->get(QStringLiteral("Visible"));
    const double elapsed = timer.nsecsElapsed() / 1e6;
    const qint64 processId = AutomationClient::processId(application);
    application.reset();
    waitForProcessEnd(processId, 5000);
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::vector<const char *> numbers;
    bool oneCpu = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--any-cpu") == 0)
            oneCpu = false;
        else
            numbers.push_back(argv[i]);
    }
    const int calls = numbers.size() > 0 ? std::atoi(numbers[0]) : 40000;
    const int starts = numbers.size() > 1 ? std::atoi(numbers[1]) : 20;
    if (oneCpu) {
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        CPU_SET(sched_getcpu(), &cpus);
        sched_setaffinity(0, sizeof cpus, &cpus);
    }
    AutomationClient client(QStringLiteral(PLANHOST_PATH));

    // The same frames the trivial read sends and receives.
    wire::Message request;
    request.kind = wire::Kind::Get;
    request.requestId = 1;
    request.handle = wire::ApplicationHandle;
    request.member = QStringLiteral("Visible");
    wire::Message reply;
    reply.kind = wire::Kind::Reply;
    reply.requestId = 1;
    reply.positional = {false};
    const QByteArray requestBytes = wire::encode(request, {});
    const QByteArray replyBytes = wire::encode(reply, {});

    // Short batches, alternating, so both see the same load from whatever
    // else runs on the machine; the medians are compared.
    constexpr int Batches = 40;
    const int perBatch = std::max(1, calls / Batches);
    RawEcho echo(requestBytes, replyBytes);
    ObjectPtr application = client.createObject(QStringLiteral("MSProject.Application"));
    automationBatch(application, 200);
    echo.batch(200);
    std::vector<double> raw, automation;
    for (int batch = 0; batch < Batches; ++batch) {
        raw.push_back(echo.batch(perBatch));
        automation.push_back(automationBatch(application, perBatch));
    }
    application->call(QStringLiteral("quit"));
    application.reset();
    const double rawRate = median(raw);
    const double automationRate = median(automation);
    std::printf("trivial read, %d batches of %d calls, alternating (medians)%s, request %lld bytes, reply %lld bytes\n",
                Batches, perBatch, oneCpu ? " on one CPU" : "", static_cast<long long>(requestBytes.size()),
                static_cast<long long>(replyBytes.size()));
    std::printf("  raw ping-pong over a socket pair: %10.0f round trips/s (%.1f us each)\n", rawRate, 1e6 / rawRate);
    std::printf("  automation call to planhost:      %10.0f calls/s       (%.1f us each)\n", automationRate, 1e6 / automationRate);
    std::printf("  call path over the floor: %+.0f %% (limit +50 %%)\n", (rawRate / automationRate - 1) * 100);

    std::vector<double> trueMs, createMs;
    for (int i = 0; i < starts; ++i) {
        trueMs.push_back(startTrueMs());
        createMs.push_back(createToFirstAnswerMs(client));
    }
    const double trueMedian = median(trueMs);
    const double createMedian = median(createMs);
    std::printf("start, %d runs (median)\n", starts);
    std::printf("  /bin/true started and ended:      %8.2f ms\n", trueMedian);
    std::printf("  planhost created to first answer: %8.2f ms\n", createMedian);
    std::printf("  ratio: %.1f x (limit 20 x)\n", createMedian / trueMedian);
    return 0;
}
