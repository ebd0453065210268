/*
 * Supplies the link tests with expected records, counts of what the process holds, and plain POSIX
 * peers for the serial and TCP ports. The waiting and reading helpers alternate short non-blocking
 * attempts with runs of the Qt event loop, because the port under test shares the test's thread
 * and can handle its sockets and timers only while that loop runs.
 */
#include "link_test_support.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstring>

#include "core/instrument.h"
#include "measure/telemetry.h"

namespace kv20::link::test {

Record record_for(std::uint32_t mph) {
    Instrument in{};
    in.airspeed_native = mph;
    telemetry_build(in);
    Record r{};
    // Copies the first 7 bytes of the packet, so the expected bytes come from the instrument's own
    // code rather than from a second encoder here.
    std::memcpy(r.data(), in.telemetry_packet, r.size());
    return r;
}

bool wait_until(const std::function<bool()>& done, int timeout_ms) {
    QElapsedTimer clock;
    clock.start();
    // done() runs once per round, so it may do work such as draining a socket. It is tried before
    // the clock is looked at, so a condition that already holds succeeds even with a timeout of 0.
    while (!done()) {
        if (clock.elapsed() > timeout_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns as soon as nothing is pending, so without this pause the loop
        // would spin.
        usleep(1000);
    }
    return true;
}

int open_descriptors() {
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') ++count;
    }
    closedir(dir);
    return count - 1;  // the directory's own descriptor
}

long resident_kib() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        // The blank in the format matches whatever run of tabs and spaces follows the colon. If no
        // line matches, kib stays -1.
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1) break;
    }
    std::fclose(status);
    return kib;
}

PortReader::PortReader(const std::string& path) {
    // O_NONBLOCK lets the read loops get back to the event loop when nothing has come, and
    // O_NOCTTY keeps the terminal from becoming the controlling one of the test.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

PortReader::~PortReader() {
    close();
}

void PortReader::close() {
    if (fd_ >= 0) ::close(fd_);
    // Makes a second call harmless: tests close early and the destructor closes again.
    fd_ = -1;
}

std::vector<std::uint8_t> PortReader::read_bytes(std::size_t n, int timeout_ms) {
    std::vector<std::uint8_t> got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < n && clock.elapsed() < timeout_ms) {
        std::uint8_t buffer[4096];
        // Asks for no more than is still missing, so later bytes stay in the terminal: with 35
        // waiting, read_bytes(7) leaves 28.
        const std::size_t want = std::min(sizeof buffer, n - got.size());
        const ssize_t r = ::read(fd_, buffer, want);
        if (r > 0) {
            got.insert(got.end(), buffer, buffer + r);
            continue;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pollfd p{fd_, POLLIN, 0};
        poll(&p, 1, 5);
    }
    return got;
}

std::vector<std::uint8_t> PortReader::read_all(int quiet_ms) {
    std::vector<std::uint8_t> got;
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < quiet_ms) {
        std::uint8_t buffer[4096];
        const ssize_t r = ::read(fd_, buffer, sizeof buffer);
        if (r > 0) {
            got.insert(got.end(), buffer, buffer + r);
            // Each arrival restarts the wait, so quiet_ms is the length of the silence that ends
            // the read, not a limit on the whole call.
            quiet.restart();
            continue;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pollfd p{fd_, POLLIN, 0};
        poll(&p, 1, 5);
    }
    return got;
}

TcpListener::TcpListener(std::uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(fd_, 4) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    // Read back from the socket, since a requested port of 0 is replaced by the system's choice.
    // After a failure above port_ stays 0, which listening() reports as false.
    port_ = ntohs(address.sin_port);
}

TcpListener::~TcpListener() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace kv20::link::test
