// Writes the inputs of a session as steps of the scenario format, so that the file replays the
// session. The instrument's state at any moment depends on every input since the run began, so a
// recording always starts with the inputs given before it was started.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "formats/scenario.h"
#include "lcd/frame.h"
#include "session/input_history.h"
#include "session/run_files.h"

namespace kv20::session {

// The first line of every recording.
inline constexpr const char* RECORDING_HEADER =
    "# KV-20 session: every input since the run began, on its simulated clock.";

// "lessons/flight-end.pbm" for "lessons/flight.kv20": the picture a recording ends with.
std::string end_picture_name(const std::string& recording);

class Recorder {
  public:
    explicit Recorder(RunFiles& files) : files_(files) {}
    // Creates (or replaces) the file and writes the inputs given so far. A history that has lost
    // inputs is refused before the file is touched: what it wrote would not replay the run.
    Status start(const std::string& name, InputHistory& given_so_far);
    // Appends one input; each line reaches the file at once, so a crash loses nothing given. A
    // failed write ends the recording, and is the error (and stop_at's and stop's after it).
    Status record(const Step& input);
    // Ends the recording at time t, which must be a time on which the session rests
    // (Session::resting_on_tick), with checks of what the window shows then: the last telemetry
    // line and the LCD, whose picture goes beside the file as NAME-end.pbm. A replay of the file
    // therefore runs as long as the recording and says whether it ended the same.
    Status stop_at(SimTime t, const std::string& last_line, const LcdFrame& shown);
    // Ends it where it stands, without closing checks.
    Status stop();
    bool recording() const { return output_ != nullptr; }
    const std::string& path() const { return path_; }

  private:
    Status write(std::string_view text);

    RunFiles& files_;
    std::unique_ptr<TextOutput> output_;
    std::string path_;
    std::string error_;
};

}  // namespace kv20::session
