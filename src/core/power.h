// Switching on, the run loop and the 100 ms tick.
#pragma once

#include "core/host.h"
#include "core/instrument.h"

namespace kv20 {

// The work of "ON": reset, splash, then passes until "OFF" (or until the host abandons the cycle).
void power_on(Instrument& in, InstrumentHost& host);
void power_up_reset(Instrument& in);
void run_loop(Instrument& in, InstrumentHost& host);
// One pass of the run loop; returns after the host has pumped its messages. The result says
// whether the pass changed the instrument's state (see InstrumentHost::pass_ended).
bool run_pass(Instrument& in, InstrumentHost& host);
void tick_100ms(Instrument& in);

}  // namespace kv20
