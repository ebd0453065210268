// The LCD as a picture file: PBM (plain P1 or raw P4, 114 x 64) and PNG at twice the size in the
// window's colours, the PNG being what a screenshot writes and what a screen check reads back.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "lcd/frame.h"
#include "lcd/region.h"

namespace kv20::session {

// The window's LCD colours: a dark pixel is black, a clear one the grey of an inactive window
// border (the window defines the same two in its LCD view; a test holds them equal).
// A picture of the LCD is a few KiB as PBM or PNG; this leaves room for any honest one.
inline constexpr std::size_t PICTURE_FILE_MAX_BYTES = 1u << 20;

inline constexpr std::uint32_t PICTURE_SET_RGB = 0x000000;
inline constexpr std::uint32_t PICTURE_CLEAR_RGB = 0xD4D0C8;
inline constexpr int PICTURE_SCALE = 2;

// The LCD as a picture: every frame pixel a scale x scale block of set or clear, row after row,
// stride values from one row to the next. The one renderer behind the window's view, its
// clipboard, the PNG and the GIF, each with its own kind of pixel.
template <typename Pixel>
void render_lcd(const LcdFrame& frame, int scale, Pixel set, Pixel clear, Pixel* out,
                std::size_t stride) {
    for (int y = 0; y < LCD_HEIGHT; ++y) {
        const std::uint8_t* page = frame.bytes + (y / 8) * LCD_WIDTH;
        const std::uint8_t mask = bit_masks[y % 8];
        Pixel* row = out + static_cast<std::size_t>(y * scale) * stride;
        for (int x = 0; x < LCD_WIDTH; ++x) {
            const Pixel colour = (page[x] & mask) != 0 ? set : clear;
            for (int i = 0; i < scale; ++i) row[x * scale + i] = colour;
        }
        for (int i = 1; i < scale; ++i) {
            std::copy(row, row + LCD_WIDTH * scale, row + static_cast<std::size_t>(i) * stride);
        }
    }
}

// In the window's colours, as opaque 0xAARRGGBB.
inline constexpr std::uint32_t PICTURE_SET_ARGB = 0xFF000000u | PICTURE_SET_RGB;
inline constexpr std::uint32_t PICTURE_CLEAR_ARGB = 0xFF000000u | PICTURE_CLEAR_RGB;
inline void render_lcd_argb(const LcdFrame& frame, int scale, std::uint32_t* out,
                            std::size_t stride) {
    render_lcd(frame, scale, PICTURE_SET_ARGB, PICTURE_CLEAR_ARGB, out, stride);
}

// A PBM file's contents as a frame. With a part of the LCD named, the picture may also be just
// that part, which lands at its place in the frame.
Result<LcdFrame> frame_from_pbm_bytes(std::string_view bytes, const Region& part = {});
// A PNG written by a screenshot as a frame, the whole LCD or the part; a build without PNG says
// it cannot read one.
Result<LcdFrame> frame_from_png_bytes(const std::string& bytes, const Region& part = {});
// A picture's bytes as a frame, told PBM or PNG by their contents rather than the name, which
// only helps the message; the same choice of the whole LCD or the part.
Result<LcdFrame> frame_from_picture_bytes(const std::string& name, const std::string& bytes,
                                          const Region& part = {});
// The frame as a PNG at twice its size in the window's colours; a build without PNG says so.
Result<std::string> png_bytes(const LcdFrame& frame);
// Plain PBM (P1), the form the examples keep their expected screens in.
std::string frame_to_plain_pbm(const LcdFrame& frame);

}  // namespace kv20::session
