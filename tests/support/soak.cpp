/*
 * Turns a byte stream into random handling of an instrument and stops at the first broken rule.
 * Sessions follow one another: a session's outer loop spends bytes while the instrument is off,
 * and its pump callback spends them while a power cycle runs inside press_on. The callback first
 * checks the pass just ended, then feeds inputs for the next. Sessions share the byte source, the
 * result and the checker, whose failure text doubles as the stop flag. The order of byte reads
 * fixes the replay: one read added or dropped changes the meaning of the bytes after it.
 */
#include "support/soak.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/settings.h"
#include "screens/keys.h"
#include "screens/screens.h"
#include "support/script_host.h"

namespace kv20::test {

// Makes one 64-bit word and hands it out in eight calls, lowest byte first, before the state
// advances again. This stream has no end, so a soak fed from it stops by its pass limit or a
// failure.
bool SeededBytes::next(std::uint8_t& byte) {
    if (left_ == 0) {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        word_ = z ^ (z >> 31);
        left_ = 8;
    }
    byte = static_cast<std::uint8_t>(word_);
    word_ >>= 8;
    --left_;
    return true;
}

bool BufferBytes::next(std::uint8_t& byte) {
    if (pos_ >= size_) return false;
    byte = data_[pos_++];
    return true;
}

namespace {

bool known_screen(ScreenFn s) {
    for (ScreenFn known : all_screens)
        if (s == known) return true;
    return false;
}

// Highest cursor each list screen may hold; screens not listed leave it alone.
int cursor_limit(const Instrument& in) {
    const ScreenFn s = in.current_screen;
    if (s == screen_main_menu) return 5;
    if (s == screen_asi_setup) return 13;
    if (s == screen_log_menu) return in.settings.flight_detect_auto == 1 ? 5 : 4;
    if (s == screen_log_view) return 3;
    if (s == screen_disp_setup) return 2;
    if (s == screen_calibrate) return 1;
    if (s == screen_adc_values) return 0;
    // 255 is the top of the 8-bit range, so the cursor check has no effect on the remaining
    // screens.
    return 255;
}

bool is_switch(std::uint8_t v) {
    return v <= 1;
}

class Checker {
  public:
    explicit Checker(SoakResult& result) : result_(result) {}

    bool failed() const { return !result_.failure.empty(); }

    // Keeps the first failure only, since later ones are often consequences of it. The pass number
    // is raised before pass() is called, so the first pass reports as 1 and a failure during the
    // first splash as 0.
    void fail(const char* what, long long value) {
        if (failed()) return;
        char text[160];
        std::snprintf(text, sizeof text, "pass %llu: %s (%lld)",
                      static_cast<unsigned long long>(result_.passes), what, value);
        result_.failure = text;
    }

    void expect(bool ok, const char* what, long long value) {
        if (!ok) fail(what, value);
    }

    // Checks that hold at every moment, between passes and during the splash.
    void state(const Instrument& in) {
        const Settings& s = in.settings;
        expect(s.contrast <= 57, "contrast above 57", s.contrast);
        expect(is_switch(s.backlight_on), "backlight_on not a switch", s.backlight_on);
        expect(is_switch(s.low_alarm_on), "low_alarm_on not a switch", s.low_alarm_on);
        expect(is_switch(s.high_alarm_on), "high_alarm_on not a switch", s.high_alarm_on);
        expect(is_switch(s.dist_zero_auto), "dist_zero_auto not a switch", s.dist_zero_auto);
        expect(is_switch(s.hour_fract_dec), "hour_fract_dec not a switch", s.hour_fract_dec);
        expect(is_switch(s.flight_detect_auto), "flight_detect_auto not a switch",
               s.flight_detect_auto);
        expect(s.asi_unit <= 2, "asi_unit out of range", s.asi_unit);
        expect(s.asi_filter <= 2, "asi_filter out of range", s.asi_filter);
        expect(s.cal_percent >= 50 && s.cal_percent <= 150, "cal_percent out of range",
               s.cal_percent);
        expect(s.zero_offset <= 4096, "zero_offset out of range", s.zero_offset);
        // These bounds span all units, because the speeds and the unit may not match at every
        // moment. The tighter range of one unit is applied in pass(), after the setup screen has
        // run.
        for (std::uint32_t v : {s.asi_span, s.low_alarm_speed, s.high_alarm_speed, s.vs_speed,
                                s.vf_speed, s.vno_speed, s.vne_speed, s.flight_to_speed})
            expect(v >= 14 && v <= 402, "speed setting outside every unit's range", v);
        expect(!(in.alarm_ack == 1 && in.alarm_active == 0), "alarm acknowledged but not active",
               in.alarm_ack);
        expect(is_switch(in.alarm_active), "alarm_active not a switch", in.alarm_active);
        expect(is_switch(in.in_flight), "in_flight not a switch", in.in_flight);
        expect(is_switch(in.flight_counted), "flight_counted not a switch", in.flight_counted);
        expect(in.flight_sec <= 59, "flight_sec above 59", in.flight_sec);
        expect(in.flight_min <= 59, "flight_min above 59", in.flight_min);
        expect(in.flight_hour <= 99, "flight_hour above 99", in.flight_hour);
        expect(in.flight_timeout <= 30, "flight_timeout above 30", in.flight_timeout);
        expect(in.sample_divider <= 5, "sample_divider above 5", in.sample_divider);
        expect(in.second_divider <= 9, "second_divider above 9", in.second_divider);
        expect(is_switch(in.blink_phase), "blink_phase not a switch", in.blink_phase);
        const bool speed_ok =
            in.airspeed_native == 0 || (in.airspeed_native >= 16 && in.airspeed_native <= 250);
        expect(speed_ok, "airspeed_native out of range", in.airspeed_native);
    }

