// Side by side: every drawing routine against its pixel-by-pixel reference (pixelwise_reference.h),
// on the same background, frame byte for frame byte.
//   kv20_draw_compare [--full] [--seed N]
// Every position x, y from 0 to 255 is drawn at (--full), or every x with a set of telling rows
// and every y with a set of telling columns (the default, quick enough for the test run): texts in
// the three fonts with random characters and lengths past the cut, every tall, mode and invert
// value that means something and some that mean nothing, big figures with their bars, and lines,
// rectangles and fills with ends at the far reaches of their types. Prints the first difference
// and exits 1, or the number of drawings compared.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lcd/frame.h"
#include "lcd/text.h"
#include "pixelwise_reference.h"

namespace kv20 {
namespace {

namespace ref = pixelwise_reference;

class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<std::uint32_t>(state_ >> 16);
    }
    std::uint32_t below(std::uint32_t n) { return next() % n; }

  private:
    std::uint64_t state_;
};

struct Backgrounds {
    LcdFrame frames[3];
};

class Comparer {
  public:
    explicit Comparer(std::uint64_t seed) : random_(seed) {
        std::memset(grounds_.frames[0].bytes, 0, LCD_BYTES);
        std::memset(grounds_.frames[1].bytes, 0xFF, LCD_BYTES);
        for (std::uint8_t& b : grounds_.frames[2].bytes)
            b = static_cast<std::uint8_t>(random_.next());
    }

    Random& random() { return random_; }
    std::uint64_t compared() const { return compared_; }
    bool failed() const { return failed_; }

    // Draws with both on each background; describe() names the drawing for the report.
    template <typename Old, typename New, typename Describe>
    void check(Old old_draw, New new_draw, Describe describe) {
        if (failed_) return;
        for (const LcdFrame& ground : grounds_.frames) {
            LcdFrame now = ground;
            ref::LcdFrame was;
            std::memcpy(was.bytes, ground.bytes, LCD_BYTES);
            new_draw(now);
            old_draw(was);
            ++compared_;
            if (std::memcmp(now.bytes, was.bytes, LCD_BYTES) == 0) continue;
            failed_ = true;
            std::printf("DIFFERS: %s (background %d)\n", describe().c_str(),
                        static_cast<int>(&ground - grounds_.frames));
            int shown = 0;
            for (int i = 0; i < LCD_BYTES && shown < 8; ++i) {
                if (now.bytes[i] == was.bytes[i]) continue;
                std::printf("  page %d column %d: reference %02X, now %02X\n", i / LCD_WIDTH,
                            i % LCD_WIDTH, was.bytes[i], now.bytes[i]);
                ++shown;
            }
            return;
        }
    }

    // Random characters, the control and high codes that the fonts leave out among them, and
    // lengths up to a few past the cut.
    std::string text() {
        const std::uint32_t kind = random_.below(4);
        const std::uint32_t length = random_.below(TEXT_MAX_CHARS + 4);
        std::string s;
        for (std::uint32_t i = 0; i < length; ++i) {
            std::uint32_t c = 0;
            if (kind == 0) c = 1 + random_.below(255);
            if (kind == 1) c = 32 + random_.below(100);
            if (kind == 2) c = "0123456789-.+ :"[random_.below(15)];
            if (kind == 3) c = 'A' + random_.below(26);
            s.push_back(static_cast<char>(c));
        }
        return s;
    }

    // Line ends: inside the LCD, inside 8 bits, just outside them, and at the ends of int32.
    std::int32_t far_end() {
        static const std::int32_t ends[] = {
            0,   1,  7,    8,    63,  64,    113,   114,    127,    128,        255,
            256, -1, -255, -256, 300, 32767, 32768, -32768, -32769, 2147483647, -2147483647 - 1};
        if (random_.below(3) == 0) return static_cast<std::int32_t>(random_.below(256));
        return ends[random_.below(sizeof ends / sizeof ends[0])];
    }

  private:
    Random random_;
    Backgrounds grounds_;
    std::uint64_t compared_ = 0;
    bool failed_ = false;
};

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        char buf[8];
        if (c >= 32 && c < 127 && c != '"' && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out + "\"";
}

std::string args(std::initializer_list<long long> values) {
    std::string out;
    for (long long v : values) out += (out.empty() ? "" : ", ") + std::to_string(v);
    return out;
}

