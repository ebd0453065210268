#include "link/tcp_fanout.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

namespace kv20::link {

std::unique_ptr<TcpFanout> TcpFanout::listen(const QString& host, quint16 port, QString* error) {
    QString ignored;
    if (error == nullptr) error = &ignored;
    const QString where = QStringLiteral("%1:%2").arg(host).arg(port);
    QHostAddress address;
    if (!address.setAddress(host)) {
        *error = QStringLiteral("\"%1\" is not an IP address").arg(host);
        return nullptr;
    }
    auto server = std::make_unique<QTcpServer>();
    if (!server->listen(address, port)) {
        if (server->serverError() == QAbstractSocket::AddressInUseError) {
            *error = QStringLiteral("%1 is already in use").arg(where);
        } else {
            *error = QStringLiteral("cannot listen on %1: %2").arg(where, server->errorString());
        }
        return nullptr;
    }
    return std::unique_ptr<TcpFanout>(new TcpFanout(server.release()));
}

TcpFanout::TcpFanout(QTcpServer* server) : server_(server) {
    server_->setParent(this);
    connect(server_, &QTcpServer::newConnection, this, &TcpFanout::accept_clients);
}

TcpFanout::~TcpFanout() {
    for (QTcpSocket* client : clients_) {
        client->disconnect(this);
        client->abort();
    }
    bury();
}

void TcpFanout::bury() {
    // Clients that went are deleted here, outside their own signals, rather than by deleteLater:
    // the window's run loop processes events from inside a handler, where deferred deletions
    // would wait until the instrument is switched off.
    for (QTcpSocket* client : gone_) delete client;
    gone_.clear();
}

quint16 TcpFanout::port() const {
    return server_->serverPort();
}

void TcpFanout::accept_clients() {
    bury();
    while (QTcpSocket* client = server_->nextPendingConnection()) {
        client->setParent(this);
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(client, &QTcpSocket::readyRead, this,
                [client] { client->skip(client->bytesAvailable()); });
        connect(client, &QTcpSocket::disconnected, this, [this, client] { forget(client); });
        clients_.push_back(client);
        emit clients_changed(client_count());
    }
}

void TcpFanout::forget(QTcpSocket* client) {
    const auto at = std::find(clients_.begin(), clients_.end(), client);
    if (at == clients_.end()) return;
    clients_.erase(at);
    client->disconnect(this);
    gone_.push_back(client);
    emit clients_changed(client_count());
}

void TcpFanout::send(const std::uint8_t record[RECORD_BYTES]) {
    bury();
    const char* const bytes = reinterpret_cast<const char*>(record);
    // A copy, since forget() changes the list.
    const std::vector<QTcpSocket*> clients = clients_;
    for (QTcpSocket* client : clients) {
        if (client->bytesToWrite() + static_cast<qint64>(RECORD_BYTES) > MAX_BACKLOG) {
            ++dropped_;
            forget(client);
            client->abort();
            continue;
        }
        client->write(bytes, RECORD_BYTES);
        // Out now rather than at the next turn of the event loop; never waits.
        client->flush();
    }
}

}  // namespace kv20::link
