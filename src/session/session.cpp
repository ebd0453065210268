#include "session/session.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "lcd_text/text_search.h"
#include "measure/sensor_reading.h"

namespace kv20::session {

namespace {

std::string seconds_text(SimTime ms) {
    return format_time(ms) + " s";
}

// How long a lamp watch looks: a flash's two phases, or the time the lamp is to stay dark.
SimTime watch_span(const Step& watch) {
    return watch.lamp == LampState::flashing ? LAMP_FLASH_SPAN_MS : watch.over;
}

std::string place_text(const Step& step) {
    return std::to_string(step.region().x) + "," + std::to_string(step.region().y);
}

std::string shown_text(const ShownText& t) {
    return "\"" + t.text + "\" (" + t.style + " at " + std::to_string(t.x) + "," +
           std::to_string(t.y) + ")";
}

// What a placed text check found at its place instead, and where else the text is.
std::string shown_at_place(const LcdFrame& frame, const Step& step, TextLook look) {
    const int x = step.region().x;
    const int y = step.region().y;
    std::string s;
    if (const auto piece = find_text_at(frame, step.text(), x, y, look, TextEnds::within)) {
        s = "it is drawn there (" + std::string(piece->style) +
            "), but as a piece of a longer "
            "text; ";
    }
    const std::vector<ShownText> there = texts_at(frame, x, y);
    if (there.empty()) s += "no text covers " + place_text(step);
    for (std::size_t i = 0; i < there.size(); ++i)
        s += (i == 0 ? "there it shows " : ", ") + shown_text(there[i]);
    const auto elsewhere = find_text_on_lcd(frame, step.text(), look);
    if (elsewhere && (elsewhere->x != x || elsewhere->y != y)) {
        s += "; the text is drawn at " + std::to_string(elsewhere->x) + "," +
             std::to_string(elsewhere->y) + " (" + elsewhere->style + ")";
    }
    return s;
}

bool shows_at_place(const LcdFrame& frame, const Step& step, TextLook look) {
    return find_text_at(frame, step.text(), step.region().x, step.region().y, look).has_value();
}

}  // namespace

Session::Session(SessionTarget& target, RunFiles& files, Script script)
    : target_(target), files_(files), script_(std::move(script)), queue_(std::move(script_.steps)) {
    std::vector<Step> by_hand;
    for (Step& step : script_.by_hand)
        (step.anchor() == 0 ? by_hand : after_lesson_).push_back(std::move(step));
    script_.by_hand.clear();
    live_ = StepQueue(std::move(by_hand));
    report_.tries = script_.tries;
    lesson_ = gives_captions(std::span<const Step>(
        std::to_address(queue_.begin()), static_cast<std::size_t>(queue_.end() - queue_.begin())));
    // By the lesson's line they count from, each line's in file order: a counting sort, linear
    // however long a student's file is. A line beyond the lesson's last is never reached.
    std::size_t last = 0;
    for (const Step& step : queue_) last = std::max(last, static_cast<std::size_t>(step.line));
    const auto bucket = [last](const Step& step) {
        return std::min(static_cast<std::size_t>(step.anchor()), last + 1);
    };
    std::vector<std::size_t> from(last + 3, 0);
    for (const Step& step : after_lesson_) ++from[bucket(step) + 1];
    for (std::size_t line = 1; line < from.size(); ++line) from[line] += from[line - 1];
    std::vector<Step> sorted(after_lesson_.size());
    for (Step& step : after_lesson_) sorted[from[bucket(step)]++] = std::move(step);
    after_lesson_ = std::move(sorted);
}

void StepQueue::pop_front() {
    ++head_;
    constexpr std::size_t READ_KEPT = 256;
    if (head_ == steps_.size()) {
        steps_.clear();
        head_ = 0;
    } else if (head_ >= READ_KEPT && head_ * 2 >= steps_.size()) {
        steps_.erase(steps_.begin(), begin());
        head_ = 0;
    }
}

// The waiting steps are in time order: the first one later than t.
std::vector<Step>::iterator StepQueue::after(SimTime t) {
    return std::upper_bound(begin(), end(), t,
                            [](SimTime at, const Step& s) { return at < s.time; });
}

Step* StepQueue::last_until(SimTime t) {
    const auto later = after(t);
    return later == begin() ? nullptr : &*(later - 1);
}

void StepQueue::insert_in_time(Step step) {
    const auto later = after(step.time);
    steps_.insert(later, std::move(step));
}

void StepQueue::insert_in_file_order(Step step) {
    auto at = std::lower_bound(begin(), end(), step.time,
                               [](const Step& s, SimTime t) { return s.time < t; });
    while (at != end() && at->time == step.time && at->line != 0 && at->line <= step.line) ++at;
    steps_.insert(at, std::move(step));
}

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
    const bool was_finished = finished();
    watch_lamp();
    // The last watch has just ended: a run that stops when played stops on this tick, not the
    // next (which, at the longest run, would be beyond it).
    if (!was_finished && finished()) return;
    now_ = next_tick();
    wait_looked_ = false;
    target_.tick();
}