    // Checks after a pass of the run loop.
    void pass(const Instrument& in, ScreenFn screen_of_pass, std::uint8_t unit_of_pass) {
        expect(known_screen(in.current_screen), "current_screen unknown", 0);
        expect(in.return_screen == nullptr || known_screen(in.return_screen),
               "return_screen unknown", 0);
        // The limit is that of the screen now current, which the pass may have just switched to,
        // so a screen change must also leave a cursor that fits the new screen.
        expect(in.cursor <= cursor_limit(in), "cursor beyond the screen's rows", in.cursor);
        expect(is_switch(in.editing), "editing not a switch", in.editing);
        expect(in.edit_step == 1 || in.edit_step == 10, "edit_step not 1 or 10", in.edit_step);
        expect(is_switch(in.factory_mode), "factory_mode not a switch", in.factory_mode);
        expect(in.pending_key == KEY_NONE, "key left in the latch after a screen", in.pending_key);
        // Uses the screen and unit noted before the pass, since the pass itself may leave the
        // screen or change the unit.
        if (screen_of_pass == screen_asi_setup) {
            const Settings& s = in.settings;
            const SpeedRange r = speed_range(unit_of_pass);
            for (std::uint32_t v : {s.asi_span, s.low_alarm_speed, s.high_alarm_speed, s.vs_speed,
                                    s.vf_speed, s.vno_speed, s.vne_speed, s.flight_to_speed})
                expect(v >= r.min && v <= r.max, "speed outside its unit after ASI SETUP", v);
        }
    }

    void line(const char* text) { expect(telemetry_line_ok(text), "malformed telemetry line", 0); }

  private:
    SoakResult& result_;
};

// One program run: a fresh instrument and window, ended by a close or by the end of the run.
class Session {
  public:
    // The callback captures this, so a session must stay at one address for its whole life. Lines
    // are not kept, as a long soak would pile them up; the last one is enough for the check.
    Session(ByteSource& bytes, SoakResult& result, Checker& check, std::uint64_t max_passes)
        : bytes_(bytes), result_(result), check_(check), max_passes_(max_passes), host_(in_) {
        host_.keep_lines = false;
        host_.on_pump = [this](ScriptHost& h) { pump(h); };
    }

    // Returns false when the whole soak is over.
    bool run() {
        ++result_.sessions;
        while (!over() && !host_.closed()) {
            // While off, the window handles inputs until "ON" comes.
            std::uint8_t b;
            if (!bytes_.next(b)) {
                ended_ = true;
                break;
            }
            // One value in eight switches on and one closes; the other six go to input(). So 8
            // switches on, 9 closes, and 10 becomes ticks, as 10 % 6 is 4. press_on returns when
            // the power cycle has ended, so the count below covers finished cycles and leaves out
            // restarts made from pump().
            if (b % 8 == 0) {
                host_.press_on();
                result_.power_cycles = result_.power_cycles + 1;
            } else if (b % 8 == 1) {
                host_.close();
            } else {
                input(b);
            }
            // Before the first "ON" the record is all zero, settings included.
            if (host_.power_cycles() > 0) check_.state(in_);
        }
        return !over();
    }

  private:
    // A closed window is not among these reasons: it ends the session, and run_soak then starts a
    // new one.
    bool over() const { return ended_ || check_.failed() || result_.passes >= max_passes_; }

