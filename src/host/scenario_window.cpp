// The window's side of the session clock: its inputs through the driver, the clock's keys
// (pause, rates, recording) and the pictures of the LCD. Members of MainWindow kept apart from its
// controls and handlers.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>

#include "host/lcd_view.h"
#include "host/main_window.h"
#include "host/sensor_slider.h"
#include "screens/keys.h"
#include "session/picture.h"

namespace kv20::host {

// A screenshot is what the window shows: the same two colours.
static_assert(LCD_SET_RGB == (0xFF000000u | session::PICTURE_SET_RGB));
static_assert(LCD_CLEAR_RGB == (0xFF000000u | session::PICTURE_CLEAR_RGB));

namespace {

constexpr const char* DEFAULT_RECORDING = "kv20-recording.scenario";

QImage lcd_image(const LcdFrame& frame) {
    QImage image(LCD_WIDTH * 2, LCD_HEIGHT * 2, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool set =
                lcd_test(frame, static_cast<std::uint8_t>(x / 2), static_cast<std::uint8_t>(y / 2));
            image.setPixel(x, y, set ? LCD_SET_RGB : LCD_CLEAR_RGB);
        }
    }
    return image;
}

}  // namespace

void MainWindow::attach_driver(ScenarioDriver* driver) {
    driver_ = driver;
    // The driver ticks the instrument on the simulated clock.
    Timer1->stop();
    connect(CheckBox2, &QCheckBox::toggled, this,
            [this](bool on) { routed(session::input_calibrate(0, on)); });
    connect(CheckBox3, &QCheckBox::toggled, this,
            [this](bool on) { routed(session::input_keyfast(0, on)); });
    create_session_keys();
    driver_->start();
}

bool MainWindow::routed(const session::Step& input) {
    return driver_ != nullptr && driver_->route(input);
}

void MainWindow::give_input(const session::Step& input) {
    switch (input.verb) {
        case session::Verb::on:
            Button1Click();
            break;
        case session::Verb::off:
            Button2Click();
            break;
        case session::Verb::key:
            post_key(in_, input.key);
            break;
        case session::Verb::sensor:
        case session::Verb::airspeed: {
            in_.adc_input = input.reading;
            const QSignalBlocker quiet(TrackBar1);
            TrackBar1->setValue(static_cast<int>(input.reading));
            Label13->setText(QString::number(input.reading));
            Label13->resize(std::max(6, Label13->sizeHint().width()), Label13->height());
            break;
        }
        case session::Verb::switch_calibrate: {
            const QSignalBlocker quiet(CheckBox2);
            CheckBox2->setChecked(input.on);
            break;
        }
        case session::Verb::switch_keyfast: {
            const QSignalBlocker quiet(CheckBox3);
            CheckBox3->setChecked(input.on);
            break;
        }
        default:
            break;
    }
}

void MainWindow::show_status(const QString& field, const QString& text) {
    QLabel* label = status_field(field);
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

// Ctrl+P pauses and resumes the clock, Ctrl+1, Ctrl+2 and Ctrl+3 run it at x1, x10 and x60,
// Ctrl+R starts and stops recording, Ctrl+S saves the LCD as a PNG, Ctrl+Shift+C copies it.
void MainWindow::create_session_keys() {
    const auto add = [this](QKeySequence keys, auto action) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { driver_->toggle_pause(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_1), [this] { driver_->set_rate(1); });
    add(QKeySequence(Qt::CTRL | Qt::Key_2), [this] { driver_->set_rate(10); });
    add(QKeySequence(Qt::CTRL | Qt::Key_3), [this] { driver_->set_rate(60); });
    add(QKeySequence(Qt::CTRL | Qt::Key_R), [this] {
        if (driver_->recording()) {
            driver_->stop_recording();
            return;
        }
        const std::string path =
            driver_->recording_path().empty() ? DEFAULT_RECORDING : driver_->recording_path();
        const std::string error = driver_->start_recording(path);
        if (!error.empty()) {
            show_status(QStringLiteral("RecordField"),
                        QStringLiteral("Cannot record: %1").arg(QString::fromStdString(error)));
        }
    });
    add(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { save_lcd(); });
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] { copy_lcd(); });
}

// Into the current folder, under the first free name, so nothing is overwritten.
void MainWindow::save_lcd() {
    QString name;
    for (int n = 1; name.isEmpty() || QFileInfo::exists(name); ++n) {
        name = QStringLiteral("kv20-lcd-%1.png").arg(n);
    }
    const std::string error = session::write_lcd_png(name.toStdString(), in_.frame);
    show_status(QStringLiteral("PictureField"),
                error.empty()
                    ? QStringLiteral("Saved %1").arg(name)
                    : QStringLiteral("Cannot save: %1").arg(QString::fromStdString(error)));
}

void MainWindow::copy_lcd() {
    QGuiApplication::clipboard()->setImage(lcd_image(in_.frame));
    show_status(QStringLiteral("PictureField"), QStringLiteral("LCD copied"));
}

}  // namespace kv20::host
