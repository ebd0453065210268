// PBM in both of its forms, without any image library, so the parser's tests and the fuzzer need
// nothing but the core.
#include <cctype>
#include <optional>

#include "formats/picture.h"

namespace kv20::session {

namespace {

// A cursor over the bytes after the two of the magic. Reads move pos_ forward and do not go back,
// so calls must follow the file: width, height, then either plain_bit for each pixel or raw_rest
// once. It views the caller's bytes and must not outlive them.
class PbmReader {
  public:
    explicit PbmReader(std::string_view bytes) : bytes_(bytes) {}

    // Skips blanks and comments, then reads a decimal number.
    std::optional<int> number() {
        skip_blanks();
        int value = 0;
        int digits = 0;
        while (pos_ < bytes_.size() && std::isdigit(static_cast<unsigned char>(bytes_[pos_]))) {
            // A seventh digit fails the read, which keeps value below 1000000 and the int from
            // overflowing; leading zeros count as digits too.
            if (++digits > 6) return std::nullopt;
            value = value * 10 + (bytes_[pos_++] - '0');
        }
        if (digits == 0) return std::nullopt;
        return value;
    }

    // A plain pixel: one '0' or '1' after optional blanks.
    std::optional<bool> plain_bit() {
        skip_blanks();
        if (pos_ >= bytes_.size()) return std::nullopt;
        // One character is one pixel, so "0110" without blanks reads as four pixels.
        const char c = bytes_[pos_++];
        if (c != '0' && c != '1') return std::nullopt;
        return c == '1';
    }

    // After the header's last number comes exactly one blank, then the raw rows.
    std::optional<std::string_view> raw_rest() {
        if (pos_ >= bytes_.size()) return std::nullopt;
        // Exactly one byte is skipped, as a first pixel byte of 0x20 or 0x0A would look like a
        // blank to skip_blanks.
        return bytes_.substr(pos_ + 1);
    }

  private:
    void skip_blanks() {
        while (pos_ < bytes_.size()) {
            const char c = bytes_[pos_];
            if (c == '#') {
                while (pos_ < bytes_.size() && bytes_[pos_] != '\n') ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else {
                return;
            }
        }
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// Clear pixels are not written, so the frame must start zeroed.
void put(LcdFrame& frame, int x, int y, bool set) {
    if (set) lcd_plot(frame, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), PLOT_SET);
}

}  // namespace

Result<LcdFrame> frame_from_pbm_bytes(std::string_view bytes, const Region& part) {
    const bool plain = bytes.starts_with("P1");
    if (!plain && !bytes.starts_with("P4")) {
        return failure("not a PBM picture (it starts with neither P1 nor P4)");
    }
    PbmReader r(bytes.substr(2));
    const auto width = r.number();
    const auto height = r.number();
    if (!width || !height) {
        return failure("the PBM header has no width and height");
    }
    Region at;  // the whole LCD, unless the picture is of the part
    if (*width == part.width && *height == part.height) at = part;
    if (*width != at.width || *height != at.height) {
        std::string error = "the picture is " + std::to_string(*width) + " x " +
                            std::to_string(*height) + " pixels, not 114 x 64";
        if (!part.whole()) {
            error += " or the " + std::to_string(part.width) + " x " + std::to_string(part.height) +
                     " of the rectangle";
        }
        return failure(error);
    }
    LcdFrame frame{};
    if (plain) {
        for (int y = 0; y < at.height; ++y) {
            for (int x = 0; x < at.width; ++x) {
                const auto bit = r.plain_bit();
                if (!bit) {
                    return failure("the PBM pixels end early or hold something besides 0 and 1");
                }
                put(frame, at.x + x, at.y + y, *bit);
            }
        }
        return frame;
    }
    // Raw rows are padded to whole bytes: 114 pixels take (114 + 7) / 8 = 15 bytes, the last 6
    // bits unused, and 64 rows take 960.
    const auto row_bytes = static_cast<std::size_t>((at.width + 7) / 8);
    const auto rows = r.raw_rest();
    // Bytes beyond the last row are ignored; too few are refused here, before the loop indexes
    // them.
    if (!rows || rows->size() < row_bytes * static_cast<std::size_t>(at.height)) {
        return failure("the PBM pixels end early");
    }
    for (int y = 0; y < at.height; ++y) {
        for (int x = 0; x < at.width; ++x) {
            const auto byte = static_cast<unsigned char>(
                (*rows)[static_cast<std::size_t>(y) * row_bytes + static_cast<std::size_t>(x / 8)]);
            // The highest bit is the leftmost pixel: x = 10 is in byte 1 of its row, shifted down
            // by 7 - 2 = 5.
            put(frame, at.x + x, at.y + y, (byte >> (7 - x % 8)) & 1);
        }
    }
    return frame;
}

// The size in the header is literal text and has to agree with LCD_WIDTH and LCD_HEIGHT. A row is
// 114 digits with a blank between them and a newline in place of the last blank.
std::string frame_to_plain_pbm(const LcdFrame& frame) {
    std::string s = "P1\n114 64\n";
    for (int y = 0; y < LCD_HEIGHT; ++y) {
        for (int x = 0; x < LCD_WIDTH; ++x) {
            s += lcd_test(frame, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)) ? '1'
                                                                                             : '0';
            s += x + 1 < LCD_WIDTH ? ' ' : '\n';
        }
    }
    return s;
}

}  // namespace kv20::session
