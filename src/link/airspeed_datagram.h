// One UDP datagram of FlightGear's generic protocol, as share/flightgear/kv20.xml makes it send
// the indicated airspeed: the value in knots printed with "%f" and ended by a newline
// ("93.512466\n").
//
//   const AirspeedDatagram d = parse_airspeed_datagram({data, size});
//   if (d.fault == DatagramFault::none) set_sensor(sensor_reading_for_knots(d.knots));
//   else count_bad(datagram_fault_text(d.fault));
//
// Plain C++ without Qt, so the fuzzer and the tests call it directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kv20::link {

// Longer datagrams are refused unread: the value with its newline is a dozen bytes.
inline constexpr std::size_t DATAGRAM_MAX_BYTES = 256;
// No aircraft FlightGear flies reads more on its airspeed indicator; a bigger value is garbage.
inline constexpr double DATAGRAM_MAX_KNOTS = 1000.0;

enum class DatagramFault : std::uint8_t {
    none,
    empty,
    too_long,
    not_a_number,
    not_finite,
    negative,
    too_large,
};

struct AirspeedDatagram {
    DatagramFault fault = DatagramFault::empty;
    double knots = 0.0;  // 0 to DATAGRAM_MAX_KNOTS when fault is none
};

// Accepts one decimal number (an optional '+' or '-', digits with an optional fraction and an
// optional exponent), with blanks around it and one line end after it ("\n" or "\r\n").
AirspeedDatagram parse_airspeed_datagram(std::string_view datagram);

// A few words for the status bar's tooltip: "not a number", "too long", ...
const char* datagram_fault_text(DatagramFault fault);

// The sensor reading for an indicated airspeed: rounded to whole knots, then the reading the
// scenario verb "airspeed V kt" chooses, held at the sensor's full scale when the instrument
// cannot show that much.
std::uint32_t sensor_reading_for_knots(double knots);

}  // namespace kv20::link
