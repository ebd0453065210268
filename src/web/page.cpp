// The web page's host: a pacer that yields to the browser, the page as the bench's observer, and
// the few functions the page's script calls. Inputs from the page only queue steps and wake the
// run loop; every pass runs inside the loop, which sleeps in the browser's event loop between
// them (emscripten's asyncify unwinds it there and rewinds it when a timer or an input comes).
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/power.h"
#include "formats/picture.h"
#include "formats/scenario.h"
#include "lcd/frame.h"
#include "lcd_text/lcd_words.h"
#include "measure/sensor_reading.h"
#include "screens/screens.h"
#include "session/bench.h"
#include "session/live_airspeed.h"
#include "session/run.h"
#include "session/run_files.h"
#include "session/script_loader.h"

namespace kv20::web {
namespace {

using session::Bench;
using session::BenchObserver;
using session::CheckReport;
using session::Pacer;
using session::PowerState;
using session::Script;
using session::Step;

// clang-format off
EM_ASYNC_JS(void, js_wait, (double ms), {
    await new Promise(resolve => {
        const timer = ms >= 0 ? setTimeout(resolve, ms) : 0;
        Module.kv20Wake = () => { clearTimeout(timer); resolve(); };
    });
    Module.kv20Wake = null;
});
EM_JS(void, js_wake, (), { if (Module.kv20Wake) Module.kv20Wake(); });
EM_JS(void, js_frame, (const std::uint8_t* bytes), { Module.page.frame(HEAPU8.subarray(bytes, bytes + 912)); });
EM_JS(void, js_lamp, (int lit, double at_ms), { Module.page.lamp(lit, at_ms); });
EM_JS(void, js_line, (const char* line), { Module.page.line(UTF8ToString(line)); });
EM_JS(void, js_state, (int state), { Module.page.state(state); });
EM_JS(void, js_input, (int verb, int value, int scripted), { Module.page.input(verb, value, scripted); });
EM_JS(void, js_clock, (double rate, int paused, int recording, int lesson), { Module.page.clock(rate, paused, recording, lesson); });
EM_JS(void, js_check, (const char* text, const char* for_student), {
    Module.page.check(UTF8ToString(text), UTF8ToString(for_student));
});
EM_JS(void, js_caption, (const char* text), { Module.page.caption(UTF8ToString(text)); });
EM_JS(void, js_hint, (const char* text), { Module.page.hint(UTF8ToString(text)); });
EM_JS(void, js_done, (int passed, int failed, const char* outcome), {
    Module.page.done(passed, failed, UTF8ToString(outcome));
});
EM_JS(void, js_download, (const char* name, const char* text), { Module.page.download(UTF8ToString(name), UTF8ToString(text)); });
EM_JS(void, js_screenshot, (const char* name, const std::uint8_t* bytes),
      { Module.page.screenshot(UTF8ToString(name), HEAPU8.subarray(bytes, bytes + 912)); });
EM_JS(void, js_run, (int scenario), { Module.page.run(scenario); });
// clang-format on

// The browser's clock, and its event loop as the place to wait: the loop sleeps until the
// deadline or until the page gives an input, whichever comes first.
class BrowserPacer : public Pacer {
  public:
    Clock clock() const override { return Clock::real; }
    std::uint64_t real_ms() override { return static_cast<std::uint64_t>(emscripten_get_now()); }
    // The page's inputs arrive only while the loop sleeps; a loop that has not slept for a while
    // lets the page have a turn, so a run of busy passes never freezes it.
    void poll() override {
        const std::uint64_t now = real_ms();
        if (now - last_turn_ < LONGEST_TURN_MS) return;
        emscripten_sleep(0);
        last_turn_ = real_ms();
    }
    // A wait shorter than a frame of the screen lasts a frame: the page shows no more than that,
    // and the bench catches up on the ticks that came due meanwhile, so at x60 the loop wakes
    // about 60 times a second rather than 600 (an input still wakes it at once).
    void wait(std::uint64_t deadline_ms) override {
        const std::uint64_t now = real_ms();
        if (deadline_ms != NO_DEADLINE && deadline_ms <= now) return;
        const std::uint64_t ms =
            deadline_ms == NO_DEADLINE ? 0 : std::max(deadline_ms - now, SHORTEST_WAIT_MS);
        js_wait(deadline_ms == NO_DEADLINE ? -1.0 : static_cast<double>(ms));
        last_turn_ = real_ms();
    }

