#include "session/lesson_maker.h"

#include <algorithm>

#include "base/sort_short.h"
#include "lcd_text/text_search.h"
#include "session/bench.h"
#include "session/pace.h"
#include "session/script_loader.h"

namespace kv20::session {
namespace {

// Between two inputs the LCD may change many times (a flashing alarm, a slider drag's samples);
// a wait needs only the last changes, where its text appeared for good.
constexpr std::size_t CHANGES_KEPT = 64;

bool shows(const LcdFrame& frame, const Step& wait) {
    const Region& at = wait.region();
    switch (wait.verb) {
        case Verb::wait_selected:
            return lcd_shows_selected_text(frame, wait.text());
        case Verb::wait_text_at:
            return find_text_at(frame, wait.text(), at.x, at.y, TextLook::any).has_value();
        case Verb::wait_selected_at:
            return find_text_at(frame, wait.text(), at.x, at.y, TextLook::inverted).has_value();
        default:
            return lcd_shows_text(frame, wait.text());
    }
}

Step wait_step(Verb verb, const std::string& text) {
    Step s;
    s.verb = verb;
    s.set_text(text);
    s.within = LESSON_WAIT_MS;
    return s;
}

// A text this short is met by too much that is not it: a menu's marker, a unit's letter, a
// scale's label.
constexpr std::size_t SHORTEST_WAIT_TEXT = 3;

// A replay reads and writes nothing: its steps are inputs only.
class NoFiles : public RunFiles {
  public:
    Result<std::string> read(const std::string&) override { return failure("no files here"); }
    Status write(const std::string&, const LcdFrame&) override { return {}; }
    Result<std::unique_ptr<TextOutput>> open_text(const std::string&) override {
        return failure("no files here");
    }
};

// Hears what a replay shows from a moment on, and ends it at the end of the span.
class SpanWatch : public BenchObserver {
  public:
    SpanWatch(Bench& bench, SimTime from, SimTime until)
        : bench_(bench), from_(from), until_(until) {}
    void presented(SimTime time, const LcdFrame& frame) override {
        if (time > until_) {
            bench_.close();
            return;
        }
        // What was on view when the span began counts: a text met at once is met.
        if (time < from_) {
            last_ = frame;
            return;
        }
        if (last_) keep(*last_);
        last_.reset();
        keep(frame);
    }
    std::vector<LcdFrame> take() {
        if (last_) keep(*last_);
        last_.reset();
        return std::move(frames_);
    }

