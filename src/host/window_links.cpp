#include "host/window_links.h"

#include <QLabel>

#include "host/main_window.h"
#include "link/flightgear_link.h"
#include "link/serial_port.h"
#include "link/tcp_fanout.h"

namespace kv20::host {

std::unique_ptr<WindowLinks> WindowLinks::open(const LinkOptions& options, QString* error) {
    std::unique_ptr<WindowLinks> links(new WindowLinks);
    QString why;
    if (!options.serial_path.isEmpty()) {
        links->serial_ = link::SerialPort::open(options.serial_path, &why);
        if (!links->serial_) {
            *error = QStringLiteral("--serial: %1").arg(why);
            return nullptr;
        }
    }
    if (options.serial_tcp) {
        links->tcp_ = link::TcpFanout::listen(QString::fromStdString(options.serial_tcp->host),
                                              options.serial_tcp->port, &why);
        if (!links->tcp_) {
            *error = QStringLiteral("--serial-tcp: %1").arg(why);
            return nullptr;
        }
    }
    if (options.flightgear) {
        links->flightgear_ = link::FlightGearLink::listen(
            QString::fromStdString(options.flightgear->host), options.flightgear->port, &why);
        if (!links->flightgear_) {
            *error = QStringLiteral("--flightgear: %1").arg(why);
            return nullptr;
        }
    }
    return links;
}

WindowLinks::~WindowLinks() = default;

void WindowLinks::attach(MainWindow& window) {
    if (serial_ || tcp_) {
        window.add_telemetry_listener([this](const std::uint8_t* record) {
            if (serial_) serial_->send(record);
            if (tcp_) tcp_->send(record);
        });
    }
    if (serial_) {
        connect(serial_.get(), &link::SerialPort::reader_changed, &window,
                [this, &window] { show_serial(window); });
        show_serial(window);
    }
    if (tcp_) {
        connect(tcp_.get(), &link::TcpFanout::clients_changed, &window,
                [this, &window] { show_tcp(window); });
        show_tcp(window);
    }
    if (flightgear_) {
        connect(flightgear_.get(), &link::FlightGearLink::reading, &window,
                [&window](std::uint32_t reading) { window.set_sensor(reading); });
        connect(flightgear_.get(), &link::FlightGearLink::status_changed, &window,
                [this, &window] { show_flightgear(window); });
        show_flightgear(window);
    }
}

void WindowLinks::show_serial(MainWindow& window) {
    QLabel* field = window.status_field(QStringLiteral("SerialField"));
    field->setText(serial_->reader_present() ? QStringLiteral("Serial: read")
                                             : QStringLiteral("Serial: no reader"));
    field->setToolTip(QStringLiteral("The serial output on %1 (%2): seven bytes a second, "
                                     "FF 05 01 80 speed-low speed-high check")
                          .arg(serial_->path(), serial_->device()));
}

void WindowLinks::show_tcp(MainWindow& window) {
    QLabel* field = window.status_field(QStringLiteral("TcpField"));
    field->setText(QStringLiteral("TCP: %1").arg(tcp_->client_count()));
    field->setToolTip(QStringLiteral("The serial output on TCP port %1: %2 client(s) connected")
                          .arg(tcp_->port())
                          .arg(tcp_->client_count()));
}

void WindowLinks::show_flightgear(MainWindow& window) {
    QLabel* field = window.status_field(QStringLiteral("FlightGearField"));
    field->setText(flightgear_->status_text());
    field->setToolTip(flightgear_->tooltip_text());
    window.set_sensor_note(flightgear_->status() == link::FlightGearLink::Status::receiving
                               ? QStringLiteral("FlightGear is moving the slider: a drag holds "
                                                "only until its next value.")
                               : QString());
}

}  // namespace kv20::host
