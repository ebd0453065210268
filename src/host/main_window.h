// The instrument's window: faceplate, lamp and LCD on the left, the outside world's controls and
// the communications pane on the right. It is a view of a bench and an input adapter: each control
// gives the bench one step, and the window draws what the bench reports. Its parts live in three
// files: main_window.cpp (the form, its controls and keys), window_reports.cpp (what the bench
// reports, the status bar and a lesson's caption) and window_session.cpp (the session's keys:
// clock, recording, lessons made, pictures and lines saved).
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "session/bench.h"
#include "session/run.h"

class QCheckBox;
class QDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QToolButton;

namespace kv20::host {

class ClickArea;
class LessonBox;
class ElidedLabel;
class LampShape;
class LcdView;
class SensorSlider;

using session::PowerState;

inline constexpr int WINDOW_WIDTH = 621;
inline constexpr int WINDOW_HEIGHT = 404;

class MainWindow : public QWidget, private session::BenchObserver {
  public:
    MainWindow(const QImage& faceplate, session::Bench& bench);
    ~MainWindow() override;

    session::Bench& bench() { return *bench_; }
    Instrument& instrument() { return bench_->instrument(); }
    // From "ON" until the power cycle it started has ended.
    bool running() const { return bench_->powered(); }
    PowerState power_state() const { return bench_->state(); }

    // The window becomes a view of another bench (the next of a run, a lesson's step tried
    // again) and shows at once what it shows; the communications pane keeps its lines.
    void attach(session::Bench& bench);
    // The run the bench belongs to, for "Try again" (the button beside a lesson's caption, and
    // Ctrl+Z); none: nothing to try again.
    void set_run(session::Run* run);
    // The same as the button: the lesson again from the caption on view.
    void try_again();

    // A field of the status bar, made on first use; fields stand in the order they were made.
    QLabel* status_field(const QString& name);
    // One short word or two in a field; an empty text hides it.
    void show_status(const QString& field, const QString& text);
    // The same as a click on "ON", for the command line's --on.
    void switch_on() { Button1Click(); }
    // A note appended to the slider's tooltip, such as who else is moving it.
    void set_sensor_note(const QString& note);
    // Writes what the communications pane holds, each line with its simulated time as --lines
    // writes them; says in the status bar what came of it, and gives it back.
    kv20::Status save_lines(const QString& path);
    // The list of a finished scenario's failed checks, as a click on its status field opens it.
    void show_failed_checks();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // What the bench reports.
    void frame_changed(const LcdFrame& frame) override;
    void lamp_changed(bool lit) override;
    void line_added(const std::string& line, const session::TelemetryRecord& record) override;
    void state_changed(PowerState state) override;
    void input_given(const session::Step& input) override;
    void clock_changed() override;
    void check_failed(const std::string& failure) override;
    void scenario_done(const session::CheckReport& report) override;
    void caption_changed(const std::string& caption) override;
    void hint_shown(const std::string& hint) override;

    void create_faceplate(const QImage& faceplate);
    void create_controls();
    void set_tab_order();
    void create_shortcuts();
    void create_session_keys();
    void show_power_state(PowerState state);
    void show_sensor(std::uint32_t reading);
    void drop_resize_functions();
    void give(const session::Step& input);
    void toggle_recording();
    void toggle_lesson();
    void start_lesson_in(const QString& folder);
    void offer_lesson_folder(bool made);
    void end_lesson();
    void saved_lesson(const kv20::Status& saved);
    void save_lcd();
    void copy_lcd();
    void Memo1ContextPopup(const QPoint& at);
    void ask_for_lines_file();
    bool scenario_field_event(QEvent* event);

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Image3Click();
    void Image5Click();
    void Image6Click();
    void Image5Wheel(int notches);
    void TrackBar1Change(int position);
    void CheckBox2Click(bool on);
    void CheckBox3Click(bool on);
    void update_sensor_tip();
    void ask_for_airspeed();

    void show_try_again();

    // The status field of a scenario playing, which opens its failed checks once it has ended.
    static constexpr const char* SCENARIO_FIELD = "ScenarioField";
    static constexpr const char* DEFAULT_RECORDING = "kv20-recording.scenario";

    session::Bench* bench_;
    session::Run* run_ = nullptr;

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
    ElidedLabel* CaptionField = nullptr;
    QToolButton* TryAgainButton = nullptr;

    QString sensor_note_;
    // The simulated time of each line of the pane, in the pane's order.
    std::vector<session::SimTime> line_times_;
    // The finished scenario's report, from the moment its last step has been given.
    std::optional<session::CheckReport> scenario_report_;
    QPointer<QDialog> failed_checks_;
    QPointer<LessonBox> lesson_box_;
};

}  // namespace kv20::host
