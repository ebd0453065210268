/*
 * Checks the UDP link from FlightGear over real loopback sockets. shipped_protocol reads the
 * protocol file, datagram_for prints values as that file asks, and Sender puts them on the wire to
 * the port the link listens on. The tests then wait for the link's signals, counters and status.
 * They cover rounding and order, bad input, loss of signal and recovery, a flood of datagrams, and
 * addresses that cannot be opened.
 */
#include "link/flightgear_link.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <QXmlStreamReader>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "core/instrument.h"
#include "link_test_support.h"
#include "measure/sensor_reading.h"

namespace kv20::link {
namespace {

using test::wait_until;

// What FlightGear sends, datagram by datagram, from a socket of its own.
class Sender {
  public:
    explicit Sender(quint16 port) {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        to_.sin_family = AF_INET;
        to_.sin_port = htons(port);
        // Address and port go in network byte order, which is why both are converted.
        to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~Sender() { close(fd_); }
    // The object owns the descriptor; a copy would close the same one twice.
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    bool send(const std::string& datagram) const {
        // Success means the system took the whole datagram, not that the link has read it. UDP may
        // still drop it at a full receiver.
        return sendto(fd_, datagram.data(), datagram.size(), 0,
                      reinterpret_cast<const sockaddr*>(&to_),
                      sizeof to_) == static_cast<ssize_t>(datagram.size());
    }

  private:
    int fd_;
    sockaddr_in to_{};
};

// The output half of the shipped protocol file, read as FlightGear reads it.
struct Protocol {
    // The defaults are wrong on purpose for the checks: if the file can't be read, binary stays
    // true and chunks stays 0, and the protocol test fails.
    bool binary = true;
    std::string line_separator;
    std::string var_separator;
    int chunks = 0;
    std::string type;
    std::string format;
    std::string node;
};

// The protocol file names common separators by word; any other text stands for itself.
std::string separator(const QString& name) {
    if (name == "newline") return "\n";
    if (name == "tab") return "\t";
    if (name == "space") return " ";
    if (name == "carriagereturn") return "\r";
    return name.toStdString();
}

Protocol shipped_protocol() {
    Protocol p;
    QFile file(QStringLiteral(KV20_SOURCE_DIR "/share/flightgear/kv20.xml"));
    if (!file.open(QIODevice::ReadOnly)) return p;
    QXmlStreamReader xml(&file);
    // Names of the elements open at this point, outermost first. Joined with slashes they tell an
    // output chunk from elements of the same name elsewhere.
    QStringList path;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            path << xml.name().toString();
            const QString where = path.join('/');
            if (where == "PropertyList/generic/output/chunk") ++p.chunks;
            // Skipped elements stay on the path until their end element takes them off.
            if (!where.startsWith("PropertyList/generic/output")) continue;
            const QString name = xml.name().toString();
            if (name == "binary_mode" || name == "line_separator" || name == "var_separator" ||
                name == "type" || name == "format" || name == "node") {
                const QString text = xml.readElementText();
                // readElementText has already read past the end element, so the branch below won't
                // see it. Without this removal the path would keep growing and later elements
                // would no longer match.
                path.removeLast();
                if (name == "binary_mode") p.binary = text == "true";
                if (name == "line_separator") p.line_separator = separator(text);
                if (name == "var_separator") p.var_separator = separator(text);
                if (name == "type") p.type = text.toStdString();
                if (name == "format") p.format = text.toStdString();
                if (name == "node") p.node = text.toStdString();
            }
        } else if (xml.isEndElement()) {
            path.removeLast();
        }
    }
    // A malformed or cut-off file also ends the loop, so the error has to be asked for separately.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return p;
}

// One datagram as FlightGear makes it from the protocol: a float chunk printed with the chunk's
// format, then the line separator.
std::string datagram_for(const Protocol& p, double knots) {
    char text[255];
    // Going through float drops digits as a float chunk does: 64.7 is printed as "64.699997" with
    // the format "%f".
    std::snprintf(text, sizeof text, p.format.c_str(),
                  static_cast<double>(static_cast<float>(knots)));
    return text + p.line_separator;
}

std::unique_ptr<FlightGearLink> listening() {
    // Port 0 lets the system pick a free one, so tests don't collide; they read it back with
    // port(). A failure gives a null pointer, which callers must check before use.
    auto fg = FlightGearLink::listen(QStringLiteral("127.0.0.1"), 0);
    EXPECT_TRUE(fg) << fg.error();
    return fg ? std::move(*fg) : nullptr;
}

std::vector<std::uint32_t> readings_of(const QSignalSpy& spy) {
    std::vector<std::uint32_t> out;
    for (const QList<QVariant>& args : spy) out.push_back(args.at(0).value<std::uint32_t>());
    return out;
}

TEST(FlightGearLink, TheShippedProtocolSendsTheIndicatedAirspeedAsText) {
    const Protocol p = shipped_protocol();
    EXPECT_FALSE(p.binary);
    // With a single chunk there is nothing for var_separator to part, and the type, format and
    // node read last are the only ones.
    EXPECT_EQ(p.chunks, 1);
    EXPECT_EQ(p.node, "/instrumentation/airspeed-indicator/indicated-speed-kt");
    EXPECT_EQ(p.type, "float");
    EXPECT_EQ(p.format, "%f");
    EXPECT_EQ(p.line_separator, "\n");
}

TEST(FlightGearLink, ValuesFromRealDatagramsMoveTheSensorInOrder) {
    const Protocol p = shipped_protocol();
    auto fg = listening();
    ASSERT_TRUE(fg);
    EXPECT_EQ(fg->status(), FlightGearLink::Status::waiting);
    EXPECT_EQ(fg->status_text(), QStringLiteral("FlightGear: waiting"));
    // The spies are attached before anything is sent, so the first value can't slip past them.
    QSignalSpy readings(fg.get(), &FlightGearLink::reading);
    QSignalSpy statuses(fg.get(), &FlightGearLink::status_changed);

    struct Case {
        double knots;
        std::uint32_t whole;
    };
    // The second number is the nearest whole knot: 88.49 gives 88 and 88.51 gives 89.
    const Case cases[] = {{0.0, 0},     {64.7, 65},   {13.2, 13},   {100.0, 100},
                          {88.49, 88},  {88.51, 89},  {150.3, 150}, {214.2, 214},
                          {215.0, 215}, {999.0, 999}, {0.4, 0},     {120.0, 120}};
    Sender fgfs(fg->port());
    std::vector<std::uint32_t> expected;
    for (const Case& c : cases) {
        ASSERT_TRUE(fgfs.send(datagram_for(p, c.knots)));
        const SensorChoice choice = sensor_reading_for(c.whole, UNIT_KNOTS);
        // A speed the sensor can't reach is expected at the end of its range, not dropped.
        expected.push_back(choice.reachable ? choice.reading : SENSOR_MAX);
    }
    ASSERT_TRUE(wait_until([&] { return readings.count() == static_cast<int>(expected.size()); }));
    EXPECT_EQ(readings_of(readings), expected);
    EXPECT_EQ(fg->good_values(), expected.size());
    EXPECT_EQ(fg->bad_datagrams(), 0u);
    EXPECT_EQ(fg->status(), FlightGearLink::Status::receiving);
    EXPECT_GE(statuses.count(), 1);
    EXPECT_TRUE(fg->status_text().startsWith(QStringLiteral("FlightGear: ")));
    EXPECT_TRUE(fg->status_text().endsWith(QStringLiteral("/s")));
}

TEST(FlightGearLink, BadDatagramsAreIgnoredAndCounted) {
    auto fg = listening();
    ASSERT_TRUE(fg);
    QSignalSpy readings(fg.get(), &FlightGearLink::reading);
    QSignalSpy statuses(fg.get(), &FlightGearLink::status_changed);
    const std::string bad[] = {
        "",
        "\n",
        "abc\n",
        "12abc\n",
        "nan\n",
        "-nan\n",
        "inf\n",
        "-12.5\n",
        "1e9\n",
        "1001\n",
        std::string(300, '7'),
        "12\n13\n",
        std::string(65000, ' '),
    };
    Sender fgfs(fg->port());
    for (const std::string& d : bad) ASSERT_TRUE(fgfs.send(d)) << d.size() << " bytes";
    // The good value goes last, on the same socket, to show that the bad ones before it neither
    // stop the link nor produce a reading.
    ASSERT_TRUE(fgfs.send("100.000000\n"));
    ASSERT_TRUE(wait_until([&] { return readings.count() == 1; }));
    // The array gives the expected count, 13 here, so a case added to it needs no other change.
    // Its last entry decides last_fault and the tooltip below: 65000 blanks are too long, not
    // empty.
    ASSERT_TRUE(wait_until([&] { return fg->bad_datagrams() == std::size(bad); }));
    EXPECT_EQ(readings_of(readings),
              std::vector<std::uint32_t>{sensor_reading_for(100, UNIT_KNOTS).reading});
    EXPECT_EQ(fg->good_values(), 1u);
    EXPECT_GE(statuses.count(), 1);
    EXPECT_EQ(fg->last_fault(), DatagramFault::too_long);
    EXPECT_TRUE(fg->tooltip_text().contains(
        QStringLiteral("Values ignored: %1 (last: too long)").arg(std::size(bad))))
        << fg->tooltip_text().toStdString();
    EXPECT_TRUE(fg->tooltip_text().contains(QStringLiteral("lasts only until the next value")));
}

TEST(FlightGearLink, ReceivingShowsTheRateAndSilenceIsLostAfterTwoSeconds) {
    auto fg = listening();
    ASSERT_TRUE(fg);
    Sender fgfs(fg->port());
    QElapsedTimer clock;
    clock.start();
    // FlightGear's ten values a second, for a little over two seconds.
    qint64 last_sent = 0;
    for (int i = 0; i < 22; ++i) {
        ASSERT_TRUE(fgfs.send("80.000000\n"));
        last_sent = clock.elapsed();
        // Waiting for a point on the clock, not for a fixed pause, keeps small delays from adding
        // up: the last pass ends at 2200 ms.
        wait_until([&] { return clock.elapsed() >= 100 * (i + 1); });
    }
    EXPECT_EQ(fg->status(), FlightGearLink::Status::receiving);
    const QString text = fg->status_text();
    bool number = false;
    // Cuts the number out between "FlightGear: " (12 characters) and "/s" (2 characters). From
    // "FlightGear: 10/s", 16 characters long, it takes 2 characters at position 12, "10".
    const int rate = text.mid(12, text.size() - 14).toInt(&number);
    EXPECT_TRUE(number && rate > 0) << text.toStdString();

    ASSERT_TRUE(wait_until([&] { return fg->status() == FlightGearLink::Status::lost; }, 6000));
    // Not before two seconds without a value (the clock here has whole milliseconds).
    EXPECT_GE(clock.elapsed() - last_sent, FlightGearLink::LOST_AFTER_MS - 1);
    EXPECT_EQ(fg->status_text(), QStringLiteral("FlightGear: lost"));

    // A lost link must recover by itself with the next value.
    ASSERT_TRUE(fgfs.send("81.000000\n"));
    ASSERT_TRUE(wait_until([&] { return fg->status() == FlightGearLink::Status::receiving; }));
}

TEST(FlightGearLink, AFloodIsReadInSlicesWithTheEventLoopTurningBetween) {
    auto fg = listening();
    ASSERT_TRUE(fg);
    int readings = 0;
    // Readings since the zero timer last fired. Its largest value is the longest run the link read
    // without giving the loop a turn.
    int readings_since_turn = 0;
    int largest_slice = 0;
    QObject::connect(fg.get(), &FlightGearLink::reading, [&](std::uint32_t) {
        ++readings;
        ++readings_since_turn;
        largest_slice = std::max(largest_slice, readings_since_turn);
    });
    // A zero timer fires once per turn of the event loop; a 10 ms timer stands for the window's
    // own timer. Both must keep firing while the flood lasts.
    int turns_during_flood = 0;
    int ticks_during_flood = 0;
    // Written by the sending thread and read by the timers here, hence atomic.
    std::atomic<bool> flooding{true};
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        // A turn counts only if readings came since the one before and the flood is still running;
        // idle turns would prove nothing.
        if (readings_since_turn > 0 && flooding) ++turns_during_flood;
        readings_since_turn = 0;
    });
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (readings > 0 && flooding) ++ticks_during_flood;
    });
    turn.start();
    tick.start();

    constexpr int datagrams = 100'000;
    // The port is fetched before the thread starts and copied in, so the thread doesn't touch the
    // link object. The result of send is ignored, as losses are expected at this rate.
    std::thread flood([&, port = fg->port()] {
        Sender fgfs(port);
        for (int i = 0; i < datagrams; ++i) fgfs.send(i % 2 ? "120.000000\n" : "60.000000\n");
        flooding = false;
    });
    // Joining at once would block this thread, and with it the event loop that has to read the
    // flood. The wait comes first, and the join then only collects a thread that is finishing.
    wait_until([&] { return !flooding; }, 60000);
    flood.join();
    // Once the socket has been emptied, the next value gets through as ever. (Datagrams that met a
    // full socket were dropped by the system, so it is sent until it arrives.)
    const std::uint32_t wanted = sensor_reading_for(99, UNIT_KNOTS).reading;
    bool arrived = false;
    QObject::connect(fg.get(), &FlightGearLink::reading,
                     [&](std::uint32_t r) { arrived = arrived || r == wanted; });
    const Sender last(fg->port());
    ASSERT_TRUE(wait_until([&] {
        last.send("99.000000\n");
        return arrived;
    }));

    // Datagrams may be lost, so the bounds below mean something only if well over a few slices got
    // through.
    EXPECT_GT(readings, 10 * FlightGearLink::SLICE)
        << "too little of the flood arrived to show anything";
    std::printf(
        "flood: %d of %d datagrams read, %d turns of the loop and %d ticks between "
        "slices, largest slice %d\n",
        readings, datagrams, turns_during_flood, ticks_during_flood, largest_slice);
    EXPECT_LE(largest_slice, FlightGearLink::SLICE);
    EXPECT_GT(turns_during_flood, 10);
    EXPECT_GT(ticks_during_flood, 0);
    EXPECT_EQ(fg->bad_datagrams(), 0u);
}

TEST(FlightGearLink, APortInUseIsAClearError) {
    auto fg = listening();
    ASSERT_TRUE(fg);
    // The first link still holds the port, so the second attempt must return an error naming
    // address and port.
    const auto in_use = FlightGearLink::listen(QStringLiteral("127.0.0.1"), fg->port());
    ASSERT_FALSE(in_use);
    EXPECT_EQ(in_use.error(), "127.0.0.1:" + std::to_string(fg->port()) + " is already in use");

    // A host name is refused even when it is the common one for this machine; listening takes
    // numeric addresses only.
    const auto named = FlightGearLink::listen(QStringLiteral("localhost"), 5500);
    ASSERT_FALSE(named);
    EXPECT_EQ(named.error(), "\"localhost\" is not an IP address");
}

}  // namespace
}  // namespace kv20::link
