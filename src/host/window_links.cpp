/*
 * Shows the state of the bench's links in the window's status bar. show_links() goes through the
 * links that exist, connects each one's change signal to a function that rewrites its field, and
 * calls that function once for the state at the start. Each function reads the link afresh, so no
 * state is kept here.
 */
#include "host/window_links.h"

#include <QLabel>

#include "host/main_window.h"
#include "link/bench_links.h"
#include "link/sensor_source.h"
#include "link/serial_port.h"
#include "link/tcp_fanout.h"

namespace kv20::host {

namespace {

void show_serial(MainWindow& window, const link::SerialPort& serial) {
    QLabel* field = window.status_field(QStringLiteral("SerialField"));
    field->setText(serial.reader_present() ? QStringLiteral("Serial: read")
                                           : QStringLiteral("Serial: no reader"));
    // Both arguments go into one arg() call, so a percent sign and digit in the path are not taken
    // for the second place marker.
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

// Every sensor source the same way: its status in a field of its own, and a note on the slider
// while it moves it.
void show_source(MainWindow& window, const link::SensorSource& source) {
    QLabel* field = window.status_field(source.field_name());
    field->setText(source.status_text());
    field->setToolTip(source.tooltip_text());
    // In any other status the empty text takes the note off the slider again.
    window.set_sensor_note(source.status() == link::SensorSource::Status::receiving
                               ? QStringLiteral("FlightGear is moving the slider: a drag holds "
                                                "only until its next value.")
                               : QString());
}

}  // namespace

void show_links(MainWindow& window, link::BenchLinks& links) {
    if (link::SerialPort* serial = links.serial()) {
        // The window is the connection's context object, so the connection ends with either the
        // link or the window, and the lambda is not called with a dead reference. The link's
        // pointer is captured by value, as the local variable is gone by then.
        QObject::connect(serial, &link::SerialPort::reader_changed, &window,
                         [&window, serial] { show_serial(window, *serial); });
        // The signal tells only of changes, so the field is filled in once by hand.
        show_serial(window, *serial);
    }
    if (link::TcpFanout* tcp = links.tcp()) {
        QObject::connect(tcp, &link::TcpFanout::clients_changed, &window,
                         [&window, tcp] { show_tcp(window, *tcp); });
        show_tcp(window, *tcp);
    }
    for (const auto& each : links.sources()) {
        // A plain pointer for the lambda to copy; links keeps the ownership, and the connection
        // ends when the source is destroyed.
        const link::SensorSource* source = each.get();
        QObject::connect(source, &link::SensorSource::status_changed, &window,
                         [&window, source] { show_source(window, *source); });
        show_source(window, *source);
    }
}

}  // namespace kv20::host
