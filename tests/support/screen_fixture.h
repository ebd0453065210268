// Drives one screen the way the run loop does: clear the frame, call the screen with a key.
#pragma once

#include "core/instrument.h"
#include "core/settings.h"
#include "lcd/frame.h"

namespace kv20::test {

// An instrument as it stands after power-up: defaults loaded, the main screen current.
Instrument powered_instrument();

// The same with another screen current, at the given row.
Instrument instrument_on(ScreenFn screen, std::uint8_t cursor = 0, std::uint8_t editing = 0);

// One pass of the current screen with the given key in the latch; returns the drawn frame.
const LcdFrame& screen_pass(Instrument& in, KeyEvent key = KEY_NONE);

// True when every pixel of the rectangle is as in the other frame.
bool same_region(const LcdFrame& a, const LcdFrame& b, int x0, int y0, int x1, int y1);
// The 8-row band from top y holds exactly this normal-height text at x, plain or inverted, and
// nothing else across the whole width.
bool band_shows(const LcdFrame& f, std::uint8_t x, std::uint8_t y, const char* text,
                std::uint8_t invert = 0);
// Number of set pixels in the rectangle.
int lit_count(const LcdFrame& f, int x0, int y0, int x1, int y1);

}  // namespace kv20::test