void Session::take_over() {
    queue_.erase_from(queue_.begin());
    ramp_.reset();
    lamp_watches_.clear();
    after_lesson_.clear();
    after_next_ = 0;
    hints_.clear();
    hints_shown_ = 0;
    wait_looked_ = false;
    wait_seen_.reset();
}

bool Session::live_input(Step input) {
    input.time = tick_at_or_after(now_);
    input.line = 0;
    const auto set_at_once = [](const Step& s) { return s.verb == Verb::sensor && s.over == 0; };
    if (Step* last = live_.last_until(input.time); last != nullptr && last->line == 0 &&
                                                   last->time == input.time && set_at_once(input) &&
                                                   set_at_once(*last)) {
        last->reading = input.reading;
    } else {
        live_.insert_in_time(std::move(input));
    }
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
    if (held_) return best;
    if (!queue_.empty() && !file_blocked()) consider(Source::file, queue_.front().time);
    if (!live_.empty()) consider(Source::live, live_.front().time);
    return best;
}

void Session::give_from(Source source) {
    watch_lamp();
    switch (source) {
        case Source::none:
            return;
        case Source::ramp:
            return give_ramp_setting();
        case Source::file:
            reach(queue_.front());
            if (queue_.front().is_wait()) return look_for_wait();
            break;
        case Source::live:
            break;
    }
    StepQueue& from = source == Source::file ? queue_ : live_;
    const Step step = std::move(from.front());
    from.pop_front();
    if (source == Source::live && lesson_) given_by_hand_.push_back(step);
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
    // A ramp that would reach beyond the longest run ends there.
    if (r.next >= r.end || r.next >= MAX_TIME_MS) {
        ramp_.reset();
    } else {
        ramp_->next += TICK_MS;
    }
    if (reading == target_.sensor_reading()) return;
    if (target_.powered()) resting_ = false;
    target_.slide(reading);
}

// The lesson has reached a step: a caption shows, or a wait begins to look. The student's inputs
// timed from its line are due from its time on, which the waits before it have moved.
void Session::reach(const Step& lesson_step) {
    if (lesson_step.verb != Verb::say && !lesson_step.is_wait()) return;
    while (after_next_ < after_lesson_.size() &&
           after_lesson_[after_next_].anchor() <= lesson_step.line) {
        Step step = std::move(after_lesson_[after_next_++]);
        // A line the lesson passed without a say or a wait there was refused before the run.
        if (step.anchor() < lesson_step.line) continue;
        step.time = std::min(lesson_step.time + step.time, MAX_TIME_MS);
        step.set_anchor(0);
        live_.insert_in_file_order(std::move(step));
    }
    if (after_next_ == after_lesson_.size()) {
        after_lesson_.clear();
        after_next_ = 0;
    }
}

// --- Waits: the file stands still until the LCD shows it, then goes on as late as it waited. ---

