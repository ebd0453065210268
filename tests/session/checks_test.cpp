// Checks of a scenario passing and failing, with the messages a user reads.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "formats/picture.h"
#include "native/disk_files.h"
#include "native/headless.h"
#include "session_files.h"

namespace kv20::session {
namespace {

using test_files::TempFolder;

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

Outcome run(const std::string& path) {
    std::ostringstream out, err;
    const int code = run_headless(path, {}, out, err);
    return {code, out.str(), err.str()};
}

TEST(Checks, LineAndLampThatHold) {
    TempFolder dir;
    // 80 mph (0x50), below the alarms; the default filter needs a while to climb from zero.
    const std::string file = dir.write("a.scenario",
                                       "0 on\n"
                                       "1 airspeed 80 mph\n"
                                       "20 expect-line FF 5 1 80 50 0 50\n"
                                       "20 expect-lamp dark\n"
                                       "21 sensor 0\n"
                                       "30 expect-line FF 5 1 80 0 0 0\n");
    const Outcome o = run(file);
    EXPECT_EQ(o.code, 0) << o.out << o.err;
    EXPECT_EQ(o.out, "scenario: 3 passed, 0 failed\n");
}

TEST(Checks, FailuresNameFileLineWhatWasExpectedAndWhatCame) {
    TempFolder dir;
    const std::string file = dir.write("a.scenario",
                                       "0 expect-line FF 5 1 80 0 0 0\n"
                                       "0 on\n"
                                       "5 expect-line FF 5 1 80 64 0 64\n"
                                       "5 expect-lamp lit\n"
                                       "6 expect-lamp dark\n");
    const Outcome o = run(file);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.out, file + ":1: expected line \"FF 5 1 80 0 0 0\", got no line yet\n" + file +
                         ":3: expected line \"FF 5 1 80 64 0 64\", got \"FF 5 1 80 0 0 0\"\n" +
                         file + ":4: expected the lamp lit, got dark\n" +
                         "scenario: 1 passed, 3 failed\n");
}

TEST(Checks, TheAlarmLampFlashesWithTheBlinkPhase) {
    TempFolder dir;
    // 1000 is about 122 mph, over the default high alarm: the lamp is lit for 600 ms, then dark.
    std::string text = "0 on\n0 sensor 1000\n";
    int lit = 0, dark = 0;
    for (int tenth = 150; tenth < 162; ++tenth) {
        text +=
            std::to_string(tenth / 10) + "." + std::to_string(tenth % 10) + " expect-lamp lit\n";
    }
    const Outcome o = run(dir.write("a.scenario", text));
    for (std::size_t at = o.out.find("got dark"); at != std::string::npos;
         at = o.out.find("got dark", at + 1)) {
        ++dark;
    }
    lit = 12 - dark;
    EXPECT_EQ(lit, 6) << o.out;
    EXPECT_EQ(dark, 6) << o.out;
}

TEST(Checks, ScreenAgainstAPbmAndAgainstAScreenshot) {
    TempFolder dir;
    // First run: take the picture of the main menu.
    ASSERT_EQ(run(dir.write("shoot.scenario", "0 on\n3 key push\n4 screenshot menu.png\n")).code,
              0);
    const auto menu = read_lcd_picture(dir.path("menu.png"));
    ASSERT_TRUE(menu) << menu.error();
    dir.write("menu.pbm", frame_to_plain_pbm(*menu));

    const std::string both =
        "0 on\n3 key push\n4 expect-screen menu.png\n4 expect-screen menu.pbm\n";
    const Outcome same = run(dir.write("same.scenario", both));
    EXPECT_EQ(same.code, 0) << same.out;
    EXPECT_EQ(same.out, "scenario: 2 passed, 0 failed\n");

    // Without the push the main screen is on view: the check names the count and the first pixels.
    const Outcome other = run(dir.write("other.scenario", "0 on\n4 expect-screen menu.pbm\n"));
    EXPECT_EQ(other.code, 1);
    EXPECT_NE(other.out.find("other.scenario:2: expected the screen of menu.pbm, got "),
              std::string::npos)
        << other.out;
    EXPECT_NE(other.out.find(" pixels differing, first at ("), std::string::npos) << other.out;
    EXPECT_NE(other.out.find("scenario: 0 passed, 1 failed"), std::string::npos);
}

}  // namespace
}  // namespace kv20::session
