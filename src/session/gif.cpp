/*
 * Writes a log of timed LCD frames as a looping two-colour GIF. write_gif turns the gap between
 * neighbouring entries into a hold time and passes each frame to GifFile, which scales it up and
 * encodes it through giflib. The header has to go out before the first frame. The first failure is
 * kept in error_, stops further frames and comes back as text from close(); an empty string means
 * success. Captions are not drawn, so entries that differ only in caption become separate frames
 * of the same picture.
 */
#include "session/gif.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "session/picture.h"

namespace kv20::session {

namespace {

constexpr int WIDTH = LCD_WIDTH * PICTURE_SCALE;
constexpr int HEIGHT = LCD_HEIGHT * PICTURE_SCALE;
constexpr SimTime MS_PER_UNIT = 10;
constexpr SimTime LONGEST_DELAY = 65535;  // the field is 16 bits
constexpr SimTime LAST_FRAME_LEAST_MS = 1000;
constexpr GifPixelType CLEAR_INDEX = 0;
constexpr GifPixelType SET_INDEX = 1;

// Takes 0xRRGGBB; the casts keep the low eight bits, so 0x123456 gives 0x12, 0x34, 0x56.
GifColorType colour(std::uint32_t rgb) {
    return {static_cast<GifByteType>(rgb >> 16), static_cast<GifByteType>(rgb >> 8),
            static_cast<GifByteType>(rgb)};
}

class GifFile {
  public:
    explicit GifFile(const std::string& path) {
        // Opened here rather than by giflib, which would make the file readable by its owner only.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0) {
            error_ = std::strerror(errno);
            return;
        }
        int error = 0;
        gif_ = EGifOpenFileHandle(fd, &error);
        if (gif_ == nullptr) {
            ::close(fd);
            error_ = GifErrorString(error);
        }
    }
    ~GifFile() { close(); }

    // Clearing gif_ makes a second call harmless, so the destructor can follow an explicit close.
    // An error from an earlier step wins over one from closing.
    std::string close() {
        if (gif_ != nullptr) {
            int error = 0;
            if (EGifCloseFile(gif_, &error) != GIF_OK && error_.empty()) {
                error_ = GifErrorString(error);
            }
            gif_ = nullptr;
        }
        return error_;
    }

    bool ok() const { return gif_ != nullptr && error_.empty(); }
    const std::string& error() const { return error_; }

    void header() {
        const GifColorType colours[2] = {colour(PICTURE_CLEAR_RGB), colour(PICTURE_SET_RGB)};
        std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(2, colours),
                                                                       GifFreeMapObject);
        // Must precede the screen descriptor, which writes the version into the file's first
        // bytes; the extensions below need GIF89a.
        EGifSetGifVersion(gif_, true);
        check(EGifPutScreenDesc(gif_, WIDTH, HEIGHT, 1, CLEAR_INDEX, map.get()));
        // Loop for ever, as a page showing the run would want.
        static const GifByteType netscape[] = "NETSCAPE2.0";
        static const GifByteType loop[] = {1, 0, 0};
        check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
        check(EGifPutExtensionBlock(gif_, 11, netscape));
        check(EGifPutExtensionBlock(gif_, 3, loop));
        check(EGifPutExtensionTrailer(gif_));
    }

    void frame(const LcdFrame& frame, SimTime ms) {
        // Rounds to the nearest unit but never to zero: 14 ms gives 1, 15 ms gives 2, and 3 ms is
        // raised to 1. A hold of 700000 ms is 70000 units, written as 65535 and then 4465.
        SimTime units = std::max<SimTime>(1, (ms + MS_PER_UNIT / 2) / MS_PER_UNIT);
        // A hold longer than one frame's delay can say is carried by repeats of the frame.
        while (ok() && units > 0) {
            const SimTime now = std::min(units, LONGEST_DELAY);
            units -= now;
            put(frame, static_cast<int>(now));
        }
    }

  private:
    void put(const LcdFrame& frame, int delay) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.DelayTime = delay;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        const auto length = EGifGCBToExtension(&gcb, extension);
        check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
        // Each image covers the whole screen, not interlaced, and uses the global colour map
        // because its own is null.
        check(EGifPutImageDesc(gif_, 0, 0, WIDTH, HEIGHT, false, nullptr));
        GifPixelType row[WIDTH];
        for (int y = 0; ok() && y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                // Dividing repeats each LCD pixel across and down: at a scale of 2, x 6 and 7 both
                // read column 3.
                const bool set = lcd_test(frame, static_cast<std::uint8_t>(x / PICTURE_SCALE),
                                          static_cast<std::uint8_t>(y / PICTURE_SCALE));
                row[x] = set ? SET_INDEX : CLEAR_INDEX;
            }
            check(EGifPutLine(gif_, row, WIDTH));
        }
    }

    // Needs an open gif_, whose Error field it reads.
    void check(int result) {
        if (result != GIF_OK && error_.empty()) error_ = GifErrorString(gif_->Error);
    }

    GifFileType* gif_ = nullptr;
    std::string error_;
};

}  // namespace

std::string write_gif(const std::string& path, const FrameLog& log, SimTime end) {
    GifFile gif(path);
    if (!gif.ok()) return gif.error();
    gif.header();
    const auto& entries = log.entries();
    if (entries.empty()) {
        gif.frame(LcdFrame{}, std::max(end, LAST_FRAME_LEAST_MS));
        return gif.close();
    }
    // The log may start after time zero; a blank LCD fills the gap so that later frames keep their
    // times.
    if (entries.front().time > 0) gif.frame(LcdFrame{}, entries.front().time);
    for (std::size_t i = 0; i < entries.size() && gif.ok(); ++i) {
        const bool last = i + 1 == entries.size();
        // With entries at 0 and 500 and end 800, the first is held 500 ms and the last until 1500,
        // not 800.
        const SimTime until =
            last ? std::max(end, entries[i].time + LAST_FRAME_LEAST_MS) : entries[i + 1].time;
        gif.frame(entries[i].frame, until - entries[i].time);
    }
    return gif.close();
}

}  // namespace kv20::session
