/*
 * Splits a [HOST:]PORT text into a numeric address and a port, or an error that quotes the
 * offending text. A leading '[' selects the IPv6 form, otherwise the last colon splits off an IPv4
 * host, and without a colon the default host stays. The host is checked before the port, so when
 * both are wrong the error is about the host.
 */
#include "link/host_port.h"

#include <arpa/inet.h>

#include <charconv>

namespace kv20::link {
namespace {

std::string quoted(std::string_view text) {
    std::string out = "\"";
    out.append(text);
    out += '"';
    return out;
}

HostPort failure(std::string error) {
    HostPort result;
    result.error = std::move(error);
    return result;
}

bool is_address(const std::string& host, int family) {
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(family, host.c_str(), buffer) == 1;
}

}  // namespace

HostPort parse_host_port(std::string_view argument) {
    if (argument.empty()) return failure("no port given (expected [HOST:]PORT)");

    std::string host = DEFAULT_HOST;
    std::string_view port_text = argument;
    if (argument.front() == '[') {
        const std::size_t close = argument.find(']');
        if (close == std::string_view::npos) {
            return failure(quoted(argument) + " has no ']' after the IPv6 address");
        }
        // For "[::1]" close is 4 and the size 5, so the bounds test keeps the index from running
        // past the end.
        if (close + 1 >= argument.size() || argument[close + 1] != ':') {
            return failure(quoted(argument) + " has no \":PORT\" after the IPv6 address");
        }
        // In "[::1]:5500" close is 4: the host is the 3 characters from 1, "::1", and the port
        // text starts at 6.
        host = std::string(argument.substr(1, close - 1));
        port_text = argument.substr(close + 2);
        if (!is_address(host, AF_INET6)) {
            return failure(quoted(host) + " is not an IPv6 address");
        }
    } else if (const std::size_t colon = argument.rfind(':'); colon != std::string_view::npos) {
        const std::string_view host_text = argument.substr(0, colon);
        port_text = argument.substr(colon + 1);
        if (host_text.empty()) return failure("no host before ':' in " + quoted(argument));
        // The split was at the last colon, so one still left in the host, as in "::1:5500", means
        // an IPv6 address without brackets.
        if (host_text.find(':') != std::string_view::npos) {
            return failure(quoted(argument) + ": write an IPv6 address in brackets, as [::1]:PORT");
        }
        host = host_text == "localhost" ? std::string(DEFAULT_HOST) : std::string(host_text);
        if (!is_address(host, AF_INET)) {
            return failure(quoted(host_text) +
                           " is not an IP address (for example 127.0.0.1, 0.0.0.0 or [::1])");
        }
    }

    unsigned port = 0;
    const char* const first = port_text.data();
    const char* const last = first + port_text.size();
    // Parsing stops at the first character that is no digit: "80x" gives 80 with end short of
    // last, and is refused below. "70000" parses whole and fails the range test.
    const auto [end, ec] = std::from_chars(first, last, port);
    if (port_text.empty()) return failure("no port after ':' in " + quoted(argument));
    // from_chars takes neither a sign nor blanks, so only plain digits get through.
    if (end != last || ec != std::errc{} || port < 1 || port > 65535) {
        return failure(quoted(port_text) + " is not a port number from 1 to 65535");
    }

    HostPort result;
    result.ok = true;
    result.host = std::move(host);
    result.port = static_cast<std::uint16_t>(port);
    return result;
}

}  // namespace kv20::link
