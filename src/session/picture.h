// The LCD as a picture file: PBM (plain P1 or raw P4, 114 x 64) and PNG at twice the size in the
// window's colours, the PNG being what a screenshot writes and what a screen check reads back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lcd/frame.h"
#include "session/scenario.h"

namespace kv20::session {

// The window's LCD colours: a dark pixel is black, a clear one the grey of an inactive window
// border (the window defines the same two in its LCD view; a test holds them equal).
inline constexpr std::uint32_t PICTURE_SET_RGB = 0x000000;
inline constexpr std::uint32_t PICTURE_CLEAR_RGB = 0xD4D0C8;
inline constexpr int PICTURE_SCALE = 2;

// A PBM file's contents as a frame; on failure error says what is wrong with it. With a part of
// the LCD named, the picture may also be just that part, which lands at its place in the frame.
std::optional<LcdFrame> frame_from_pbm_bytes(std::string_view bytes, std::string& error,
                                             const Region& part = {});
// Reads a PBM or a PNG written by a screenshot, by its contents rather than its name; the same
// choice of the whole LCD or the part.
std::optional<LcdFrame> read_lcd_picture(const std::string& path, std::string& error,
                                         const Region& part = {});
// The frame as a PNG at twice its size in the window's colours. Returns an error text, empty on
// success.
std::string write_lcd_png(const std::string& path, const LcdFrame& frame);
// Plain PBM (P1), the form the examples keep their expected screens in.
std::string frame_to_plain_pbm(const LcdFrame& frame);

}  // namespace kv20::session
