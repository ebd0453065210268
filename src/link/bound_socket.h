// The one place the links open their listening sockets: a numeric address (as parse_host_port
// gives it) and a port, bound and non-blocking, ready for a QSocketNotifier.
//
//   const Result<BoundSocket> bound = bind_socket("127.0.0.1", 5500, SOCK_STREAM);
//   if (!bound) return Error{bound.error()};  // "127.0.0.1:5500 is already in use", ...
//   listen_on(bound->fd, bound->port);
#pragma once

#include <QString>

#include "base/result.h"

namespace kv20::link {

// SOCK_DGRAM: bound only, and its address not shared: with it reused, a second program on the
// same port would bind without complaint and the two would split the datagrams between them.
// SOCK_STREAM: bound and listening; the address may be reused while connections of an earlier run
// linger in TIME_WAIT, but not while another program listens on it.
struct BoundSocket {
    int fd = -1;
    quint16 port = 0;  // the one asked for, or the system's choice for port 0
};
// The socket, or what is wrong, naming the address.
Result<BoundSocket> bind_socket(const QString& host, quint16 port, int type);

}  // namespace kv20::link
