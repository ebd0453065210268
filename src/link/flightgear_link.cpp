#include "link/flightgear_link.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <string_view>

#include "link/bound_socket.h"

namespace kv20::link {

session::Result<std::unique_ptr<FlightGearLink>> FlightGearLink::listen(const QString& host,
                                                                        quint16 port) {
    QString error;
    quint16 bound_port = 0;
    const int fd = bind_socket(host, port, SOCK_DGRAM, &bound_port, &error);
    if (fd < 0) return session::failure(error.toStdString());
    return std::unique_ptr<FlightGearLink>(new FlightGearLink(fd, bound_port));
}

FlightGearLink::FlightGearLink(int socket, quint16 port)
    : socket_(socket),
      port_(port),
      incoming_(new QSocketNotifier(socket, QSocketNotifier::Read, this)),
      second_(new QTimer(this)),
      silence_(new QTimer(this)) {
    connect(incoming_, &QSocketNotifier::activated, this, &FlightGearLink::read_slice);
    second_->setInterval(1000);
    connect(second_, &QTimer::timeout, this, &FlightGearLink::count_second);
    silence_->setSingleShot(true);
    silence_->setTimerType(Qt::PreciseTimer);
    silence_->setInterval(LOST_AFTER_MS);
    connect(silence_, &QTimer::timeout, this, &FlightGearLink::declare_lost);
}

FlightGearLink::~FlightGearLink() {
    delete incoming_;
    close(socket_);
}

QString FlightGearLink::status_text() const {
    switch (status_) {
        case Status::waiting:
            return QStringLiteral("FlightGear: waiting");
        case Status::receiving:
            return QStringLiteral("FlightGear: %1/s").arg(per_second_);
        case Status::lost:
            return QStringLiteral("FlightGear: lost");
    }
    return {};
}

QString FlightGearLink::tooltip_text() const {
    QString text = QStringLiteral(
                       "While FlightGear sends values, each one sets the airspeed slider; a drag "
                       "of the slider lasts only until the next value.\nBad datagrams ignored: %1")
                       .arg(bad_);
    if (bad_ > 0) text += QStringLiteral(" (last: %1)").arg(datagram_fault_text(last_fault_));
    return text;
}

void FlightGearLink::read_slice() {
    char buffer[DATAGRAM_MAX_BYTES + 1];
    int good_in_slice = 0;
    int bad_in_slice = 0;
    // The notifier fires again on the next turn of the event loop while datagrams are left.
    for (int n = 0; n < SLICE; ++n) {
        // MSG_TRUNC makes recv tell the datagram's full size even when only the buffer's worth of
        // it is kept.
        const ssize_t size = recv(socket_, buffer, sizeof buffer, MSG_TRUNC | MSG_DONTWAIT);
        if (size < 0) {
            if (errno == EINTR) continue;
            break;
        }
        const AirspeedDatagram d =
            static_cast<std::size_t>(size) > DATAGRAM_MAX_BYTES
                ? AirspeedDatagram{DatagramFault::too_long, 0.0}
                : parse_airspeed_datagram(std::string_view(buffer, static_cast<std::size_t>(size)));
        if (d.fault != DatagramFault::none) {
            ++bad_;
            ++bad_in_slice;
            last_fault_ = d.fault;
            continue;
        }
        ++good_;
        ++good_in_slice;
        ++this_second_;
        emit reading(sensor_reading_for_knots(d.knots));
    }
    if (good_in_slice > 0) {
        silence_->start();
        if (status_ != Status::receiving) {
            per_second_ = this_second_;
            second_->start();
            set_status(Status::receiving);
            return;  // status_changed told the bad ones too
        }
    }
    if (bad_in_slice > 0) emit status_changed();
}

void FlightGearLink::count_second() {
    const int previous = per_second_;
    per_second_ = this_second_;
    this_second_ = 0;
    if (per_second_ != previous) emit status_changed();
}

void FlightGearLink::declare_lost() {
    second_->stop();
    per_second_ = 0;
    this_second_ = 0;
    set_status(Status::lost);
}

void FlightGearLink::set_status(Status status) {
    status_ = status;
    emit status_changed();
}

}  // namespace kv20::link
