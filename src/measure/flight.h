// Flight detection, the flight timer, air distance and the flight log.
#pragma once

#include "core/instrument.h"

namespace kv20 {

inline constexpr std::uint8_t FLIGHT_RUNDOWN_SECONDS = 30;

void flight_second(Instrument& in);
void flight_start(Instrument& in);
void flight_stop(Instrument& in);
void distance_reset(Instrument& in);
void log_commit(Instrument& in);
// The panel erases its stored log here; without storage the in-memory log is left as it is.
void log_erase(Instrument& in);

}  // namespace kv20
