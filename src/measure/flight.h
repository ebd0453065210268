// Flight detection, the flight timer, air distance and the flight log.
#pragma once

#include "core/instrument.h"

namespace kv20 {

inline constexpr std::uint8_t FLIGHT_RUNDOWN_SECONDS = 30;

void flight_second(Instrument& in);
void flight_start(Instrument& in);
void flight_stop(Instrument& in);
void distance_reset(Instrument& in);

}  // namespace kv20
