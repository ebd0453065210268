// Any text as the DATA of a page's link "#lesson=DATA", unpacked as the page unpacks it: base64url
// without padding, then raw DEFLATE counted as it comes out and given up as soon as it passes the
// most the page reads from a scenario, then the scenario parser. Whatever the link, no more than
// that bound is ever held, and a text within it parses or names one of its own lines as bad.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "native/whole_file.h"
#include "scenario_checks.h"

namespace {

using kv20::session::SCENARIO_FILE_MAX_BYTES;

// The page feeds the unpacking 1 KiB of the packed bytes at a time; the output here comes in
// pieces small beside the bound, so that stopping at the first piece past it holds little more.
constexpr std::size_t PACKED_PIECE = 1024;
constexpr std::size_t OUT_PIECE = 4096;

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "lesson link: %s\n", what);
    std::abort();
}

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

// The packed bytes, or nothing where the page refuses the text: empty, a character outside the
// base64url alphabet, or a length that ends part way into a byte. Like the browser's atob(), the
// bits left over after the last whole byte are dropped, whatever they are.
std::optional<std::string> unbase64url(std::string_view data) {
    if (data.empty() || data.size() % 4 == 1) return std::nullopt;
    std::string bytes;
    bytes.reserve(data.size() / 4 * 3 + 2);
    std::uint32_t bits = 0;
    int held = 0;
    for (char c : data) {
        const int v = sextet(c);
        if (v < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes.push_back(static_cast<char>((bits >> held) & 0xFF));
        }
    }
    return bytes;
}

enum class Unpacked { text, not_deflate, too_big };

struct Inflated {
    Unpacked outcome = Unpacked::not_deflate;
    std::string text;           // what came out, up to the bound
    std::size_t produced = 0;   // all that came out before the unpacking ended or was given up
    std::size_t most_held = 0;  // the largest text held at any time
};

// Raw DEFLATE as the page's DecompressionStream("deflate-raw") takes it: a stream cut short, or
// bytes after its end, are not DEFLATE.
Inflated inflate_bounded(std::string_view packed) {
    Inflated out;
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) broken("zlib would not start");
    std::size_t fed = 0;
    unsigned char piece[OUT_PIECE];
    for (;;) {
        if (z.avail_in == 0 && fed < packed.size()) {
            const std::size_t n = std::min(PACKED_PIECE, packed.size() - fed);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data() + fed));
            z.avail_in = static_cast<uInt>(n);
            fed += n;
        }
        z.next_out = piece;
        z.avail_out = sizeof piece;
        const int rc = inflate(&z, Z_NO_FLUSH);
        const std::size_t got = sizeof piece - z.avail_out;
        out.produced += got;
        if (out.produced > SCENARIO_FILE_MAX_BYTES) {
            out.outcome = Unpacked::too_big;
            break;
        }
        out.text.append(reinterpret_cast<const char*>(piece), got);
        out.most_held = std::max(out.most_held, out.text.size());
        if (rc == Z_STREAM_END) {
            const bool trailing = z.avail_in != 0 || fed < packed.size();
            out.outcome = trailing ? Unpacked::not_deflate : Unpacked::text;
            break;
        }
        if (rc == Z_BUF_ERROR && z.avail_in == 0 && fed == packed.size()) break;  // cut short
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;  // Z_DATA_ERROR, Z_NEED_DICT, Z_MEM_ERROR
    }
    inflateEnd(&z);
    if (out.outcome != Unpacked::text) out.text.clear();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto packed = unbase64url(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!packed) return 0;
    const Inflated inflated = inflate_bounded(*packed);
    if (inflated.most_held > SCENARIO_FILE_MAX_BYTES) broken("more than the bound was held");
    if (inflated.outcome == Unpacked::too_big &&
        inflated.produced > SCENARIO_FILE_MAX_BYTES + OUT_PIECE) {
        broken("the unpacking went on past the bound");
    }
    if (inflated.outcome != Unpacked::text) return 0;
    if (inflated.text.size() != inflated.produced) broken("the text is not all that came out");
    if (const char* problem = kv20::fuzz::parse_problem(inflated.text)) broken(problem);
    return 0;
}
