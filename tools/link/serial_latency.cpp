// How long a telemetry record takes from the pass that appends its line to the last of its bytes
// in a reader's hands: the instrument runs through the scripted host, whose comm_append hands the
// record to a real serial port, and a thread reads the port as a data logger would.
//   kv20_serial_latency [RECORDS]        (default 100) prints median, 90th percentile and worst
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "link/serial_port.h"
#include "support/script_host.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Times records one by one through a serial port, with the instrument on the main thread and a
// reader thread on the port's other end. The host sends a record and waits; the reader counts
// bytes, stamps each whole record in the shared list and wakes it. The list is only touched under
// the lock, and the reader must have tried its open before the instrument starts.
struct Arrivals {
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<SteadyClock::time_point> at;
};

class TimedHost : public kv20::test::ScriptHost {
  public:
    TimedHost(kv20::Instrument& in, kv20::link::SerialPort& port, Arrivals& arrivals)
        : ScriptHost(in), port_(port), arrivals_(arrivals) {}

    void comm_append(const char* line) override {
        // Taken before the send, so the time spent in send counts towards the latency.
        const SteadyClock::time_point handed = SteadyClock::now();
        port_.send(instrument().telemetry_packet);
        std::unique_lock<std::mutex> hold(arrivals_.lock);
        // Latencies grow by one per record received, so with 4 stored this one is the fifth,
        // stamped at index 4.
        const std::size_t want = latencies.size() + 1;
        // The predicate is tested under the lock before sleeping, so a record that arrived before
        // this wait is not missed.
        if (arrivals_.arrived.wait_for(hold, std::chrono::seconds(2),
                                       [&] { return arrivals_.at.size() >= want; })) {
            latencies.push_back(
                std::chrono::duration<double, std::micro>(arrivals_.at[want - 1] - handed).count());
        } else {
            lost = true;
        }
        ScriptHost::comm_append(line);
    }

    std::vector<double> latencies;
    bool lost = false;

  private:
    kv20::link::SerialPort& port_;
    Arrivals& arrivals_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 100;
    if (records < 1) {
        std::fprintf(stderr, "usage: kv20_serial_latency [RECORDS]\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString path = dir.path() + "/kv20-serial";
    const auto opened = kv20::link::SerialPort::open(path);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        return 1;
    }

    Arrivals arrivals;
    std::atomic<bool> reader_ready{false};
    std::thread reader([&] {
        const int fd = open(path.toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
        // Set even when the open failed, or main would spin forever; the failure then shows up as
        // a lost record.
        reader_ready = true;
        if (fd < 0) return;
        std::size_t bytes = 0;
        while (true) {
            unsigned char buffer[64];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            // Reads may split or join records, so the running total decides: 20 bytes make two
            // whole records of 7, with 6 bytes left towards the third.
            bytes += static_cast<std::size_t>(n);
            const SteadyClock::time_point now = SteadyClock::now();
            std::lock_guard<std::mutex> hold(arrivals.lock);
            while (arrivals.at.size() < bytes / 7) arrivals.at.push_back(now);
            arrivals.arrived.notify_all();
            if (arrivals.at.size() >= static_cast<std::size_t>(records)) break;
        }
        close(fd);
    });
    while (!reader_ready) std::this_thread::yield();

    kv20::Instrument in{};
    TimedHost host(in, **opened, arrivals);
    host.keep_lines = false;
    // Ends the run once enough records are in or one is lost. The speed stays within 500 to 3499:
    // after 100 records, 3700 % 3000 gives 1200.
    host.on_pump = [&](kv20::test::ScriptHost& h) {
        if (static_cast<int>(host.latencies.size()) >= records || host.lost) {
            h.press_off();
            return;
        }
        // A second per pass, so every pass after the splash appends a line; the speed wanders.
        h.slide(static_cast<std::uint32_t>(500 + 37 * host.latencies.size() % 3000));
        h.tick(10);
    };
    host.press_on();
    reader.join();
    if (host.lost || host.latencies.empty()) {
        std::fprintf(stderr, "a record did not reach the reader\n");
        return 1;
    }

    std::vector<double> sorted = host.latencies;
    std::sort(sorted.begin(), sorted.end());
    // Picks by rank without interpolation: of 100 values, 0.9 gives index 90. The list must not be
    // empty, which the check above ensures.
    const auto at = [&](double q) {
        return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * sorted.size()))];
    };
    std::printf("records %zu  median %.1f us  p90 %.1f us  worst %.1f us\n", sorted.size(), at(0.5),
                at(0.9), sorted.back());
    return 0;
}
