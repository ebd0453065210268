// Writes the inputs of a session as steps of the scenario format, so that the file replays the
// session. The instrument's state at any moment depends on every input since the run began, so a
// recording always starts with the inputs given before it was started.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "lcd/frame.h"
#include "session/scenario.h"

namespace kv20::session {

// The first line of every recording.
inline constexpr const char* RECORDING_HEADER =
    "# KV-20 session: every input since the run began, on its simulated clock.";

// A whole recording as one text, for a host that hands it over in one piece (the web page's
// download) and so has no file beside it for the LCD: the inputs, then at time t (a time on which
// the session rests) the checks of the last telemetry line and of the lamp.
std::string recording_text(const std::vector<Step>& inputs, SimTime t, const std::string& last_line,
                           bool lamp_lit);

class Recorder {
  public:
    // Creates (or replaces) the file and writes the inputs given so far. Returns an error text,
    // empty on success.
    std::string start(const std::string& path, const std::vector<Step>& given_so_far);
    // Appends one input; each line reaches the file at once, so a crash loses nothing given.
    void record(const Step& input);
    // Ends the recording at time t, which must be a time on which the session rests
    // (Session::resting_on_tick), with checks of what the window shows then: the last telemetry
    // line and the LCD, whose picture goes beside the file as NAME-end.pbm. A replay of the file
    // therefore runs as long as the recording and says whether it ended the same. Returns an
    // error text, empty on success.
    std::string stop_at(SimTime t, const std::string& last_line, const LcdFrame& shown);
    void stop();
    bool recording() const { return file_.is_open(); }
    const std::string& path() const { return path_; }
    // False once a write has failed; the file is then closed.
    bool healthy() const { return healthy_; }

  private:
    std::ofstream file_;
    std::string path_;
    bool healthy_ = true;
};

}  // namespace kv20::session
