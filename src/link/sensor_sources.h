// The kinds of sensor source, one row each: what its address looks like and how it opens. The
// command line checks an address here and the links open it here, so a new kind of source is its
// own file and one row.
//
//   if (const kv20::Status ok = check_source_address("ws://127.0.0.1:8080"); !ok) refuse(...);
//   auto source = open_source("5500");  // FlightGear's UDP datagrams on 127.0.0.1:5500
#pragma once

#include <memory>
#include <string_view>

#include "base/result.h"
#include "link/sensor_source.h"

namespace kv20::link {

// What --flightgear takes, for its help text.
inline constexpr const char* SOURCE_ADDRESS_FORMS = "[host:]port for UDP, or ws://host:port";

// Whether address names a source; the error says what is wrong with it.
kv20::Status check_source_address(std::string_view address);
// The source at address, listening or connecting; the error says why it cannot be opened.
kv20::Result<std::unique_ptr<SensorSource>> open_source(std::string_view address);

}  // namespace kv20::link
