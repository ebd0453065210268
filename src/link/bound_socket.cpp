/*
 * Turns a numeric IPv4 or IPv6 address and a port into a bound, non-blocking socket, which also
 * listens when it is a stream. On success the caller owns the descriptor; each failure returns a
 * message instead and leaves no descriptor open.
 */
#include "link/bound_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <cerrno>
#include <cstring>

namespace kv20::link {

Result<BoundSocket> bind_socket(const QString& host, quint16 port, int type) {
    const QString where = QStringLiteral("%1:%2").arg(host).arg(port);
    const QByteArray text = host.toLatin1();
    // Both pointers below view this one storage, which is large enough for either family. The
    // branch that parses the host sets the family, which socket() and the port lookup at the end
    // rely on.
    sockaddr_storage address{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    if (inet_pton(AF_INET, text.constData(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof *v4;
    } else if (inet_pton(AF_INET6, text.constData(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof *v6;
    } else {
        return failure(QStringLiteral("\"%1\" is not an IP address").arg(host).toStdString());
    }
    const int fd = socket(address.ss_family, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return failure(QStringLiteral("cannot listen on %1: %2")
                           .arg(where, std::strerror(errno))
                           .toStdString());
    }
    const bool stream = type == SOCK_STREAM;
    if (stream) {
        const int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        (stream && listen(fd, SOMAXCONN) != 0)) {
        // The text is built before close, which may overwrite errno.
        const QString why =
            errno == EADDRINUSE
                ? QStringLiteral("%1 is already in use").arg(where)
                : QStringLiteral("cannot listen on %1: %2").arg(where, std::strerror(errno));
        close(fd);
        return failure(why.toStdString());
    }
    // With port 0 the system picks a free one, say 40123, and only the bound address tells which.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return BoundSocket{fd, ntohs(address.ss_family == AF_INET ? v4->sin_port : v6->sin6_port)};
}

}  // namespace kv20::link
