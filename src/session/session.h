// The simulated clock that plays a scenario: ticks every 0.1 s, splash frames of 0.03 s, steps
// that act once the instrument has settled. One engine for the headless runner and the window:
// the host calls it from its pump_messages, where the window's own handlers run, and decides only
// how long a stretch of simulated time takes in real time (nothing, or as long as the clock says).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/instrument.h"
#include "formats/check_report.h"
#include "formats/scenario.h"
#include "lcd_text/text_search.h"
#include "session/run_files.h"

namespace kv20::session {

// What a session drives: the window's inputs, and what its checks look at.
class SessionTarget {
  public:
    virtual ~SessionTarget() = default;

    // "ON": while the instrument is off this returns only when it is off again, as the window's
    // handler does; while it runs it abandons the running cycle, which then starts afresh.
    virtual void press_on() = 0;
    virtual void press_off() = 0;
    virtual void key(KeyEvent key) = 0;
    virtual void slide(std::uint32_t reading) = 0;
    virtual void set_calibrate(bool on) = 0;
    virtual void set_keyfast(bool on) = 0;
    virtual void tick() = 0;
    // The sensor reading the instrument is given now (where a ramp starts from).
    virtual std::uint32_t sensor_reading() const = 0;
    // From "ON" until that power cycle has ended.
    virtual bool powered() const = 0;

    // What the window shows: the last presented frame, the lamp, the last telemetry line.
    virtual const LcdFrame& shown_frame() const = 0;
    virtual bool lamp_is_lit() const = 0;
    virtual const std::string& latest_line() const = 0;
};

// Performs an input step on a target: the one place where an input's verb becomes an action.
void apply_input(SessionTarget& target, const Step& input);

// A step file ready to play: the steps and the pictures its expect-screen steps compare against.
struct Script {
    std::string name;    // the file as the user named it, for messages
    std::string folder;  // where screenshot files go
    std::vector<Step> steps;
    std::vector<LcdFrame> pictures;  // Step::picture indexes these
    // Inputs given as by hand at their times (a student's part in a lesson): a wait does not hold
    // them back, and they do not move when it ends. One timed "after LINE +D" is due D after the
    // lesson reaches its step on LINE (a say or a wait), so it follows the lesson's waits.
    std::vector<Step> by_hand;
    // A lesson tried again: how often each check (by its line) was tried in the runs before this
    // one, as (line, times) pairs, and how many times a step was tried again in all. A few pairs
    // at most: a list, not a map (the page's module carries no tree for it).
    std::vector<std::pair<int, int>> tried;
    int tries = 0;
};

// Steps waiting their turn, in time order: taken from the front, added at the back or in time
// order. A vector read from a moving front, emptied once read through (and its read part dropped
// when it grows long), so what has acted is not kept; far less code than a deque.
class StepQueue {
  public:
    StepQueue() = default;
    explicit StepQueue(std::vector<Step> steps) : steps_(std::move(steps)) {}
    bool empty() const { return head_ == steps_.size(); }
    Step& front() { return steps_[head_]; }
    const Step& front() const { return steps_[head_]; }
    void pop_front();
    // After every step of its time or earlier.
    void insert_in_time(Step step);
    // After every step of an earlier time, and of its time from its line of the file or before;
    // before those of its time from later lines (or given live, line 0).
    void insert_in_file_order(Step step);
    // The waiting step a step of time t would be inserted right after, or null when none.
    Step* last_until(SimTime t);
    // Drops the steps from first on.
    void erase_from(std::vector<Step>::iterator first) { steps_.erase(first, steps_.end()); }
    std::vector<Step>::iterator begin() {
        return steps_.begin() + static_cast<std::ptrdiff_t>(head_);
    }
    std::vector<Step>::iterator end() { return steps_.end(); }
    std::vector<Step>::const_iterator begin() const {
        return steps_.begin() + static_cast<std::ptrdiff_t>(head_);
    }
    std::vector<Step>::const_iterator end() const { return steps_.end(); }

  private:
    std::vector<Step>::iterator after(SimTime t);

    std::vector<Step> steps_;
    std::size_t head_ = 0;
};

class Session {
  public:
    // Screenshots are written through files, under names taken from the script's folder.
    Session(SessionTarget& target, RunFiles& files, Script script);