  private:
    static constexpr std::uint64_t LONGEST_TURN_MS = 50;
    static constexpr std::uint64_t SHORTEST_WAIT_MS = 16;
    std::uint64_t last_turn_ = 0;
};

// The name the page gives a lesson that came in a link.
constexpr std::string_view LINKED_LESSON = "linked-lesson.scenario";

// The run playing now, if any, and its bench (another one after a step tried again).
session::Run* playing = nullptr;
Bench* bench = nullptr;
// The live source's last reading given to this run.
session::NewReadings live_readings;

class PageView : public BenchObserver {
  public:
    void frame_changed(const LcdFrame& frame) override { js_frame(frame.bytes); }
    // With the simulated time of the change: whether the lamp flashes is a matter of that clock.
    void lamp_changed(bool lit) override {
        js_lamp(lit ? 1 : 0, bench != nullptr ? static_cast<double>(bench->now()) : 0.0);
    }
    void line_added(const std::string& line, const session::TelemetryRecord&) override {
        js_line(line.c_str());
    }
    void state_changed(PowerState state) override { js_state(static_cast<int>(state)); }
    // The page's controls follow what a scenario gives (the slider, the two switches). The
    // slider follows the readings themselves, since a ramp's step names only where it ends.
    void input_given(const Step& input) override {
        const bool sensor =
            input.verb == session::Verb::sensor || input.verb == session::Verb::airspeed;
        const bool scripted = input.line != 0;
        if (sensor) {
            hand_on_slider_ = !scripted;
            return;
        }
        const int value = input.verb == session::Verb::key ? input.key : input.on ? 1 : 0;
        js_input(static_cast<int>(input.verb), value, scripted ? 1 : 0);
    }
    // The page's own slider is where the hand left it already: moving it to an older reading
    // would drag it back under a hand still moving it.
    void sensor_set(std::uint32_t reading) override {
        if (std::exchange(hand_on_slider_, false)) return;
        js_input(static_cast<int>(session::Verb::sensor), static_cast<int>(reading), 1);
    }
    // The failed check is the report's last: its sentence for the student goes with it.
    void check_failed(const std::string& text) override {
        const auto& checks = bench->session().report().checks;
        js_check(text.c_str(), checks.empty() ? "" : checks.back().for_student.c_str());
    }
    void caption_changed(const std::string& text) override { js_caption(text.c_str()); }
    void hint_shown(const std::string& text) override { js_hint(text.c_str()); }
    void scenario_done(const CheckReport& r) override {
        js_done(r.passed, r.failed,
                session::outcome_line(r, bench->session().is_lesson(), r.tries > 0).c_str());
    }

  private:
    bool hand_on_slider_ = false;
};

// A text the page writes (a recording, its lines) is handed over whole, as a download, when it
// ends: the page has no file to write as it goes.
class PageText : public kv20::TextOutput {
  public:
    explicit PageText(std::string name) : name_(std::move(name)) {}
    kv20::Status write(std::string_view text) override {
        text_ += text;
        return {};
    }
    kv20::Status close() override {
        js_download(name_.c_str(), text_.c_str());
        return {};
    }

