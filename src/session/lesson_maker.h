// A lesson made by doing it: the instructor works the instrument and types captions; when the
// making stops, the captions become `say` steps at their times, each input becomes a wait for what
// it made appear on the LCD, and the inputs themselves become the lesson's student file, so the
// new lesson plays at once headless with its student and passes.
//
// The rule that picks a wait's text, looking at the LCD just before the input acted and just
// before the next input (or the end):
//   1. the first text from the top that the LCD did not show before: a new screen's title, a
//      value that changed, a row that scrolled into view; its wait is `wait-text TEXT`;
//   2. else the first text shown inverted that was not inverted before: the newly highlighted row
//      or item; its wait is `wait-selected TEXT`;
//   3. else no wait: the input still goes into the student file (an acknowledged alarm, a key a
//      screen ignores, a slider move between two samples).
// The wait stands at the moment the text appeared for good, so a student who acts as the
// instructor did meets it at once, and one who takes longer is waited for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lcd/frame.h"
#include "session/result.h"
#include "session/run_files.h"
#include "session/scenario.h"

namespace kv20::session {

// How long a made lesson waits for its student at each step, in simulated milliseconds.
inline constexpr SimTime LESSON_WAIT_MS = 120'000;

// "lessons/alarm.student" for "lessons/alarm.scenario": the student file beside a lesson.
std::string student_file_name(const std::string& lesson);

// The wait an input earns by the rule above (its time and within not set), or none.
std::optional<Step> wait_for_change(const LcdFrame& before, const LcdFrame& after);

class LessonMaker {
  public:
    explicit LessonMaker(RunFiles& files) : files_(files) {}

    // Starts making the lesson name (NAME.scenario; the student file goes beside it). The inputs
    // given so far set the instrument up: the lesson gives them itself, at their times.
    void start(const std::string& name, const std::vector<Step>& given_so_far);
    bool making() const { return making_; }
    const std::string& path() const { return path_; }

    // A caption for the student at time t (a time the format names); empty clears it.
    void caption(SimTime t, const std::string& text);
    // An input as it acts, at its time, with the LCD as it stood just before.
    void input(const Step& input, const LcdFrame& shown);
    // The LCD changed at time t (between two inputs: where a wait's text first appears).
    void frame_changed(SimTime t, const LcdFrame& frame);
    // Ends the making with the LCD as it stands now and writes the lesson and its student file.
    Status stop(const LcdFrame& shown);
    // The two texts as stop() writes them (for the page, and the tests).
    std::string lesson_text() const;
    std::string student_text() const;

  private:
    void close_input(const LcdFrame& after);

    RunFiles& files_;
    bool making_ = false;
    std::string path_;
    std::vector<Step> set_up_;    // given before the making started
    std::vector<Step> captions_;  // in time order, as the waits are
    std::vector<Step> waits_;
    std::vector<Step> student_;  // the instructor's inputs
    // The input whose wait is still open: the LCD before it, and every change since, with its
    // time (the oldest dropped past a bound; the newest matter).
    std::optional<LcdFrame> before_;
    SimTime input_time_ = 0;
    std::vector<std::pair<SimTime, LcdFrame>> since_;  // a ring once full
    std::size_t oldest_ = 0;
};

}  // namespace kv20::session
