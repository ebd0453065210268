// Small helpers the link tests share: records as the instrument builds them, a client of the
// serial port that reads it as a data logger would, and waiting on the event loop.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kv20::link::test {

using Record = std::array<std::uint8_t, 7>;

// The record telemetry_build makes for a native speed.
Record record_for(std::uint32_t mph);

// Runs the event loop until done() holds or about five seconds have passed; returns done().
bool wait_until(const std::function<bool()>& done, int timeout_ms = 5000);

// Open descriptors of this process.
int open_descriptors();

// Resident memory of this process in KiB.
long resident_kib();

// Another program listening on a TCP port of the loopback address (port 0: one the system picks),
// to show that a port in use is refused.
class TcpListener {
  public:
    explicit TcpListener(std::uint16_t port = 0);
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    bool listening() const { return port_ != 0; }
    std::uint16_t port() const { return port_; }

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// A program that has the port open. Opened through the link, as a user's program would.
class PortReader {
  public:
    explicit PortReader(const std::string& path);
    ~PortReader();
    PortReader(const PortReader&) = delete;
    PortReader& operator=(const PortReader&) = delete;

    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Reads until n bytes have come or the wait runs out; returns what came.
    std::vector<std::uint8_t> read_bytes(std::size_t n, int timeout_ms = 3000);
    // Whatever arrives within the wait.
    std::vector<std::uint8_t> read_all(int quiet_ms = 100);
    void close();

  private:
    int fd_ = -1;
};

}  // namespace kv20::link::test