void at_position(Comparer& cmp, std::uint8_t x, std::uint8_t y) {
    Random& r = cmp.random();
    {
        const std::string t = cmp.text();
        static const std::uint8_t invert_froms[] = {0, 1, 3, 255};
        const std::uint8_t from = invert_froms[r.below(4)];
        cmp.check([&](ref::LcdFrame& f) { ref::text_small(f, x, y, t.c_str(), from); },
                  [&](LcdFrame& f) { text_small(f, x, y, t.c_str(), from); },
                  [&] {
                      return "text_small(" + args({x, y}) + ", " + quoted(t) + ", " +
                             std::to_string(from) + ")";
                  });
        cmp.check([&](ref::LcdFrame& f) { ref::text_small_centered(f, x, y, t.c_str(), from); },
                  [&](LcdFrame& f) { text_small_centered(f, x, y, t.c_str(), from); },
                  [&] {
                      return "text_small_centered(" + args({x, y}) + ", " + quoted(t) + ", " +
                             std::to_string(from) + ")";
                  });
    }
    // Every tall, mode and invert that draws, and one of each that means nothing.
    for (std::uint8_t tall : {0, 1, 2}) {
        for (std::uint8_t mode : {0, 1, 2, 7}) {
            for (std::uint8_t invert : {0, 1, 9}) {
                const std::string t = cmp.text();
                cmp.check(
                    [&](ref::LcdFrame& f) {
                        ref::text_normal(f, x, y, t.c_str(), tall, mode, invert);
                    },
                    [&](LcdFrame& f) { text_normal(f, x, y, t.c_str(), tall, mode, invert); },
                    [&] {
                        return "text_normal(" + args({x, y}) + ", " + quoted(t) + ", " +
                               args({tall, mode, invert}) + ")";
                    });
            }
        }
    }
    {
        const std::string t = cmp.text();
        const std::uint8_t tall = static_cast<std::uint8_t>(r.below(2));
        const std::uint8_t mode = static_cast<std::uint8_t>(r.below(2));
        const std::uint8_t invert = static_cast<std::uint8_t>(r.below(2));
        cmp.check(
            [&](ref::LcdFrame& f) {
                ref::text_normal_centered(f, x, y, t.c_str(), tall, mode, invert);
            },
            [&](LcdFrame& f) { text_normal_centered(f, x, y, t.c_str(), tall, mode, invert); },
            [&] {
                return "text_normal_centered(" + args({x, y}) + ", " + quoted(t) + ", " +
                       args({tall, mode, invert}) + ")";
            });
    }
    {
        const std::string t = cmp.text();
        cmp.check([&](ref::LcdFrame& f) { ref::text_big(f, x, y, t.c_str()); },
                  [&](LcdFrame& f) { text_big(f, x, y, t.c_str()); },
                  [&] {
                      return "text_big(" + args({x, y}) + ", " + quoted(t) + ")";
                  });
    }
    for (std::uint8_t mode : {0, 1, 2, 3}) {
        // Level, upright and slanting lines from this point to a far end.
        const std::int32_t ex = cmp.far_end();
        const std::int32_t ey = cmp.far_end();
        const std::int32_t lines[][4] = {{x, y, ex, y}, {x, y, x, ey},  {ex, y, x, y},
                                         {x, ey, x, y}, {x, y, ex, ey}, {ex, ey, x, y},
                                         {x, y, x, y}};
        for (const auto& l : lines) {
            cmp.check([&](ref::LcdFrame& f) { ref::lcd_line(f, l[0], l[1], l[2], l[3], mode); },
                      [&](LcdFrame& f) { lcd_line(f, l[0], l[1], l[2], l[3], mode); },
                      [&] {
                          return "lcd_line(" + args({l[0], l[1], l[2], l[3], mode}) + ")";
                      });
        }
        const auto x1 = static_cast<std::uint8_t>(r.below(256));
        const auto y1 = static_cast<std::uint8_t>(r.below(256));
        cmp.check([&](ref::LcdFrame& f) { ref::lcd_rect(f, x, y, x1, y1, mode); },
                  [&](LcdFrame& f) { lcd_rect(f, x, y, x1, y1, mode); },
                  [&] {
                      return "lcd_rect(" + args({x, y, x1, y1, mode}) + ")";
                  });
        cmp.check([&](ref::LcdFrame& f) { ref::lcd_fill(f, x, y, x1, y1, mode); },
                  [&](LcdFrame& f) { lcd_fill(f, x, y, x1, y1, mode); },
                  [&] {
                      return "lcd_fill(" + args({x, y, x1, y1, mode}) + ")";
                  });
        cmp.check([&](ref::LcdFrame& f) { ref::lcd_fill(f, x1, y1, x, y, mode); },
                  [&](LcdFrame& f) { lcd_fill(f, x1, y1, x, y, mode); },
                  [&] {
                      return "lcd_fill(" + args({x1, y1, x, y, mode}) + ")";
                  });
    }
}

// The rows and columns where clipping and wrapping change: the LCD's edges, the page edges, the
// top of the 8-bit range where cells wrap round to row 0, and a few in between.
const std::vector<int> telling = {0, 1, 7, 8, 31, 56, 57, 63, 64, 106, 113, 114, 249, 250, 255};

}  // namespace
}  // namespace kv20

int main(int argc, char** argv) {
    bool full = false;
    std::uint64_t seed = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--full") == 0) {
            full = true;
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            char* end = nullptr;
            seed = std::strtoull(argv[++i], &end, 10);
            if (*end != '\0' || argv[i][0] == '\0') {
                std::fprintf(stderr, "%s: --seed wants a whole number, not \"%s\"\n", argv[0],
                             argv[i]);
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: %s [--full] [--seed N]\n", argv[0]);
            return 2;
        }
    }
    kv20::Comparer cmp(seed);
    for (int x = 0; x < 256 && !cmp.failed(); ++x) {
        for (int y = 0; y < 256 && !cmp.failed(); ++y) {
            if (!full) {
                bool wanted = false;
                for (int t : kv20::telling) wanted = wanted || t == x || t == y;
                if (!wanted) continue;
            }
            kv20::at_position(cmp, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y));
        }
    }
    if (cmp.failed()) return 1;
    std::printf("%llu drawings identical to the pixel-by-pixel reference (%s sweep, seed %llu)\n",
                static_cast<unsigned long long>(cmp.compared()), full ? "full" : "reduced",
                static_cast<unsigned long long>(seed));
    return 0;
}
