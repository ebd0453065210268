// A stand-in for FlightGear's web server in the tests: a real WebSocket server on the loopback
// address that answers at /PropertyListener as FlightGear 2020.3 does. It keeps what its clients
// asked ({"command":"addListener",...}) and sends what a test gives it: values in FlightGear's own
// message form, anything else as it stands (bad JSON, another property, a value as text), a
// binary message. It can close its clients, stop listening and listen again on the same port,
// as FlightGear quitting and starting again would.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QWebSocket;
class QWebSocketServer;

namespace kv20::link::test {

class FakeFlightGear : public QObject {
  public:
    // port 0: one the system picks (see port()).
    explicit FakeFlightGear(quint16 port = 0);
    ~FakeFlightGear() override;

    bool listening() const;
    quint16 port() const { return port_; }
    // "ws://127.0.0.1:PORT", as --flightgear takes it.
    QString address() const;

    // Every text a client has sent, in order; the clients connected so far, and those open now.
    const QStringList& asked() const { return asked_; }
    int connections() const { return connections_; }
    int open_clients() const;

    // FlightGear's message for a new value of the indicated airspeed.
    static QString message_for(double knots);
    void send_knots(double knots) { send(message_for(knots)); }
    void send(const QString& text);
    void send_binary(const QByteArray& bytes);
    // Closes every client as FlightGear does when it quits; stop() also stops listening, start()
    // listens again on the same port.
    void close_clients();
    void stop();
    bool start();

  private:
    quint16 port_;
    std::unique_ptr<QWebSocketServer> server_;
    std::vector<QWebSocket*> clients_;
    QStringList asked_;
    int connections_ = 0;
};

}  // namespace kv20::link::test
