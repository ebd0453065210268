#include "session/script_loader.h"

#include <algorithm>
#include <optional>

#include "formats/picture.h"

namespace kv20::session {

std::string folder_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

// File names come from anyone: a control byte in one must not reach a terminal as it is.
std::string at_line(const std::string& path, int line) {
    return printable(path) + ":" + std::to_string(line) + ": ";
}

Result<std::vector<Step>> parse(const std::string& path, std::string_view text) {
    ParseResult parsed = parse_scenario(text);
    if (parsed.error) return failure(at_line(path, parsed.error->line) + parsed.error->what);
    return std::move(parsed.steps);
}

// A file of any length, a line at a time. The lines are counted first, so that the steps are
// held in one allocation of their size rather than in a vector doubled past it (a recording of a
// million lines would otherwise need half as much again while it grows).
Result<std::vector<Step>> read_and_parse(
    const std::string& path, RunFiles& files,
    ScenarioReader::Kind kind = ScenarioReader::Kind::scenario) {
    std::size_t lines = 0;
    const Status counted = files.read_lines(path, SCENARIO_LINE_MAX_BYTES, [&](std::string_view) {
        ++lines;
        return Status{};
    });
    if (!counted) return failure(printable(path) + ": " + counted.error());
    std::vector<Step> steps;
    steps.reserve(lines);
    ScenarioReader reader(kind);
    std::optional<ParseError> bad;
    const Status read =
        files.read_lines(path, SCENARIO_LINE_MAX_BYTES, [&](std::string_view line) -> Status {
            bad = reader.read_line(line, steps);
            if (bad) return failure(at_line(path, bad->line) + bad->what);
            return {};
        });
    if (!read) return failure(bad ? read.error() : printable(path) + ": " + read.error());
    return steps;
}

}  // namespace

namespace {

// The pictures the screen checks and waits name, read from beside the file. A hint is for the
// next wait: one with no wait after it would never be shown.
Result<Script> with_pictures(const std::string& path, std::vector<Step> steps, RunFiles& files) {
    bool wait_after = false;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        wait_after = wait_after || step->is_wait();
        if (step->verb == Verb::hint && !wait_after) {
            return failure(at_line(path, step->line) +
                           "a hint is for the wait after it, and no wait follows it");
        }
    }
    Script script;
    script.name = path;
    script.folder = folder_of(path);
    script.steps = std::move(steps);
    for (Step& step : script.steps) {
        if (!step.compares_screen()) continue;
        const std::string where = at_line(path, step.line) + "picture " + printable(step.text());
        const std::string picture = in_folder(script.folder, step.text());
        const auto bytes = files.read(picture);
        if (!bytes) {
            // Where a missing picture was looked for tells a wrong folder from a wrong name.
            return failure(where + ": " + bytes.error() +
                           (bytes.missing() ? " (looked for " + printable(picture) + ")" : ""));
        }
        if (bytes->size() > PICTURE_FILE_MAX_BYTES) {
            return failure(where + ": is larger than " +
                           std::to_string(PICTURE_FILE_MAX_BYTES >> 20) +
                           " MiB, the most read from a picture");
        }
        const auto frame = frame_from_picture_bytes(picture, *bytes, step.region());
        if (!frame) return failure(where + ": " + frame.error());
        step.set_picture(static_cast<int>(script.pictures.size()));
        script.pictures.push_back(*frame);
    }
    return script;
}

}  // namespace

Result<Script> load_script_text(const std::string& path, std::string_view text, RunFiles& files) {
    auto steps = parse(path, text);
    if (!steps) return Error{steps.error()};
    return with_pictures(path, std::move(*steps), files);
}

Result<Script> load_script(const std::string& path, RunFiles& files) {
    auto steps = read_and_parse(path, files);
    if (!steps) return Error{steps.error()};
    return with_pictures(path, std::move(*steps), files);
}

Result<std::vector<Step>> load_student(const std::string& path, RunFiles& files) {
    auto steps = read_and_parse(path, files, ScenarioReader::Kind::student);
    if (!steps) return steps;
    for (const Step& step : *steps) {
        if (step.is_students()) continue;
        return failure(at_line(path, step.line) +
                       "a student's file holds only inputs "
                       "(on, off, key, switch, sensor, airspeed) and try-again, not " +
                       std::string(verb_name(step.verb)));
    }
    return steps;
}

Status pair_student(Script& lesson, const std::string& student_path, std::vector<Step> student) {
    for (const Step& step : student) {
        const int anchor = step.anchor();
        if (anchor == 0) continue;
        const auto reached = std::find_if(lesson.steps.begin(), lesson.steps.end(),
                                          [&](const Step& s) { return s.line >= anchor; });
        const std::string where = at_line(student_path, step.line) + "after " +
                                  std::to_string(anchor) + ": " + printable(lesson.name);
        if (reached == lesson.steps.end()) {
            return failure(where + " has no line " + std::to_string(anchor) +
                           (lesson.steps.empty() ? ": it holds no step"
                                                 : ": its last step is on line " +
                                                       std::to_string(lesson.steps.back().line)));
        }
        if (reached->line != anchor) {
            return failure(where + ":" + std::to_string(anchor) +
                           " holds no step (a blank line or a comment), so it is not a say or a "
                           "wait");
        }
        if (reached->verb != Verb::say && !reached->is_wait()) {
            return failure(where + ":" + std::to_string(anchor) + " is " +
                           std::string(verb_name(reached->verb)) +
                           ", not a say or a wait: a student's step counts from when the lesson "
                           "showed a caption or began to wait");
        }
    }
    lesson.by_hand = std::move(student);
    return {};
}

}  // namespace kv20::session
