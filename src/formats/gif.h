// An animated GIF of the LCD over a run, with the run's simulated timing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/output.h"
#include "base/result.h"
#include "formats/scenario.h"
#include "lcd/frame.h"

namespace kv20::session {

// The frames of a run as they came on view, with the caption under them: only those that differ
// from the one before, and of several shown at the same simulated moment only the last, which is
// the one that stayed.
class FrameLog {
  public:
    struct Entry {
        SimTime time;
        LcdFrame frame;
        std::vector<std::string> caption;  // as gif_caption_lines lays it out
        bool operator==(const Entry&) const = default;
    };
    void add(SimTime time, const LcdFrame& frame);
    void caption(SimTime time, const std::string& text);
    const std::vector<Entry>& entries() const { return entries_; }

  private:
    void add(Entry entry);

    std::vector<Entry> entries_;
    LcdFrame frame_{};
    std::vector<std::string> caption_;
};

// The caption strip holds this many lines, so that the picture keeps its size however long the
// text: a GIF's height is 16 bits, and a picture taller than its header says is cut by viewers.
inline constexpr std::size_t GIF_CAPTION_LINES = 3;
// A caption as the strip shows it: lines of the normal font's 14 characters, broken between words
// (a longer word anywhere), what the font lacks as '?'; text beyond the last line is cut, and the
// last line ends in "..." to say so.
std::vector<std::string> gif_caption_lines(std::string_view text);

inline constexpr int GIF_SCALE_DEFAULT = 2;
inline constexpr int GIF_SCALE_MAX = 8;

// Writes into out (which says where the bytes go, and closes it) the log as a looping GIF at scale
// times the LCD's size in the window's colours, each frame held for its simulated time (in
// hundredths of a second, the GIF's unit); the LCD is blank until the first frame, and the last one
// is held until end (at least one hundredth). When the run had captions, they show in the
// instrument's normal font on a strip under the LCD.
Status write_gif(TextOutput& out, const FrameLog& log, SimTime end, int scale = GIF_SCALE_DEFAULT);

}  // namespace kv20::session