void Session::look_for_wait() {
    const Step wait = queue_.front();
    wait_looked_ = true;
    // No wait outlasts the longest run, however late the waits before it made it start.
    const bool cut_short = wait.time + wait.within > MAX_TIME_MS;
    const bool late = now_ >= std::min(wait.time + wait.within, MAX_TIME_MS);
    // The clock moves on every tick, the LCD far less often: what it has not met it cannot meet.
    // The lamp changes without the LCD.
    if (wait.verb != Verb::wait_lamp) {
        if (!late && wait_seen_ && *wait_seen_ == target_.shown_frame()) {
            show_due_hints(wait);
            return;
        }
        wait_seen_ = target_.shown_frame();
    }
    const bool met = wait_met(wait);
    if (!met && !late) {
        show_due_hints(wait);
        return;
    }
    queue_.pop_front();
    wait_looked_ = false;
    wait_seen_.reset();
    const SimTime waited = met ? tick_at_or_after(now_) - wait.time : now_ - wait.time;
    for (Step& later : queue_) later.time += waited;
    if (met) {
        pass(wait, waited);
    } else if (cut_short) {
        fail(wait,
             "the run reached its longest, " + seconds_text(MAX_TIME_MS) + ", after waiting " +
                 seconds_text(waited) + " of " + seconds_text(wait.within) + ": " +
                 check_failure(wait),
             waited, true);
    } else {
        fail(wait, "waited " + seconds_text(wait.within) + " in vain: " + check_failure(wait),
             waited);
    }
    end_hints();
    drop_beyond_longest_run();
}

// A student stuck at a wait: each of its hints shows once the wait has waited its time, in place
// of the caption, and is noted where the student's outcome is.
void Session::show_due_hints(const Step& wait) {
    while (hints_shown_ < hints_.size() && now_ >= wait.time + hints_[hints_shown_].over) {
        const Step& hint = hints_[hints_shown_++];
        if (!hint_on_) caption_under_hint_ = caption_;
        hint_on_ = true;
        caption_ = hint.text();
        shown_.push_back({hint.line, now_, hint.text()});
        if (on_input) {
            // A recording shows it as the caption it was, marked.
            Step said = session::caption(tick_at_or_after(now_), hint.text());
            said.on = true;
            on_input(said);
        }
        if (on_hint) on_hint(caption_);
    }
}

// The wait has ended: its hints go, and the caption they stood in for is back.
void Session::end_hints() {
    if (!report_.checks.empty() && !shown_.empty()) report_.checks.back().hints = std::move(shown_);
    shown_.clear();
    hints_.clear();
    hints_shown_ = 0;
    if (!hint_on_) return;
    hint_on_ = false;
    caption_ = caption_under_hint_;
    if (on_input) on_input(session::caption(tick_at_or_after(now_), caption_));
    if (on_caption) on_caption(caption_);
}

// However the waits push the steps after them, a run ends within the longest run a file may ask
// for: the first step pushed beyond it fails, and it and the rest are not played.
void Session::drop_beyond_longest_run() {
    const auto beyond = std::find_if(queue_.begin(), queue_.end(),
                                     [](const Step& s) { return s.time > MAX_TIME_MS; });
    if (beyond == queue_.end()) return;
    const Step first = *beyond;
    const auto left = static_cast<std::size_t>(queue_.end() - beyond);
    queue_.erase_from(beyond);
    fail(first,
         "the waits before it pushed it to " + seconds_text(first.time) +
             ", beyond the longest run of " + seconds_text(MAX_TIME_MS) + ": it" +
             (left > 1 ? " and the " + std::to_string(left - 1) + " steps after it are" : " is") +
             " not played",
         0, true);
}

// Only the search, while waiting: what the screen shows instead is told only if it comes late.
bool Session::wait_met(const Step& wait) const {
    switch (wait.verb) {
        case Verb::wait_text:
            return lcd_shows_text(target_.shown_frame(), wait.text());
        case Verb::wait_selected:
            return lcd_shows_selected_text(target_.shown_frame(), wait.text());
        case Verb::wait_text_at:
            return shows_at_place(target_.shown_frame(), wait, TextLook::any);
        case Verb::wait_selected_at:
            return shows_at_place(target_.shown_frame(), wait, TextLook::inverted);
        default:
            return check_failure(wait).empty();
    }
}

// --- The lamp over time: what flashes is lit and dark within LAMP_FLASH_SPAN_MS. ---

