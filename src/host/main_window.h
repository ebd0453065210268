// The instrument's window: faceplate, lamp and LCD on the left, the outside world's controls and
// the communications pane on the right. It owns the one Instrument record and is its host.
#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/host.h"
#include "core/instrument.h"
#include "host/scenario_driver.h"

class QCheckBox;
class QEventLoop;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTimer;

namespace kv20::host {

class ClickArea;
class LampShape;
class LcdView;
class SensorSlider;

struct WindowOptions {
    // Splash frames are held for about 30 ms each so the animation can be seen; the instrument
    // itself puts no time between them. Tests switch this off.
    bool pace_splash = true;
    // Run pass after pass without ever waiting, as the panel instrument's loop does, instead of
    // resting after a pass that changed nothing until the next event arrives.
    bool busy_loop = false;
};

// What the status bar says of the instrument.
enum class PowerState { Off, Starting, On };
QString power_state_text(PowerState state);

inline constexpr int WINDOW_WIDTH = 621;
inline constexpr int WINDOW_HEIGHT = 404;
inline constexpr int SPLASH_FRAME_MS = 30;

class MainWindow : public QWidget, public InstrumentHost, public ScenarioWindow {
  public:
    explicit MainWindow(const QImage& faceplate, WindowOptions options = {});
    ~MainWindow() override;

    Instrument& instrument() { return in_; }
    // From "ON" until the power cycle it started has ended.
    bool running() const { return running_; }

    void present_lcd() override;
    void pump_messages() override;
    void lcd_view_hide() override;
    void lcd_view_show() override;
    void lamp_show(bool lit) override;
    void comm_append(const char* line) override;
    bool factory_switch() override;
    bool fast_switch() override;
    bool cycle_abandoned() override { return restart_ || closing_; }
    void pass_ended(bool state_changed) override;

    PowerState power_state() const { return power_state_; }
    // A field of the status bar, made on first use; fields stand in the order they were made.
    QLabel* status_field(const QString& name);
    // The same as a click on "ON", for the command line's --on.
    void switch_on() { Button1Click(); }

    // Called with the record's seven bytes each time a telemetry line reaches the pane, for the
    // serial port and its TCP twin.
    void add_telemetry_listener(std::function<void(const std::uint8_t* record)> listener);
    // Moves the slider, and so the sensor, as a drag would.
    void set_sensor(std::uint32_t reading);
    // A note appended to the slider's tooltip, such as who else is moving it.
    void set_sensor_note(const QString& note);
    // Puts the window on a session's simulated clock: from then on its inputs go through the
    // driver, which also ticks the instrument and paces the splash (scenario_window.cpp).
    void attach_driver(ScenarioDriver* driver);
    ScenarioDriver* driver() { return driver_; }
    void give_input(const session::Step& input) override;
    bool instrument_running() const override { return running_; }
    bool power_cycle_abandoned() override { return cycle_abandoned(); }
    const LcdFrame& lcd_frame() const override { return in_.frame; }
    void show_status(const QString& field, const QString& text) override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void create_faceplate(const QImage& faceplate);
    void create_controls();
    void set_tab_order();
    void create_shortcuts();
    void hold_splash_frame();
    void end_splash_hold();
    void set_power_state(PowerState state);
    void drop_resize_functions();
    // Whether the driver took the input; without one the handler performs it itself.
    bool routed(const session::Step& input);
    void create_session_keys();
    void save_lcd();
    void copy_lcd();

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Image3Click();
    void Image5Click();
    void Image6Click();
    void Image5Wheel(int notches);
    void TrackBar1Change(int position);
    void update_sensor_tip();
    void ask_for_airspeed();
    void Timer1Timer();

    Instrument in_{};
    WindowOptions options_;

    QLabel* Image2 = nullptr;
    LampShape* Shape1 = nullptr;
    QFrame* Panel1 = nullptr;
    LcdView* Image1 = nullptr;
    ClickArea* Image3 = nullptr;
    ClickArea* Image5 = nullptr;
    ClickArea* Image6 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label13 = nullptr;
    SensorSlider* TrackBar1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QTimer* Timer1 = nullptr;

    std::vector<std::function<void(const std::uint8_t*)>> telemetry_listeners_;
    QString sensor_note_;
    bool running_ = false;
    bool restart_ = false;
    bool closing_ = false;
    // Set by lcd_view_hide: the next pump ends a pass of the run loop, not a splash frame.
    bool pass_drawn_ = false;
    // Set by a pass that changed nothing: the pump after it waits for the next event.
    bool rest_ = false;
    PowerState power_state_ = PowerState::Off;
    ScenarioDriver* driver_ = nullptr;
    bool last_pass_changed_ = true;
    QElapsedTimer frame_clock_;
    QEventLoop* splash_hold_ = nullptr;
};

}  // namespace kv20::host
