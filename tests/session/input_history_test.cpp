// The run's history of inputs: kept in a spool as it goes, read back whole and in order as the
// recorder writes it, and never silently cut short.
#include "session/input_history.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "native/disk_files.h"
#include "session/bench.h"
#include "session_files.h"

namespace kv20::session {
namespace {

using test_files::TempFolder;

// One of every kind of step a history keeps, with the texts that must survive the way back.
std::vector<Step> every_kind() {
    Step ramp = input_sensor(4000, 900);
    ramp.over = 2500;
    Step airspeed;
    airspeed.time = 5000;
    airspeed.verb = Verb::airspeed;
    airspeed.speed = 90;
    airspeed.unit = SpeedUnit::kt;
    airspeed.over = 30000;
    return {input_on(0),
            input_key(2400, KEY_PUSH),
            input_calibrate(2500, true),
            input_keyfast(2600, false),
            input_sensor(3000, 4096),
            ramp,
            airspeed,
            caption(6000, "Turn #1 now"),
            caption(7000, ""),
            input_off(8000)};
}

std::string as_text(const std::vector<Step>& steps) {
    std::string text;
    for (const Step& s : steps) text += format_step(s) + "\n";
    return text;
}

struct ReadBack {
    std::string text;
    std::vector<Step> steps;
    std::size_t pieces = 0;
};

ReadBack read_back(InputHistory& history) {
    ReadBack got;
    const Status text = history.read_text([&](std::string_view piece) {
        got.text += piece;
        ++got.pieces;
        return Status{};
    });
    EXPECT_TRUE(text) << text.error();
    const Status steps = history.for_each([&](const Step& s) { got.steps.push_back(s); });
    EXPECT_TRUE(steps) << steps.error();
    return got;
}

TEST(InputHistory, ReadsBackEveryStepInOrderAsTheRecorderWritesIt) {
    TempFolder dir;
    ASSERT_EQ(setenv("TMPDIR", dir.path("").c_str(), 1), 0);
    DiskFiles disk;
    MemoryFiles memory;
    // Enough steps that the disk's spool writes many pieces and reads back more than one, with
    // lines cut between them.
    std::vector<Step> given;
    for (int i = 0; i < 2000; ++i) {
        for (Step s : every_kind()) {
            s.time += static_cast<SimTime>(i) * 10000;
            given.push_back(s);
        }
    }
    for (RunFiles* files : {static_cast<RunFiles*>(&disk), static_cast<RunFiles*>(&memory)}) {
        InputHistory history(*files);
        for (const Step& s : given) ASSERT_TRUE(history.add(s));
        EXPECT_TRUE(history.whole());
        EXPECT_EQ(history.size(), given.size());
        const ReadBack got = read_back(history);
        EXPECT_EQ(got.text, as_text(given));
        ASSERT_EQ(got.steps.size(), given.size());
        for (std::size_t i = 0; i < given.size(); ++i) {
            EXPECT_EQ(format_step(got.steps[i]), format_step(given[i])) << i;
            EXPECT_EQ(got.steps[i].verb, given[i].verb) << i;
            EXPECT_EQ(got.steps[i].text(), given[i].text()) << i;
            EXPECT_EQ(got.steps[i].line, static_cast<int>(i + 1));
        }
        // What is added after a reading comes after what was read.
        ASSERT_TRUE(history.add(input_key(99999000, KEY_F2)));
        EXPECT_EQ(read_back(history).text, as_text(given) + "99999 key f2\n");
    }
    // The disk's spool has no name: nothing is left in the folder, however the program ends.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path(""))) << dir.path("");
    unsetenv("TMPDIR");
}

TEST(InputHistory, AnEmptyHistoryReadsBackEmptyAndOpensNoSpool) {
    MemoryFiles files;
    files.spool_failure = "never to be asked";
    InputHistory history(files);
    const ReadBack got = read_back(history);
    EXPECT_EQ(got.text, "");
    EXPECT_TRUE(got.steps.empty());
    EXPECT_TRUE(history.whole());
}

TEST(InputHistory, OnceAnInputIsLostTheHistoryIsLostForGood) {
    MemoryFiles files;
    InputHistory history(files);
    ASSERT_TRUE(history.add(input_on(0)));
    files.spool_failure = "No space left on device";
    const Status lost = history.add(input_key(3000, KEY_PUSH));
    ASSERT_FALSE(lost);
    EXPECT_EQ(lost.error(), "No space left on device");
    // Even with room again, a later input alone would not replay the run.
    files.spool_failure.reset();
    EXPECT_FALSE(history.add(input_key(4000, KEY_CW)));
    EXPECT_FALSE(history.whole());
    EXPECT_EQ(history.lost(), "No space left on device");
    const Status read = history.read_text([](std::string_view) { return Status{}; });
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "No space left on device");
}

TEST(InputHistory, ASpoolThatCannotBeMadeIsSaid) {
    TempFolder dir;
    const std::string missing = dir.path("no/such/folder");
    ASSERT_EQ(setenv("TMPDIR", missing.c_str(), 1), 0);
    DiskFiles disk;
    InputHistory history(disk);
    const Status added = history.add(input_on(0));
    unsetenv("TMPDIR");
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error(),
              "cannot make a scratch file in " + missing + ": No such file or directory");
}

// A bench whose spool fails partway tells it once, as a problem of the run, and then refuses to
// start a recording that would not replay; the run ends with that problem.
TEST(InputHistory, ABenchWhoseHistoryIsLostTellsItAndStartsNoRecording) {
    struct Watcher : BenchObserver {
        MemoryFiles* files = nullptr;
        int inputs = 0;
        std::vector<std::string> problems;
        void input_given(const Step&) override {
            // The first input is kept; the disk is full from then on.
            if (++inputs == 1) files->spool_failure = "No space left on device";
        }
        void problem(const std::string& what) override { problems.push_back(what); }
    } watcher;
    InstantPacer pacer;
    MemoryFiles files;
    watcher.files = &files;
    const ParseResult parsed = parse_scenario("0 on\n3 key push\n4 key cw\n5 key ccw\n");
    ASSERT_FALSE(parsed.error);
    Script script;
    script.name = "lost";
    script.steps = parsed.steps;
    Bench bench(pacer, files, script);
    bench.add_observer(&watcher);
    bench.stop_when_played = true;
    bench.run();
    EXPECT_EQ(watcher.inputs, 4);
    const std::string told =
        "cannot keep the inputs given so far (No space left on device): a recording started "
        "from now on would not replay the run";
    EXPECT_EQ(watcher.problems, std::vector<std::string>{told});

    const Status started = bench.start_recording("late.kv20");
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(),
              "the inputs given before it could not be kept (No space left on device), so it "
              "would not replay the run");
    EXPECT_FALSE(bench.recording());
    EXPECT_EQ(files.texts.count("late.kv20"), 0u);
    const auto inputs = bench.inputs_so_far();
    ASSERT_FALSE(inputs);
    EXPECT_EQ(inputs.error(), "No space left on device");
    const Status finished = bench.finish();
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error(), told);
}

}  // namespace
}  // namespace kv20::session
