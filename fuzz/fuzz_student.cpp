// Any bytes as a student's file beside lessons of different shapes: loading it never crashes,
// refuses all but inputs with a message naming the file, and the inputs it gives play beside each
// lesson to its end, every check of the lesson reported once.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "native/headless.h"

namespace {

[[noreturn]] void broken(const char* what, const std::string& detail) {
    std::fprintf(stderr, "student file: %s: %s\n", what, detail.c_str());
    std::abort();
}

struct Lesson {
    kv20::session::Script script;
    int checks = 0;
};

// A wait on the screen, a wait on the lamp after the lesson moves the airspeed itself, and a
// caption with checks at fixed times: the student's inputs land before, during and after each.
std::vector<Lesson> lessons() {
    const char* texts[] = {
        "0 on\n3 wait-text MAIN MENU within 20\n",
        "0 on\n3 airspeed 95 mph\n4 wait-lamp flashing within 20\n8 expect-text mph\n",
        ("0 on\n2 say Press F1 twice to start the flight.\n6 expect-text mph\n"
         "9 expect-lamp dark\n"),
    };
    std::vector<Lesson> all;
    for (const char* text : texts) {
        auto parsed = kv20::session::parse_scenario(text);
        if (parsed.error) broken("a lesson does not parse", parsed.error->what);
        Lesson lesson;
        lesson.script.name = "lesson";
        lesson.script.steps = std::move(parsed.steps);
        for (const auto& step : lesson.script.steps) lesson.checks += step.is_check() ? 1 : 0;
        all.push_back(std::move(lesson));
    }
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<Lesson> all = lessons();
    kv20::session::MemoryFiles files;
    files.files["lesson.student"] = std::string(reinterpret_cast<const char*>(data), size);
    const auto steps = kv20::session::load_student("lesson.student", files);
    if (!steps) {
        if (steps.error().rfind("lesson.student:", 0) != 0) {
            broken("an error not naming the file", steps.error());
        }
        return 0;
    }
    for (const kv20::session::Step& step : *steps) {
        if (!step.is_input()) broken("a step that is no input was loaded", "");
        // Short lessons: a student who acts, or ends a ramp, an hour later plays too long to be
        // worth it here (three runs of a ramp over 100 hours took a minute).
        if (step.time + step.over > 60'000) return 0;
    }
    for (const Lesson& lesson : all) {
        kv20::session::Script script = lesson.script;
        script.by_hand = *steps;
        const kv20::session::Replay run = kv20::session::play_script(std::move(script), {}, files);
        const auto& report = run.report;
        if (report.passed + report.failed != lesson.checks) broken("a lesson's check was lost", "");
        if (report.checks.size() != static_cast<std::size_t>(lesson.checks)) {
            broken("a check reported other than once", "");
        }
        if (report.failures.size() != static_cast<std::size_t>(report.failed)) {
            broken("a failed check without its line", "");
        }
    }
    return 0;
}
