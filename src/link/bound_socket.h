// The one place the links open their listening sockets: a numeric address (as parse_host_port
// gives it) and a port, bound and non-blocking, ready for a QSocketNotifier.
//
//   quint16 port = 0;
//   QString error;
//   const int fd = bind_socket("127.0.0.1", 5500, SOCK_STREAM, &port, &error);
//   if (fd < 0) report(error);  // "127.0.0.1:5500 is already in use", ...
#pragma once

#include <QString>

namespace kv20::link {

// SOCK_DGRAM: bound only, and its address not shared: with it reused, a second program on the
// same port would bind without complaint and the two would split the datagrams between them.
// SOCK_STREAM: bound and listening; the address may be reused while connections of an earlier run
// linger in TIME_WAIT, but not while another program listens on it.
// Gives the socket, and the port it got in *bound_port (the one asked for, or the system's choice
// for port 0); or -1 with *error saying what is wrong and naming the address.
int bind_socket(const QString& host, quint16 port, int type, quint16* bound_port, QString* error);

}  // namespace kv20::link