// Looks at the lamp if a step could now (the running instrument at rest), and settles every
// "expect-lamp flashing" that has seen both phases, every "expect-lamp dark over S" that has seen
// it lit, and every watch whose span has passed.
void Session::watch_lamp() {
    if (target_.powered() && resting_) {
        const bool lit = target_.lamp_is_lit();
        (lit ? lamp_last_lit_ : lamp_last_dark_) = now_;
        if (lit) {
            lamp_dark_since_.reset();
        } else if (!lamp_dark_since_) {
            lamp_dark_since_ = now_;
        }
        for (LampWatch& w : lamp_watches_) {
            if (now_ <= w.step.time + watch_span(w.step)) (lit ? w.lit : w.dark) = true;
        }
    } else if (!target_.powered()) {
        // A new power cycle's lamp owes nothing to the last one's.
        lamp_dark_since_.reset();
    }
    for (auto w = lamp_watches_.begin(); w != lamp_watches_.end();) {
        const LampWatch watch = *w;
        const bool flashing = watch.step.lamp == LampState::flashing;
        const SimTime end = watch.step.time + watch_span(watch.step);
        // Flashing is settled by both phases, dark by the first sight of the lamp lit.
        const bool settled = flashing ? watch.lit && watch.dark : watch.lit;
        // A watch ends with the longest run at the latest, as a wait does.
        const bool cut_short = end > MAX_TIME_MS;
        if (!settled && now_ < std::min(end, MAX_TIME_MS)) {
            ++w;
            continue;
        }
        w = lamp_watches_.erase(w);
        const SimTime took = now_ - watch.step.time;
        if (!flashing) {
            const std::string dark_for = "dark for the whole of " +
                                         seconds_text(end - watch.step.time) + " from " +
                                         format_time(watch.step.time);
            if (watch.lit) {
                fail(watch.step,
                     "expected the lamp " + dark_for + ", got it lit at " + format_time(now_),
                     took);
            } else if (cut_short) {
                fail(watch.step,
                     "the run reached its longest, " + seconds_text(MAX_TIME_MS) +
                         ", after watching the lamp " + seconds_text(took) + " of the " +
                         seconds_text(end - watch.step.time) + " it was to stay dark from " +
                         format_time(watch.step.time) + "; it was dark so far",
                     took, true);
            } else {
                pass(watch.step, took);
            }
            continue;
        }
        if (watch.lit && watch.dark) {
            pass(watch.step, took);
            continue;
        }
        const char* seen = watch.lit    ? "lit throughout"
                           : watch.dark ? "dark throughout"
                                        : "never at rest with the instrument running";
        if (cut_short) {
            fail(watch.step,
                 "the run reached its longest, " + seconds_text(MAX_TIME_MS) +
                     ", before the lamp could be seen flashing (lit and dark within " +
                     seconds_text(LAMP_FLASH_SPAN_MS) + " from " + format_time(watch.step.time) +
                     "); it was " + seen,
                 took, true);
            continue;
        }
        fail(watch.step,
             "expected the lamp flashing (lit and dark within " + seconds_text(LAMP_FLASH_SPAN_MS) +
                 " from " + format_time(watch.step.time) + "), got it " + seen,
             took);
    }
}

bool Session::lamp_flashed_lately() const {
    const auto lately = [&](const std::optional<SimTime>& seen) {
        return seen && now_ - *seen <= LAMP_FLASH_SPAN_MS;
    };
    return lately(lamp_last_lit_) && lately(lamp_last_dark_);
}

// Dark at every rest of the running instrument for the last span: no phase of a flash is so long.
bool Session::lamp_steady_dark() const {
    return target_.powered() && !target_.lamp_is_lit() && lamp_dark_since_ &&
           now_ - *lamp_dark_since_ >= LAMP_FLASH_SPAN_MS;
}

// How the lamp has looked over the last span, for a wait for flashing that came to nothing.
std::string Session::lamp_lately() const {
    if (!target_.powered()) return "the instrument off";
    const bool lit = target_.lamp_is_lit();
    const char* other_name = lit ? "dark" : "lit";
    const std::optional<SimTime>& other = lit ? lamp_last_dark_ : lamp_last_lit_;
    std::string s = std::string("it ") + (lit ? "lit" : "dark") + ", ";
    if (!other) return s + "never " + other_name + " while running";
    return s + "last " + other_name + " at " + format_time(*other);
}

