#include "link/bench_links.h"

#include <cstdio>

#include "link/flightgear_link.h"
#include "link/serial_port.h"
#include "link/tcp_fanout.h"

namespace kv20::link {

session::Result<std::unique_ptr<BenchLinks>> BenchLinks::open(const LinkOptions& options) {
    std::unique_ptr<BenchLinks> links(new BenchLinks);
    if (!options.serial_path.isEmpty()) {
        auto serial = SerialPort::open(options.serial_path);
        if (!serial) return session::failure("--serial: " + serial.error());
        links->serial_ = std::move(*serial);
    }
    if (options.serial_tcp) {
        auto tcp = TcpFanout::listen(QString::fromStdString(options.serial_tcp->host),
                                     options.serial_tcp->port);
        if (!tcp) return session::failure("--serial-tcp: " + tcp.error());
        links->tcp_ = std::move(*tcp);
        // Told once when it pauses at the open-files limit, and once when it takes clients again.
        connect(
            links->tcp_.get(), &link::TcpFanout::accepting_changed, [](bool, const QString& what) {
                std::fprintf(stderr, "kv20: --serial-tcp: %s\n", what.toLocal8Bit().constData());
            });
    }
    if (options.flightgear) {
        auto flightgear = FlightGearLink::listen(QString::fromStdString(options.flightgear->host),
                                                 options.flightgear->port);
        if (!flightgear) return session::failure("--flightgear: " + flightgear.error());
        links->flightgear_ = std::move(*flightgear);
    }
    return links;
}

// The bench it is attached to has gone by now (the links are opened before the bench is made and
// outlive it), so it is not touched here.
BenchLinks::~BenchLinks() = default;

void BenchLinks::attach(session::Bench& bench) {
    bench_ = &bench;
    bench.add_observer(this);
    if (flightgear_) {
        // Only a new value is a step: FlightGear repeats its airspeed many times a second, and a
        // step for each repeat would crowd the clock's ticks out.
        connect(flightgear_.get(), &FlightGearLink::reading, this, [this](std::uint32_t reading) {
            if (reading == last_reading_) return;
            last_reading_ = reading;
            bench_->give(session::input_sensor(0, reading));
        });
    }
}

void BenchLinks::line_added(const std::string&, const session::TelemetryRecord& record) {
    if (serial_) serial_->send(record.data());
    if (tcp_) tcp_->send(record.data());
}

QString BenchLinks::summary() const {
    QStringList parts;
    if (serial_)
        parts << QStringLiteral("serial port %1 (%2)").arg(serial_->path(), serial_->device());
    if (tcp_) parts << QStringLiteral("serial records on TCP port %1").arg(tcp_->port());
    if (flightgear_) parts << QStringLiteral("FlightGear on UDP port %1").arg(flightgear_->port());
    return parts.join(QStringLiteral(", "));
}

}  // namespace kv20::link
