// Switching on, the run loop and the 100 ms tick.
#pragma once

#include "core/host.h"
#include "core/instrument.h"

namespace kv20 {

// The work of "ON": reset, splash, then passes until "OFF" (or until the host abandons the cycle).
void power_on(Instrument& in, InstrumentHost& host);
// "ON" up to the run loop: reset, splash, the main screen ready. False when the host abandoned the
// cycle during the splash.
bool power_up(Instrument& in, InstrumentHost& host);
void power_up_reset(Instrument& in);
void run_loop(Instrument& in, InstrumentHost& host);
// One pass of the run loop; returns after the host has pumped its messages. The result says
// whether the pass changed the instrument's state (see InstrumentHost::pass_ended). A pass draws
// the screen only when what the screen draws from changed since the last drawing (or when that
// drawing changed more than the frame); otherwise the frame is left as it is, which is what the
// screen would draw again. Every host operation is made as in any other pass.
bool run_pass(Instrument& in, InstrumentHost& host);
// Makes the next pass draw whatever its inputs: for whoever draws into the frame other than the
// screens (the splash does).
void forget_drawing(Instrument& in);
void tick_100ms(Instrument& in);

}  // namespace kv20