void Session::give(const Step& step) {
    if (step.is_input()) {
        // Anything given to a running instrument must be followed by passes before the next step.
        if (target_.powered()) resting_ = false;
    }
    if (step.is_recorded() && on_input) on_input(step);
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
            hint_on_ = false;
            caption_since_ = step.time;
            inputs_before_caption_ = given_by_hand_.size();
            checks_before_caption_ = report_.checks.size();
            caption_ = step.text();
            if (on_caption) on_caption(caption_);
            break;
        case Verb::try_again:
            if (lesson_ && !caption_.empty() && on_try_again) on_try_again();
            break;
        case Verb::hint: {
            const auto later =
                std::upper_bound(hints_.begin(), hints_.end(), step.over,
                                 [](std::uint32_t over, const Step& h) { return over < h.over; });
            hints_.insert(later, step);
            break;
        }
        case Verb::on:
        case Verb::off:
        case Verb::key:
        case Verb::switch_calibrate:
        case Verb::switch_keyfast:
            apply_input(target_, step);
            break;
        case Verb::expect_lamp:
            if (step.lamp == LampState::flashing || step.over > 0) {
                lamp_watches_.push_back({step});
                watch_lamp();
                break;
            }
            check(step);
            break;
        case Verb::expect_line:
        case Verb::expect_screen:
        case Verb::expect_text:
        case Verb::expect_no_text:
        case Verb::expect_selected:
        case Verb::wait_text:
        case Verb::wait_screen:
        case Verb::wait_selected:
        case Verb::wait_lamp:
        case Verb::expect_text_at:
        case Verb::expect_no_text_at:
        case Verb::expect_selected_at:
        case Verb::wait_text_at:
        case Verb::wait_selected_at:
            check(step);
            break;
        case Verb::screenshot: {
            const Status written =
                files_.write(in_folder(script_.folder, step.text()), target_.shown_frame());
            if (!written) {
                report_.screenshot_failed = true;
                fail(step, "cannot write " + step.text() + ": " + written.error());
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
            if (collapse_blanks(line) == step.text()) return {};
            return "expected line \"" + step.text() + "\", got " +
                   (line.empty() ? std::string("no line yet") : "\"" + line + "\"");
        }
        case Verb::expect_lamp:
        case Verb::wait_lamp: {
            if (step.lamp == LampState::flashing) {
                if (lamp_flashed_lately()) return {};
                return "expected the lamp flashing (lit and dark within the last " +
                       seconds_text(LAMP_FLASH_SPAN_MS) + "), got " + lamp_lately();
            }
            if (step.lamp == LampState::steady_dark) {
                if (lamp_steady_dark()) return {};
                std::string got = !target_.powered()      ? "the instrument off"
                                  : target_.lamp_is_lit() ? "it lit"
                                  : lamp_dark_since_
                                      ? "it dark only since " + format_time(*lamp_dark_since_)
                                      : "it dark";
                if (target_.powered() && !target_.lamp_is_lit() && lamp_last_lit_)
                    got += ", last lit at " + format_time(*lamp_last_lit_);
                return "expected the lamp steadily dark (dark, never lit, for the last " +
                       seconds_text(LAMP_FLASH_SPAN_MS) + "), got " + got;
            }
            const bool lit = target_.lamp_is_lit();
            if (lit == (step.lamp == LampState::lit)) return {};
            return std::string("expected the lamp ") + std::string(lamp_name(step.lamp)) +
                   ", got " + (lit ? "lit" : "dark");
        }
        case Verb::expect_screen:
        case Verb::wait_screen: {
            if (step.picture() < 0 ||
                static_cast<std::size_t>(step.picture()) >= script_.pictures.size()) {
                return "no picture of " + step.text() + " was loaded to compare with";
            }
            const LcdFrame& expected = script_.pictures[static_cast<std::size_t>(step.picture())];
            const FrameDifference d =
                frame_difference(expected, target_.shown_frame(), step.region());
            if (d.count == 0) return {};
            std::string what = "expected the screen of " + step.text();
            if (!step.region().whole()) {
                what += " in " + std::to_string(step.region().x) + " " +
                        std::to_string(step.region().y) + " " +
                        std::to_string(step.region().width) + " " +
                        std::to_string(step.region().height);
            }
            what += ", got " + std::to_string(d.count) + " pixel" + (d.count == 1 ? "" : "s") +
                    " differing, first at";
            for (const auto& [x, y] : d.first)
                what += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
            // Counts of pixels rarely say which screen came instead; its texts do.
            return what + "; " + describe_texts_on_lcd(target_.shown_frame());
        }
        case Verb::expect_text:
        case Verb::wait_text:
            if (lcd_shows_text(target_.shown_frame(), step.text())) return {};
            return "expected the text \"" + step.text() +
                   "\" somewhere on the LCD (all of it searched, in the three fonts, plain and "
                   "inverted); " +
                   described_.of(target_.shown_frame());
        case Verb::expect_no_text: {
            const auto found = find_text_on_lcd(target_.shown_frame(), step.text(), TextLook::any);
            if (!found) return {};
            return "expected no \"" + step.text() + "\" anywhere on the LCD, got it (" +
                   found->style + " at " + std::to_string(found->x) + "," +
                   std::to_string(found->y) + ")";
        }
        case Verb::expect_selected:
        case Verb::wait_selected: {
            const LcdFrame& frame = target_.shown_frame();
            if (lcd_shows_selected_text(frame, step.text())) return {};
            std::string what =
                "expected the text \"" + step.text() + "\" shown inverted (selected) on the LCD; ";
            if (const auto plain = find_text_on_lcd(frame, step.text(), TextLook::any)) {
                what += "it is there, but plain (" + std::string(plain->style) + " at " +
                        std::to_string(plain->x) + "," + std::to_string(plain->y) + "); ";
            }
            return what + describe_texts_on_lcd(frame);
        }
        case Verb::expect_text_at:
        case Verb::wait_text_at:
            if (shows_at_place(target_.shown_frame(), step, TextLook::any)) return {};
            return "expected the text \"" + step.text() + "\" at " + place_text(step) +
                   " (its first cell's top-left, in any font, plain or inverted, not a piece of a "
                   "longer text); " +
                   shown_at_place(target_.shown_frame(), step, TextLook::any);
        case Verb::expect_no_text_at: {
            const auto found = find_text_at(target_.shown_frame(), step.text(), step.region().x,
                                            step.region().y, TextLook::any);
            if (!found) return {};
            return "expected no \"" + step.text() + "\" at " + place_text(step) + ", got it (" +
                   found->style + ")";
        }
        case Verb::expect_selected_at:
        case Verb::wait_selected_at: {
            const LcdFrame& frame = target_.shown_frame();
            if (shows_at_place(frame, step, TextLook::inverted)) return {};
            std::string what = "expected the text \"" + step.text() +
                               "\" shown inverted (selected) at " + place_text(step) + "; ";
            if (const auto plain = find_text_at(frame, step.text(), step.region().x,
                                                step.region().y, TextLook::any)) {
                what += "it is there, but plain (" + std::string(plain->style) + "); ";
            }
            return what + shown_at_place(frame, step, TextLook::inverted);
        }
        default:
            return {};
    }
}

