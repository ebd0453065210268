#include "link/flightgear_socket.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kv20::link {

namespace {

// FlightGear writes a double as a JSON number; a value that is not finite has no JSON number, so
// it may come as text ("nan", "inf", "-inf").
double knots_of_text(const QString& text) {
    const QString t = text.trimmed().toLower();
    const bool minus = t.startsWith(QLatin1Char('-'));
    const QString word = minus || t.startsWith(QLatin1Char('+')) ? t.mid(1) : t;
    if (word.startsWith(QLatin1String("nan"))) return std::numeric_limits<double>::quiet_NaN();
    if (word.startsWith(QLatin1String("inf"))) {
        return minus ? -std::numeric_limits<double>::infinity()
                     : std::numeric_limits<double>::infinity();
    }
    return std::numeric_limits<double>::lowest();  // no value
}

}  // namespace

std::unique_ptr<FlightGearSocket> FlightGearSocket::connect_to(const QString& host, quint16 port) {
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(host);
    url.setPort(port);
    url.setPath(QStringLiteral("/PropertyListener"));
    std::unique_ptr<FlightGearSocket> source(new FlightGearSocket(url));
    source->open();
    return source;
}

FlightGearSocket::FlightGearSocket(QUrl url)
    : SensorSource(QStringLiteral("FlightGear"), QStringLiteral("FlightGearSocketField")),
      url_(std::move(url)),
      socket_(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this)),
      retry_(new QTimer(this)) {
    socket_->setMaxAllowedIncomingMessageSize(MESSAGE_MAX_BYTES);
    socket_->setMaxAllowedIncomingFrameSize(MESSAGE_MAX_BYTES);
    connect(socket_, &QWebSocket::connected, this, &FlightGearSocket::opened);
    connect(socket_, &QWebSocket::textMessageReceived, this, &FlightGearSocket::message);
    connect(socket_, &QWebSocket::binaryMessageReceived, this, [this] {
        ignore(session::LiveFault::not_understood);
        end_batch();
    });
    // A socket that closes, and one that never opened, both end unconnected.
    connect(socket_, &QWebSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState) closed();
    });
    retry_->setSingleShot(true);
    connect(retry_, &QTimer::timeout, this, &FlightGearSocket::open);
}

FlightGearSocket::~FlightGearSocket() {
    // No reconnection from the socket's own close as the source goes.
    socket_->disconnect(this);
    socket_->abort();
}

QString FlightGearSocket::where() const {
    return QStringLiteral("FlightGear at %1").arg(url_.toString());
}

QString FlightGearSocket::status_text() const {
    const QString text = SensorSource::status_text();
    if (!retry_->isActive()) return text;
    return QStringLiteral("%1, connecting again in %2 s").arg(text).arg(next_pause_s_);
}

void FlightGearSocket::open() {
    socket_->open(url_);
}

void FlightGearSocket::opened() {
    pause_ms_ = FIRST_PAUSE_MS;
    const QJsonObject ask{{QStringLiteral("command"), QStringLiteral("addListener")},
                          {QStringLiteral("node"), QLatin1String(NODE)}};
    socket_->sendTextMessage(QString::fromUtf8(QJsonDocument(ask).toJson(QJsonDocument::Compact)));
}

void FlightGearSocket::message(const QString& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject object = document.object();
    const QJsonValue value = object.value(QStringLiteral("value"));
    double knots = std::numeric_limits<double>::lowest();
    if (object.value(QStringLiteral("path")).toString() == QLatin1String(NODE)) {
        if (value.isDouble()) knots = value.toDouble();
        if (value.isString()) knots = knots_of_text(value.toString());
    }
    if (knots == std::numeric_limits<double>::lowest()) {
        ignore(session::LiveFault::not_understood);
    } else {
        take(knots);
    }
    end_batch();
}

// Closed by FlightGear, or never opened: again after a pause that doubles each time, up to thirty
// seconds, and back to one once a socket opens.
void FlightGearSocket::closed() {
    next_pause_s_ = pause_ms_ / 1000;
    retry_->start(pause_ms_);
    pause_ms_ = std::min(pause_ms_ * 2, LONGEST_PAUSE_MS);
    declare_lost();
}

}  // namespace kv20::link
