// The airspeed a live source sends (FlightGear over UDP, or its web server's WebSocket, natively
// or in the page), taken by one rule: a number of knots from 0 to LIVE_MAX_KNOTS, rounded to
// whole knots, turned into the reading the scenario verb "airspeed V kt" chooses; and only a new
// reading becomes a step, since a source repeats its value many times a second and a step for
// each repeat would crowd the clock's ticks out.
//
//   LiveValue v = live_value(93.5);
//   if (v.fault != LiveFault::none) count_ignored(live_fault_text(v.fault));
//   else if (readings.is_new(v.reading)) bench.give(input_sensor(0, v.reading));
#pragma once

#include <cstdint>
#include <optional>

namespace kv20::session {

// No aircraft FlightGear flies reads more on its airspeed indicator; a bigger value is garbage.
inline constexpr double LIVE_MAX_KNOTS = 1000.0;

// Why a source's message gave no value. The first three are the message's own (a datagram's text,
// a WebSocket's JSON); the rest are the value's.
enum class LiveFault : std::uint8_t {
    none,
    empty,
    too_long,
    not_a_number,
    not_understood,
    not_finite,
    negative,
    too_large,
};

// A few words for a status tooltip or note: "not a number", "too large", ...
const char* live_fault_text(LiveFault fault);

struct LiveValue {
    LiveFault fault = LiveFault::none;
    std::uint32_t reading = 0;  // the sensor's reading when fault is none
};

// What is wrong with a value of knots already read as a number: NaN and infinities are not
// finite, a value below zero is negative (-0 is zero: what printf makes of a speed a hair below
// zero at rest), more than LIVE_MAX_KNOTS too large; none for a good one.
LiveFault knots_fault(double knots);
// The value's fault, or its reading.
LiveValue live_value(double knots);

// The sensor reading for an indicated airspeed: rounded to whole knots, then the reading
// "airspeed V kt" chooses, held at the sensor's full scale when the instrument cannot show that
// much.
std::uint32_t sensor_reading_for_knots(double knots);

// Only a new reading is a step.
class NewReadings {
  public:
    bool is_new(std::uint32_t reading) {
        if (reading == last_) return false;
        last_ = reading;
        return true;
    }
    // A new source or a new run: its first value is a step whatever came before.
    void forget() { last_.reset(); }

  private:
    std::optional<std::uint32_t> last_;
};

}  // namespace kv20::session
