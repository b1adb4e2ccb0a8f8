// A stand-in for planhost that speaks the automation link and misbehaves as
// told by the PEER_MODE environment variable:
//   echo     answers Get with the member name, Call with the argument count
//            (and prints noise on stdout and stderr first)
//   hang     greets, then never answers
//   crash    greets, then dies on the first request
//   garbage  greets, then answers with bytes that are no message
//   silent   never greets
//   linger   echoes, and stays after the client has closed the link, as a
//            visible instance does, until a signal ends it
// When the client closes the link, it writes "closed" to PEER_REPORT.
#include "automationwire.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

using namespace vantor::automation;

int main(int argc, char *argv[])
{
    if (argc < 3 || std::strcmp(argv[1], "--automation-fd") != 0)
        return 2;
    const int fd = std::atoi(argv[2]);
    const QByteArray mode = qgetenv("PEER_MODE");
    const QByteArray report = qgetenv("PEER_REPORT");

    std::printf("noise on stdout\n");
    std::fflush(stdout);
    std::fprintf(stderr, "noise on stderr\n");
    if (mode == "silent") {
        ::pause();
        return 0;
    }
    wire::Message hello;
    hello.kind = wire::Kind::Hello;
    hello.positional = {qint64(wire::ProtocolVersion), qint64(::getpid())};
    wire::sendAll(fd, wire::encode(hello, {}));

    wire::FrameBuffer buffer;
    char chunk[4096];
    for (;;) {
        const ssize_t received = ::recv(fd, chunk, sizeof chunk, 0);
        if (received <= 0)
            break;
        buffer.append(chunk, received);
        QByteArrayView body;
        while (buffer.takeBody(body)) {
            const wire::Message request = wire::decode(body, [](quint32) { return ObjectPtr(); });
            if (request.kind == wire::Kind::Release)
                continue;
            if (mode == "hang")
                continue;
            if (mode == "crash")
                std::abort();
            if (mode == "garbage") {
                wire::sendAll(fd, QByteArray("\x7f\xff\xff\xffjunk", 8));
                continue;
            }
            wire::Message reply;
            reply.kind = wire::Kind::Reply;
            reply.requestId = request.requestId;
            if (request.member == QLatin1String("fail")) {
                reply.kind = wire::Kind::Error;
                reply.errorNumber = 1101;
                reply.description = QStringLiteral("told to fail");
            } else if (request.kind == wire::Kind::Call) {
                reply.positional = {qint64(request.positional.size() + request.named.size())};
            } else {
                reply.positional = {request.member};
            }
            wire::sendAll(fd, wire::encode(reply, {}));
        }
    }
    if (!report.isEmpty()) {
        QFile file(QString::fromLocal8Bit(report));
        if (file.open(QIODevice::WriteOnly))
            file.write("closed");
    }
    if (mode == "linger")
        ::pause();
    return 0;
}
