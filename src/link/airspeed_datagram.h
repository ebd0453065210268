// One UDP datagram of FlightGear's generic protocol, as share/flightgear/kv20.xml makes it send
// the indicated airspeed: the value in knots printed with "%f" and ended by a newline
// ("93.512466\n").
//
//   const AirspeedDatagram d = parse_airspeed_datagram({data, size});
//   if (d.fault == DatagramFault::none) take(d.knots);  // the live rule (session/live_airspeed.h)
//   else count_bad(live_fault_text(d.fault));
//
// Plain C++ without Qt, so the fuzzer and the tests call it directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "session/live_airspeed.h"

namespace kv20::link {

// Longer datagrams are refused unread: the value with its newline is a dozen bytes.
inline constexpr std::size_t DATAGRAM_MAX_BYTES = 256;
// A datagram's faults are the live rule's: its text (empty, too long, not a number), then its
// value (not finite, negative, too large).
using DatagramFault = session::LiveFault;
inline constexpr double DATAGRAM_MAX_KNOTS = session::LIVE_MAX_KNOTS;

struct AirspeedDatagram {
    DatagramFault fault = DatagramFault::empty;
    double knots = 0.0;  // 0 to DATAGRAM_MAX_KNOTS when fault is none
};

// Accepts one decimal number (an optional '+' or '-', digits with an optional fraction and an
// optional exponent), with blanks around it and one line end after it ("\n" or "\r\n").
AirspeedDatagram parse_airspeed_datagram(std::string_view datagram);

}  // namespace kv20::link
