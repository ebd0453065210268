// Draws the instrument's faceplate and writes it as a 310 x 310 JFIF file, or SCALE times as
// large for screens with more pixels (the web page shows it up to 620 pixels wide on dense ones):
//   make_faceplate src/host/assets/faceplate.jpg [SCALE]
// Everything is placed in the 310-pixel picture's units; a larger picture is the same drawing
// sampled finer, so the places below hold at every scale.
// The window lays the lamp, the LCD panel and the three click areas over the parts drawn here, so
// the places below follow the window's layout (lamp at 143,17 24x24; LCD panel at 40,92 231x135;
// F1 at 65,235, knob at 130,247 and F2 at 197,236, each 49x49).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

// jpeglib.h expects size_t and FILE to be declared before it.
#include <jpeglib.h>

namespace {

constexpr int SIZE = 310;

struct Rgb {
    std::uint8_t r, g, b;
};

constexpr Rgb WHITE{255, 255, 255};
constexpr Rgb BEZEL_RIM{46, 46, 48};
constexpr Rgb FACE{14, 14, 16};
constexpr Rgb LAMP_HOUSING{120, 120, 124};
constexpr Rgb LAMP_RED{220, 16, 16};
constexpr Rgb LETTERING{236, 236, 236};
constexpr Rgb LETTERING_DIM{170, 170, 176};
constexpr Rgb LCD_SURROUND{72, 72, 76};
constexpr Rgb LCD_GLASS{200, 204, 196};
constexpr Rgb KEY_EDGE{110, 110, 116};
constexpr Rgb KEY_FACE{64, 64, 70};
constexpr Rgb KNOB_RIM{96, 96, 100};
constexpr Rgb KNOB_FACE{150, 150, 154};
constexpr Rgb KNOB_GRIP{118, 118, 122};

class Canvas {
  public:
    explicit Canvas(int scale)
        : scale_(scale),
          side_(SIZE * scale),
          pixels_(static_cast<std::size_t>(side_) * static_cast<std::size_t>(side_), WHITE) {}

    int scale() const { return scale_; }
    int side() const { return side_; }

    // Mixes colour into a pixel of the picture (not a unit) by the share of it a shape covers.
    void blend(int x, int y, Rgb c, double cover) {
        if (x < 0 || y < 0 || x >= side_ || y >= side_ || cover <= 0.0) return;
        cover = std::min(cover, 1.0);
        Rgb& p = pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(side_) +
                         static_cast<std::size_t>(x)];
        auto mix = [cover](std::uint8_t a, std::uint8_t b) {
            return static_cast<std::uint8_t>(std::lround(a * (1.0 - cover) + b * cover));
        };
        p = {mix(p.r, c.r), mix(p.g, c.g), mix(p.b, c.b)};
    }

    // The shape's bounds are in units; edges are smoothed by sampling each pixel 4 x 4 times.
    template <typename Inside>
    void fill_shape(int x0, int y0, int x1, int y1, Rgb c, Inside inside) {
        const double unit = 1.0 / scale_;
        for (int y = y0 * scale_; y < (y1 + 1) * scale_; ++y) {
            for (int x = x0 * scale_; x < (x1 + 1) * scale_; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy) {
                    for (int sx = 0; sx < 4; ++sx) {
                        if (inside((x + (sx + 0.5) / 4.0) * unit, (y + (sy + 0.5) / 4.0) * unit)) {
                            ++hits;
                        }
                    }
                }
                blend(x, y, c, hits / 16.0);
            }
        }
    }

    void fill_disc(double cx, double cy, double r, Rgb c) {
        fill_shape(static_cast<int>(cx - r) - 1, static_cast<int>(cy - r) - 1,
                   static_cast<int>(cx + r) + 1, static_cast<int>(cy + r) + 1, c,
                   [=](double x, double y) { return std::hypot(x - cx, y - cy) <= r; });
    }

    // A rectangle with rounded corners, in pixel edges: left, top, right, bottom.
    void fill_round_rect(double l, double t, double r, double b, double radius, Rgb c) {
        fill_shape(static_cast<int>(l) - 1, static_cast<int>(t) - 1, static_cast<int>(r) + 1,
                   static_cast<int>(b) + 1, c, [=](double x, double y) {
                       if (x < l || x > r || y < t || y > b) return false;
                       const double cx = std::clamp(x, l + radius, r - radius);
                       const double cy = std::clamp(y, t + radius, b - radius);
                       return std::hypot(x - cx, y - cy) <= radius;
                   });
    }

    void fill_triangle(double ax, double ay, double bx, double by, double cx, double cy, Rgb c) {
        auto side = [](double px, double py, double qx, double qy, double x, double y) {
            return (qx - px) * (y - py) - (qy - py) * (x - px);
        };
        fill_shape(static_cast<int>(std::min({ax, bx, cx})) - 1,
                   static_cast<int>(std::min({ay, by, cy})) - 1,
                   static_cast<int>(std::max({ax, bx, cx})) + 1,
                   static_cast<int>(std::max({ay, by, cy})) + 1, c, [=](double x, double y) {
                       const double d1 = side(ax, ay, bx, by, x, y);
                       const double d2 = side(bx, by, cx, cy, x, y);
                       const double d3 = side(cx, cy, ax, ay, x, y);
                       return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
                   });
    }

    const std::vector<Rgb>& pixels() const { return pixels_; }

  private:
    int scale_;
    int side_;
    std::vector<Rgb> pixels_;
};

// Lettering: 5 x 7 capitals, one glyph per block, '#' a lit dot.
struct Glyph {
    char c;
    std::array<std::string_view, 7> rows;
};