  private:
    void keep(const LcdFrame& frame) {
        if (frames_.empty() || frames_.back() != frame) frames_.push_back(frame);
    }
    Bench& bench_;
    SimTime from_;
    SimTime until_;
    std::optional<LcdFrame> last_;
    std::vector<LcdFrame> frames_;
};

}  // namespace

std::vector<Step> wait_candidates(const LcdFrame& before, const LcdFrame& after) {
    // Words before figures: a figure is more often a counter or a reading that moves by itself.
    std::vector<ShownText> shown;
    std::vector<ShownText> figures;
    for (ShownText& t : texts_on_lcd(after)) {
        (t.text.find_first_of("0123456789") == std::string::npos ? shown : figures)
            .push_back(std::move(t));
    }
    for (ShownText& t : figures) shown.push_back(std::move(t));
    // A text that also stands elsewhere, or inside a longer one, is waited for at its place.
    const auto candidate = [&](const ShownText& t, Verb anywhere, Verb placed) {
        const auto holding = std::count_if(shown.begin(), shown.end(), [&](const ShownText& r) {
            return r.text.find(t.text) != std::string::npos;
        });
        Step wait = wait_step(holding > 1 ? placed : anywhere, t.text);
        if (holding > 1) {
            wait.set_region({static_cast<std::uint8_t>(t.x), static_cast<std::uint8_t>(t.y), 1, 1});
        }
        return wait;
    };
    std::vector<Step> candidates;
    // Each candidate is checked with the same search the wait will make, both ways: the lesson
    // must not run on before the student acts, and must see what the instructor saw.
    for (const bool selected : {false, true}) {
        for (const ShownText& t : shown) {
            if (t.text.size() < SHORTEST_WAIT_TEXT) continue;
            Step wait = selected ? candidate(t, Verb::wait_selected, Verb::wait_selected_at)
                                 : candidate(t, Verb::wait_text, Verb::wait_text_at);
            if (shows(after, wait) && !shows(before, wait)) candidates.push_back(std::move(wait));
        }
    }
    return candidates;
}

std::vector<LcdFrame> frames_played(const std::vector<Step>& inputs, SimTime from, SimTime until) {
    Script script;
    script.name = "lesson-replay";
    script.steps = inputs;
    // A step at the end of the span keeps the clock going to it; it checks nothing anyone reads.
    Step end;
    end.verb = Verb::expect_lamp;
    end.time = std::max(until, inputs.empty() ? SimTime{0} : inputs.back().time);
    script.steps.push_back(end);
    InstantPacer pacer;
    NoFiles files;
    Bench bench(pacer, files, std::move(script));
    bench.stop_when_played = true;
    SpanWatch watch(bench, from, until);
    bench.add_observer(&watch);
    bench.run();
    return watch.take();
}

std::string student_file_name(const std::string& lesson) {
    return in_folder(folder_of(lesson), file_stem(lesson) + ".student");
}

Status LessonMaker::start(const std::string& name, const std::vector<Step>& given_so_far) {
    const std::string folder = folder_of(name);
    if (const Status writable = files_.can_create_in(folder); !writable) {
        return failure("cannot make files in " +
                       (folder.empty() ? std::string("this folder") : folder) + ": " +
                       writable.error());
    }
    making_ = true;
    unsaved_ = false;
    path_ = name;
    set_up_.clear();
    for (const Step& step : given_so_far) {
        // Captions from before belong to whatever was playing, not to this lesson.
        if (step.is_input()) set_up_.push_back(step);
    }
    captions_.clear();
    waits_.clear();
    student_.clear();
    pending_.clear();
    lamp_waits_.clear();
    lamp_changes_since_input_ = 0;
    flashing_before_input_ = false;
    since_.clear();
    before_.reset();
    before_input_.reset();
    previous_before_.reset();
    return {};
}

void LessonMaker::caption(SimTime t, const std::string& text) {
    if (!making_) return;
    Step say;
    say.verb = Verb::say;
    say.time = tick_at_or_after(t);
    // Whatever a host let through, the lesson must load: a control character would make the
    // loader refuse the instructor's whole work.
    say.set_text(sayable(text));
    captions_.push_back(say);
}

void LessonMaker::input(const Step& input, const LcdFrame& shown) {
    if (!making_) return;
    if (input.verb == Verb::say) {
        caption(input.time, input.text());
        return;
    }
    if (!input.is_input()) return;
    close_input(input.time, shown);
    flashing_before_input_ = lamp_flashing_at(input.time);
    lamp_changes_since_input_ = 0;
    Step given = input;
    given.line = 0;
    student_.push_back(given);
    previous_before_ = before_input_;
    before_input_ = shown;
    before_ = shown;
    input_time_ = input.time;
}

void LessonMaker::frame_changed(SimTime t, const LcdFrame& frame) {
    if (!making_ || !before_) return;
    if (since_.size() < CHANGES_KEPT) {
        since_.emplace_back(t, frame);
    } else {
        since_[oldest_] = {t, frame};
        oldest_ = (oldest_ + 1) % CHANGES_KEPT;
    }
}

// The waits the input still open may earn, now that the LCD shows what it made (after); which
// one it earns is chosen when the making stops.
void LessonMaker::lamp_changed(SimTime t, bool lit) {
    lamp_lit_ = lit;
    lamp_change_before_ = lamp_change_;
    lamp_change_ = t;
    if (++lamp_changes_since_input_ == 2) lamp_second_change_since_input_ = t;
}

// A flashing lamp changes every 0.6 s: its last change is within a span of now, the one before
// it within two.
bool LessonMaker::lamp_flashing_at(SimTime t) const {
    return lamp_change_ && lamp_change_before_ && *lamp_change_ + LAMP_FLASH_SPAN_MS > t &&
           *lamp_change_before_ + 2 * LAMP_FLASH_SPAN_MS > t;
}

bool LessonMaker::lamp_steady_dark_at(SimTime t) const {
    return !lamp_lit_ && (!lamp_change_ || *lamp_change_ + LAMP_FLASH_SPAN_MS <= t);
}

void LessonMaker::close_input(SimTime now, const LcdFrame& after) {
    if (!before_) return;
    // The lamp's wait, where the input changed what the lamp does.
    if (!flashing_before_input_ && lamp_flashing_at(now) && lamp_changes_since_input_ >= 2) {
        Step wait = wait_step(Verb::wait_lamp, "");
        wait.lamp = LampState::flashing;
        wait.time = tick_at_or_after(lamp_second_change_since_input_);
        lamp_waits_.push_back(wait);
    } else if (flashing_before_input_ && lamp_steady_dark_at(now)) {
        // Given in a dark half of the flash, the input leaves the lamp as it was: it goes
        // steady dark from the input on, not from the lamp's last change.
        Step wait = wait_step(Verb::wait_lamp, "");
        wait.lamp = LampState::steady_dark;
        wait.time = tick_at_or_after(std::max(lamp_change_.value_or(input_time_), input_time_));
        lamp_waits_.push_back(wait);
    }
    Pending pending{set_up_.size() + student_.size() - 1, input_time_, {}};
    const auto change = [&](std::size_t back) -> const std::pair<SimTime, LcdFrame>& {
        return since_[(oldest_ + since_.size() - back) % since_.size()];
    };
    for (Step& wait : wait_candidates(*before_, after)) {
        // On view before the input ahead of this one: a student who did neither still sees it
        // (a return to the screen the lesson came from).
        if (previous_before_ && shows(*previous_before_, wait)) continue;
        // From the last change that did not show the text on, it stays; the wait stands there.
        std::size_t stayed = 0;
        SimTime appeared = input_time_;
        for (std::size_t back = 1; back <= since_.size() && shows(change(back).second, wait);
             ++back) {
            appeared = change(back).first;
            stayed = back;
        }
        // Shown before that and gone again: it blinks or counts, so a student would meet it by
        // chance, or never.
        bool came_and_went = false;
        for (std::size_t back = stayed + 1; back <= since_.size(); ++back) {
            came_and_went = came_and_went || shows(change(back).second, wait);
        }
        if (came_and_went) continue;
        wait.time = std::max(input_time_, tick_at_or_after(appeared));
        pending.candidates.push_back(std::move(wait));
    }
    if (!pending.candidates.empty()) pending_.push_back(std::move(pending));
    before_.reset();
    since_.clear();
    oldest_ = 0;
}

// Each input's wait: the first candidate the LCD would not show within the wait's time had the
// input never been given.
void LessonMaker::choose_waits() {
    std::vector<Step> inputs = set_up_;
    inputs.insert(inputs.end(), student_.begin(), student_.end());
    for (const Pending& p : pending_) {
        const std::vector<Step> before(inputs.begin(),
                                       inputs.begin() + static_cast<std::ptrdiff_t>(p.input));
        const SimTime until = p.time + LESSON_WAIT_MS;
        // Without this input, and without any of the student's: a text the screen shows anyway
        // (a counter that gets there, the screen a student who did nothing still sees) proves
        // nothing.
        const std::vector<LcdFrame> without = frames_played(before, p.time, until);
        const std::vector<LcdFrame> idle = frames_played(set_up_, p.time, until);
        // With it and nothing after it, a text the wait may look for stays once it came: what
        // counts or blinks by itself is met by chance, or missed.
        std::vector<Step> with = before;
        with.push_back(inputs[p.input]);
        const std::vector<LcdFrame> alone = frames_played(with, p.time, until);
        const auto seen_in = [](const std::vector<LcdFrame>& frames, const Step& wait) {
            return std::any_of(frames.begin(), frames.end(),
                               [&](const LcdFrame& f) { return shows(f, wait); });
        };
        const auto stays_in = [](const std::vector<LcdFrame>& frames, const Step& wait) {
            const auto first = std::find_if(frames.begin(), frames.end(),
                                            [&](const LcdFrame& f) { return shows(f, wait); });
            return first != frames.end() &&
                   std::all_of(first, frames.end(),
                               [&](const LcdFrame& f) { return shows(f, wait); });
        };
        for (const Step& wait : p.candidates) {
            if (seen_in(without, wait) || seen_in(idle, wait) || !stays_in(alone, wait)) continue;
            waits_.push_back(wait);
            break;
        }
    }
    pending_.clear();
    waits_.insert(waits_.end(), lamp_waits_.begin(), lamp_waits_.end());
    lamp_waits_.clear();
    sort_short(waits_, [](const Step& a, const Step& b) { return a.time < b.time; });
}

std::string LessonMaker::lesson_text() const {
    return lesson_text_with(nullptr);
}

// The lesson, and where each of its captions and waits stands in it (its line and time), for the
// student's steps written after them.
std::string LessonMaker::lesson_text_with(std::vector<Landmark>* landmarks) const {
    const std::string student = file_name(student_file_name(path_));
    std::string text = "# A lesson made by doing it: " + file_stem(path_) + ".\n";
    text += "#\n";
    text += "# Each wait holds the lesson until the LCD shows what the instructor's input made\n";
    text += "# appear. Played headless with the instructor's own inputs as the student's:\n";
    text += "#   kv20 --run " + file_name(path_) + " --headless --student " + student + "\n\n";
    int line = 6;
    for (const Step& step : set_up_) {
        text += format_step(step) + '\n';
        ++line;
    }
    if (!set_up_.empty()) {
        text += '\n';
        ++line;
    }
    // Both lists are in time order as made; a wait can stand before a caption typed after the
    // input that earned it, and a caption goes first at the same time.
    std::size_t c = 0;
    std::size_t w = 0;
    while (c < captions_.size() || w < waits_.size()) {
        const bool caption =
            w == waits_.size() || (c < captions_.size() && captions_[c].time <= waits_[w].time);
        const Step& step = caption ? captions_[c++] : waits_[w++];
        text += format_step(step) + '\n';
        ++line;
        if (landmarks != nullptr) landmarks->push_back({line, step.time, step.is_wait()});
    }
    return text;
}

// Each input after the caption or wait the lesson reached last before it, so the student's part
// stays right however long the lesson's waits hold: "after 12 +2 key push". An input before any
// of them keeps its time since the run began.
std::string LessonMaker::student_text() const {
    std::vector<Landmark> landmarks;
    (void)lesson_text_with(&landmarks);
    std::string text = "# The student's part of " + file_name(path_) +
                       ": the instructor's inputs, each after the lesson's caption or wait on\n"
                       "# the line it names, by the seconds it names.\n";
    for (const Step& input : student_) {
        const Landmark* last = nullptr;
        for (const Landmark& l : landmarks) {
            // A wait at the input's own time may be the one it earns: it cannot come first.
            if (l.time > input.time || (l.wait && l.time == input.time)) break;
            last = &l;
        }
        Step step = input;
        if (last != nullptr) {
            step.set_anchor(last->line);
            step.time = input.time - last->time;
        }
        text += format_step(step) + '\n';
    }
    return text;
}

Status LessonMaker::stop(SimTime now, const LcdFrame& shown) {
    if (!making_) return {};
    close_input(now, shown);
    choose_waits();
    making_ = false;
    unsaved_ = true;
    return save(path_);
}

namespace {

// "NAME-N.EXT" for the Nth try at "NAME.EXT" or "NAME-M.EXT" (N counted on from M).
std::string numbered(const std::string& path, int n) {
    if (n == 0) return path;
    const std::string folder = folder_of(path);
    std::string stem = file_stem(path);
    const std::string extension = file_name(path).substr(stem.size());
    int first = 1;
    if (const auto dash = stem.find_last_of('-');
        dash != std::string::npos && dash + 1 < stem.size() &&
        stem.find_first_not_of("0123456789", dash + 1) == std::string::npos &&
        stem.size() - dash <= 6) {
        first = 0;
        for (const char digit : stem.substr(dash + 1)) first = first * 10 + (digit - '0');
        stem.resize(dash);
    }
    return in_folder(folder, stem + "-" + std::to_string(first + n) + extension);
}

}  // namespace

Status LessonMaker::save(const std::string& asked) {
    const std::string name = asked;  // asked may be path_ itself, which changes below
    constexpr int MOST_TRIES = 1000;
    for (int n = 0; n < MOST_TRIES; ++n) {
        path_ = numbered(name, n);
        const std::string student = student_file_name(path_);
        auto lesson_made = files_.create_whole(path_, lesson_text());
        if (!lesson_made) return failure("cannot write " + path_ + ": " + lesson_made.error());
        if (!*lesson_made) continue;
        auto student_made = files_.create_whole(student, student_text());
        if (student_made && *student_made) {
            unsaved_ = false;
            return {};
        }
        // Half a pair is no lesson: the other half goes, and the pair takes the next number.
        (void)files_.remove(path_);
        if (!student_made) return failure("cannot write " + student + ": " + student_made.error());
    }
    return failure("no free name for " + name + " after " + std::to_string(MOST_TRIES) + " tries");
}

}  // namespace kv20::session
