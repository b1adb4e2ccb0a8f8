// Tries to reach a running instance's endpoint the way any program of the
// user it runs as could: a plain connect to the socket path, then a wait for
// the instance's greeting. Prints what happened on one line.
// usage: attachprobe SOCKET_PATH
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc != 2 || std::strlen(argv[1]) >= sizeof(sockaddr_un::sun_path)) {
        std::puts("usage: attachprobe SOCKET_PATH");
        return 2;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, argv[1]);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        std::printf("cannot connect: %s\n", std::strerror(errno));
        return 0;
    }
    pollfd wait{fd, POLLIN, 0};
    char greeting[64];
    const ssize_t got = ::poll(&wait, 1, 5000) == 1 ? ::recv(fd, greeting, sizeof greeting, 0) : -1;
    std::puts(got > 0 ? "connected and greeted" : got == 0 ? "connected, then closed without a word" : "connected, no answer");
    ::close(fd);
    return 0;
}