void Session::pass(const Step& step, SimTime took) {
    ++report_.passed;
    report_.checks.push_back(
        {step.line, step.verb, true, {}, took, {}, lesson_caption(), {}, attempts(step.line)});
}

// What the student was asked and what the instrument showed, in one sentence: the diagnostic's
// fonts, places and pixels stay in the report.
std::string Session::for_student(const Step& step, SimTime took) const {
    const std::string shown = screen_words ? screen_words() : std::string();
    const std::string showed = shown.empty()         ? ""
                               : shown == "blank"    ? "; the screen was blank"
                               : shown == "starting" ? "; the instrument was starting"
                                                     : "; the screen showed " + shown;
    const std::string text = "\"" + step.text() + "\"";
    const std::string waited = "The lesson waited " + seconds_text(took) + " for ";
    switch (step.verb) {
        case Verb::wait_text:
        case Verb::wait_text_at:
            return waited + text + showed + ".";
        case Verb::wait_selected:
        case Verb::wait_selected_at:
            return waited + text + " to be highlighted" + showed + ".";
        case Verb::wait_screen:
            return waited + "the screen it expected" + showed + ".";
        case Verb::wait_lamp:
            return waited + "the alarm lamp to be " + std::string(lamp_name(step.lamp)) +
                   "; it was " + (target_.lamp_is_lit() ? "lit." : "dark.");
        case Verb::expect_text:
        case Verb::expect_text_at:
            return "The screen did not show " + text + showed + ".";
        case Verb::expect_no_text:
        case Verb::expect_no_text_at:
            return "The screen still showed " + text + ".";
        case Verb::expect_selected:
        case Verb::expect_selected_at:
            return text + " was not highlighted" + showed + ".";
        case Verb::expect_screen:
            return "The screen was not the one the lesson expected" + showed + ".";
        case Verb::expect_lamp:
            return "The alarm lamp was not " + std::string(lamp_name(step.lamp)) +
                   " when it should be.";
        case Verb::expect_line:
            return "The instrument did not send the telemetry line the lesson expected.";
        case Verb::screenshot:
            return "A picture of the screen could not be saved.";
        default:
            return "The lesson ran out of time before this step.";
    }
}

