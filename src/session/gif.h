// An animated GIF of the LCD over a run, with the run's simulated timing.
#pragma once

#include <string>
#include <vector>

#include "lcd/frame.h"
#include "session/scenario.h"

namespace kv20::session {

// The frames of a run as they came on view: only those that differ from the one before, and of
// several shown at the same simulated moment only the last, which is the one that stayed.
class FrameLog {
  public:
    struct Entry {
        SimTime time;
        LcdFrame frame;
    };
    void add(SimTime time, const LcdFrame& frame);
    const std::vector<Entry>& entries() const { return entries_; }

  private:
    std::vector<Entry> entries_;
};

// Writes the log as a looping GIF at twice the LCD's size in the window's colours, each frame
// held for its simulated time (in hundredths of a second, the GIF's unit); the LCD is blank until
// the first frame, and the last one is held until end. Returns an error text, empty on success.
std::string write_gif(const std::string& path, const FrameLog& log, SimTime end);

}  // namespace kv20::session
