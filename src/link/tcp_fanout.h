// The serial records over TCP, for programs that would rather connect than open a terminal.
//
//   QString error;
//   std::unique_ptr<TcpFanout> tcp = TcpFanout::listen("127.0.0.1", 5501, &error);
//   if (!tcp) { print(error); exit(2); }
//   tcp->send(in.telemetry_packet);        // next to SerialPort::send
//
// Any number of clients; each gets every record from its connection on, the same seven bytes as
// the port. A client that stops reading is disconnected once more than MAX_BACKLOG bytes wait for
// it, counting those the system holds for it (unsent or unacknowledged) as well as ours, so it
// never holds up the instrument or the other clients, whatever the rate. What clients send is
// read and thrown away.
//
// When the program runs out of descriptors, accepting pauses (accepting_changed(false), once)
// rather than waking for a connection it cannot take; it resumes when a client leaves, or at the
// latest a second later.
//
// The sockets are plain ones watched by QSocketNotifiers, as the FlightGear link's is, so the
// program needs no network library.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/result.h"
#include "link/serial_port.h"

class QSocketNotifier;
class QTimer;

namespace kv20::link {

class TcpFanout : public QObject {
    Q_OBJECT

  public:
    // About ten minutes of records at the instrument's own pace.
    static constexpr qint64 MAX_BACKLOG = 4096;

    // host is a numeric address (see host_port.h); port 0 picks a free port (see port()). Null
    // with *error set when the address cannot be used, for example because the port is in use.
    static kv20::Result<std::unique_ptr<TcpFanout>> listen(const QString& host, quint16 port);
    ~TcpFanout() override;

    void send(const std::uint8_t record[RECORD_BYTES]);

    quint16 port() const;
    int client_count() const { return static_cast<int>(clients_.size()); }
    // Clients cut off because they stopped reading.
    std::uint64_t clients_dropped() const { return dropped_; }
    bool accepting() const { return accepting_; }

  signals:
    void clients_changed(int count);
    // False, with the reason, when no more clients can be taken for now; true when they can again.
    void accepting_changed(bool accepting, const QString& why);

  private:
    struct Client;

    TcpFanout(int socket, quint16 port);
    void accept_clients();
    void pause_accepting(int error);
    void resume_accepting();
    // Bytes for the client not yet in its hands: ours, and the system's unsent or unacknowledged.
    static std::size_t waiting_for(const Client* client);
    void read_from(Client* client);
    // Hands the client's waiting bytes to the system, as many as it takes now.
    void write_to(Client* client);
    void forget(Client* client);
    void bury();

    int socket_;
    quint16 port_;
    QSocketNotifier* incoming_;
    QTimer* retry_;
    bool accepting_ = true;
    std::vector<std::unique_ptr<Client>> clients_;
    std::vector<std::unique_ptr<Client>> gone_;
    std::uint64_t dropped_ = 0;
};

}  // namespace kv20::link
