#include "host/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "formats/picture.h"
#include "host/airspeed_dialog.h"
#include "host/app_icon.h"
#include "host/click_area.h"
#include "host/elided_label.h"
#include "host/lamp_shape.h"
#include "host/lcd_view.h"
#include "host/lesson_box.h"
#include "host/sensor_slider.h"
#include "host/window_hints.h"
#include "measure/sensor_reading.h"
#include "native/disk_files.h"
#include "native/headless.h"
#include "screens/keys.h"

namespace kv20::host {

namespace {

constexpr int FONT_PIXELS = 11;
constexpr int FONT_STRETCH = 90;

template <typename Widget, typename... Args>
Widget* make(QWidget* parent, const char* name, QRect place, const QString& tip, Args&&... args) {
    auto* widget = new Widget(std::forward<Args>(args)..., parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(place);
    widget->setToolTip(tip);
    return widget;
}

// A label keeps its place but grows to its text, so a long number is never cut off.
void fit_label(QLabel* label, int least_width) {
    label->resize(std::max(least_width, label->sizeHint().width()), label->height());
}

}  // namespace

MainWindow::MainWindow(const QImage& faceplate, session::Bench& bench) : bench_(&bench) {
    setWindowTitle(QStringLiteral("Korvantis Tarsilo KV-20"));
    give_icon_after_first_frame(*this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(WINDOW_WIDTH, WINDOW_HEIGHT);
    // The toolkit's own font, at the pixel height of the form's "MS Sans Serif", drawn a tenth
    // narrower: the form's captions were laid out for that narrow face, and at full width
    // "AirSpeed" would run into the slider's number and "AntiClockwise" past its button.
    QFont font = QApplication::font();
    font.setPixelSize(FONT_PIXELS);
    font.setStretch(FONT_STRETCH);
    setFont(font);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    create_faceplate(faceplate);
    create_controls();
    set_tab_order();
    create_shortcuts();
    create_session_keys();
    show_power_state(bench_->state());
    clock_changed();

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    bench_->add_observer(this);
}

MainWindow::~MainWindow() {
    bench_->remove_observer(this);
}

void MainWindow::create_faceplate(const QImage& faceplate) {
    Image2 = make<QLabel>(this, "Image2", {0, 0, 310, 310}, {});
    Image2->setPixmap(QPixmap::fromImage(faceplate));

    Shape1 = make<LampShape>(this, "Shape1", {143, 17, 24, 24}, QStringLiteral("Alarm lamp"));

    Panel1 = make<QFrame>(this, "Panel1", {40, 92, 231, 135}, {});
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    QPalette panel = Panel1->palette();
    panel.setColor(QPalette::Window, QColor(LCD_PANEL_RGB));
    Panel1->setPalette(panel);
    Panel1->setAutoFillBackground(true);

    Image1 = make<LcdView>(
        Panel1, "Image1", {1, 1, LCD_VIEW_WIDTH, LCD_VIEW_HEIGHT},
        QStringLiteral("The instrument's LCD, 114 x 64 pixels shown at twice the size"));

    Image3 =
        make<ClickArea>(this, "Image3", {65, 235, 49, 49}, QStringLiteral("F1 key (or press F1)"));
    Image5 =
        make<ClickArea>(this, "Image5", {130, 247, 49, 49},
                        QStringLiteral("Knob: click to push it, turn the mouse wheel to turn it"));
    Image6 =
        make<ClickArea>(this, "Image6", {197, 236, 49, 49}, QStringLiteral("F2 key (or press F2)"));
    connect(Image3, &ClickArea::clicked, this, &MainWindow::Image3Click);
    connect(Image5, &ClickArea::clicked, this, &MainWindow::Image5Click);
    connect(Image6, &ClickArea::clicked, this, &MainWindow::Image6Click);
    connect(Image5, &ClickArea::turned, this, &MainWindow::Image5Wheel);
}

void MainWindow::create_controls() {
    Button4 = make<QPushButton>(this, "Button4", {-1, 286, 65, 25},
                                QStringLiteral("Turn the knob one step clockwise"),
                                QStringLiteral("Clockwise"));
    Button3 = make<QPushButton>(this, "Button3", {236, 286, 75, 25},
                                QStringLiteral("Turn the knob one step anticlockwise"),
                                QStringLiteral("AntiClockwise"));
    Button1 = make<QPushButton>(
        this, "Button1", {24, 328, 129, 49},
        QStringLiteral("Switch the instrument on; while it runs, switch it on afresh"),
        QStringLiteral("ON"));
    Button2 = make<QPushButton>(this, "Button2", {176, 328, 137, 49},
                                QStringLiteral("Switch the instrument off"), QStringLiteral("OFF"));
    // A click must not leave the keyboard on a button, where a stray Space or Return would press
    // it again: "ON" a second time would start the instrument afresh from its defaults.
    for (QPushButton* button : {Button4, Button3, Button1, Button2}) {
        button->setFocusPolicy(Qt::TabFocus);
    }
    connect(Button4, &QPushButton::clicked, this, &MainWindow::Button4Click);
    connect(Button3, &QPushButton::clicked, this, &MainWindow::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &MainWindow::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &MainWindow::Button2Click);

    const QString sensor_tip = QStringLiteral("Raw reading of the pressure sensor, 0 to 4096");
    Label1 =
        make<QLabel>(this, "Label1", {344, 16, 43, 13}, sensor_tip, QStringLiteral("AirSpeed"));
    fit_label(Label1, 43);
    Label13 = make<QLabel>(this, "Label13", {392, 16, 6, 13}, sensor_tip, QStringLiteral("0"));
    fit_label(Label13, 6);
    TrackBar1 = make<SensorSlider>(this, "TrackBar1", {416, 8, 201, 33}, sensor_tip);
    TrackBar1->setValue(1);
    update_sensor_tip();
    // An airspeed typed in a unit, from the slider's menu or a double click on its number.
    TrackBar1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* type_airspeed = new QAction(QStringLiteral("Set airspeed..."), TrackBar1);
    TrackBar1->addAction(type_airspeed);
    connect(type_airspeed, &QAction::triggered, this, &MainWindow::ask_for_airspeed);
    Label13->installEventFilter(this);
    TrackBar1->setTickPosition(QSlider::NoTicks);
    // Connected after the start position is set: the label shows "0" until the slider moves.
    connect(TrackBar1, &QSlider::valueChanged, this, &MainWindow::TrackBar1Change);

    CheckBox2 = make<QCheckBox>(this, "CheckBox2", {360, 48, 97, 17},
                                QStringLiteral("Adds the factory items to the main menu"),
                                QStringLiteral("Calibrate"));
    CheckBox3 = make<QCheckBox>(this, "CheckBox3", {472, 48, 97, 17},
                                QStringLiteral("Adjustments move in steps of ten"),
                                QStringLiteral("KeyFast"));

    GroupBox1 = make<QGroupBox>(this, "GroupBox1", {319, 78, 297, 306}, {},
                                QStringLiteral(" Communications "));
    // A text pane's document is born in the application's font and lays itself out in it before
    // it takes the pane's own: made while the application's font is the window's, it loads one
    // typeface at start-up instead of two. Dialogs keep the toolkit's font.
    const QFont toolkit_font = QApplication::font();
    QApplication::setFont(font());
    Memo1 =
        make<QPlainTextEdit>(GroupBox1, "Memo1", {2, 15, 293, 289},
                             QStringLiteral("The instrument's serial output, one line per second"));
    QApplication::setFont(toolkit_font);
    Memo1->setReadOnly(true);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Every line is kept; an undo history of appended lines would only double the memory.
    Memo1->setUndoRedoEnabled(false);
    Memo1->setMaximumBlockCount(0);
    Memo1->setTabChangesFocus(true);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this, &MainWindow::Memo1ContextPopup);

    StatusBar1 = make<QStatusBar>(this, "StatusBar1", {0, 385, WINDOW_WIDTH, 19}, {});
    StatusBar1->setSizeGripEnabled(false);
    // The lesson's caption takes what the other fields leave, at the right end, so a long one
    // neither moves them nor widens the window.
    CaptionField = new ElidedLabel(StatusBar1);
    CaptionField->setObjectName(QStringLiteral("CaptionField"));
    CaptionField->setContentsMargins(4, 0, 4, 0);
    StatusBar1->addPermanentWidget(CaptionField, 1);
    CaptionField->hide();
    // Beside a lesson's caption: its step again, the instrument as it was when the caption came.
    TryAgainButton = new QToolButton(StatusBar1);
    TryAgainButton->setObjectName(QStringLiteral("TryAgainButton"));
    TryAgainButton->setText(QStringLiteral("Try again"));
    TryAgainButton->setAutoRaise(true);
    TryAgainButton->setFocusPolicy(Qt::TabFocus);
    TryAgainButton->setToolTip(QStringLiteral(
        "Try this step again (Ctrl+Z): the instrument goes back to how it was when the caption "
        "came, and the lesson plays on from there"));
    StatusBar1->addPermanentWidget(TryAgainButton);
    TryAgainButton->hide();
    connect(TryAgainButton, &QToolButton::clicked, this, &MainWindow::try_again);
    for (QCheckBox* box : {CheckBox2, CheckBox3}) box->setFocusPolicy(Qt::TabFocus);
    connect(CheckBox2, &QCheckBox::toggled, this, &MainWindow::CheckBox2Click);
    connect(CheckBox3, &QCheckBox::toggled, this, &MainWindow::CheckBox3Click);
}

// The panel and the group stand in the order as the form lists them, but like the form's
// containers they never take the focus themselves, so Tab passes over them.
void MainWindow::set_tab_order() {
    // The window itself holds the keyboard at start (see showEvent); Tab leads from it to "ON".
    setFocusPolicy(Qt::ClickFocus);
    QWidget* const order[] = {this,      Button1, Button2, TrackBar1, Panel1, CheckBox2,
                              CheckBox3, Button3, Button4, GroupBox1, Memo1};
    QWidget* previous = nullptr;
    for (QWidget* widget : order) {
        if (widget != this && (widget->focusPolicy() & Qt::TabFocus) == 0) continue;
        if (previous != nullptr) setTabOrder(previous, widget);
        previous = widget;
    }
}

// The PC's keys for the instrument's, wherever the focus is in the window: F1 and F2, Return or
// Enter to push the knob, the right and left arrows to turn it. Only the slider, while it has the
// focus, keeps the arrows for itself.
void MainWindow::create_shortcuts() {
    const std::pair<int, void (MainWindow::*)()> keys[] = {
        {Qt::Key_F1, &MainWindow::Image3Click},     {Qt::Key_F2, &MainWindow::Image6Click},
        {Qt::Key_Return, &MainWindow::Image5Click}, {Qt::Key_Enter, &MainWindow::Image5Click},
        {Qt::Key_Right, &MainWindow::Button4Click}, {Qt::Key_Left, &MainWindow::Button3Click},
    };
    for (const auto& [key, handler] : keys) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setAutoRepeat(true);
        connect(shortcut, &QShortcut::activated, this, handler);
    }
    // The communications pane would take the arrows and Return for its text cursor.
    Memo1->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched->objectName() == QLatin1String(SCENARIO_FIELD) && scenario_field_event(event)) {
        return true;
    }
    if (watched == Label13 && event->type() == QEvent::MouseButtonDblClick) {
        ask_for_airspeed();
        return true;
    }
    if (watched == Memo1 && event->type() == QEvent::ShortcutOverride) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                return true;  // not accepted: the window's shortcut takes the key
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Each control gives the bench one step; the bench stamps it on its clock and acts on it. "ON"
// while the instrument runs starts it afresh from its defaults.
void MainWindow::give(const session::Step& input) {
    bench_->give(input);
}

void MainWindow::Button1Click() {
    give(session::input_on(0));
}
void MainWindow::Button2Click() {
    give(session::input_off(0));
}
void MainWindow::Button3Click() {
    give(session::input_key(0, KEY_CCW));
}
void MainWindow::Button4Click() {
    give(session::input_key(0, KEY_CW));
}
void MainWindow::Image3Click() {
    give(session::input_key(0, KEY_F1));
}
void MainWindow::Image5Click() {
    give(session::input_key(0, KEY_PUSH));
}
void MainWindow::Image6Click() {
    give(session::input_key(0, KEY_F2));
}
void MainWindow::CheckBox2Click(bool on) {
    give(session::input_calibrate(0, on));
}
void MainWindow::CheckBox3Click(bool on) {
    give(session::input_keyfast(0, on));
}

// The wheel turned away from the user turns the knob clockwise, as a thumb would on the real one.
void MainWindow::Image5Wheel(int notches) {
    const KeyEvent key = notches > 0 ? KEY_CW : KEY_CCW;
    for (int i = 0; i < std::abs(notches); ++i) give(session::input_key(0, key));
}

void MainWindow::TrackBar1Change(int position) {
    give(session::input_sensor(0, static_cast<std::uint32_t>(position)));
    Label13->setText(QString::number(position));
    fit_label(Label13, 6);
    update_sensor_tip();
}

// The slider and its number follow a reading given by a scenario, a link or a typed airspeed.
void MainWindow::show_sensor(std::uint32_t reading) {
    {
        const QSignalBlocker quiet(TrackBar1);
        TrackBar1->setValue(static_cast<int>(std::min(reading, SENSOR_MAX)));
    }
    Label13->setText(QString::number(reading));
    fit_label(Label13, 6);
    update_sensor_tip();
}

void MainWindow::set_sensor_note(const QString& note) {
    sensor_note_ = note;
    update_sensor_tip();
}

// What the position means to a pilot: the speed the instrument shows for it with its default
// settings, once the filter has settled, in each of its units.
void MainWindow::update_sensor_tip() {
    const auto reading = static_cast<std::uint32_t>(TrackBar1->value());
    QString tip = QStringLiteral(
                      "Raw reading of the pressure sensor, 0 to 4096. At %1 the instrument shows "
                      "%2 mph, %3 kt or %4 km/h (default settings, once settled). Right-click or "
                      "double-click the number to set an airspeed.")
                      .arg(reading)
                      .arg(settled_speed(reading, UNIT_MPH))
                      .arg(settled_speed(reading, UNIT_KNOTS))
                      .arg(settled_speed(reading, UNIT_KMH));
    if (!sensor_note_.isEmpty()) tip += QStringLiteral("\n") + sensor_note_;
    for (QWidget* widget : {static_cast<QWidget*>(TrackBar1), static_cast<QWidget*>(Label1),
                            static_cast<QWidget*>(Label13)}) {
        widget->setToolTip(tip);
    }
}

// The dialog does not run an event loop of its own, so the instrument keeps running behind it.
void MainWindow::ask_for_airspeed() {
    auto* dialog = new AirspeedDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &AirspeedDialog::chosen, this,
            [this](std::uint32_t reading) { TrackBar1->setValue(static_cast<int>(reading)); });
    dialog->open();
}

// Closing ends the instrument's power cycle at once; nothing is drawn from then on, and the
// bench's loop returns, which ends the program.
void MainWindow::closeEvent(QCloseEvent* event) {
    bench_->close();
    event->accept();
}

// The window's focus is its own at start, so no key presses a button until Tab is used.
void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (focusWidget() == nullptr) setFocus(Qt::OtherFocusReason);
    drop_resize_functions();
}

void MainWindow::drop_resize_functions() {
    if (QWindow* handle = windowHandle()) offer_no_resize(*handle);
}

}  // namespace kv20::host
