/*
 * Writes 8-bit greyscale PNG files without a compression library. The pixel rows are wrapped in a
 * zlib stream made of stored, uncompressed blocks, which then becomes the body of one chunk
 * between the header and the end chunk. All multi-byte numbers go through put32, highest byte
 * first, except the block lengths inside the zlib stream, which are lowest byte first.
 */
#include "support/png.h"

#include <array>

#include "support/frame_dump.h"

namespace kv20::test {

namespace {

std::uint32_t crc32(const std::string& data, std::size_t from) {
    // Built once, on the first call, and kept for later ones.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = from; i < data.size(); ++i) {
        c = table[(c ^ static_cast<std::uint8_t>(data[i])) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void chunk(std::string& out, const char* type, const std::string& body) {
    put32(out, static_cast<std::uint32_t>(body.size()));
    // The checksum covers the type and the body but not the length, so it starts after the four
    // length bytes.
    const std::size_t start = out.size();
    out += type;
    out += body;
    put32(out, crc32(out, start));
}

std::string zlib_stored(const std::string& raw) {
    std::string z = "\x78\x01";
    std::size_t pos = 0;
    // The body runs at least once, because even empty data needs a final block. A block holds at
    // most 65535 bytes, so 70000 bytes become blocks of 65535 and 4465.
    do {
        const std::size_t len = std::min<std::size_t>(65535, raw.size() - pos);
        const bool last = pos + len == raw.size();
        z += static_cast<char>(last ? 1 : 0);
        z += static_cast<char>(len & 0xFF);
        z += static_cast<char>(len >> 8);
        // The length is repeated with its bits inverted: 7360 is written as C0 1C, then 3F E3.
        z += static_cast<char>(~len & 0xFF);
        z += static_cast<char>((~len >> 8) & 0xFF);
        z.append(raw, pos, len);
        pos += len;
    } while (pos < raw.size());
    // Adler-32 over the uncompressed bytes; a single zero byte gives a = 1 and b = 1, stored as 00
    // 01 00 01.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);
    return z;
}

}  // namespace

// grey must hold at least width * height bytes, row after row with no padding, since the size is
// not checked here.
std::string png_encode_grey(int width, int height, const std::vector<std::uint8_t>& grey) {
    std::string raw;
    raw.reserve(static_cast<std::size_t>((width + 1) * height));
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // no filter
        raw.append(reinterpret_cast<const char*>(grey.data()) + static_cast<std::size_t>(y) * width,
                   static_cast<std::size_t>(width));
    }
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header += '\x08';  // bit depth
    // Appended as a char, because a string literal holding only a zero byte would add nothing.
    header += '\x00';  // greyscale
    header += std::string(3, '\0');
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", zlib_stored(raw));
    chunk(out, "IEND", "");
    return out;
}

bool png_write_grey(const std::string& path, int width, int height,
                    const std::vector<std::uint8_t>& grey) {
    return write_text_file(path, png_encode_grey(width, height, grey));
}

}  // namespace kv20::test