void Session::fail(const Step& step, const std::string& what, SimTime took, bool out_of_time) {
    // A screenshot that could not be written fails the run: it counts, and is listed, as a check.
    ++report_.failed;
    const std::string& asked = lesson_caption();
    std::string sentence =
        out_of_time ? "The lesson ran out of time before this step." : for_student(step, took);
    // Named by the caption the student was reading.
    if (!asked.empty()) {
        if (sentence.starts_with("The ") || sentence.starts_with("A ")) sentence[0] += 'a' - 'A';
        sentence = "At \"" + asked + "\", " + sentence;
    }
    report_.checks.push_back({step.line,
                              step.verb,
                              false,
                              what,
                              took,
                              {},
                              asked,
                              std::move(sentence),
                              attempts(step.line)});
    const std::string line = where(step) + what;
    report_.failures.push_back(line);
    if (on_failure) on_failure(line);
}

int Session::attempts(int line) const {
    for (const auto& [tried_line, times] : script_.tried) {
        if (tried_line == line) return 1 + times;
    }
    return 1;
}

std::vector<Step> Session::pending_by_hand() const {
    std::vector<Step> pending(live_.begin(), live_.end());
    pending.insert(pending.end(), after_lesson_.begin() + static_cast<std::ptrdiff_t>(after_next_),
                   after_lesson_.end());
    return pending;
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

std::string outcome_line(const CheckReport& report, bool lesson, bool tried_again) {
    const std::string what = lesson ? "Lesson" : "Scenario";
    const auto total = std::to_string(report.checks.size());
    const auto first = std::find_if(report.checks.begin(), report.checks.end(),
                                    [](const CheckResult& c) { return !c.passed; });
    if (first == report.checks.end()) {
        return what + " passed" + (tried_again ? " after trying again" : "") + ": " + total +
               " of " + total + " checks";
    }
    return what + " ended: " + std::to_string(report.passed) + " of " + total +
           " checks passed, first problem " +
           (first->caption.empty() ? "at line " + std::to_string(first->line)
                                   : "at step \"" + first->caption + "\"");
}

Script try_again_script(const Script& lesson, const std::vector<Step>& given_by_hand,
                        std::size_t before) {
    Script again = lesson;
    again.by_hand.clear();
    for (std::size_t i = 0; i < before && i < given_by_hand.size(); ++i) {
        if (!given_by_hand[i].is_input()) continue;
        Step past = given_by_hand[i];
        past.line = 0;
        past.set_anchor(0);
        again.by_hand.push_back(std::move(past));
    }
    return again;
}

Script try_again_script(const Script& lesson, const Session& left) {
    Script again = try_again_script(lesson, left.given_by_hand(), left.inputs_before_caption());
    // The student's later steps: as long after the caption's start as they were after the moment
    // the student tried again.
    const SimTime back = left.now() - left.caption_since();
    for (Step step : left.pending_by_hand()) {
        if (step.anchor() == 0) step.time = step.time > back ? step.time - back : 0;
        step.line = 0;
        again.by_hand.push_back(std::move(step));
    }
    again.tried = left.tried();
    const auto tried_once_more = [&again](int line) {
        for (auto& [tried_line, times] : again.tried) {
            if (tried_line == line) return void(++times);
        }
        again.tried.emplace_back(line, 1);
    };
    const auto& checks = left.report().checks;
    for (std::size_t i = left.checks_before_caption(); i < checks.size(); ++i) {
        tried_once_more(checks[i].line);
    }
    // The wait the student was stuck at was tried too, though it had no verdict yet.
    if (const int waiting = left.waiting_line(); waiting != 0) tried_once_more(waiting);
    again.tries = left.tries() + 1;
    return again;
}

}  // namespace kv20::session
