// Waits and watches cannot push a run past the longest run a file may ask for, and say so when
// the run reaches it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "native/headless.h"
#include "session/script_loader.h"

namespace kv20::session {
namespace {

std::string repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

struct LongestRunCase {
    const char* name;
    std::string text;
    // Each failure starts with its text.
    std::vector<std::string> failures;
};

// The instrument stays off where it can, so a run to the longest costs only ticks.
const LongestRunCase LONGEST_RUN_CASES[] = {
    {"WaitNearTheEndPushesTheStepsAfterItBeyond",
     "999990 wait-text NEVER within 20\n999995 expect-lamp dark\n999996 expect-lamp dark\n",
     {"long.scenario:1: the run reached its longest, 1000000 s, after waiting 10 s of 20 s: "
      "expected the text \"NEVER\"",
      "long.scenario:2: the waits before it pushed it to 1000005 s, beyond the longest run of "
      "1000000 s: it and the 1 steps after it are not played"}},
    {"OneStepPushedBeyondIsNotPlayed",
     "999990 wait-text NEVER within 20\n999995 expect-lamp dark\n",
     {"long.scenario:1: the run reached its longest",
      "long.scenario:2: the waits before it pushed it to 1000005 s, beyond the longest run of "
      "1000000 s: it is not played"}},
    // Ten waits of 100000 s fill the run from 3 s on; the tenth is cut short by 3 s, and the
    // eleventh starts on the longest run itself.
    {"WaitsThatFillTheRunSayHowLongEachWaited", repeated("3 wait-text NEVER within 100000\n", 11),
     [] {
         std::vector<std::string> f(9, "waited 100000 s in vain");
         f.push_back("the run reached its longest, 1000000 s, after waiting 99997 s of 100000 s");
         f.push_back("the run reached its longest, 1000000 s, after waiting 0 s of 100000 s");
         return f;
     }()},
    // A lamp watch that would look on beyond the longest run ends with it.
    {"AFlashingLampWatchEndsWithTheRun",
     "999990 on\n999995 airspeed 240 mph\n999999.9 expect-lamp flashing\n",
     {"long.scenario:3: the run reached its longest, 1000000 s, before the lamp could be seen "
      "flashing (lit and dark within 1.2 s from 999999.9)"}},
    {"ADarkLampWatchEndsWithTheRun",
     "999990 on\n999995 expect-lamp dark over 10\n",
     {"long.scenario:2: the run reached its longest, 1000000 s, after watching the lamp 5 s of "
      "the 10 s it was to stay dark from 999995; it was dark so far"}},
    {"ASteadyDarkWaitEndsWithTheRun",
     "999990 on\n999995 airspeed 240 mph\n999998 wait-lamp steady-dark within 10\n",
     {"long.scenario:3: the run reached its longest, 1000000 s, after waiting 2 s of 10 s: "
      "expected the lamp steadily dark (dark, never lit, for the last 1.2 s), got it "}},
};

void PrintTo(const LongestRunCase& c, std::ostream* os) {
    *os << c.name;
}

class LongestRun : public ::testing::TestWithParam<LongestRunCase> {};

TEST_P(LongestRun, EndsOnTheLongestRunAndSaysSo) {
    const LongestRunCase& c = GetParam();
    MemoryFiles files;
    files.files["long.scenario"] = c.text;
    auto script = load_script("long.scenario", files);
    ASSERT_TRUE(script) << script.error();
    const Replay run = play_script(std::move(*script), {}, files);
    EXPECT_EQ(run.end, MAX_TIME_MS);
    ASSERT_EQ(run.report.failures.size(), c.failures.size());
    for (std::size_t i = 0; i < c.failures.size(); ++i) {
        const std::string& got = run.report.failures[i];
        const std::string& wanted = c.failures[i];
        const bool whole_line = wanted.starts_with("long.scenario:");
        EXPECT_NE(got.find(wanted), std::string::npos) << got;
        if (whole_line) {
            EXPECT_EQ(got.rfind(wanted, 0), 0u) << got;
        }
    }
    // No check's time reaches beyond the run.
    SimTime latest = 0;
    for (const CheckResult& check : run.report.checks) latest = std::max(latest, check.took);
    EXPECT_LE(latest, MAX_TIME_MS);
}

INSTANTIATE_TEST_SUITE_P(Cases, LongestRun, ::testing::ValuesIn(LONGEST_RUN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv20::session