constexpr Glyph GLYPHS[] = {
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
};

const Glyph& glyph_for(char c) {
    for (const Glyph& g : GLYPHS) {
        if (g.c == c) return g;
    }
    return GLYPHS[0];
}

constexpr int GLYPH_ADVANCE = 6;  // five dots and one of space

int text_width(std::string_view text, int scale) {
    return (static_cast<int>(text.size()) * GLYPH_ADVANCE - 1) * scale;
}

// Each dot is a scale x scale square of units; the text is centred on column cx.
void draw_text(Canvas& canvas, std::string_view text, double cx, int top, int scale, Rgb c) {
    const int left = static_cast<int>(std::lround(cx - text_width(text, scale) / 2.0));
    const int s = canvas.scale();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph& g = glyph_for(text[i]);
        const int gx = left + static_cast<int>(i) * GLYPH_ADVANCE * scale;
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 5; ++col) {
                if (g.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] != '#') {
                    continue;
                }
                for (int dy = 0; dy < scale * s; ++dy) {
                    for (int dx = 0; dx < scale * s; ++dx) {
                        canvas.blend((gx + col * scale) * s + dx, (top + row * scale) * s + dy, c,
                                     1.0);
                    }
                }
            }
        }
    }
}

void draw_bezel(Canvas& canvas) {
    canvas.fill_disc(155.0, 155.0, 154.0, BEZEL_RIM);
    canvas.fill_disc(155.0, 155.0, 147.0, FACE);
}

// The lamp sits under the window's lamp circle (centre 155,29).
void draw_lamp(Canvas& canvas) {
    canvas.fill_disc(155.0, 29.0, 14.5, LAMP_HOUSING);
    canvas.fill_disc(155.0, 29.0, 11.0, LAMP_RED);
}

void draw_lettering(Canvas& canvas) {
    draw_text(canvas, "KORVANTIS TARSILO", 155.0, 48, 2, LETTERING);
    draw_text(canvas, "KV-20 AIRSPEED", 155.0, 68, 2, LETTERING_DIM);
}

// The glass lies exactly under the window's LCD panel (40,92 to 270,226).
void draw_lcd_window(Canvas& canvas) {
    canvas.fill_round_rect(33.0, 85.0, 278.0, 234.0, 5.0, LCD_SURROUND);
    canvas.fill_round_rect(40.0, 92.0, 271.0, 227.0, 0.5, LCD_GLASS);
}

// A square key centred on (cx, cy) with its label above an arrow.
void draw_key(Canvas& canvas, double cx, double cy, std::string_view label, bool arrow_up) {
    canvas.fill_round_rect(cx - 19.0, cy - 19.0, cx + 19.0, cy + 19.0, 5.0, KEY_EDGE);
    canvas.fill_round_rect(cx - 17.0, cy - 17.0, cx + 17.0, cy + 17.0, 4.0, KEY_FACE);
    draw_text(canvas, label, cx, static_cast<int>(cy) - 13, 2, LETTERING);
    const double tip = arrow_up ? cy + 4.0 : cy + 13.0;
    const double base = arrow_up ? cy + 13.0 : cy + 4.0;
    canvas.fill_triangle(cx, tip, cx - 7.0, base, cx + 7.0, base, LETTERING);
}

// The knob is centred under its click area (centre 154.5,271.5), grooved around its edge.
void draw_knob(Canvas& canvas) {
    constexpr double cx = 154.5;
    constexpr double cy = 271.5;
    canvas.fill_disc(cx, cy, 22.0, KNOB_RIM);
    canvas.fill_disc(cx, cy, 19.0, KNOB_FACE);
    constexpr int GROOVES = 24;
    for (int i = 0; i < GROOVES; ++i) {
        const double a = i * 2.0 * M_PI / GROOVES;
        canvas.fill_disc(cx + 20.5 * std::cos(a), cy + 20.5 * std::sin(a), 1.2, FACE);
    }
    canvas.fill_disc(cx, cy, 12.0, KNOB_GRIP);
    canvas.fill_disc(cx - 2.0, cy - 2.0, 9.0, KNOB_FACE);
}

bool write_jpeg(const Canvas& canvas, const char* path) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::perror(path);
        return false;
    }
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    const auto side = static_cast<std::size_t>(canvas.side());
    cinfo.image_width = static_cast<JDIMENSION>(side);
    cinfo.image_height = static_cast<JDIMENSION>(side);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 92, TRUE);
    // Full colour resolution keeps the red lamp and the lettering free of colour fringes.
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(side * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const auto y = static_cast<std::size_t>(cinfo.next_scanline);
        for (std::size_t x = 0; x < side; ++x) {
            const Rgb& p = canvas.pixels()[y * side + x];
            row[x * 3] = p.r;
            row[x * 3 + 1] = p.g;
            row[x * 3 + 2] = p.b;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.jpg [SCALE]\n", argv[0]);
        return 2;
    }
    const int scale = argc == 3 ? std::atoi(argv[2]) : 1;
    if (scale < 1 || scale > 8) {
        std::fprintf(stderr, "make_faceplate: the scale must be 1 to 8\n");
        return 2;
    }
    Canvas canvas(scale);
    draw_bezel(canvas);
    draw_lamp(canvas);
    draw_lettering(canvas);
    draw_lcd_window(canvas);
    draw_key(canvas, 89.5, 259.5, "F1", true);
    draw_knob(canvas);
    draw_key(canvas, 221.5, 260.5, "F2", false);
    return write_jpeg(canvas, argv[1]) ? 0 : 1;
}
