/*
 * Turns a log of LCD pictures into a looping two-colour GIF through giflib. write_gif sizes one
 * canvas for the longest caption in the log, redraws it for each entry and passes it on with the
 * time until the next entry. The bytes giflib produces come back through a callback, gather in a
 * buffer and go to the output in pieces. The first error is kept and ends the drawing; close()
 * must come last, since it flushes the buffer and reports that error.
 */
#include "formats/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/picture.h"
#include "lcd/text.h"

namespace kv20::session {

namespace {

constexpr SimTime MS_PER_UNIT = 10;
constexpr SimTime LONGEST_DELAY = 65535;  // the field is 16 bits
// The caption strip: a dark rule, then lines of the normal font 9 rows apart.
constexpr int CAPTION_LINE_ROWS = 9;
constexpr int CAPTION_RULE_ROWS = 2;
constexpr GifPixelType CLEAR_INDEX = 0;
constexpr GifPixelType SET_INDEX = 1;

// Splits 0xRRGGBB into its bytes; the casts drop the higher bits, so 0x123456 gives 0x12, 0x34,
// 0x56.
GifColorType colour(std::uint32_t rgb) {
    return {static_cast<GifByteType>(rgb >> 16), static_cast<GifByteType>(rgb >> 8),
            static_cast<GifByteType>(rgb)};
}

// One picture of the animation in LCD pixels: the LCD, then the caption strip if the run has one.
class Canvas {
  public:
    // Three caption lines add 2 + 3 * 9 = 29 rows under the LCD; without captions there is no
    // strip.
    explicit Canvas(int strip_lines)
        : height_(LCD_HEIGHT +
                  (strip_lines > 0 ? CAPTION_RULE_ROWS + strip_lines * CAPTION_LINE_ROWS : 0)),
          strip_lines_(strip_lines),
          set_(static_cast<std::size_t>(LCD_WIDTH * height_)) {}

    int height() const { return height_; }
    bool set(int x, int y) const { return set_[static_cast<std::size_t>(y * LCD_WIDTH + x)]; }

    void draw(const FrameLog::Entry& entry) {
        std::fill(set_.begin(), set_.end(), false);
        copy_rows(entry.frame, 0, 0, LCD_HEIGHT);
        if (strip_lines_ == 0) return;
        // Only the first of the two rule rows is set; the other stays clear as a gap above the
        // text. The rule is drawn even for an entry without a caption.
        for (int x = 0; x < LCD_WIDTH; ++x) put(x, LCD_HEIGHT, true);
        const std::vector<std::string>& lines = entry.caption;
        for (int i = 0; i < strip_lines_ && i < static_cast<int>(lines.size()); ++i) {
            // The text routine draws only into an LcdFrame, and the strip lies below one, so each
            // line is drawn at the top of a blank frame and its first 9 rows are copied down.
            LcdFrame scratch{};
            text_normal(scratch, 1, 1, lines[static_cast<std::size_t>(i)].c_str(),
                        TEXT_NORMAL_HEIGHT, 1, TEXT_PLAIN);
            copy_rows(scratch, 0, LCD_HEIGHT + CAPTION_RULE_ROWS + i * CAPTION_LINE_ROWS,
                      CAPTION_LINE_ROWS);
        }
    }

  private:
    void put(int x, int y, bool on) { set_[static_cast<std::size_t>(y * LCD_WIDTH + x)] = on; }
    void copy_rows(const LcdFrame& frame, int from, int to, int rows) {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < LCD_WIDTH; ++x)
                put(x, to + y,
                    lcd_test(frame, static_cast<std::uint8_t>(x),
                             static_cast<std::uint8_t>(from + y)));
    }

    // Must stay declared before set_, whose size is computed from it during construction.
    int height_;
    int strip_lines_;
    std::vector<bool> set_;
};

// giflib hands its bytes out a few at a time: they are gathered into pieces of this size.
constexpr std::size_t GIF_PIECE_BYTES = 64 * 1024;

class GifFile {
  public:
    // Written through the run's own output, not through giflib's own file, which would be made
    // readable by its owner only and written in place.
    GifFile(TextOutput& out, int scale, int height)
        : scale_(scale), width_(LCD_WIDTH * scale), height_(height * scale), out_(out) {
        int error = 0;
        gif_ = EGifOpen(this, &GifFile::put_bytes, &error);
        if (gif_ == nullptr) error_ = GifErrorString(error);
    }
    // Only releases giflib when close() was not reached: the result is dropped and gathered bytes
    // are not written.
    ~GifFile() {
        int error = 0;
        if (gif_ != nullptr) EGifCloseFile(gif_, &error);
    }
    // giflib keeps this object's address for its callback, and a copy would close the same handle
    // twice.
    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;

    // The order matters: closing giflib emits the last bytes through put_bytes, so the buffer can
    // be flushed only afterwards. Clearing gif_ keeps the destructor from closing it again.
    Status close() {
        if (gif_ != nullptr) {
            int error = 0;
            if (EGifCloseFile(gif_, &error) != GIF_OK && error_.empty()) {
                error_ = GifErrorString(error);
            }
            gif_ = nullptr;
        }
        if (error_.empty()) written_ = write_pending();
        // A failed write says why itself; giflib only knows that one failed.
        if (!written_) return written_;
        if (!error_.empty()) return failure(error_);
        return out_.close();
    }

    bool ok() const { return gif_ != nullptr && error_.empty() && written_.ok(); }

