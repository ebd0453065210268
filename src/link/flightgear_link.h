// The airspeed of an aircraft flown in FlightGear, received as UDP datagrams of its generic
// protocol (share/flightgear/kv20.xml), turned into sensor readings.
//
//   auto fg = FlightGearLink::listen("127.0.0.1", 5500);
//   if (!fg) { print(fg.error()); exit(2); }
//   connect(fg->get(), &FlightGearLink::reading, ..., [&](std::uint32_t r) { move_slider(r); });
//   connect(fg->get(), &FlightGearLink::status_changed, ..., [&] { show((*fg)->status_text()); });
//
// At most SLICE datagrams are read per turn of the event loop, the rest on the next turn, so a
// flood never keeps the window from its own events. Timers run only while values arrive: a link
// that waits costs nothing.
//
// The socket is a plain one watched by a QSocketNotifier: the notifier fires again on every turn
// of the loop while datagrams are left, which makes the slices without a timer of their own, and
// recv() tells the true length of a datagram too long for the buffer.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

#include "link/airspeed_datagram.h"
#include "session/result.h"

class QSocketNotifier;
class QTimer;

namespace kv20::link {

class FlightGearLink : public QObject {
    Q_OBJECT

  public:
    static constexpr int SLICE = 64;
    static constexpr int LOST_AFTER_MS = 2000;

    enum class Status { waiting, receiving, lost };

    // host is a numeric address (see host_port.h); port 0 picks a free port (see port()). Null
    // with *error set when the address cannot be used, for example because the port is in use.
    static session::Result<std::unique_ptr<FlightGearLink>> listen(const QString& host,
                                                                   quint16 port);
    ~FlightGearLink() override;

    quint16 port() const { return port_; }
    Status status() const { return status_; }
    // "FlightGear: waiting", "FlightGear: 10/s" (values in the last second), "FlightGear: lost".
    QString status_text() const;
    // The bad datagrams and what the link does to the slider, for the status bar's tooltip.
    QString tooltip_text() const;
    std::uint64_t good_values() const { return good_; }
    std::uint64_t bad_datagrams() const { return bad_; }
    DatagramFault last_fault() const { return last_fault_; }

  signals:
    // A sensor reading from 0 to 4096, for each good value in the order they came.
    void reading(std::uint32_t sensor_reading);
    void status_changed();

  private:
    FlightGearLink(int socket, quint16 port);
    void read_slice();
    void count_second();
    void declare_lost();
    void set_status(Status status);

    int socket_;
    quint16 port_;
    QSocketNotifier* incoming_;
    QTimer* second_;
    QTimer* silence_;
    Status status_ = Status::waiting;
    int per_second_ = 0;
    int this_second_ = 0;
    std::uint64_t good_ = 0;
    std::uint64_t bad_ = 0;
    DatagramFault last_fault_ = DatagramFault::none;
};

}  // namespace kv20::link