    // Called inside every pump, splash included. A changed pass counter means that a pass has
    // ended since the last pump, so the pass checks run once for each such change, while the state
    // checks run every time.
    void pump(ScriptHost& h) {
        if (h.passes() != seen_passes_) {
            seen_passes_ = h.passes();
            ++result_.passes;
            check_.pass(in_, screen_of_pass_, unit_of_pass_);
        }
        if (h.line_count != seen_lines_) {
            seen_lines_ = h.line_count;
            ++result_.lines;
            check_.line(h.last_line.c_str());
        }
        check_.state(in_);
        if (over()) {
            h.close();  // ends the cycle at once
            return;
        }
        // A few inputs between passes, as a quick hand would give them.
        std::uint8_t count;
        if (!bytes_.next(count)) {
            ended_ = true;
            h.close();
            return;
        }
        for (int i = 0; i < count % 3; ++i) {
            std::uint8_t b;
            if (!bytes_.next(b)) {
                ended_ = true;
                h.close();
                return;
            }
            // Power controls are kept rare so that cycles last: only 0 to 5 of the 256 values
            // restart, close or switch off, and the other 250 become ordinary inputs.
            if (b == 0) {
                h.press_on();  // restart while starting or running
            } else if (b == 1) {
                h.close();
            } else if (b < 6) {
                h.press_off();
            } else {
                input(b);
            }
        }
        // Noted after the inputs, as the state in which the next pass starts; the next call hands
        // both to the pass checks.
        screen_of_pass_ = in_.current_screen;
        unit_of_pass_ = in_.settings.asi_unit;
    }

    // When the stream ends here, arg keeps its 0 and the input is still carried out; the caller
    // notices the end at its next read. By b % 6, two values give keys, one the slider, one the
    // switches and two give ticks.
    void input(std::uint8_t b) {
        std::uint8_t arg = 0;
        bytes_.next(arg);
        switch (b % 6) {
            case 0:
            case 1:
                // Keys, mostly the five real ones, now and then an invalid code.
                host_.key(arg % 16 < 14 ? static_cast<KeyEvent>(1 + arg % 5)
                                        : static_cast<KeyEvent>(arg));
                break;
            case 2: {
                std::uint8_t low = 0;
                bytes_.next(low);
                // Two bytes reduced to 0 to 4096, both ends included: arg 17 and low 0 make 4352,
                // which gives 255.
                std::uint32_t pos = (static_cast<std::uint32_t>(arg) << 8 | low) % 4097;
                // Six values of arg force an end of the travel, which the line above would hit
                // only rarely: 250 gives 0 and 251 gives 4096.
                if (arg >= 250) pos = arg % 2 == 0 ? 0 : 4096;
                host_.slide(pos);
                break;
            }
            case 3:
                if (arg % 2 == 0) {
                    host_.set_calibrate(!host_.calibrate());
                } else {
                    host_.set_keyfast(!host_.keyfast());
                }
                break;
            default:
                host_.tick(1 + arg % 12);
                break;
        }
    }

    ByteSource& bytes_;
    SoakResult& result_;
    Checker& check_;
    std::uint64_t max_passes_;
    // Must stay declared before host_, which is built on it and is destroyed first.
    Instrument in_{};
    ScriptHost host_;
    std::uint64_t seen_passes_ = 0;
    std::uint64_t seen_lines_ = 0;
    ScreenFn screen_of_pass_ = nullptr;
    std::uint8_t unit_of_pass_ = 0;
    bool ended_ = false;
};

}  // namespace

// Reads both speed fields as text and as numbers, then prints the number again and compares the
// texts. That rejects what a numeric comparison would let through: "064" reads as 0x64 but prints
// as "64", and "fa" prints as "FA".
bool telemetry_line_ok(const char* line) {
    static constexpr char prefix[] = "FF 5 1 80 ";
    if (std::strncmp(line, prefix, sizeof prefix - 1) != 0) return false;
    unsigned speed = 0, high = 0, check = 0;
    char tail = 0;
    char speed_hex[8], check_hex[8];
    // Exactly 3 means the line ended after the third field; one more character of any kind would
    // fill tail and give 4. The width of 7 leaves room for the terminator in the 8-byte buffers.
    if (std::sscanf(line + sizeof prefix - 1, "%7s %X %7s%c", speed_hex, &high, check_hex, &tail) !=
        3)
        return false;
    if (std::sscanf(speed_hex, "%X", &speed) != 1 || std::sscanf(check_hex, "%X", &check) != 1)
        return false;
    char canonical[8];
    std::snprintf(canonical, sizeof canonical, "%X", speed);
    if (std::strcmp(canonical, speed_hex) != 0 || std::strcmp(canonical, check_hex) != 0)
        return false;
    return high == 0 && speed == check && (speed == 0 || (speed >= 16 && speed <= 250));
}

// Ends when a session reports a failure, the end of the bytes or the pass limit. With a limit of 0
// the one session made ends before it reads a byte.
SoakResult run_soak(ByteSource& bytes, std::uint64_t max_passes) {
    SoakResult result;
    Checker check(result);
    for (;;) {
        // Each session owns a whole instrument; keep it off the stack.
        auto session = std::make_unique<Session>(bytes, result, check, max_passes);
        if (!session->run()) break;
    }
    return result;
}

}  // namespace kv20::test
