#include "link/tcp_fanout.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "link/bound_socket.h"

namespace kv20::link {

// One connection: its socket, the notifiers that watch it, and the bytes the system has not taken
// yet (what a stalled client is measured by).
struct TcpFanout::Client {
    int socket = -1;
    QSocketNotifier* readable = nullptr;
    QSocketNotifier* writable = nullptr;
    std::vector<std::uint8_t> waiting;

    ~Client() {
        delete readable;
        delete writable;
        if (socket >= 0) close(socket);
    }
};

kv20::Result<std::unique_ptr<TcpFanout>> TcpFanout::listen(const QString& host, quint16 port) {
    const Result<BoundSocket> bound = bind_socket(host, port, SOCK_STREAM);
    if (!bound) return Error{bound.error()};
    return std::unique_ptr<TcpFanout>(new TcpFanout(bound->fd, bound->port));
}

TcpFanout::TcpFanout(int socket, quint16 port)
    : socket_(socket),
      port_(port),
      incoming_(new QSocketNotifier(socket, QSocketNotifier::Read)),
      retry_(new QTimer) {
    connect(incoming_, &QSocketNotifier::activated, this, &TcpFanout::accept_clients);
    // A descriptor freed elsewhere in the program is noticed by trying again now and then.
    retry_->setInterval(1000);
    connect(retry_, &QTimer::timeout, this, &TcpFanout::resume_accepting);
}

TcpFanout::~TcpFanout() {
    clients_.clear();
    bury();
    delete retry_;
    delete incoming_;
    close(socket_);
}

void TcpFanout::bury() {
    // Clients that went are deleted here, outside their own notifiers' signals, rather than by
    // deleteLater: the window's run loop processes events from inside a handler, where deferred
    // deletions would wait until the instrument is switched off.
    gone_.clear();
}

quint16 TcpFanout::port() const {
    return port_;
}

void TcpFanout::accept_clients() {
    bury();
    for (;;) {
        const int fd = accept4(socket_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // Out of descriptors or memory: the connection stays queued and the listening socket
            // readable, so the notifier would wake the program again at once, for ever.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                pause_accepting(errno);
                return;
            }
            if (!accepting_) {
                retry_->stop();
                accepting_ = true;
                emit accepting_changed(
                    true, QStringLiteral("TCP clients are taken on port %1 again").arg(port_));
            }
            return;  // none left
        }
        // Each record goes out as it is made rather than waiting to fill a segment.
        const int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        auto client = std::make_unique<Client>();
        Client* const c = client.get();
        c->socket = fd;
        c->readable = new QSocketNotifier(fd, QSocketNotifier::Read);
        c->writable = new QSocketNotifier(fd, QSocketNotifier::Write);
        c->writable->setEnabled(false);
        connect(c->readable, &QSocketNotifier::activated, this, [this, c] { read_from(c); });
        connect(c->writable, &QSocketNotifier::activated, this, [this, c] { write_to(c); });
        clients_.push_back(std::move(client));
        emit clients_changed(client_count());
    }
}

void TcpFanout::pause_accepting(int error) {
    incoming_->setEnabled(false);
    retry_->start();
    if (!accepting_) return;
    accepting_ = false;
    emit accepting_changed(false,
                           QStringLiteral("no more TCP clients are taken on port %1 for now: %2")
                               .arg(port_)
                               .arg(QString::fromLocal8Bit(std::strerror(error))));
}

void TcpFanout::resume_accepting() {
    if (accepting_) return;
    incoming_->setEnabled(true);
    accept_clients();
}

void TcpFanout::read_from(Client* client) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = recv(client->socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) continue;  // thrown away
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        forget(client);  // the client closed the connection, or it broke
        return;
    }
}

void TcpFanout::write_to(Client* client) {
    std::size_t sent = 0;
    while (sent < client->waiting.size()) {
        const ssize_t n = ::send(client->socket, client->waiting.data() + sent,
                                 client->waiting.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            forget(client);  // the connection broke
            return;
        }
    }
    client->waiting.erase(client->waiting.begin(),
                          client->waiting.begin() + static_cast<std::ptrdiff_t>(sent));
    client->writable->setEnabled(!client->waiting.empty());
}

void TcpFanout::forget(Client* client) {
    const auto at = std::find_if(clients_.begin(), clients_.end(),
                                 [client](const auto& c) { return c.get() == client; });
    if (at == clients_.end()) return;
    // Closed now, so the client sees the end of the connection at once; the notifiers are
    // deleted later, since this may run inside one of their signals.
    client->readable->setEnabled(false);
    client->writable->setEnabled(false);
    close(client->socket);
    client->socket = -1;
    gone_.push_back(std::move(*at));
    clients_.erase(at);
    emit clients_changed(client_count());
    // Its descriptor is free again for one that waits; taken from the event loop, since this may
    // run inside the client's own notifier, which accepting would bury.
    if (!accepting_) {
        QMetaObject::invokeMethod(this, &TcpFanout::resume_accepting, Qt::QueuedConnection);
    }
}

std::size_t TcpFanout::waiting_for(const Client* client) {
    int queued = 0;
    // What the system holds for it, sent but not acknowledged or not sent at all: a stalled
    // client's closed window keeps it there. What the client's own system has acknowledged is in
    // its receive buffer, which no sender can see.
    if (ioctl(client->socket, SIOCOUTQ, &queued) != 0 || queued < 0) queued = 0;
    return client->waiting.size() + static_cast<std::size_t>(queued);
}

void TcpFanout::send(const std::uint8_t record[RECORD_BYTES]) {
    bury();
    // Pointers, since forget() changes the list.
    std::vector<Client*> clients;
    clients.reserve(clients_.size());
    for (const auto& c : clients_) clients.push_back(c.get());
    for (Client* client : clients) {
        if (waiting_for(client) + RECORD_BYTES > static_cast<std::size_t>(MAX_BACKLOG)) {
            ++dropped_;
            // Closed, not reset: a reset would throw away the rest of a record already begun
            // in its window. Its end waits behind the few KiB held for it, which the system
            // gives up on after a while.
            forget(client);
            continue;
        }
        client->waiting.insert(client->waiting.end(), record, record + RECORD_BYTES);
        // Out now rather than at the next turn of the event loop; never waits.
        write_to(client);
    }
}

}  // namespace kv20::link
