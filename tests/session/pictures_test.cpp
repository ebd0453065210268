// The LCD as PBM and PNG files, read back pixel for pixel.
#include <gtest/gtest.h>

#include <string>

#include "lcd/text.h"
#include "session/picture.h"
#include "session_files.h"

namespace kv20::session {
namespace {

using test_files::TempFolder;

LcdFrame sample_frame() {
    LcdFrame f{};
    text_normal(f, 3, 5, "KV-20", 1, PLOT_SET, 0);
    lcd_plot(f, 0, 0, PLOT_SET);
    lcd_plot(f, 113, 63, PLOT_SET);
    lcd_line(f, 0, 63, 113, 0, PLOT_SET);
    return f;
}

std::string raw_pbm(const LcdFrame& f) {
    std::string s = "P4\n# raw\n114 64\n";
    for (int y = 0; y < 64; ++y) {
        for (int byte = 0; byte < 15; ++byte) {
            unsigned char b = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = byte * 8 + bit;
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
    ASSERT_EQ(write_lcd_png(dir.path("shot.png"), f), "");
    for (const char* name : {"plain.pbm", "raw.pbm", "shot.png"}) {
        std::string error;
        const auto back = read_lcd_picture(dir.path(name), error);
        ASSERT_TRUE(back) << name << ": " << error;
        EXPECT_EQ(*back, f) << name;
    }
}

TEST(Pictures, AScreenshotIsTwiceTheSizeInTheWindowsColours) {
    TempFolder dir;
    ASSERT_EQ(write_lcd_png(dir.path("shot.png"), sample_frame()), "");
    const std::string png = dir.read("shot.png");
    ASSERT_GT(png.size(), 24u);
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
        std::string error;
        EXPECT_FALSE(read_lcd_picture(dir.path(c.name), error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(read_lcd_picture(dir.path("absent.pbm"), error));
    EXPECT_EQ(error, "cannot be read (No such file or directory)");
}

}  // namespace
}  // namespace kv20::session
