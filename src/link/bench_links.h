// The links to other programs, attached to the bench rather than to any widget: the serial port
// and its TCP twin send the bench's telemetry records, and the sensor sources (FlightGear's
// airspeed, over UDP or its web server's WebSocket) give the bench their new readings as sensor
// steps. So they work the same with the window and with no display at all.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "link/host_port.h"
#include "link/sensor_source.h"
#include "session/bench.h"
#include "session/live_airspeed.h"

namespace kv20::link {

class SerialPort;
class TcpFanout;

struct LinkOptions {
    QString serial_path;  // empty: no port
    std::optional<HostPort> serial_tcp;
    // Each --flightgear's address (sensor_sources.h), in the order given.
    std::vector<std::string> sources;
    bool any() const { return !serial_path.isEmpty() || serial_tcp || !sources.empty(); }
};

class BenchLinks : public QObject, private session::BenchObserver {
  public:
    // Opens everything the options ask for; the error names the option and what is wrong
    // ("--serial-tcp: ...") when one of them cannot be opened, and nothing stays open then. The
    // window and the run without a display open their links this one way.
    static kv20::Result<std::unique_ptr<BenchLinks>> open(const LinkOptions& options);
    ~BenchLinks() override;

    // Records go out with each telemetry line; a source's new readings are given as sensor
    // steps. The links must outlive the bench: open them first, as a port in use must end the
    // program before anything runs anyway. Attached to another bench (a lesson tried again), they
    // leave the one before, and a source's next reading is a step whatever it was.
    void attach(session::Bench& bench);
    void detach();
    // One line naming what is open, e.g. for a run without a display.
    QString summary() const;

    SerialPort* serial() const { return serial_.get(); }
    TcpFanout* tcp() const { return tcp_.get(); }
    const std::vector<std::unique_ptr<SensorSource>>& sources() const { return sources_; }

  private:
    BenchLinks() = default;
    void line_added(const std::string& line, const session::TelemetryRecord& record) override;

    session::Bench* bench_ = nullptr;
    session::NewReadings readings_;
    std::unique_ptr<SerialPort> serial_;
    std::unique_ptr<TcpFanout> tcp_;
    std::vector<std::unique_ptr<SensorSource>> sources_;
};

}  // namespace kv20::link
