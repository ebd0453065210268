#include "session/session.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "measure/sensor_reading.h"
#include "session/text_search.h"

namespace kv20::session {

namespace {

SimTime tick_at_or_after(SimTime t) {
    return (t + TICK_MS - 1) / TICK_MS * TICK_MS;
}

std::string seconds_text(SimTime ms) {
    return format_time(ms) + " s";
}

}  // namespace

Session::Session(SessionTarget& target, Script script)
    : target_(target),
      script_(std::move(script)),
      queue_(script_.steps.begin(), script_.steps.end()),
      live_(script_.by_hand.begin(), script_.by_hand.end()) {}

void Session::end_splash_frame() {
    const SimTime end = splash_frame_end();
    while (next_tick() <= end) {
        now_ = next_tick();
        target_.tick();
    }
    now_ = end;
    resting_ = false;
    wait_looked_ = false;
    // A step of time T waits for the tick of T; a frame that ends on T has only just fired it.
    for (Source s = next_source(true); s != Source::none; s = next_source(true)) give_from(s);
}

void Session::pass_ended(bool state_changed) {
    resting_ = !state_changed;
    if (state_changed) wait_looked_ = false;
}

bool Session::step_due() const {
    return at_rest() && next_source(false) != Source::none;
}

bool Session::waiting() const {
    return !queue_.empty() && queue_.front().is_wait() && queue_.front().time <= now_;
}

void Session::give_step() {
    give_from(next_source(false));
}

void Session::advance() {
    now_ = next_tick();
    wait_looked_ = false;
    target_.tick();
}

bool Session::live_input(Step input) {
    input.time = tick_at_or_after(now_);
    input.line = 0;
    const auto later = std::upper_bound(live_.begin(), live_.end(), input.time,
                                        [](SimTime t, const Step& s) { return t < s.time; });
    live_.insert(later, std::move(input));
    if (!step_due()) return false;
    give_step();
    return true;
}

// A wait that has looked at this very LCD holds the file until something changes or its time is
// up; the ramp and the user's hand go on meanwhile.
bool Session::file_blocked() const {
    if (queue_.empty() || !queue_.front().is_wait() || !wait_looked_) return false;
    const Step& wait = queue_.front();
    return now_ < wait.time + wait.within;
}

Session::Source Session::next_source(bool only_before_now) const {
    Source best = Source::none;
    SimTime best_time = 0;
    const auto consider = [&](Source source, SimTime t) {
        const bool due = only_before_now ? t < now_ : t <= now_;
        if (due && (best == Source::none || t < best_time)) {
            best = source;
            best_time = t;
        }
    };
    if (ramp_) consider(Source::ramp, ramp_->next);
    if (!queue_.empty() && !file_blocked()) consider(Source::file, queue_.front().time);
    if (!live_.empty()) consider(Source::live, live_.front().time);
    return best;
}

void Session::give_from(Source source) {
    switch (source) {
        case Source::none:
            return;
        case Source::ramp:
            return give_ramp_setting();
        case Source::file:
            if (queue_.front().is_wait()) return look_for_wait();
            break;
        case Source::live:
            break;
    }
    std::deque<Step>& from = source == Source::file ? queue_ : live_;
    const Step step = std::move(from.front());
    from.pop_front();
    give(step);
}

// --- Ramps: the sensor set every 0.1 s on a straight line, in speed or in raw readings. ---

void Session::start_ramp(const Step& step) {
    Ramp r;
    r.start = step.time;
    r.end = step.time + step.over;
    r.next = step.time + TICK_MS;
    r.speed = step.verb == Verb::airspeed;
    r.unit = instrument_unit(step.unit);
    // A ramp in speed starts from the speed the present reading settles to in its unit.
    r.from = r.speed ? settled_speed(target_.sensor_reading(), r.unit) : target_.sensor_reading();
    r.to = r.speed ? step.speed : step.reading;
    ramp_ = r;
}

void Session::give_ramp_setting() {
    const Ramp& r = *ramp_;
    const double part =
        static_cast<double>(r.next - r.start) / static_cast<double>(r.end - r.start);
    const double value = static_cast<double>(r.from) +
                         (static_cast<double>(r.to) - static_cast<double>(r.from)) * part;
    const auto point = static_cast<std::uint32_t>(std::lround(value));
    const std::uint32_t reading =
        r.speed ? sensor_reading_for(point, r.unit).reading : std::min(point, SENSOR_MAX);
    if (r.next >= r.end) {
        ramp_.reset();
    } else {
        ramp_->next += TICK_MS;
    }
    if (reading == target_.sensor_reading()) return;
    if (target_.powered()) resting_ = false;
    target_.slide(reading);
}

// --- Waits: the file stands still until the LCD shows it, then goes on as late as it waited. ---

void Session::look_for_wait() {
    const Step wait = queue_.front();
    wait_looked_ = true;
    const bool late = now_ >= wait.time + wait.within;
    // The clock moves on every tick, the LCD far less often: what it has not met it cannot meet.
    if (!late && wait_seen_ && *wait_seen_ == target_.shown_frame()) return;
    wait_seen_ = target_.shown_frame();
    // Only the search, while waiting: what the screen shows instead is told only if it comes late.
    const bool met = wait.verb == Verb::wait_text ? lcd_shows_text(target_.shown_frame(), wait.text)
                                                  : check_failure(wait).empty();
    if (!met && !late) return;
    queue_.pop_front();
    wait_looked_ = false;
    wait_seen_.reset();
    const SimTime waited = met ? tick_at_or_after(now_) - wait.time : wait.within;
    for (Step& later : queue_) later.time += waited;
    if (met) return pass(wait);
    fail(wait, "waited " + seconds_text(wait.within) + " in vain: " + check_failure(wait));
}

void Session::give(const Step& step) {
    if (step.is_input()) {
        // Anything given to a running instrument must be followed by passes before the next step.
        if (target_.powered()) resting_ = false;
    }
    if (step.is_recorded()) {
        inputs_.push_back(step);
        if (on_input) on_input(step);
    }
    switch (step.verb) {
        case Verb::sensor:
        case Verb::airspeed:
            // A new setting of the sensor ends the ramp under way.
            ramp_.reset();
            if (step.over > 0) {
                start_ramp(step);
            } else {
                apply_input(target_, step);
            }
            break;
        case Verb::say:
            caption_ = step.text;
            if (on_caption) on_caption(caption_);
            break;
        case Verb::on:
        case Verb::off:
        case Verb::key:
        case Verb::switch_calibrate:
        case Verb::switch_keyfast:
            apply_input(target_, step);
            break;
        case Verb::expect_line:
        case Verb::expect_lamp:
        case Verb::expect_screen:
        case Verb::expect_text:
        case Verb::wait_text:
        case Verb::wait_screen:
            check(step);
            break;
        case Verb::screenshot: {
            const std::string path = script_.folder.empty() || step.text.starts_with('/')
                                         ? step.text
                                         : script_.folder + "/" + step.text;
            const std::string error =
                write_picture ? write_picture(path, target_.shown_frame()) : "no picture writer";
            if (!error.empty()) {
                report_.screenshot_failed = true;
                fail(step, "cannot write " + step.text + ": " + error);
            }
            break;
        }
        default:
            break;
    }
}

void Session::check(const Step& step) {
    const std::string failure = check_failure(step);
    if (failure.empty()) return pass(step);
    fail(step, failure);
}

// What is wrong with the check now; empty when it holds.
std::string Session::check_failure(const Step& step) const {
    switch (step.verb) {
        case Verb::expect_line: {
            const std::string& line = target_.latest_line();
            if (collapse_blanks(line) == step.text) return {};
            return "expected line \"" + step.text + "\", got " +
                   (line.empty() ? std::string("no line yet") : "\"" + line + "\"");
        }
        case Verb::expect_lamp:
            if (target_.lamp_is_lit() == step.on) return {};
            return std::string("expected the lamp ") + (step.on ? "lit" : "dark") + ", got " +
                   (target_.lamp_is_lit() ? "lit" : "dark");
        case Verb::expect_screen:
        case Verb::wait_screen: {
            const LcdFrame& expected = script_.pictures.at(static_cast<std::size_t>(step.picture));
            const FrameDifference d =
                frame_difference(expected, target_.shown_frame(), step.region);
            if (d.count == 0) return {};
            std::string what = "expected the screen of " + step.text;
            if (!step.region.whole()) {
                what += " in " + std::to_string(step.region.x) + " " +
                        std::to_string(step.region.y) + " " + std::to_string(step.region.width) +
                        " " + std::to_string(step.region.height);
            }
            what += ", got " + std::to_string(d.count) + " pixel" + (d.count == 1 ? "" : "s") +
                    " differing, first at";
            for (const auto& [x, y] : d.first)
                what += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
            return what;
        }
        case Verb::expect_text:
        case Verb::wait_text:
            if (lcd_shows_text(target_.shown_frame(), step.text)) return {};
            return "expected the text \"" + step.text +
                   "\" somewhere on the LCD (all of it searched, in the three fonts, plain and "
                   "inverted); " +
                   described_.of(target_.shown_frame());
        default:
            return {};
    }
}

void Session::pass(const Step& step) {
    ++report_.passed;
    report_.checks.push_back({step.line, step.verb, true, {}});
}

void Session::fail(const Step& step, const std::string& what) {
    if (step.is_check()) ++report_.failed;
    // A screenshot that could not be written fails the run, so a report lists it among the checks.
    report_.checks.push_back({step.line, step.verb, false, what});
    const std::string line = where(step) + what;
    report_.failures.push_back(line);
    if (on_failure) on_failure(line);
}

std::string Session::where(const Step& step) const {
    return script_.name + ":" + std::to_string(step.line) + ": ";
}

void apply_input(SessionTarget& target, const Step& input) {
    switch (input.verb) {
        case Verb::on:
            target.press_on();
            break;
        case Verb::off:
            target.press_off();
            break;
        case Verb::key:
            target.key(input.key);
            break;
        case Verb::switch_calibrate:
            target.set_calibrate(input.on);
            break;
        case Verb::switch_keyfast:
            target.set_keyfast(input.on);
            break;
        case Verb::sensor:
        case Verb::airspeed:
            target.slide(input.reading);
            break;
        default:
            break;
    }
}

FrameDifference frame_difference(const LcdFrame& expected, const LcdFrame& actual,
                                 std::size_t first_wanted) {
    return frame_difference(expected, actual, Region{}, first_wanted);
}

FrameDifference frame_difference(const LcdFrame& expected, const LcdFrame& actual,
                                 const Region& region, std::size_t first_wanted) {
    FrameDifference d;
    for (int y = region.y; y < region.y + region.height; ++y) {
        for (int x = region.x; x < region.x + region.width; ++x) {
            const auto px = static_cast<std::uint8_t>(x);
            const auto py = static_cast<std::uint8_t>(y);
            if (lcd_test(expected, px, py) == lcd_test(actual, px, py)) continue;
            ++d.count;
            if (d.first.size() < first_wanted) d.first.emplace_back(x, y);
        }
    }
    return d;
}

}  // namespace kv20::session
