// Reading a "[HOST:]PORT" command-line argument, as --serial-tcp and --flightgear take it.
//
//   const HostPort where = parse_host_port("5500");      // 127.0.0.1, port 5500
//   if (!where.ok) { print(option + ": " + where.error); exit(2); }
//
// HOST is an IPv4 address, "localhost", or an IPv6 address in brackets ("[::1]:5500"); names are
// not looked up, so the program never waits on a resolver at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv20::link {

inline constexpr const char* DEFAULT_HOST = "127.0.0.1";

struct HostPort {
    bool ok = false;
    std::string host;  // a numeric address, ready for the socket
    std::uint16_t port = 0;
    std::string error;  // what is wrong, naming the offending text, when !ok
};

HostPort parse_host_port(std::string_view argument);

}  // namespace kv20::link
