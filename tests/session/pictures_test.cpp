// The LCD as PBM and PNG files, read back pixel for pixel.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/picture.h"
#include "lcd/text.h"
#include "native/disk_files.h"
#include "session/script_loader.h"
#include "session_files.h"
#include "support/png.h"

namespace kv20::session {
namespace {

using test_files::TempFolder;

// The marks are chosen so that a reading fault shows: both ends of the line and the two single
// pixels take up the four corners, so a lost first or last row or column changes the frame. The
// text and the one diagonal make a mirrored or turned picture differ too.
LcdFrame sample_frame() {
    LcdFrame f{};
    text_normal(f, 3, 5, "KV-20", 1, PLOT_SET, 0);
    lcd_plot(f, 0, 0, PLOT_SET);
    lcd_plot(f, 113, 63, PLOT_SET);
    lcd_line(f, 0, 63, 113, 0, PLOT_SET);
    return f;
}

// Packs the frame by hand rather than through the project's own writer, so the reader is checked
// against an independent encoding. The "# raw" line makes it skip a header comment as well.
std::string raw_pbm(const LcdFrame& f) {
    std::string s = "P4\n# raw\n114 64\n";
    for (int y = 0; y < 64; ++y) {
        // A row starts on a fresh byte, so 114 pixels take 15 bytes and the last 6 bits are
        // padding.
        for (int byte = 0; byte < 15; ++byte) {
            unsigned char b = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = byte * 8 + bit;
                // Byte 14 covers x 112 to 119, of which only 112 and 113 exist; the bound comes
                // first so that no column past the LCD is asked for, and the padding stays 0. The
                // leftmost pixel is the highest bit: x = 113 is bit 1 of byte 14, mask 0x40.
                if (x < 114 &&
                    lcd_test(f, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)))
                    b |= static_cast<unsigned char>(0x80 >> bit);
            }
            s += static_cast<char>(b);
        }
    }
    return s;
}

TEST(Pictures, PlainAndRawPbmAndPngReadBackTheSameFrame) {
    TempFolder dir;
    const LcdFrame f = sample_frame();
    dir.write("plain.pbm", frame_to_plain_pbm(f));
    dir.write("raw.pbm", raw_pbm(f));
    // The PNG is written at twice the size, so reading back the same frame also proves that the
    // reader halves it.
    ASSERT_TRUE(DiskFiles().write(dir.path("shot.png"), f));
    for (const char* name : {"plain.pbm", "raw.pbm", "shot.png"}) {
        const auto back = read_lcd_picture(dir.path(name));
        ASSERT_TRUE(back) << name << ": " << back.error();
        EXPECT_EQ(*back, f) << name;
    }
}

TEST(Pictures, AScreenshotIsTwiceTheSizeInTheWindowsColours) {
    TempFolder dir;
    ASSERT_TRUE(DiskFiles().write(dir.path("shot.png"), sample_frame()));
    const std::string png = dir.read("shot.png");
    // The signature, the first chunk's length and its type fill bytes 0 to 15, then come width and
    // height of four bytes each; this keeps the reads below inside the string.
    ASSERT_GT(png.size(), 24u);
    // Each byte goes through unsigned char first: where char is signed, 228 (0xE4) would otherwise
    // extend its sign over the higher bytes.
    auto be32 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24 |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16 |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8 |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 228u);
    EXPECT_EQ(be32(20), 128u);
    EXPECT_EQ(PICTURE_SET_RGB, 0x000000u);
    EXPECT_EQ(PICTURE_CLEAR_RGB, 0xD4D0C8u);
}

