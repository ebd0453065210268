/*
 * Opens the links the options ask for and moves data both ways between them and one bench at a
 * time. After open, attach registers the links as the bench's observer, so its telemetry records
 * reach line_added and go out on the serial port and TCP, while sensor readings pass the readings_
 * filter and become input steps. detach undoes both directions and does nothing when no bench is
 * attached.
 */
#include "link/bench_links.h"

#include <cstdio>

#include "link/sensor_sources.h"
#include "link/serial_port.h"
#include "link/tcp_fanout.h"

namespace kv20::link {

kv20::Result<std::unique_ptr<BenchLinks>> BenchLinks::open(const LinkOptions& options) {
    // A failed step below returns early, and this local owner then destroys whatever was opened
    // before it.
    std::unique_ptr<BenchLinks> links(new BenchLinks);
    if (!options.serial_path.isEmpty()) {
        auto serial = SerialPort::open(options.serial_path);
        if (!serial) return kv20::failure("--serial: " + serial.error());
        links->serial_ = std::move(*serial);
    }
    if (options.serial_tcp) {
        auto tcp = TcpFanout::listen(QString::fromStdString(options.serial_tcp->host),
                                     options.serial_tcp->port);
        if (!tcp) return kv20::failure("--serial-tcp: " + tcp.error());
        links->tcp_ = std::move(*tcp);
        // Told once when it pauses at the open-files limit, and once when it takes clients again.
        connect(
            links->tcp_.get(), &link::TcpFanout::accepting_changed, [](bool, const QString& what) {
                std::fprintf(stderr, "kv20: --serial-tcp: %s\n", what.toLocal8Bit().constData());
            });
    }
    for (const std::string& address : options.sources) {
        auto source = open_source(address);
        if (!source) return kv20::failure("--flightgear: " + source.error());
        links->sources_.push_back(std::move(*source));
    }
    return links;
}

// The bench it is attached to has gone by now (the links are opened before the bench is made and
// outlive it), so it is not touched here.
BenchLinks::~BenchLinks() = default;

void BenchLinks::attach(session::Bench& bench) {
    // Leaving the old bench first also drops the old signal connections, so attaching twice does
    // not deliver one reading twice.
    detach();
    bench_ = &bench;
    bench.add_observer(this);
    for (const auto& source : sources_) {
        connect(source.get(), &SensorSource::reading, this, [this](std::uint32_t reading) {
            if (bench_ != nullptr && readings_.is_new(reading)) {
                bench_->give(session::input_sensor(0, reading));
            }
        });
    }
}

void BenchLinks::detach() {
    if (bench_ == nullptr) return;
    bench_->remove_observer(this);
    bench_ = nullptr;
    readings_.forget();
    // attach connected with this as the context object, so this call drops those lambdas and
    // leaves other receivers of the source connected.
    for (const auto& source : sources_) source->disconnect(this);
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
    for (const auto& source : sources_) parts << source->where();
    return parts.join(QStringLiteral(", "));
}

}  // namespace kv20::link