    void header() {
        const GifColorType colours[2] = {colour(PICTURE_CLEAR_RGB), colour(PICTURE_SET_RGB)};
        std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(2, colours),
                                                                       GifFreeMapObject);
        // The version has to be set before the screen descriptor, because giflib writes it
        // together with that descriptor. The extensions used here need GIF89a.
        EGifSetGifVersion(gif_, true);
        check(EGifPutScreenDesc(gif_, width_, height_, 1, CLEAR_INDEX, map.get()));
        // Loop for ever, as a page showing the run would want.
        static const GifByteType netscape[] = "NETSCAPE2.0";
        static const GifByteType loop[] = {1, 0, 0};
        check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
        // The length 11 leaves out the string's terminating zero. In the next block, the two bytes
        // after the 1 are the repeat count, low byte first, where 0 means without end.
        check(EGifPutExtensionBlock(gif_, 11, netscape));
        check(EGifPutExtensionBlock(gif_, 3, loop));
        check(EGifPutExtensionTrailer(gif_));
    }

    void frame(const Canvas& canvas, SimTime ms) {
        // Rounds to the nearest hundredth: 24 ms gives 2 and 25 ms gives 3, while a hold under 5
        // ms is raised to 1.
        SimTime units = std::max<SimTime>(1, (ms + MS_PER_UNIT / 2) / MS_PER_UNIT);
        // A hold longer than one frame's delay can say is carried by repeats of the frame.
        while (ok() && units > 0) {
            // A hold of 700000 ms is 70000 units, written as one picture of 65535 and a second of
            // 4465.
            const SimTime now = std::min(units, LONGEST_DELAY);
            units -= now;
            put(canvas, static_cast<int>(now));
        }
    }

  private:
    // The graphics control block applies to the image that follows it, so it goes first. Each
    // image covers the whole screen and thus needs nothing of the previous one cleared; the null
    // map selects the global colours.
    void put(const Canvas& canvas, int delay) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.DelayTime = delay;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        const auto length = EGifGCBToExtension(&gcb, extension);
        check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
        check(EGifPutImageDesc(gif_, 0, 0, width_, height_, false, nullptr));
        std::vector<GifPixelType> row(static_cast<std::size_t>(width_));
        for (int y = 0; ok() && y < height_; ++y) {
            // Integer division repeats each canvas pixel: at scale 2, columns 0 and 1 both read
            // canvas column 0, and rows likewise.
            for (int x = 0; x < width_; ++x)
                row[static_cast<std::size_t>(x)] =
                    canvas.set(x / scale_, y / scale_) ? SET_INDEX : CLEAR_INDEX;
            check(EGifPutLine(gif_, row.data(), width_));
        }
    }

    // Later errors do not replace the first, which is nearest the cause. gif_ must be open.
    void check(int result) {
        if (result != GIF_OK && error_.empty()) error_ = GifErrorString(gif_->Error);
    }

    // giflib's write callback; a return below count tells it that the write failed. After one
    // failed write nothing more is gathered.
    static int put_bytes(GifFileType* gif, const GifByteType* bytes, int count) {
        auto* self = static_cast<GifFile*>(gif->UserData);
        if (!self->written_) return 0;
        self->pending_.append(reinterpret_cast<const char*>(bytes),
                              static_cast<std::size_t>(count));
        if (self->pending_.size() >= GIF_PIECE_BYTES) self->written_ = self->write_pending();
        return self->written_ ? count : 0;
    }

    // The buffer is emptied even when the write fails, so the same bytes are not sent twice.
    Status write_pending() {
        if (!written_ || pending_.empty()) return written_;
        const Status written = out_.write(pending_);
        pending_.clear();
        return written;
    }

    int scale_;
    int width_;
    int height_;
    TextOutput& out_;
    GifFileType* gif_ = nullptr;
    std::string error_;
    std::string pending_;
    Status written_;
};

}  // namespace

Status write_gif(TextOutput& out, const FrameLog& log, SimTime end, int scale) {
    const auto& entries = log.entries();
    std::size_t strip_lines = 0;
    // The height is written once, in the header, so the whole log is searched before anything is
    // output.
    for (const FrameLog::Entry& e : entries) strip_lines = std::max(strip_lines, e.caption.size());
    Canvas canvas(static_cast<int>(strip_lines));
    GifFile gif(out, std::clamp(scale, 1, GIF_SCALE_MAX), canvas.height());
    if (!gif.ok()) return gif.close();
    gif.header();
    // A first entry at 1500 ms is preceded by a blank picture of 150 units. An empty log becomes
    // one blank picture held until end, so the file has at least one image.
    if (entries.empty() || entries.front().time > 0) {
        canvas.draw({0, LcdFrame{}, {}});
        gif.frame(canvas, entries.empty() ? end : entries.front().time);
    }
    for (std::size_t i = 0; i < entries.size() && gif.ok(); ++i) {
        // Entries must be in time order, as each hold is the difference to the next time. The max
        // keeps the last hold from going below zero when end lies before it.
        const bool last = i + 1 == entries.size();
        // The last picture stays until the run ends; GIF::frame gives it a hundredth at least.
        const SimTime until = last ? std::max(end, entries[i].time) : entries[i + 1].time;
        canvas.draw(entries[i]);
        gif.frame(canvas, until - entries[i].time);
    }
    return gif.close();
}

}  // namespace kv20::session
