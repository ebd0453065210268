// Airspeed from the pressure sensor: zero, filter, square-root law, calibration, unit, maximum,
// distance and the alarm state. Integer arithmetic throughout.
#pragma once

#include <cstdint>

#include "core/instrument.h"

namespace kv20 {

void asi_sample(Instrument& in);
std::uint32_t read_adc(Instrument& in);
// Largest r with r * r <= n, for 0 <= n < 2^30.
std::int32_t isqrt(std::int32_t n);
bool alarm_condition(const Instrument& in);
void max_reset(Instrument& in);

}  // namespace kv20
