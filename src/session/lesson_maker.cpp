#include "session/lesson_maker.h"

#include <algorithm>

#include "session/script_loader.h"
#include "session/text_search.h"

namespace kv20::session {
namespace {

// Between two inputs the LCD may change many times (a flashing alarm, a slider drag's samples);
// a wait needs only the last changes, where its text appeared for good.
constexpr std::size_t CHANGES_KEPT = 64;

bool shows(const LcdFrame& frame, const Step& wait) {
    return wait.verb == Verb::wait_selected ? lcd_shows_selected_text(frame, wait.text())
                                            : lcd_shows_text(frame, wait.text());
}

Step wait_step(Verb verb, const std::string& text) {
    Step s;
    s.verb = verb;
    s.set_text(text);
    s.within = LESSON_WAIT_MS;
    return s;
}

}  // namespace

std::string student_file_name(const std::string& lesson) {
    return in_folder(folder_of(lesson), file_stem(lesson) + ".student");
}

std::optional<Step> wait_for_change(const LcdFrame& before, const LcdFrame& after) {
    const std::vector<ShownText> shown = texts_on_lcd(after);
    // Each candidate is checked with the same search the wait will make, both ways: the lesson
    // must not run on before the student acts, and must see what the instructor saw.
    for (const ShownText& t : shown) {
        if (lcd_shows_text(after, t.text) && !lcd_shows_text(before, t.text)) {
            return wait_step(Verb::wait_text, t.text);
        }
    }
    for (const ShownText& t : shown) {
        if (lcd_shows_selected_text(after, t.text) && !lcd_shows_selected_text(before, t.text)) {
            return wait_step(Verb::wait_selected, t.text);
        }
    }
    return std::nullopt;
}

void LessonMaker::start(const std::string& name, const std::vector<Step>& given_so_far) {
    making_ = true;
    path_ = name;
    set_up_.clear();
    for (const Step& step : given_so_far) {
        // Captions from before belong to whatever was playing, not to this lesson.
        if (step.is_input()) set_up_.push_back(step);
    }
    captions_.clear();
    waits_.clear();
    student_.clear();
    since_.clear();
    before_.reset();
}

void LessonMaker::caption(SimTime t, const std::string& text) {
    if (!making_) return;
    Step say;
    say.verb = Verb::say;
    say.time = tick_at_or_after(t);
    say.set_text(text);
    captions_.push_back(say);
}

void LessonMaker::input(const Step& input, const LcdFrame& shown) {
    if (!making_) return;
    if (input.verb == Verb::say) {
        caption(input.time, input.text());
        return;
    }
    if (!input.is_input()) return;
    close_input(shown);
    Step given = input;
    given.line = 0;
    student_.push_back(given);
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

// The wait of the input still open, now that the LCD shows what it made (after).
void LessonMaker::close_input(const LcdFrame& after) {
    if (!before_) return;
    std::optional<Step> wait = wait_for_change(*before_, after);
    if (wait) {
        // From the last change that did not show the text on, it stays; the wait stands there.
        SimTime appeared = input_time_;
        for (std::size_t back = 1; back <= since_.size(); ++back) {
            const auto& change = since_[(oldest_ + since_.size() - back) % since_.size()];
            if (!shows(change.second, *wait)) break;
            appeared = change.first;
        }
        wait->time = std::max(input_time_, tick_at_or_after(appeared));
        waits_.push_back(*wait);
    }
    before_.reset();
    since_.clear();
    oldest_ = 0;
}

std::string LessonMaker::lesson_text() const {
    const std::string student = file_name(student_file_name(path_));
    std::string text = "# A lesson made by doing it: " + file_stem(path_) + ".\n";
    text += "#\n";
    text += "# Each wait holds the lesson until the LCD shows what the instructor's input made\n";
    text += "# appear. Played headless with the instructor's own inputs as the student's:\n";
    text += "#   kv20 --run " + file_name(path_) + " --headless --student " + student + "\n\n";
    for (const Step& step : set_up_) text += format_step(step) + '\n';
    if (!set_up_.empty()) text += '\n';
    // Both lists are in time order as made; a wait can stand before a caption typed after the
    // input that earned it, and a caption goes first at the same time.
    std::size_t c = 0;
    std::size_t w = 0;
    while (c < captions_.size() || w < waits_.size()) {
        const bool caption =
            w == waits_.size() || (c < captions_.size() && captions_[c].time <= waits_[w].time);
        text += format_step(caption ? captions_[c++] : waits_[w++]) + '\n';
    }
    return text;
}

std::string LessonMaker::student_text() const {
    std::string text = "# The student's part of " + file_name(path_) +
                       ": the instructor's inputs, each at its time since the run began.\n";
    for (const Step& step : student_) text += format_step(step) + '\n';
    return text;
}

Status LessonMaker::stop(const LcdFrame& shown) {
    if (!making_) return {};
    close_input(shown);
    making_ = false;
    const auto write = [this](const std::string& name, const std::string& text) -> Status {
        auto output = files_.open_text(name);
        if (!output) return failure("cannot write " + name + ": " + output.error());
        const Status written = (*output)->write(text);
        const Status closed = (*output)->close();
        if (!written) return failure("cannot write " + name + ": " + written.error());
        if (!closed) return failure("cannot write " + name + ": " + closed.error());
        return {};
    };
    if (Status s = write(path_, lesson_text()); !s) return s;
    return write(student_file_name(path_), student_text());
}

}  // namespace kv20::session
