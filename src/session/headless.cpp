#include "session/headless.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "session/bench.h"
#include "session/gif.h"
#include "session/picture.h"

namespace kv20::session {

namespace {

std::optional<std::string> read_file(const std::string& path, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "is a folder, not a scenario file";
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot be read (" + std::string(std::strerror(errno)) + ")";
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        error = "cannot be read";
        return std::nullopt;
    }
    return text.str();
}

}  // namespace

std::optional<Script> load_script(const std::string& path, std::string& error) {
    std::string why;
    const auto text = read_file(path, why);
    if (!text) {
        error = path + ": " + why;
        return std::nullopt;
    }
    ParseResult parsed = parse_scenario(*text);
    if (parsed.error) {
        error = path + ":" + std::to_string(parsed.error->line) + ": " + parsed.error->what;
        return std::nullopt;
    }
    Script script;
    script.name = path;
    script.folder = std::filesystem::path(path).parent_path().string();
    script.steps = std::move(parsed.steps);
    for (Step& step : script.steps) {
        if (step.verb != Verb::expect_screen) continue;
        const std::filesystem::path picture = std::filesystem::path(script.folder) / step.text;
        std::error_code ec;
        if (!std::filesystem::exists(picture, ec)) {
            error = path + ":" + std::to_string(step.line) + ": picture " + step.text +
                    " is missing (looked for " + picture.string() + ")";
            return std::nullopt;
        }
        const auto frame = read_lcd_picture(picture.string(), why);
        if (!frame) {
            error = path + ":" + std::to_string(step.line) + ": picture " + step.text + ": " + why;
            return std::nullopt;
        }
        step.picture = static_cast<int>(script.pictures.size());
        script.pictures.push_back(*frame);
    }
    return script;
}

Replay replay_script(Script script) {
    InstantPacer pacer;
    Bench bench(pacer, std::move(script));
    bench.stop_when_played = true;
    LineLog log;
    bench.add_observer(&log);
    bench.run();
    return {std::move(log.lines), bench.frame(), bench.session().report()};
}

int run_headless(const std::string& scenario_path, const HeadlessOptions& options,
                 std::ostream& out, std::ostream& err) {
    std::string error;
    auto script = load_script(scenario_path, error);
    if (!script) {
        err << error << '\n';
        return EXIT_BAD_FILE;
    }
    InstantPacer pacer;
    Bench bench(pacer, std::move(*script));
    bench.stop_when_played = true;
    Session& session = bench.session();
    session.write_picture = write_lcd_png;
    struct Animation : BenchObserver {
        FrameLog frames;
        void presented(SimTime time, const LcdFrame& frame) override { frames.add(time, frame); }
    } animation;
    if (!options.gif_path.empty()) bench.add_observer(&animation);
    bench.run();
    const FrameLog& frames = animation.frames;

    const CheckReport& report = session.report();
    for (const std::string& failure : report.failures) out << failure << '\n';
    bool trouble = report.failed > 0 || report.screenshot_failed;
    if (!options.gif_path.empty()) {
        const std::string gif_error = write_gif(options.gif_path, frames, session.now());
        if (!gif_error.empty()) {
            err << options.gif_path << ": cannot write the animation: " << gif_error << '\n';
            trouble = true;
        }
    }
    out << "scenario: " << report.passed << " passed, " << report.failed << " failed\n";
    out.flush();
    return trouble ? EXIT_CHECK_FAILED : EXIT_ALL_HELD;
}

}  // namespace kv20::session
