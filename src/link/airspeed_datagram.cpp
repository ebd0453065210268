#include "link/airspeed_datagram.h"

#include <charconv>
#include <cmath>

#include "core/instrument.h"
#include "measure/sensor_reading.h"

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
    if (!std::isfinite(value)) return fault(DatagramFault::not_finite);
    // "-0.000000" is what printf makes of a speed a hair below zero at rest: that is zero.
    if (minus && value > 0.0) return fault(DatagramFault::negative);
    if (value > DATAGRAM_MAX_KNOTS) return fault(DatagramFault::too_large);
    return {DatagramFault::none, value};
}

const char* datagram_fault_text(DatagramFault why) {
    switch (why) {
        case DatagramFault::none:
            return "good";
        case DatagramFault::empty:
            return "empty";
        case DatagramFault::too_long:
            return "too long";
        case DatagramFault::not_a_number:
            return "not a number";
        case DatagramFault::not_finite:
            return "not finite";
        case DatagramFault::negative:
            return "negative";
        case DatagramFault::too_large:
            return "too large";
    }
    return "unknown";
}

std::uint32_t sensor_reading_for_knots(double knots) {
    if (!(knots > 0.0)) return 0;
    const double whole = std::round(knots > DATAGRAM_MAX_KNOTS ? DATAGRAM_MAX_KNOTS : knots);
    const SensorChoice choice = sensor_reading_for(static_cast<std::uint32_t>(whole), UNIT_KNOTS);
    return choice.reading > SENSOR_MAX ? SENSOR_MAX : choice.reading;
}

}  // namespace kv20::link
