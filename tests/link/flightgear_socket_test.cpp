// FlightGear's airspeed from its web server's WebSocket, against a stand-in server that speaks
// FlightGear's messages: the subscription, values in order by the live rule, bad messages
// counted and ignored, silence, a close and a FlightGear that comes back later.
#include "link/flightgear_socket.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "core/instrument.h"
#include "fake_flightgear.h"
#include "link/sensor_sources.h"
#include "link_test_support.h"
#include "measure/sensor_reading.h"

namespace kv20::link {
namespace {

using test::FakeFlightGear;
using test::wait_until;

// Goes through open_source, so the address text itself picks the kind of source, as checked in the
// last test. Returns null after recording the error, and callers must check for that.
std::unique_ptr<SensorSource> source_at(const QString& address) {
    auto source = open_source(address.toStdString());
    EXPECT_TRUE(source) << source.error();
    return source ? std::move(*source) : nullptr;
}

std::vector<std::uint32_t> readings_of(const QSignalSpy& spy) {
    // Takes the first argument of each recorded signal, in the order they were emitted.
    std::vector<std::uint32_t> out;
    for (const QList<QVariant>& args : spy) out.push_back(args.at(0).value<std::uint32_t>());
    return out;
}

TEST(FlightGearSocket, SubscribesAndTakesEachValueByTheLiveRuleIgnoringBadMessages) {
    FakeFlightGear fgfs;
    ASSERT_TRUE(fgfs.listening());
    auto source = source_at(fgfs.address());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->where(),
              QStringLiteral("FlightGear at ws://127.0.0.1:%1/PropertyListener").arg(fgfs.port()));
    EXPECT_EQ(source->status_text(), QStringLiteral("FlightGear: waiting"));
    QSignalSpy readings(source.get(), &SensorSource::reading);

    ASSERT_TRUE(wait_until([&] { return fgfs.asked().size() == 1; }));
    const QJsonObject asked = QJsonDocument::fromJson(fgfs.asked()[0].toUtf8()).object();
    EXPECT_EQ(asked.value(QStringLiteral("command")).toString(), QStringLiteral("addListener"));
    EXPECT_EQ(asked.value(QStringLiteral("node")).toString(),
              QStringLiteral("/instrumentation/airspeed-indicator/indicated-speed-kt"));

