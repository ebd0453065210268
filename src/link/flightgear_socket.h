// The airspeed of an aircraft flown in FlightGear, from FlightGear's own web server: started with
// --httpd=PORT it answers a WebSocket at /PropertyListener, and once asked
// ({"command":"addListener","node":NODE}) sends one JSON text message at each change of the
// property, the present value first:
//
//   {"path":"/instrumentation/airspeed-indicator/indicated-speed-kt","value":104.226451,...}
//
// Nothing has to be copied into FlightGear's folder. A socket that closes, or never opens because
// FlightGear is not up yet, is opened again after a pause that grows from one second to thirty,
// and the status line says so. A value is taken as a UDP datagram's is (sensor_source.h); a
// message that is not such an object, or longer than MESSAGE_MAX_BYTES, is counted and ignored.
//
//   auto fg = FlightGearSocket::connect_to("127.0.0.1", 8080);
//   connect(fg.get(), &SensorSource::reading, ..., [&](std::uint32_t r) { give(r); });
#pragma once

#include <QString>
#include <QUrl>
#include <memory>

#include "link/sensor_source.h"

class QTimer;
class QWebSocket;

namespace kv20::link {

class FlightGearSocket : public SensorSource {
    Q_OBJECT

  public:
    static constexpr const char* NODE = "/instrumentation/airspeed-indicator/indicated-speed-kt";
    static constexpr int FIRST_PAUSE_MS = 1000;
    static constexpr int LONGEST_PAUSE_MS = 30000;
    // FlightGear's message for one double is under 200 bytes.
    static constexpr int MESSAGE_MAX_BYTES = 4096;

    // host is a numeric address (see host_port.h). Starts connecting at once; never fails here:
    // a FlightGear that is not up yet is waited for.
    static std::unique_ptr<FlightGearSocket> connect_to(const QString& host, quint16 port);
    ~FlightGearSocket() override;

    // "FlightGear at ws://127.0.0.1:8080/PropertyListener"
    QString where() const override;
    // Adds the pause before the next attempt while the socket is closed.
    QString status_text() const override;
    // The messages that held no value: bad JSON, another property, a value that is not a number.
    std::uint64_t ignored_messages() const { return bad_values(); }

  private:
    explicit FlightGearSocket(QUrl url);
    void open();
    void opened();
    void message(const QString& text);
    void closed();

    QUrl url_;
    QWebSocket* socket_;
    QTimer* retry_;
    int pause_ms_ = FIRST_PAUSE_MS;
    int next_pause_s_ = 0;  // while the socket is closed: seconds until the next attempt
};

}  // namespace kv20::link
