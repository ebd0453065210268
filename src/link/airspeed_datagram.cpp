#include "link/airspeed_datagram.h"

#include <charconv>
#include <cmath>

namespace kv20::link {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

AirspeedDatagram fault(DatagramFault why) {
    return {why, 0.0};
}

// from_chars leaves the value alone when it does not fit a double; the text then tells which way
// it went: an exponent below zero is a value too close to zero to matter.
bool underflows(std::string_view number) {
    const std::size_t e = number.find_first_of("eE");
    return e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
}

}  // namespace

AirspeedDatagram parse_airspeed_datagram(std::string_view datagram) {
    if (datagram.size() > DATAGRAM_MAX_BYTES) return fault(DatagramFault::too_long);
    if (!datagram.empty() && datagram.back() == '\n') datagram.remove_suffix(1);
    if (!datagram.empty() && datagram.back() == '\r') datagram.remove_suffix(1);
    std::string_view number = trimmed(datagram);
    if (number.empty()) return fault(DatagramFault::empty);

    bool minus = false;
    if (number.front() == '+' || number.front() == '-') {
        minus = number.front() == '-';
        number.remove_prefix(1);
        // A second sign or a blank after the sign is not a number.
        if (number.empty() || number.front() == '+' || number.front() == '-') {
            return fault(DatagramFault::not_a_number);
        }
    }

    double value = 0.0;
    const char* const first = number.data();
    const char* const last = first + number.size();
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (end != last || ec == std::errc::invalid_argument) return fault(DatagramFault::not_a_number);
    if (ec == std::errc::result_out_of_range) {
        if (!underflows(number))
            return fault(minus ? DatagramFault::negative : DatagramFault::too_large);
        value = 0.0;
    } else if (ec != std::errc{}) {
        return fault(DatagramFault::not_a_number);
    }
    // The value's own faults are the live rule's; "-0.000000" is zero.
    const double knots = minus ? -value : value;
    const session::LiveFault bad = session::knots_fault(knots);
    if (bad != DatagramFault::none) return fault(bad);
    return {DatagramFault::none, knots == 0.0 ? 0.0 : knots};
}

}  // namespace kv20::link
