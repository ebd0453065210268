/*
 * Chooses a kind of source by the prefix of its address and opens it. find takes the first fitting
 * row of KINDS, strips the prefix and path, and lets parse_host_port read the rest. open_source
 * runs check_source_address before it uses the row, so a malformed address is refused before a
 * socket is made.
 */
#include "link/sensor_sources.h"

#include <string>

#include "link/flightgear_link.h"
#include "link/flightgear_socket.h"
#include "link/host_port.h"

namespace kv20::link {

namespace {

using Opened = kv20::Result<std::unique_ptr<SensorSource>>;

// FlightGear's generic protocol (share/flightgear/kv20.xml) on a UDP port: [HOST:]PORT.
Opened open_udp(const HostPort& where) {
    auto fg = FlightGearLink::listen(QString::fromStdString(where.host), where.port);
    if (!fg) return kv20::failure(fg.error());
    return std::unique_ptr<SensorSource>(std::move(*fg));
}

// FlightGear's web server: ws://HOST:PORT (its /PropertyListener).
Opened open_socket(const HostPort& where) {
    return std::unique_ptr<SensorSource>(
        FlightGearSocket::connect_to(QString::fromStdString(where.host), where.port));
}

struct Kind {
    std::string_view prefix;  // "" for the row that takes any other address
    std::string_view path;    // what may follow HOST:PORT
    Opened (*open)(const HostPort& where);
};

// The order matters: the empty prefix fits every address, so a row placed after it would never be
// reached.
constexpr Kind KINDS[] = {
    {"ws://", "/PropertyListener", open_socket},
    {"", "", open_udp},
};

struct Found {
    const Kind* kind = nullptr;
    HostPort where;
};

Found find(std::string_view address) {
    for (const Kind& kind : KINDS) {
        if (!address.starts_with(kind.prefix)) continue;
        std::string_view rest = address.substr(kind.prefix.size());
        if (!kind.path.empty() && rest.ends_with(kind.path)) rest.remove_suffix(kind.path.size());
        if (!kind.prefix.empty() && rest.ends_with('/')) rest.remove_suffix(1);
        return {&kind, parse_host_port(rest)};
    }
    return {};
}

}  // namespace

kv20::Status check_source_address(std::string_view address) {
    if (address.find("://") != std::string_view::npos && !address.starts_with("ws://")) {
        // Appended piece by piece: GCC 12 at -O3 sees a false overlap in "'" + std::string(...).
        std::string why(1, '\'');
        why.append(address).append("' is not an address it takes (");
        why.append(SOURCE_ADDRESS_FORMS).append(")");
        return kv20::failure(std::move(why));
    }
    const Found found = find(address);
    if (!found.where.ok) return kv20::failure(found.where.error);
    return {};
}

kv20::Result<std::unique_ptr<SensorSource>> open_source(std::string_view address) {
    if (const kv20::Status ok = check_source_address(address); !ok) {
        return kv20::failure(ok.error());
    }
    const Found found = find(address);
    // kind is not null here: the check has already passed for the same address, and a Found
    // without a row has where.ok false.
    return found.kind->open(found.where);
}

}  // namespace kv20::link
