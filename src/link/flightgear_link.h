// The airspeed of an aircraft flown in FlightGear, received as UDP datagrams of its generic
// protocol (share/flightgear/kv20.xml), turned into sensor readings.
//
//   auto fg = FlightGearLink::listen("127.0.0.1", 5500);
//   if (!fg) { print(fg.error()); exit(2); }
//   connect(fg->get(), &SensorSource::reading, ..., [&](std::uint32_t r) { move_slider(r); });
//
// It is one of the links' sensor sources (sensor_source.h), which keep its rate, its silence and
// its ignored values.
//
// At most SLICE datagrams are read per turn of the event loop, the rest on the next turn, so a
// flood never keeps the window from its own events. Timers run only while values arrive: a link
// that waits costs nothing.
//
// The socket is a plain one watched by a QSocketNotifier: the notifier fires again on every turn
// of the loop while datagrams are left, which makes the slices without a timer of their own, and
// recv() tells the true length of a datagram too long for the buffer.
#pragma once

#include <QString>
#include <memory>

#include "base/result.h"
#include "link/airspeed_datagram.h"
#include "link/sensor_source.h"

class QSocketNotifier;

namespace kv20::link {

class FlightGearLink : public SensorSource {
    Q_OBJECT

  public:
    static constexpr int SLICE = 64;

    // host is a numeric address (see host_port.h); port 0 picks a free port (see port()). The
    // error says why the address cannot be used, for example because the port is in use.
    static kv20::Result<std::unique_ptr<FlightGearLink>> listen(const QString& host, quint16 port);
    ~FlightGearLink() override;

    quint16 port() const { return port_; }
    QString where() const override;
    std::uint64_t bad_datagrams() const { return bad_values(); }

  private:
    FlightGearLink(int socket, quint16 port);
    void read_slice();

    int socket_;
    quint16 port_;
    QSocketNotifier* incoming_;
};

}  // namespace kv20::link