    // Three of the messages are good: 93.5, 120 and 0. The other eight each fail in their own way:
    // no JSON, another property, a number given as text, an array instead of an object, a binary
    // message, "nan" as text, a negative speed and one above 1000.
    fgfs.send_knots(93.5);
    fgfs.send(QStringLiteral("not json at all"));
    fgfs.send(QStringLiteral("{\"path\":\"/velocities/airspeed-kt\",\"value\":50}"));
    fgfs.send(QStringLiteral(
        "{\"path\":\"/instrumentation/airspeed-indicator/indicated-speed-kt\",\"value\":\"93\"}"));
    fgfs.send(QStringLiteral("[1,2,3]"));
    fgfs.send_binary(QByteArray("93.5\n"));
    fgfs.send(QStringLiteral(
        "{\"path\":\"/instrumentation/airspeed-indicator/indicated-speed-kt\",\"value\":\"nan\"}"));
    fgfs.send_knots(-3.0);
    fgfs.send_knots(1000.5);
    fgfs.send_knots(120.0);
    fgfs.send_knots(0.0);
    // Waiting for both counters matters: the last good value alone wouldn't show that the bad
    // messages had been counted as well.
    ASSERT_TRUE(wait_until([&] { return readings.count() == 3 && source->bad_values() == 8; }))
        << readings.count() << " readings, " << source->bad_values() << " ignored";
    // 93.5 rounds up to 94 before it is turned into a sensor reading, and zero knots gives reading
    // 0.
    const std::vector<std::uint32_t> expected = {sensor_reading_for(94, UNIT_KNOTS).reading,
                                                 sensor_reading_for(120, UNIT_KNOTS).reading, 0};
    EXPECT_EQ(readings_of(readings), expected);
    EXPECT_EQ(source->good_values(), 3u);
    // 1000.5 was the last bad message. The two good values after it don't clear the fault.
    EXPECT_EQ(source->last_fault(), session::LiveFault::too_large);
    EXPECT_EQ(source->status(), SensorSource::Status::receiving);
    EXPECT_TRUE(source->status_text().endsWith(QStringLiteral("/s")))
        << qPrintable(source->status_text());
    EXPECT_TRUE(
        source->tooltip_text().contains(QStringLiteral("Values ignored: 8 (last: too large)")))
        << source->tooltip_text().toStdString();
}

// Silence is "lost" without a word of connecting; a close says when it tries again, and the pause
// grows while FlightGear is away and starts at one second again once it is back.
TEST(FlightGearSocket, SilenceIsLostAndAClosedSocketIsOpenedAgainAfterAGrowingPause) {
    FakeFlightGear fgfs;
    auto source = source_at(fgfs.address());
    ASSERT_TRUE(source);
    QSignalSpy readings(source.get(), &SensorSource::reading);
    ASSERT_TRUE(wait_until([&] { return fgfs.asked().size() == 1; }));
    fgfs.send_knots(80.0);
    ASSERT_TRUE(wait_until([&] { return source->status() == SensorSource::Status::receiving; }));
    // The server stays connected and merely says nothing, so this is loss by silence. The status
    // text has no retry in it, because the socket is still open.
    ASSERT_TRUE(wait_until([&] { return source->status() == SensorSource::Status::lost; }, 4000));
    EXPECT_EQ(source->status_text(), QStringLiteral("FlightGear: lost"));
    // The value arrives on the same connection; no new subscription is needed after silence.
    fgfs.send_knots(81.0);
    ASSERT_TRUE(wait_until([&] { return source->status() == SensorSource::Status::receiving; }));

    // This both closes the client and stops listening, so the first retry is bound to fail and the
    // pause has to grow.
    fgfs.stop();
    ASSERT_TRUE(wait_until([&] { return source->status() == SensorSource::Status::lost; }));
    EXPECT_EQ(source->status_text(), QStringLiteral("FlightGear: lost, connecting again in 1 s"));
    // The attempt after one second finds nobody listening: the next pause is two seconds.
    ASSERT_TRUE(wait_until(
        [&] { return source->status_text().endsWith(QStringLiteral("again in 2 s")); }, 4000))
        << qPrintable(source->status_text());
    ASSERT_TRUE(fgfs.start());
    // The list of texts survives the restart, so a second entry means the source has subscribed
    // anew on the new connection. The time allowed covers the two-second pause.
    ASSERT_TRUE(wait_until([&] { return fgfs.asked().size() == 2; }, 6000));
    // The attempt made while nobody listened never reached the server and isn't counted.
    EXPECT_EQ(fgfs.connections(), 2);
    fgfs.send_knots(100.0);
    ASSERT_TRUE(wait_until([&] { return source->status() == SensorSource::Status::receiving; }));
    // The values 80, 81 and 100, one reading each; reconnecting adds none of its own.
    EXPECT_EQ(readings.count(), 3);
    // The last pause was two seconds. Now that a value has come in, a new close must start again
    // from one second.
    fgfs.close_clients();
    ASSERT_TRUE(wait_until([&] {
        return source->status_text() == QStringLiteral("FlightGear: lost, connecting again in 1 s");
    })) << qPrintable(source->status_text());
}

TEST(SensorSources, EachAddressFindsItsKindOrSaysWhatIsWrong) {
    struct Case {
        const char* address;
        const char* error;  // "" for a good one
    };
    // For ws addresses localhost is accepted while another host name is not, and a port is
    // required and can't be 0. The path may be left out, be a bare slash or be /PropertyListener;
    // any other path is reported as a bad port number.
    const Case cases[] = {
        {"5500", ""},
        {"0.0.0.0:5500", ""},
        {"ws://127.0.0.1:8080", ""},
        {"ws://localhost:8080/", ""},
        {"ws://[::1]:8080/PropertyListener", ""},
        {"ws://127.0.0.1", "is not a port number"},
        {"ws://127.0.0.1:0", "is not a port number"},
        {"ws://flightgear.local:8080", "is not an IP address"},
        {"wss://127.0.0.1:8080",
         "is not an address it takes ([host:]port for UDP, or ws://host:port)"},
        {"http://127.0.0.1:8080", "is not an address it takes"},
        {"ws://127.0.0.1:8080/json", "is not a port number"},
        {"", "no port given"},
    };
    for (const Case& c : cases) {
        // Only the text of the address is judged here, so the good cases need no server behind
        // them.
        const kv20::Status ok = check_source_address(c.address);
        if (*c.error == '\0') {
            EXPECT_TRUE(ok) << c.address << ": " << (ok ? "" : ok.error());
        } else {
            ASSERT_FALSE(ok) << c.address;
            // A search within the message, so a case may give just the telling part, as the http
            // one does with the start of the text expected for wss.
            EXPECT_NE(ok.error().find(c.error), std::string::npos)
                << c.address << ": " << ok.error();
        }
    }
}

}  // namespace
}  // namespace kv20::link
