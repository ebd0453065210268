// A value from FlightGear to a sensor reading, by each source: a datagram on the UDP link, a JSON
// message on the web server's WebSocket. Each is timed from the sender's send to the source's
// reading on the same event loop, the sender's own work included, so the socket's cost per value is
// at most the figure; both then reach the bench by the same code (the links' new-reading rule).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>

#include "link/fake_flightgear.h"
#include "link/flightgear_link.h"
#include "link/sensor_sources.h"

namespace kv20 {
namespace {

constexpr int VALUES = 1000;

// Runs the event loop until n readings have come (or a second has passed without one).
bool wait_for(const int& got, int n) {
    for (int idle = 0; got < n && idle < 1000; ++idle) {
        const int before = got;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
        if (got != before) idle = 0;
    }
    return got >= n;
}

void link_value_udp(benchmark::State& state) {
    auto fg = link::FlightGearLink::listen(QStringLiteral("127.0.0.1"), 0);
    if (!fg) return state.SkipWithError(fg.error().c_str());
    int got = 0;
    QObject::connect(fg->get(), &link::SensorSource::reading, [&got](std::uint32_t) { ++got; });
    const int out = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons((*fg)->port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (auto _ : state) {
        got = 0;
        for (int i = 0; i < VALUES; ++i) {
            const char value[] = "93.512466\n";
            sendto(out, value, sizeof value - 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            wait_for(got, i + 1);
        }
    }
    close(out);
    state.SetItemsProcessed(state.iterations() * VALUES);
}
BENCHMARK(link_value_udp)->Unit(benchmark::kMillisecond);

void link_value_websocket(benchmark::State& state) {
    link::test::FakeFlightGear fgfs;
    auto source = link::open_source(fgfs.address().toStdString());
    if (!source) return state.SkipWithError(source.error().c_str());
    int got = 0;
    QObject::connect(source->get(), &link::SensorSource::reading, [&got](std::uint32_t) { ++got; });
    while (fgfs.asked().isEmpty()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const QString message = link::test::FakeFlightGear::message_for(93.512466);
    for (auto _ : state) {
        got = 0;
        for (int i = 0; i < VALUES; ++i) {
            fgfs.send(message);
            wait_for(got, i + 1);
        }
    }
    state.SetItemsProcessed(state.iterations() * VALUES);
}
BENCHMARK(link_value_websocket)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv20
