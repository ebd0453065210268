/*
 * Binds a UDP socket and turns the datagrams that arrive on it into sensor readings. The socket's
 * read notifier calls read_slice, which parses up to SLICE waiting datagrams, hands each result to
 * the base class through take or ignore, and closes the batch with one end_batch. The object owns
 * the descriptor from construction until its destructor closes it.
 */
#include "link/flightgear_link.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <string_view>

#include "link/bound_socket.h"

namespace kv20::link {

kv20::Result<std::unique_ptr<FlightGearLink>> FlightGearLink::listen(const QString& host,
                                                                     quint16 port) {
    const Result<BoundSocket> bound = bind_socket(host, port, SOCK_DGRAM);
    if (!bound) return Error{bound.error()};
    return std::unique_ptr<FlightGearLink>(new FlightGearLink(bound->fd, bound->port));
}

FlightGearLink::FlightGearLink(int socket, quint16 port)
    : SensorSource(QStringLiteral("FlightGear"), QStringLiteral("FlightGearField")),
      socket_(socket),
      port_(port),
      incoming_(new QSocketNotifier(socket, QSocketNotifier::Read, this)) {
    connect(incoming_, &QSocketNotifier::activated, this, &FlightGearLink::read_slice);
}

FlightGearLink::~FlightGearLink() {
    // Deleted by hand because, as a child object, the notifier would otherwise outlive this body
    // and still watch a descriptor number already closed.
    delete incoming_;
    close(socket_);
}

QString FlightGearLink::where() const {
    return QStringLiteral("FlightGear on UDP port %1").arg(port_);
}

void FlightGearLink::read_slice() {
    char buffer[DATAGRAM_MAX_BYTES + 1];
    // The notifier fires again on the next turn of the event loop while datagrams are left.
    for (int n = 0; n < SLICE; ++n) {
        // MSG_TRUNC makes recv tell the datagram's full size even when only the buffer's worth of
        // it is kept.
        const ssize_t size = recv(socket_, buffer, sizeof buffer, MSG_TRUNC | MSG_DONTWAIT);
        if (size < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // The length test must come first: with MSG_TRUNC, size can exceed the buffer, and a view
        // of that length would read past its end.
        const AirspeedDatagram d =
            static_cast<std::size_t>(size) > DATAGRAM_MAX_BYTES
                ? AirspeedDatagram{DatagramFault::too_long, 0.0}
                : parse_airspeed_datagram(std::string_view(buffer, static_cast<std::size_t>(size)));
        if (d.fault != DatagramFault::none) {
            ignore(d.fault);
        } else {
            take(d.knots);
        }
    }
    end_batch();
}

}  // namespace kv20::link
