// A lesson made by doing it: the instructor works the instrument and types captions; when the
// making stops, the captions become `say` steps at their times, each input becomes a wait for what
// it made appear on the LCD, and the inputs themselves become the lesson's student file, so the
// new lesson plays at once headless with its student and passes.
//
// The rule that picks a wait's text, looking at the LCD just before the input acted and through
// every change until the next input (or the end):
//   1. the texts the LCD did not show before and shows for good once they appeared (a new
//      screen's title, a value that changed, a row that scrolled into view), from the top; a text
//      that came and went meanwhile (a blinking figure, a counter that moved on) is not one of
//      them; their wait is `wait-text TEXT`, or `wait-text-at X Y TEXT` where the text also
//      stands elsewhere on the LCD or inside a longer text;
//   2. then the texts shown inverted that were not inverted before (the newly highlighted row or
//      item); their wait is `wait-selected TEXT` (or `wait-selected-at`, as above);
//   3. of these, the first that the input caused: with that input left out, the LCD would not
//      show it within the wait's time. The instrument is deterministic, so the inputs before it
//      are played again without it on the instant clock, and looked at. A text met at once, a
//      counter that reaches that value by itself, a letter that stands elsewhere on the screen:
//      none of them is chosen; nor is a text that, with the input given and nothing after it,
//      does not stay once it came (it counts or blinks by itself), nor one the LCD showed before
//      the input ahead of this one (a return to a screen, met by a student who never left it).
//      Words go before figures. Texts of one or two characters are never chosen: a menu marker,
//      a unit's letter or a scale's label is met by a student who did nothing;
//   4. else no wait: the input still goes into the student file (a key a screen ignores, a
//      slider move between two samples).
// Beside a text's wait, the lamp's: an input after which the lamp flashes where it did not
// (an alarm it set off) earns `wait-lamp flashing`; one after which a flashing lamp stays dark
// (an alarm it acknowledged) earns `wait-lamp steady-dark`, which a lamp still flashing never
// meets. The wait stands at the moment the text appeared for good, so a student who acts as the
// instructor did meets it at once, and one who takes longer is waited for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "formats/scenario.h"
#include "lcd/frame.h"
#include "session/run_files.h"

namespace kv20::session {

// How long a made lesson waits for its student at each step, in simulated milliseconds.
inline constexpr SimTime LESSON_WAIT_MS = 120'000;

// "lessons/alarm.student" for "lessons/alarm.scenario": the student file beside a lesson.
std::string student_file_name(const std::string& lesson);

// The waits an input may earn by rules 1 and 2 above, in order of preference (their time and
// within not set), looking only at the LCD before the input and after.
std::vector<Step> wait_candidates(const LcdFrame& before, const LcdFrame& after);

// What the LCD shows from time from to until when the inputs are given at their times: every
// frame on view in that span, in order, each once.
std::vector<LcdFrame> frames_played(const std::vector<Step>& inputs, SimTime from, SimTime until);

class LessonMaker {
  public:
    explicit LessonMaker(RunFiles& files) : files_(files) {}

    // Starts making the lesson name (NAME.scenario; the student file goes beside it). The inputs
    // given so far set the instrument up: the lesson gives them itself, at their times. A folder
    // where the files could not be made is found now, not when the work is done: the making does
    // not start, and the error says why.
    Status start(const std::string& name, const std::vector<Step>& given_so_far);
    bool making() const { return making_; }
    // The lesson's file: as asked, or as saved once a number had to be added.
    const std::string& path() const { return path_; }
    // A lesson made and not yet saved (its folder could not take it): save() again elsewhere.
    bool unsaved() const { return unsaved_; }

    // A caption for the student at time t (a time the format names); empty clears it.
    void caption(SimTime t, const std::string& text);
    // An input as it acts, at its time, with the LCD as it stood just before.
    void input(const Step& input, const LcdFrame& shown);
    // The LCD changed at time t (between two inputs: where a wait's text first appears).
    void frame_changed(SimTime t, const LcdFrame& frame);
    // The lamp went lit or dark at time t.
    void lamp_changed(SimTime t, bool lit);
    // Ends the making at time now with the LCD as it stands and saves the lesson and its student
    // file under name (see save()). What was made is kept until it is saved.
    Status stop(SimTime now, const LcdFrame& shown);
    // Saves the lesson made as name and its student beside it, each as a new file: if either name
    // is taken (even by a file that appeared while the lesson was made), the first free number is
    // added ("kv20-lesson-2.scenario" after "kv20-lesson-1.scenario", "alarm-2.scenario" after
    // "alarm.scenario"), the same for both.
    Status save(const std::string& name);
    // The two texts as stop() writes them (for the page, and the tests).
    std::string lesson_text() const;
    std::string student_text() const;

  private:
    // A caption or a wait of the lesson: its line in the file and its time.
    struct Landmark {
        int line = 0;
        SimTime time = 0;
        bool wait = false;
    };
    std::string lesson_text_with(std::vector<Landmark>* landmarks) const;
    // An input whose wait is still to be chosen, with its candidates (their times set).
    struct Pending {
        std::size_t input = 0;  // in set_up_ then student_
        SimTime time = 0;
        std::vector<Step> candidates;
    };
    void close_input(SimTime now, const LcdFrame& after);
    bool lamp_flashing_at(SimTime t) const;
    bool lamp_steady_dark_at(SimTime t) const;
    void choose_waits();

    RunFiles& files_;
    bool making_ = false;
    bool unsaved_ = false;
    std::string path_;
    std::vector<Step> set_up_;    // given before the making started
    std::vector<Step> captions_;  // in time order, as the waits are
    std::vector<Step> waits_;
    std::vector<Step> student_;  // the instructor's inputs
    std::vector<Pending> pending_;
    std::vector<Step> lamp_waits_;
    // The lamp: whether lit, its last two changes, and what it did since the input still open.
    bool lamp_lit_ = false;
    std::optional<SimTime> lamp_change_;
    std::optional<SimTime> lamp_change_before_;
    bool flashing_before_input_ = false;
    int lamp_changes_since_input_ = 0;
    SimTime lamp_second_change_since_input_ = 0;
    // The input whose wait is still open: the LCD before it, and every change since, with its
    // time (the oldest dropped past a bound; the newest matter).
    std::optional<LcdFrame> before_;
    // The LCD before the last input and before the one ahead of it.
    std::optional<LcdFrame> before_input_;
    std::optional<LcdFrame> previous_before_;
    SimTime input_time_ = 0;
    std::vector<std::pair<SimTime, LcdFrame>> since_;  // a ring once full
    std::size_t oldest_ = 0;
};

}  // namespace kv20::session
