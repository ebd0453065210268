#include "session/session.h"

#include <algorithm>
#include <utility>

namespace kv20::session {

Session::Session(SessionTarget& target, Script script)
    : target_(target),
      script_(std::move(script)),
      queue_(script_.steps.begin(), script_.steps.end()) {}

void Session::end_splash_frame() {
    const SimTime end = splash_frame_end();
    while (next_tick() <= end) {
        now_ = next_tick();
        target_.tick();
    }
    now_ = end;
    resting_ = false;
    // A step of time T waits for the tick of T; a frame that ends on T has only just fired it.
    while (!queue_.empty() && queue_.front().time < now_) {
        const Step step = std::move(queue_.front());
        queue_.pop_front();
        give(step);
    }
}

void Session::pass_ended(bool state_changed) {
    resting_ = !state_changed;
}

bool Session::step_due() const {
    return at_rest() && !queue_.empty() && queue_.front().time <= now_;
}

void Session::give_step() {
    const Step step = std::move(queue_.front());
    queue_.pop_front();
    give(step);
}

void Session::advance() {
    now_ = next_tick();
    target_.tick();
}

bool Session::live_input(Step input) {
    input.time = (now_ + TICK_MS - 1) / TICK_MS * TICK_MS;
    input.line = 0;
    const auto later = std::upper_bound(queue_.begin(), queue_.end(), input.time,
                                        [](SimTime t, const Step& s) { return t < s.time; });
    queue_.insert(later, std::move(input));
    if (!step_due()) return false;
    give_step();
    return true;
}

void Session::give(const Step& step) {
    if (step.is_input()) {
        // Anything given to a running instrument must be followed by passes before the next step.
        if (target_.powered()) resting_ = false;
        inputs_.push_back(step);
        if (on_input) on_input(step);
        apply_input(target_, step);
        return;
    }
    switch (step.verb) {
        case Verb::expect_line:
        case Verb::expect_lamp:
        case Verb::expect_screen:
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
    switch (step.verb) {
        case Verb::expect_line:
            if (target_.latest_line() == step.text) break;
            return fail(step,
                        "expected line \"" + step.text + "\", got " +
                            (target_.latest_line().empty() ? std::string("no line yet")
                                                           : "\"" + target_.latest_line() + "\""));
        case Verb::expect_lamp:
            if (target_.lamp_is_lit() == step.on) break;
            return fail(step, std::string("expected the lamp ") + (step.on ? "lit" : "dark") +
                                  ", got " + (target_.lamp_is_lit() ? "lit" : "dark"));
        case Verb::expect_screen: {
            const LcdFrame& expected = script_.pictures.at(static_cast<std::size_t>(step.picture));
            const FrameDifference d = frame_difference(expected, target_.shown_frame());
            if (d.count == 0) break;
            std::string what = "expected the screen of " + step.text + ", got " +
                               std::to_string(d.count) + " pixel" + (d.count == 1 ? "" : "s") +
                               " differing, first at";
            for (const auto& [x, y] : d.first)
                what += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
            return fail(step, what);
        }
        default:
            return;
    }
    ++report_.passed;
}

void Session::fail(const Step& step, const std::string& what) {
    if (step.is_check()) ++report_.failed;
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
    FrameDifference d;
    for (int y = 0; y < LCD_HEIGHT; ++y) {
        for (int x = 0; x < LCD_WIDTH; ++x) {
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