  private:
    std::string name_;
    std::string text_;
};

// The page's files: the ones picked with a scenario to read (by their names alone, since the
// browser gives no folders), and downloads for what a run writes. A screenshot's PNG is made by
// the page's script; a recording's end picture is a PBM made here.
class PageFiles : public session::RunFiles {
  public:
    kv20::Result<std::string> read(const std::string& name) override {
        if (const std::string* bytes = find(session::file_name(name))) return *bytes;
        // Whoever opened a link has no files to pick: only the lesson's author can send them.
        if (via_link) {
            return kv20::failure(
                "not sent with the link: a link carries a lesson's text alone; ask its author for "
                "the lesson's files, or for a lesson without pictures");
        }
        return kv20::failure("not picked with the scenario (pick it too)");
    }
    kv20::Status write(const std::string& name, const LcdFrame& frame) override {
        const std::string file = session::file_name(name);
        if (file.ends_with(".pbm")) {
            js_download(file.c_str(), session::frame_to_plain_pbm(frame).c_str());
        } else {
            js_screenshot(file.c_str(), frame.bytes);
        }
        return {};
    }
    kv20::Result<std::unique_ptr<kv20::TextOutput>> open_text(const std::string& name) override {
        return std::unique_ptr<kv20::TextOutput>(
            std::make_unique<PageText>(session::file_name(name)));
    }

    // A file picked again replaces the one picked before under its name.
    void pick(std::string name, std::string bytes) {
        if (std::string* held = find(name)) {
            *held = std::move(bytes);
        } else {
            picked_.emplace_back(std::move(name), std::move(bytes));
        }
    }

    bool via_link = false;  // the scenario loading came in a link

  private:
    // The picked files in a short list, not a map: a scenario picks a handful, and the page's
    // module then holds no map's code.
    std::string* find(const std::string& name) {
        for (auto& [file, bytes] : picked_) {
            if (file == name) return &bytes;
        }
        return nullptr;
    }

    std::vector<std::pair<std::string, std::string>> picked_;
};

BrowserPacer pacer;
PageView view;
PageFiles files;
std::optional<Script> next_script;
// The lesson playing, as its file gave it, to try a step again from; how far to play it quickly.
std::optional<Script> lesson_played;
session::SimTime next_quick_until = 0;
int next_pictures = 0;
std::string answer;

constexpr const char* RECORDING_NAME = "kv20-recording.scenario";
constexpr const char* LESSON_NAME = "kv20-lesson.scenario";

void tell_clock() {
    if (bench != nullptr)
        js_clock(bench->rate(), bench->paused() ? 1 : 0, bench->recording() ? 1 : 0,
                 bench->making_lesson() ? 1 : 0);
}

class ClockView : public BenchObserver {
    void clock_changed() override { tell_clock(); }
} clock_view;

}  // namespace
}  // namespace kv20::web

using namespace kv20;
using namespace kv20::web;

// What could not be done is listed where the page lists what went wrong.
static void say_problem(const kv20::Status& status) {
    if (!status) js_check(status.error().c_str(), "");
}

