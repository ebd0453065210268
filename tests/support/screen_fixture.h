// Drives one screen the way the run loop does: clear the frame, call the screen with a key.
#pragma once

#include "core/instrument.h"
#include "core/settings.h"
#include "lcd/frame.h"

namespace kv20::test {

// An instrument as it stands after power-up: defaults loaded, the main screen current.
Instrument powered_instrument();

// One pass of the current screen with the given key in the latch; returns the drawn frame.
const LcdFrame& screen_pass(Instrument& in, KeyEvent key = KEY_NONE);

// True when every pixel of the rectangle is as in the other frame.
bool same_region(const LcdFrame& a, const LcdFrame& b, int x0, int y0, int x1, int y1);
// Number of set pixels in the rectangle.
int lit_count(const LcdFrame& f, int x0, int y0, int x1, int y1);

}  // namespace kv20::test
