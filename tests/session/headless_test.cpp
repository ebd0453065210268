// The headless runner on real files: exit codes, a bad file stopping everything before it runs,
// and the animation of the run.
#include "session/headless.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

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
    EXPECT_NE(err.str().find("missing.pbm is missing"), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(dir.path("early.png")));
}

TEST(Headless, FilesThatCannotBeRead) {
    TempFolder dir;
    std::ostringstream out, err;
    EXPECT_EQ(run_headless(dir.path("absent.scenario"), {}, out, err), EXIT_BAD_FILE);
    EXPECT_NE(err.str().find("absent.scenario: cannot be read"), std::string::npos) << err.str();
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
    const std::string file = dir.write("a.scenario", "0 on\n3 screenshot no/such/folder/x.png\n");
    EXPECT_EQ(run_headless(file, {}, out, err), EXIT_CHECK_FAILED);
    EXPECT_NE(out.str().find(file + ":2: cannot write no/such/folder/x.png"), std::string::npos)
        << out.str();
}

TEST(Headless, TheAnimationHasTheSimulatedTiming) {
    TempFolder dir;
    std::ostringstream out, err;
    const std::string gif = dir.path("run.gif");
    ASSERT_EQ(
        run_headless(dir.write("a.scenario", "0 on\n3 key push\n5 key push\n"), {gif}, out, err),
        EXIT_ALL_HELD)
        << err.str();
    int error = 0;
    GifFileType* file = DGifOpenFileName(gif.c_str(), &error);
    ASSERT_NE(file, nullptr) << GifErrorString(error);
    ASSERT_EQ(DGifSlurp(file), GIF_OK);
    EXPECT_EQ(file->SWidth, 228);
    EXPECT_EQ(file->SHeight, 128);
    // The splash's moving frames, each 3/100 s, then the main screen, the menu and the main
    // screen again; the whole lasts the run's 5 s plus a last frame held for a second.
    ASSERT_GT(file->ImageCount, 50);
    int total = 0;
    for (int i = 0; i < file->ImageCount; ++i) {
        GraphicsControlBlock gcb{};
        ASSERT_EQ(DGifSavedExtensionToGCB(file, i, &gcb), GIF_OK);
        if (i < 10) {
            EXPECT_EQ(gcb.DelayTime, 3) << "frame " << i;
        }
        total += gcb.DelayTime;
    }
    EXPECT_EQ(total, 600);
    DGifCloseFile(file, &error);
}

}  // namespace
}  // namespace kv20::session