extern "C" {

// One input of the page, as the scenario verb and its value: the key code, the sensor reading,
// 1 or 0 for a switch.
EMSCRIPTEN_KEEPALIVE void kv20_give(int verb, int value) {
    if (bench == nullptr) return;
    const auto v = static_cast<std::uint32_t>(value);
    switch (static_cast<session::Verb>(verb)) {
        case session::Verb::on:
            bench->give(session::input_on(0));
            break;
        case session::Verb::off:
            bench->give(session::input_off(0));
            break;
        case session::Verb::key:
            bench->give(session::input_key(0, static_cast<KeyEvent>(v)));
            break;
        case session::Verb::sensor:
            bench->give(session::input_sensor(0, v > SENSOR_MAX ? SENSOR_MAX : v));
            break;
        case session::Verb::switch_calibrate:
            bench->give(session::input_calibrate(0, v != 0));
            break;
        case session::Verb::switch_keyfast:
            bench->give(session::input_keyfast(0, v != 0));
            break;
        default:
            return;
    }
    js_wake();
}

// A value of knots from FlightGear's web server, taken by the native links' own rule: its fault's
// words ("negative"), or nothing after a good value; only a new reading is given to the bench,
// and the slider follows it. fresh: the first value of a new connection.
EMSCRIPTEN_KEEPALIVE const char* kv20_live_knots(double knots, int fresh) {
    const session::LiveValue value = session::live_value(knots);
    if (value.fault != session::LiveFault::none) return session::live_fault_text(value.fault);
    if (fresh != 0) live_readings.forget();
    if (bench == nullptr || !live_readings.is_new(value.reading)) return "";
    bench->give(session::input_sensor(0, value.reading));
    js_input(static_cast<int>(session::Verb::sensor), static_cast<int>(value.reading), 1);
    js_wake();
    return "";
}

EMSCRIPTEN_KEEPALIVE void kv20_set_rate(double rate) {
    if (bench == nullptr || !(rate > 0)) return;
    bench->set_rate(rate);
    js_wake();
}

// "Try again": the lesson again from the start of the caption on view, the instrument exactly as
// it was then (the lesson replayed quickly with the inputs given before it). 0: no lesson step to
// try again.
EMSCRIPTEN_KEEPALIVE int kv20_try_again() {
    if (playing == nullptr || !playing->can_try_again()) return 0;
    playing->try_again();
    js_wake();
    return 1;
}

// Where the student is in the lesson, for the page to keep across a reload: the time the caption
// on view began, then the inputs given by hand before it, a step a line ("12.3 key push"). Empty
// when no lesson step is on view.
EMSCRIPTEN_KEEPALIVE const char* kv20_progress() {
    answer.clear();
    if (bench == nullptr || !lesson_played || bench->session().caption().empty()) {
        return answer.c_str();
    }
    const session::Session& s = bench->session();
    answer = session::format_time(s.caption_since()) + "\n";
    const auto& given = s.given_by_hand();
    for (std::size_t i = 0; i < s.inputs_before_caption() && i < given.size(); ++i) {
        answer += session::format_step(given[i]) + "\n";
    }
    return answer.c_str();
}

// The lesson loaded last, again from the progress kv20_progress() gave: played quickly to that
// caption with those inputs. Answers what is wrong with the progress, or nothing.
EMSCRIPTEN_KEEPALIVE const char* kv20_resume(const char* progress) {
    answer.clear();
    const std::string_view text(progress);
    const std::size_t first = text.find('\n');
    session::ParseResult inputs = session::parse_scenario(
        first == std::string_view::npos ? std::string_view() : text.substr(first + 1),
        session::ScenarioReader::Kind::student);
    session::SimTime from = 0;
    session::ParseResult time = session::parse_scenario(std::string(text.substr(0, first)) + " on",
                                                        session::ScenarioReader::Kind::student);
    if (!time.error && time.steps.size() == 1) from = time.steps[0].time;
    const bool inputs_only = std::all_of(inputs.steps.begin(), inputs.steps.end(),
                                         [](const Step& s) { return s.is_input(); });
    if (!lesson_played || inputs.error || !inputs_only || from == 0) {
        answer = "the progress kept for this lesson cannot be read";
        return answer.c_str();
    }
    next_script = session::try_again_script(*lesson_played, inputs.steps, inputs.steps.size());
    next_quick_until = from;
    if (bench != nullptr) bench->close();
    js_wake();
    return answer.c_str();
}

// The user takes over from a demonstration: the instrument stays as it is, the file stops.
EMSCRIPTEN_KEEPALIVE void kv20_take_over() {
    if (bench != nullptr) bench->take_over();
}

EMSCRIPTEN_KEEPALIVE void kv20_toggle_pause() {
    if (bench == nullptr) return;
    bench->toggle_pause();
    js_wake();
}

// Starts or stops recording, as the window's Ctrl+R does: every input since the run began, and
// at the end the last line and the LCD's picture to check, downloaded as two files.
EMSCRIPTEN_KEEPALIVE void kv20_record(int on) {
    if (bench == nullptr) return;
    if (on != 0) {
        say_problem(bench->start_recording(RECORDING_NAME));
    } else {
        bench->stop_recording();
    }
    js_wake();
}

// Starts or ends a lesson made by doing it; when it ends, the lesson and its student file are
// downloaded.
EMSCRIPTEN_KEEPALIVE void kv20_lesson(int on) {
    if (bench == nullptr) return;
    if (on != 0) {
        say_problem(bench->start_lesson(LESSON_NAME));
    } else {
        say_problem(bench->stop_lesson());
    }
    js_wake();
}

// A caption the instructor typed while making a lesson.
EMSCRIPTEN_KEEPALIVE void kv20_lesson_caption(const char* text) {
    if (bench == nullptr) return;
    bench->lesson_caption(text);
    js_wake();
}

EMSCRIPTEN_KEEPALIVE int kv20_recording() {
    return bench != nullptr && bench->recording() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* kv20_frame() {
    static const LcdFrame blank{};
    return bench != nullptr ? bench->shown_frame().bytes : blank.bytes;
}

// The LCD in words, for a screen reader: what the screen shown says (the page asks once per
// frame of its own, after the LCD changed).
EMSCRIPTEN_KEEPALIVE const char* kv20_lcd_words() {
    static const Instrument off{};
    answer = bench != nullptr ? session::lcd_words(bench->instrument(), bench->shown_frame())
                              : session::lcd_words(off, off.frame);
    return answer.c_str();
}

// The time of one pass of the main flight screen (clear, then draw), in microseconds, averaged
// over n passes: the page's figure to set beside the native kv20_pass_time.
EMSCRIPTEN_KEEPALIVE double kv20_pass_us(int n) {
    Instrument in{};
    power_up_reset(in);
    in.current_screen = screen_main;
    const double start = emscripten_get_now();
    for (int i = 0; i < n; ++i) {
        lcd_clear(in.frame);
        in.current_screen(in);
    }
    return (emscripten_get_now() - start) * 1000.0 / (n > 0 ? n : 1);
}

// What the instrument shows for a reading, and the reading for a speed (-1: beyond full scale).
EMSCRIPTEN_KEEPALIVE int kv20_settled_speed(int reading, int unit) {
    return static_cast<int>(
        settled_speed(static_cast<std::uint32_t>(reading), static_cast<std::uint8_t>(unit)));
}
EMSCRIPTEN_KEEPALIVE int kv20_sensor_for(int speed, int unit) {
    const SensorChoice c =
        sensor_reading_for(static_cast<std::uint32_t>(speed), static_cast<std::uint8_t>(unit));
    return c.reachable ? static_cast<int>(c.reading) : -1;
}

// A file picked with a scenario: a picture (the page turns a PNG screenshot into PBM), or the
// scenario itself, as the bytes the file holds.
EMSCRIPTEN_KEEPALIVE void kv20_pick(const char* name, const char* bytes, int size) {
    files.pick(session::file_name(name), std::string(bytes, static_cast<std::size_t>(size)));
}

// Loads the picked scenario named name as every host does; on success the run starts afresh
// with it and the answer is empty, else it says what is wrong as "FILE:LINE: what".
EMSCRIPTEN_KEEPALIVE const char* kv20_play(const char* name) {
    files.via_link = session::file_name(name) == LINKED_LESSON;
    auto script = session::load_script(session::file_name(name), files);
    if (!script) {
        answer = script.error();
        return answer.c_str();
    }
    next_pictures = static_cast<int>(script->pictures.size());
    lesson_played.reset();
    if (session::gives_captions(script->steps)) lesson_played = *script;
    next_script = std::move(*script);
    if (bench != nullptr) bench->close();
    js_wake();
    answer.clear();
    return answer.c_str();
}

// How many pictures the scenario played last compares against: one that has any cannot be
// handed over as its text alone.
EMSCRIPTEN_KEEPALIVE int kv20_pictures() {
    return next_pictures;
}

// Every check of the scenario so far, passed or not, a line each: "LINE\tVERDICT\tVERB\tWHAT",
// VERDICT 1 or 0, WHAT empty for a check that passed.
EMSCRIPTEN_KEEPALIVE const char* kv20_checks() {
    answer.clear();
    if (bench == nullptr) return answer.c_str();
    for (const session::CheckResult& c : bench->session().report().checks) {
        answer += std::to_string(c.line);
        answer += c.passed ? "\t1\t" : "\t0\t";
        answer += std::to_string(c.attempts);
        answer += '\t';
        answer += session::verb_name(c.verb);
        answer += '\t';
        answer += c.message;
        answer += '\n';
    }
    return answer.c_str();
}

// The numbers the page gives its inputs by, as the module reads them: "NAME=N" pairs, the verbs,
// then the keys with a "key-" before their names, then the units with "unit-".
EMSCRIPTEN_KEEPALIVE const char* kv20_codes() {
    using session::Verb;
    struct Code {
        const char* name;
        int value;
    };
    static constexpr Code codes[] = {
        {"on", static_cast<int>(Verb::on)},
        {"off", static_cast<int>(Verb::off)},
        {"key", static_cast<int>(Verb::key)},
        {"calibrate", static_cast<int>(Verb::switch_calibrate)},
        {"keyfast", static_cast<int>(Verb::switch_keyfast)},
        {"sensor", static_cast<int>(Verb::sensor)},
        {"airspeed", static_cast<int>(Verb::airspeed)},
        {"key-push", KEY_PUSH},
        {"key-cw", KEY_CW},
        {"key-ccw", KEY_CCW},
        {"key-f1", KEY_F1},
        {"key-f2", KEY_F2},
        {"unit-mph", UNIT_MPH},
        {"unit-kmh", UNIT_KMH},
        {"unit-kt", UNIT_KNOTS},
    };
    answer.clear();
    for (const Code& c : codes) {
        answer += c.name;
        answer += '=';
        answer += std::to_string(c.value);
        answer += ' ';
    }
    return answer.c_str();
}

}  // extern "C"

// A bench that takes over when a step is tried again has been played quickly to the caption's
// start without a word to the page: the page starts over as for a run and is shown what the bench
// shows then, and the checks that failed before.
static void show_bench(Bench& next) {
    next.add_observer(&view);
    next.add_observer(&clock_view);
    bench = &next;
    js_run(1);
    js_frame(next.shown_frame().bytes);
    view.lamp_changed(next.lamp_is_lit());
    js_state(static_cast<int>(next.state()));
    js_input(static_cast<int>(session::Verb::sensor), static_cast<int>(next.sensor_reading()), 1);
    js_input(static_cast<int>(session::Verb::switch_calibrate), next.calibrate() ? 1 : 0, 1);
    js_input(static_cast<int>(session::Verb::switch_keyfast), next.keyfast() ? 1 : 0, 1);
    const session::CheckReport& report = next.session().report();
    std::size_t failure = 0;
    for (const session::CheckResult& c : report.checks) {
        if (c.passed || failure >= report.failures.size()) continue;
        js_check(report.failures[failure++].c_str(), c.for_student.c_str());
    }
    const session::Session& s = next.session();
    if (s.hint_on_view()) {
        js_hint(s.caption().c_str());
    } else {
        js_caption(s.caption().c_str());
    }
    tell_clock();
}

// Each run starts with the instrument off and the clock at zero; opening a scenario ends the run
// and starts one that plays it.
int main() {
    double rate = 1.0;
    for (;;) {
        Script script = next_script ? std::move(*next_script) : Script{};
        next_script.reset();
        const bool scenario = !script.name.empty();
        session::RunPlan plan;
        plan.rate = rate;
        session::Run run(pacer, files, std::move(script), plan);
        say_problem(run.set_up());
        run.bench().add_observer(&view);
        run.bench().add_observer(&clock_view);
        run.on_bench = show_bench;
        playing = &run;
        bench = &run.bench();
        live_readings.forget();
        if (next_quick_until != 0) bench->play_quickly_until(std::exchange(next_quick_until, 0));
        js_run(scenario ? 1 : 0);
        tell_clock();
        run.play();
        rate = run.bench().rate();
        bench = nullptr;
        playing = nullptr;
        // A recording under way ends with the run, and is handed over as it stands; what did not
        // reach it whole is said.
        say_problem(run.finish());
    }
}