TEST(Pictures, WhatIsNotAnLcdPictureIsRefusedWithItsReason) {
    TempFolder dir;
    // The size case has no pixels after its header, so the size must be refused before the pixels
    // are missed. The short raw case holds 2 of the 960 bytes that 64 rows of 15 need.
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"text.pbm", "hello", "not a PBM picture"},
        {"size.pbm", "P1 10 10\n", "10 x 10 pixels, not 114 x 64"},
        {"short.pbm", "P1 114 64\n0 1 0\n", "end early"},
        {"short_raw.pbm", "P4 114 64\n\x01\x02", "end early"},
        {"noheader.pbm", "P1 x", "no width and height"},
        {"bad.png", "\x89PNG\r\n\x1a\nrubbish", "not a readable PNG"},
    };
    for (const auto& c : cases) {
        dir.write(c.name, c.bytes);
        const auto read = read_lcd_picture(dir.path(c.name));
        ASSERT_FALSE(read) << c.name;
        EXPECT_NE(read.error().find(c.says), std::string::npos) << c.name << ": " << read.error();
    }
    const auto absent = read_lcd_picture(dir.path("absent.pbm"));
    ASSERT_FALSE(absent);
    EXPECT_NE(absent.error().find("no such file"), std::string::npos) << absent.error();
}

// A picture of the wrong size is told every size the step would take.
TEST(Pictures, AWrongSizeNamesEverySizeTheStepTakes) {
    TempFolder dir;
    const std::string png = dir.path("small.png");
    // One grey byte a pixel: 20 x 10 makes 200.
    ASSERT_TRUE(test::png_write_grey(png, 20, 10, std::vector<std::uint8_t>(200, 0)));
    // An empty region stands for a step that compares the whole screen, so only the screenshot's
    // size is offered; a rectangle adds its own size, doubled for a PNG: 114 x 8 becomes 228 x 16.
    const struct {
        Region part;
        const char* says;
    } cases[] = {
        {{}, "the PNG is 20 x 10 pixels, not the 228 x 128 of a screenshot: only"},
        {{0, 0, 114, 8},
         "the PNG is 20 x 10 pixels, not the 228 x 128 of a screenshot or the 228 x 16 of the "
         "rectangle's 114 x 8 at twice its size: only"},
    };
    for (const auto& c : cases) {
        const auto read = read_lcd_picture(png, c.part);
        ASSERT_FALSE(read);
        EXPECT_NE(read.error().find(c.says), std::string::npos) << read.error();
    }
    // A PBM holds one pixel for each LCD pixel, so the sizes offered here are not doubled.
    dir.write("small.pbm", "P1 20 10\n");
    const auto pbm = read_lcd_picture(dir.path("small.pbm"), Region{4, 4, 30, 2});
    ASSERT_FALSE(pbm);
    EXPECT_NE(pbm.error().find("20 x 10 pixels, not 114 x 64 or the 30 x 2 of the rectangle"),
              std::string::npos)
        << pbm.error();
}

// A picture a screen check names and the disk does not hold says where it was looked for; one
// there but unreadable says why, and no more.
TEST(Pictures, AMissingPictureSaysWhereItWasLookedFor) {
    TempFolder dir;
    std::filesystem::create_directory(dir.path("folder.pbm"));
    const struct {
        const char* picture;
        const char* says;
    } cases[] = {
        {"gone.pbm", ":2: picture gone.pbm: no such file (looked for "},
        {"folder.pbm", ":2: picture folder.pbm: is a folder, not a file"},
    };
    for (const auto& c : cases) {
        // The picture is named on the script's second line, hence the ":2:" in the messages.
        const std::string scenario =
            dir.write("check.scenario", std::string("0 on\n3 expect-screen ") + c.picture + "\n");
        DiskFiles disk;
        const auto loaded = load_script(scenario, disk);
        ASSERT_FALSE(loaded) << c.picture;
        EXPECT_NE(loaded.error().find(c.says), std::string::npos) << loaded.error();
        // The script gives a bare name, yet the path reported lies in the scenario's own folder.
        const bool looked =
            loaded.error().find("looked for " + dir.path(c.picture)) != std::string::npos;
        // Holds both ways: the missing picture must name the place, and the folder, which was
        // found, must not.
        EXPECT_EQ(looked, std::string(c.says).find("looked for") != std::string::npos)
            << loaded.error();
    }
}

}  // namespace
}  // namespace kv20::session
