/*
 * Runs a small WebSocket server inside the test's own event loop. Starting it listens on loopback
 * and takes in clients; their texts are collected, and whatever a test sends goes to all clients
 * open at that moment. Stopping closes the clients and drops the server, but the port, the texts
 * and the connection count stay, so a later start carries on from them.
 */
#include "fake_flightgear.h"

#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>

namespace kv20::link::test {

FakeFlightGear::FakeFlightGear(quint16 port) : port_(port) {
    start();
}

FakeFlightGear::~FakeFlightGear() {
    stop();
}

bool FakeFlightGear::start() {
    server_ = std::make_unique<QWebSocketServer>(QStringLiteral("FlightGear"),
                                                 QWebSocketServer::NonSecureMode);
    // The constructor ignores this result, so a test that must be sure asks listening().
    if (!server_->listen(QHostAddress::LocalHost, port_)) return false;
    // Keeping the port the system picked lets a restart come back at the address clients already
    // know.
    port_ = server_->serverPort();
    connect(server_.get(), &QWebSocketServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QWebSocket* client = server_->nextPendingConnection()) {
            // A client on another path is closed at once and is neither counted nor sent anything.
            if (client->requestUrl().path() != QLatin1String("/PropertyListener")) {
                client->close();
                client->deleteLater();
                continue;
            }
            ++connections_;
            clients_.push_back(client);
            connect(client, &QWebSocket::textMessageReceived, this,
                    [this](const QString& text) { asked_.append(text); });
            connect(client, &QWebSocket::disconnected, this, [this, client] {
                std::erase(clients_, client);
                // The socket is still emitting its signal here, so its deletion waits for the
                // event loop.
                client->deleteLater();
            });
        }
    });
    return true;
}

bool FakeFlightGear::listening() const {
    return server_ && server_->isListening();
}

QString FakeFlightGear::address() const {
    return QStringLiteral("ws://127.0.0.1:%1").arg(port_);
}

int FakeFlightGear::open_clients() const {
    return static_cast<int>(clients_.size());
}

QString FakeFlightGear::message_for(double knots) {
    return QStringLiteral(
               "{\"path\":\"/instrumentation/airspeed-indicator/indicated-speed-kt\","
               "\"name\":\"indicated-speed-kt\",\"value\":%1,\"type\":\"double\",\"index\":0,"
               "\"ts\":2,\"nChildren\":0}")
        .arg(knots, 0, 'f', 6);
}

void FakeFlightGear::send(const QString& text) {
    for (QWebSocket* client : clients_) client->sendTextMessage(text);
}

void FakeFlightGear::send_binary(const QByteArray& bytes) {
    for (QWebSocket* client : clients_) client->sendBinaryMessage(bytes);
}

void FakeFlightGear::close_clients() {
    // Closing a client can run the disconnected handler, which erases from clients_; looping over
    // a copy keeps the iteration valid.
    const std::vector<QWebSocket*> closing = clients_;
    for (QWebSocket* client : closing) client->close();
}

void FakeFlightGear::stop() {
    // The server owns the sockets it hands out and deletes them with itself, so they are closed
    // while it still exists.
    close_clients();
    if (server_) server_->close();
    server_.reset();
}

}  // namespace kv20::link::test
