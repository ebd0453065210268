// The window's links to other programs: the serial port, its TCP twin and the FlightGear
// airspeed, opened from the command line and wired to the window and its status bar.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "link/host_port.h"

namespace kv20::link {
class FlightGearLink;
class SerialPort;
class TcpFanout;
}  // namespace kv20::link

namespace kv20::host {

class MainWindow;

struct LinkOptions {
    QString serial_path;  // empty: no port
    std::optional<link::HostPort> serial_tcp;
    std::optional<link::HostPort> flightgear;
};

class WindowLinks : public QObject {
  public:
    // Opens everything the options ask for. Null, with *error naming the option and what is
    // wrong, when one of them cannot be opened; nothing stays open then.
    static std::unique_ptr<WindowLinks> open(const LinkOptions& options, QString* error);
    ~WindowLinks() override;

    // Records go out with each telemetry line; FlightGear's values move the slider; each link
    // has its field in the status bar.
    void attach(MainWindow& window);

    link::SerialPort* serial() const { return serial_.get(); }
    link::TcpFanout* tcp() const { return tcp_.get(); }
    link::FlightGearLink* flightgear() const { return flightgear_.get(); }

  private:
    WindowLinks() = default;
    void show_serial(MainWindow& window);
    void show_tcp(MainWindow& window);
    void show_flightgear(MainWindow& window);

    std::unique_ptr<link::SerialPort> serial_;
    std::unique_ptr<link::TcpFanout> tcp_;
    std::unique_ptr<link::FlightGearLink> flightgear_;
};

}  // namespace kv20::host
