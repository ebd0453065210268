// The links to other programs, attached to the bench rather than to any widget: the serial port
// and its TCP twin send the bench's telemetry records, and FlightGear's airspeed becomes sensor
// steps. So they work the same with the window and with no display at all.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "link/host_port.h"
#include "session/bench.h"
#include "session/result.h"

namespace kv20::link {

class FlightGearLink;
class SerialPort;
class TcpFanout;

struct LinkOptions {
    QString serial_path;  // empty: no port
    std::optional<HostPort> serial_tcp;
    std::optional<HostPort> flightgear;
    bool any() const { return !serial_path.isEmpty() || serial_tcp || flightgear; }
};

class BenchLinks : public QObject, private session::BenchObserver {
  public:
    // Opens everything the options ask for; the error names the option and what is wrong
    // ("--serial-tcp: ...") when one of them cannot be opened, and nothing stays open then. The
    // window and the run without a display open their links this one way.
    static session::Result<std::unique_ptr<BenchLinks>> open(const LinkOptions& options);
    ~BenchLinks() override;

    // Records go out with each telemetry line; FlightGear's values are given as sensor steps.
    // The links must outlive the bench: open them first, as a port in use must end the program
    // before anything runs anyway.
    void attach(session::Bench& bench);
    // One line naming what is open, e.g. for a run without a display.
    QString summary() const;

    SerialPort* serial() const { return serial_.get(); }
    TcpFanout* tcp() const { return tcp_.get(); }
    FlightGearLink* flightgear() const { return flightgear_.get(); }

  private:
    BenchLinks() = default;
    void line_added(const std::string& line, const session::TelemetryRecord& record) override;

    session::Bench* bench_ = nullptr;
    std::optional<std::uint32_t> last_reading_;
    std::unique_ptr<SerialPort> serial_;
    std::unique_ptr<TcpFanout> tcp_;
    std::unique_ptr<FlightGearLink> flightgear_;
};

}  // namespace kv20::link
