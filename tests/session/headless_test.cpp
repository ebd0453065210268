// The headless runner on real files: exit codes, a bad file stopping everything before it runs,
// and the animation of the run.
#include "native/headless.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "session_files.h"

namespace kv20::session {
namespace {

using test_files::TempFolder;

TEST(Headless, ExitCodes) {
    TempFolder dir;
    const struct {
        const char* name;
        const char* text;
        int code;
    } cases[] = {
        {"held.scenario", "0 on\n3 expect-lamp dark\n", EXIT_ALL_HELD},
        {"empty.scenario", "", EXIT_ALL_HELD},
        {"failed.scenario", "0 on\n3 expect-lamp lit\n", EXIT_CHECK_FAILED},
        {"bad.scenario", "0 on\n1 fly\n", EXIT_BAD_FILE},
        {"back.scenario", "2 on\n1 off\n", EXIT_BAD_FILE},
        {"tenth.scenario", "0.15 on\n", EXIT_BAD_FILE},
        {"picture.scenario", "0 on\n3 expect-screen nowhere.pbm\n", EXIT_BAD_FILE},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(run_headless(dir.write(c.name, c.text), {}, out, err), c.code) << c.name;
        if (c.code == EXIT_BAD_FILE) {
            EXPECT_EQ(out.str(), "") << c.name;
            EXPECT_NE(err.str().find(dir.path(c.name) + ":"), std::string::npos) << err.str();
        } else {
            EXPECT_NE(out.str().find("scenario: "), std::string::npos) << c.name;
        }
    }
}

TEST(Headless, ABadLineStopsTheRunBeforeAnythingHappens) {
    TempFolder dir;
    const std::string file =
        dir.write("a.scenario", "0 on\n1 screenshot early.png\n2 expect-screen missing.pbm\n");
    std::ostringstream out, err;
    EXPECT_EQ(run_headless(file, {}, out, err), EXIT_BAD_FILE);
    EXPECT_EQ(err.str().substr(0, file.size() + 3), file + ":3:");
    EXPECT_NE(err.str().find("picture missing.pbm: no such file"), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(dir.path("early.png")));
}

TEST(Headless, FilesThatCannotBeRead) {
    TempFolder dir;
    std::ostringstream out, err;
    EXPECT_EQ(run_headless(dir.path("absent.scenario"), {}, out, err), EXIT_BAD_FILE);
    EXPECT_NE(err.str().find("absent.scenario: no such file"), std::string::npos) << err.str();
    std::ostringstream out2, err2;
    EXPECT_EQ(run_headless(dir.path(""), {}, out2, err2), EXIT_BAD_FILE);
    EXPECT_NE(err2.str().find("is a folder"), std::string::npos) << err2.str();
    // A picture that is not one of the LCD's.
    dir.write("wrong.pbm", "P1\n10 10\n");
    std::ostringstream out3, err3;
    EXPECT_EQ(
        run_headless(dir.write("a.scenario", "\n\n0 expect-screen wrong.pbm\n"), {}, out3, err3),
        EXIT_BAD_FILE);
    EXPECT_NE(err3.str().find("a.scenario:3: picture wrong.pbm: the picture is 10 x 10 pixels"),
              std::string::npos)
        << err3.str();
}

TEST(Headless, AScreenshotThatCannotBeWrittenFailsTheRun) {
    TempFolder dir;
    std::ostringstream out, err;
    const std::string file =
        dir.write("a.scenario", "0 on\n3 screenshot no/such/folder/x.png\n3 expect-text mph\n");
    EXPECT_EQ(run_headless(file, {}, out, err), EXIT_CHECK_FAILED);
    EXPECT_NE(out.str().find(file + ":2: cannot write no/such/folder/x.png"), std::string::npos)
        << out.str();
    // The summary counts it among the failures, as the exit status and the report do.
    EXPECT_TRUE(out.str().ends_with("\nscenario: 1 passed, 1 failed\n")) << out.str();
}

// The GIF's delays of a run: image count, the sum of the delays and the picture's size.
struct GifTiming {
    int width = 0;
    int height = 0;
    std::vector<int> delays;
    int total() const {
        int t = 0;
        for (int d : delays) t += d;
        return t;
    }
};

GifTiming read_gif_timing(const std::string& path) {
    GifTiming timing;
    int error = 0;
    GifFileType* file = DGifOpenFileName(path.c_str(), &error);
    EXPECT_NE(file, nullptr) << GifErrorString(error);
    if (file == nullptr) return timing;
    EXPECT_EQ(DGifSlurp(file), GIF_OK);
    timing.width = file->SWidth;
    timing.height = file->SHeight;
    for (int i = 0; i < file->ImageCount; ++i) {
        GraphicsControlBlock gcb{};
        EXPECT_EQ(DGifSavedExtensionToGCB(file, i, &gcb), GIF_OK);
        timing.delays.push_back(gcb.DelayTime);
    }
    DGifCloseFile(file, &error);
    return timing;
}

TEST(Headless, TheAnimationHasTheSimulatedTiming) {
    TempFolder dir;
    std::ostringstream out, err;
    HeadlessOptions options;
    options.gif_path = dir.path("run.gif");
    ASSERT_EQ(
        run_headless(dir.write("a.scenario", "0 on\n3 key push\n5 key push\n"), options, out, err),
        EXIT_ALL_HELD)
        << err.str();
    const GifTiming gif = read_gif_timing(options.gif_path);
    EXPECT_EQ(gif.width, 228);
    EXPECT_EQ(gif.height, 128);
    // The splash's moving frames, each 3/100 s, then the main screen, the menu and the main
    // screen again, which came at 5 s when the run ended: it is held the one hundredth a GIF
    // can say, so the whole lasts the run's 5 s and no more.
    ASSERT_GT(gif.delays.size(), 50u);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(gif.delays[i], 3) << "frame " << i;
    EXPECT_EQ(gif.delays.back(), 1);
    EXPECT_EQ(gif.total(), 501);
}

TEST(Headless, TheLastFrameIsHeldToTheEndOfTheRunAtTheChosenScale) {
    TempFolder dir;
    const struct {
        const char* text;
        int scale;
        int last_delay;  // hundredths
    } cases[] = {
        {"0 on\n3 key push\n5 expect-lamp dark\n", 2, 200},  // the menu from 3 s to the end at 5 s
        {"0 on\n3 key push\n3 expect-lamp dark\n", 1, 1},
        {"0 on\n3 key push\n20 expect-lamp dark\n", 3, 1700},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        HeadlessOptions options;
        options.gif_path = dir.path("run.gif");
        options.gif_scale = c.scale;
        ASSERT_EQ(run_headless(dir.write("a.scenario", c.text), options, out, err), EXIT_ALL_HELD);
        const GifTiming gif = read_gif_timing(options.gif_path);
        EXPECT_EQ(gif.width, 114 * c.scale) << c.text;
        EXPECT_EQ(gif.height, 64 * c.scale) << c.text;
        ASSERT_FALSE(gif.delays.empty());
        EXPECT_EQ(gif.delays.back(), c.last_delay) << c.text;
    }
}

}  // namespace
}  // namespace kv20::session
