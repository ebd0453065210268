#include "host/window_links.h"

#include <QLabel>

#include "host/main_window.h"
#include "link/bench_links.h"
#include "link/flightgear_link.h"
#include "link/serial_port.h"
#include "link/tcp_fanout.h"

namespace kv20::host {

namespace {

void show_serial(MainWindow& window, const link::SerialPort& serial) {
    QLabel* field = window.status_field(QStringLiteral("SerialField"));
    field->setText(serial.reader_present() ? QStringLiteral("Serial: read")
                                           : QStringLiteral("Serial: no reader"));
    field->setToolTip(QStringLiteral("The serial output on %1 (%2): seven bytes a second, "
                                     "FF 05 01 80 speed-low speed-high check")
                          .arg(serial.path(), serial.device()));
}

void show_tcp(MainWindow& window, const link::TcpFanout& tcp) {
    QLabel* field = window.status_field(QStringLiteral("TcpField"));
    field->setText(QStringLiteral("TCP: %1").arg(tcp.client_count()));
    field->setToolTip(QStringLiteral("The serial output on TCP port %1: %2 client(s) connected")
                          .arg(tcp.port())
                          .arg(tcp.client_count()));
}

void show_flightgear(MainWindow& window, const link::FlightGearLink& flightgear) {
    QLabel* field = window.status_field(QStringLiteral("FlightGearField"));
    field->setText(flightgear.status_text());
    field->setToolTip(flightgear.tooltip_text());
    window.set_sensor_note(flightgear.status() == link::FlightGearLink::Status::receiving
                               ? QStringLiteral("FlightGear is moving the slider: a drag holds "
                                                "only until its next value.")
                               : QString());
}

}  // namespace

void show_links(MainWindow& window, link::BenchLinks& links) {
    if (link::SerialPort* serial = links.serial()) {
        QObject::connect(serial, &link::SerialPort::reader_changed, &window,
                         [&window, serial] { show_serial(window, *serial); });
        show_serial(window, *serial);
    }
    if (link::TcpFanout* tcp = links.tcp()) {
        QObject::connect(tcp, &link::TcpFanout::clients_changed, &window,
                         [&window, tcp] { show_tcp(window, *tcp); });
        show_tcp(window, *tcp);
    }
    if (link::FlightGearLink* flightgear = links.flightgear()) {
        QObject::connect(flightgear, &link::FlightGearLink::status_changed, &window,
                         [&window, flightgear] { show_flightgear(window, *flightgear); });
        show_flightgear(window, *flightgear);
    }
}

}  // namespace kv20::host
