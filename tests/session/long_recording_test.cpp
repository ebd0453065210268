// A recording of any length replays: scenario files are read a line at a time with a bound on
// each line, never whole, and a step held is small.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native/disk_files.h"
#include "native/headless.h"
#include "native/whole_file.h"
#include "session/script_loader.h"
#include "session_files.h"

namespace kv20::session {
namespace {

using test_files::TempFolder;

std::vector<std::string> lines_of(RunFiles& files, const std::string& name, std::size_t bound) {
    std::vector<std::string> lines;
    const Status read = files.read_lines(name, bound, [&](std::string_view line) {
        lines.emplace_back(line);
        return Status{};
    });
    EXPECT_TRUE(read) << read.error();
    return lines;
}

// The disk streams in pieces of 64 KiB; memory splits a whole text. Both hand over the same lines,
// a line beyond the bound cut one byte past it, whether or not it spans a piece of the reading.
TEST(LongRecording, TheDiskAndMemoryHandOverTheSameLines) {
    const std::string long_line(200'000, 'x');
    const struct {
        const char* name;
        std::string text;
        std::size_t bound;
    } cases[] = {
        {"empty", "", 10},
        {"no last newline", "0 on\n1 off", 10},
        {"last newline", "0 on\r\n1 off\n", 10},
        {"line at the bound", "0123456789\n", 10},
        {"line past the bound", "0123456789A\nB\n", 10},
        {"line across pieces", "0 on\n" + long_line + "\n2 off\n", 100'000},
        {"lines in many pieces", std::string(150'000, '\n'), 4},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFiles memory;
        memory.files["a"] = c.text;
        DiskFiles disk;
        const std::vector<std::string> expected = lines_of(memory, "a", c.bound);
        EXPECT_EQ(lines_of(disk, dir.write("a", c.text), c.bound), expected);
        for (const std::string& line : expected) EXPECT_LE(line.size(), c.bound + 1);
    }
}

TEST(LongRecording, AReaderThatRefusesALineEndsTheReadingWithItsError) {
    TempFolder dir;
    DiskFiles disk;
    int seen = 0;
    const Status read =
        disk.read_lines(dir.write("a", "1\n2\n3\n"), 10, [&](std::string_view line) -> Status {
            ++seen;
            if (line == "2") return failure("no 2");
            return {};
        });
    EXPECT_EQ(read.error(), "no 2");
    EXPECT_EQ(seen, 2);
}

// A million lines, about 17 MB: twice what a file read whole may be. Every reading reaches the
// instrument: the last one sounds the alarm the file's last step waits for.
TEST(LongRecording, AMillionLinesReplayToTheirLastStep) {
    TempFolder dir;
    std::string text = "0 on\n";
    constexpr int LINES = 1'000'000;
    for (int n = 1; n < LINES - 2; ++n) {
        text += std::to_string(n / 10) + "." + std::to_string(n % 10) + " sensor " +
                std::to_string(n % 2 == 0 ? 200 : 210) + "\n";
    }
    const int last = LINES - 2;
    const std::string at = std::to_string(last / 10) + "." + std::to_string(last % 10);
    text += at + " sensor 1500\n" + at + " wait-lamp flashing within 10\n";
    ASSERT_GT(text.size(), SCENARIO_FILE_MAX_BYTES);
    const std::string file = dir.write("day.scenario", text);
    DiskFiles disk;
    auto script = load_script(file, disk);
    ASSERT_TRUE(script) << script.error();
    ASSERT_EQ(script->steps.size(), static_cast<std::size_t>(LINES));
    const SimTime end_of_file = script->steps.back().time;
    const Replay run = play_script(std::move(*script), {}, disk);
    EXPECT_EQ(run.report.passed, 1);
    EXPECT_EQ(run.report.failed, 0);
    EXPECT_GE(run.end, end_of_file);
    EXPECT_LE(run.end, end_of_file + 10'000);
}

}  // namespace
}  // namespace kv20::session