    // Told of every failed check as it happens (the window shows it in its status bar).
    std::function<void(const std::string& failure)> on_failure;
    // Told of every input and caption as it is given, with the time it is stamped with; the
    // session keeps none of them (the bench's history does).
    std::function<void(const Step& input)> on_input;
    // Told of every caption as a say step gives it (empty: the caption is cleared).
    std::function<void(const std::string& caption)> on_caption;
    // What the LCD shows in words ("Airspeed 90 mph", "MAIN MENU: FLIGHT LOG"), for a failure's
    // sentence to the student; the host that knows the instrument sets it.
    std::function<std::string()> screen_words;
    // Told of every hint as a wait shows it; the caption it stands in for comes back through
    // on_caption once the wait ends.
    std::function<void(const std::string& hint)> on_hint;
    // A student's file tried the step on view again (try-again): the host starts the next run.
    std::function<void()> on_try_again;
    // The caption on view: the text of the last say step given, or of the hint shown since.
    const std::string& caption() const { return caption_; }
    bool hint_on_view() const { return hint_on_; }
    // The lesson's own caption on view, whether or not a hint stands in for it.
    const std::string& lesson_caption() const { return hint_on_ ? caption_under_hint_ : caption_; }
    // The file gives captions: a lesson for a student, not a test of the instrument alone.
    bool is_lesson() const { return lesson_; }
    // When the caption on view was given (a hint standing in for it does not count), and how many
    // of the inputs given by hand came before it.
    SimTime caption_since() const { return caption_since_; }
    std::size_t inputs_before_caption() const { return inputs_before_caption_; }
    // The inputs given by hand in a lesson so far, in the order given: with the lesson's file
    // they make the run again, up to any moment (the run is deterministic).
    const std::vector<Step>& given_by_hand() const { return given_by_hand_; }
    // How many of the report's checks were done before the caption on view was given.
    std::size_t checks_before_caption() const { return checks_before_caption_; }
    // The student's steps not given yet, in time order; those timed from a lesson's line the
    // lesson has not reached keep that line.
    std::vector<Step> pending_by_hand() const;
    // The line of the wait holding the file now, 0 when none.
    int waiting_line() const { return waiting() ? queue_.front().line : 0; }
    // The counts of the checks tried before this run (see Script::tried).
    const std::vector<std::pair<int, int>>& tried() const { return script_.tried; }
    int tries() const { return script_.tries; }

    SimTime now() const { return now_; }
    // No step left to play: the instrument goes on under the user's hands (or the run ends).
    bool finished() const {
        return queue_.empty() && live_.empty() && !ramp_ && lamp_watches_.empty();
    }
    // A wait step holds the steps after it until the LCD shows what it waits for.
    bool waiting() const;
    const CheckReport& report() const { return report_; }

    // --- Called from the host's pump_messages. ---

    // A splash frame is on view. It takes SPLASH_FRAME_MS: a real-time host holds it until its
    // clock reaches splash_frame_end(), then calls end_splash_frame(), which moves the clock,
    // fires the ticks on the way and gives every step whose time has come: the splash cannot
    // settle, so they all land before the next frame (keys in the one-slot latch).
    SimTime splash_frame_end() const { return now_ + SPLASH_FRAME_MS; }
    void end_splash_frame();

    // A pass has ended. After a pass that changed the state the next one follows at once; after
    // one that changed nothing the instrument rests and step_due() says whether a step must be
    // given now (give_step(), then run passes again); if not, the clock may move on to
    // next_tick() with advance().
    void pass_ended(bool state_changed);

    // The instrument is off or has settled since the last thing given to it.
    bool at_rest() const { return !target_.powered() || resting_; }
    // At rest and a step's time has come.
    bool step_due() const;
    // At rest on a time the format can name, with nothing due: what the instrument shows now is
    // what a step of now() would see. A recording ends here.
    bool resting_on_tick() const { return at_rest() && now_ % TICK_MS == 0 && !step_due(); }
    // Gives the next step (an input, a check or a screenshot). Only when step_due().
    void give_step();
    SimTime next_tick() const { return (now_ / TICK_MS + 1) * TICK_MS; }
    // Moves the clock to the next tick and fires it. Only at rest with no step due.
    void advance();

    // The run is ending: from now on no step of the file or of the user's hand is given, so that
    // the clock can play on to a rest on a tick with nothing new; a ramp under way still goes on,
    // since a replay of the step that started it goes on too.
    void hold_new_steps() { held_ = true; }

    // The user takes the instrument over from a demonstration: the file's steps still to come
    // (and what waits or watches for them) are dropped, so the run is played; the instrument
    // stays as it is, under the user's hands.
    void take_over();

    // --- Called from the host's input handlers. ---

    // An input the user gives live. The format only names multiples of 0.1 s, so it is stamped
    // with the next such time not before now and acts where a step of that time would: at once if
    // the instrument rests at that very time, else at the next moment the clock allows (in the
    // splash, after the tick of its time). Returns whether it acted at once. A sensor reading that
    // finds the one given just before it still waiting for the same time takes its place: the
    // instrument could never have seen the earlier one, and a flood of readings (a link sending
    // far faster than the instrument passes) waits as one reading, not as a growing queue.
    bool live_input(Step input);

  private:
    // Where the next step comes from: a ramp's next setting, the file, or the user's hand. At one
    // time, in that order.
    enum class Source : std::uint8_t { none, ramp, file, live };
    struct Ramp {
        SimTime start = 0;
        SimTime end = 0;
        SimTime next = 0;    // time of the next setting
        bool speed = false;  // a ramp in speed (airspeed) or in raw readings (sensor)
        std::uint8_t unit = 0;
        std::uint32_t from = 0;
        std::uint32_t to = 0;
    };

    Source next_source(bool only_before_now) const;
    bool file_blocked() const;
    void give_from(Source source);
    void give_ramp_setting();
    void start_ramp(const Step& step);
    void look_for_wait();
    void show_due_hints(const Step& wait);
    void end_hints();
    void reach(const Step& lesson_step);
    void drop_beyond_longest_run();
    bool wait_met(const Step& wait) const;
    void give(const Step& step);
    void check(const Step& step);
    std::string check_failure(const Step& step) const;
    void pass(const Step& step, SimTime took = 0);
    // out_of_time: the step failed because the run reached its longest, not for what it checks.
    void fail(const Step& step, const std::string& what, SimTime took = 0,
              bool out_of_time = false);
    void watch_lamp();
    bool lamp_flashed_lately() const;
    bool lamp_steady_dark() const;
    std::string lamp_lately() const;
    std::string where(const Step& step) const;
    int attempts(int line) const;
    std::string for_student(const Step& step, SimTime took) const;

    SessionTarget& target_;
    RunFiles& files_;
    Script script_;
    StepQueue queue_;
    StepQueue live_;  // inputs given by hand: a wait does not hold them back
    // Inputs by hand timed from a line of the lesson, by that line and then in file order: each
    // joins live_ once the lesson reaches its line.
    std::vector<Step> after_lesson_;
    std::size_t after_next_ = 0;
    CheckReport report_;
    SimTime now_ = 0;
    bool resting_ = false;
    bool held_ = false;
    std::optional<Ramp> ramp_;
    std::string caption_;
    // The hints given for the next wait, by how long it must wait first; how many it has shown.
    std::vector<Step> hints_;
    std::size_t hints_shown_ = 0;
    std::vector<ShownHint> shown_;
    bool hint_on_ = false;
    bool lesson_ = false;
    SimTime caption_since_ = 0;
    std::size_t inputs_before_caption_ = 0;
    std::size_t checks_before_caption_ = 0;
    std::vector<Step> given_by_hand_;  // kept in a lesson only
    std::string caption_under_hint_;
    // The wait at the head of the file has looked at the LCD since it last changed.
    bool wait_looked_ = false;
    std::optional<LcdFrame> wait_seen_;  // the LCD as that wait last saw it

    // The lamp is looked at whenever the running instrument rests: what a step of that moment
    // would see. The last moment it was seen lit and seen dark tell whether it flashes.
    std::optional<SimTime> lamp_last_lit_;
    std::optional<SimTime> lamp_last_dark_;
    // The first of the dark rests since the lamp was last seen lit or the instrument off.
    std::optional<SimTime> lamp_dark_since_;
    // An "expect-lamp flashing" looks on for LAMP_FLASH_SPAN_MS, an "expect-lamp dark over S" for
    // S, while the steps after it go on.
    struct LampWatch {
        Step step;
        bool lit = false;
        bool dark = false;
    };
    std::vector<LampWatch> lamp_watches_;
    // What the LCD shows, read back for a failed text check's message.
    mutable LcdDescription described_;
};

// The run of a lesson again up to the moment a caption began, to try the step from there once
// more: the lesson's file, with the first `before` inputs given by hand (those given before the
// caption) at the times they were given. Played, it shows at that moment exactly what the first
// run showed then.
// The lesson again from the caption on view in the run left: the inputs given by hand before it
// (played quickly up to the caption's time), the student's steps still to come moved back by the
// time the student lost, and the checks of that step counted as tried once more.
Script try_again_script(const Script& lesson, const Session& left);
Script try_again_script(const Script& lesson, const std::vector<Step>& given_by_hand,
                        std::size_t before);

// How a run came out, in the words a student reads where the caption was: "Lesson passed: 14 of
// 14 checks" or "Lesson ended: 3 of 14 checks passed, first problem at step "Push the knob."";
// "Scenario" for a file with no caption.
// tried_again: the student tried a step again on the way ("Lesson passed after trying again").
std::string outcome_line(const CheckReport& report, bool lesson, bool tried_again = false);

// Which pixels differ between two frames, for a screen check's message.
struct FrameDifference {
    int count = 0;
    std::vector<std::pair<int, int>> first;  // (x, y) of the first few
};
FrameDifference frame_difference(const LcdFrame& expected, const LcdFrame& actual,
                                 std::size_t first_wanted = 5);
// The same within a region of the LCD only.
FrameDifference frame_difference(const LcdFrame& expected, const LcdFrame& actual,
                                 const Region& region, std::size_t first_wanted = 5);

}  // namespace kv20::session
