// The window as a view of its bench: what the bench reports (the LCD, the lamp, the pane, the
// controls a scenario moves), the status bar with its fields, a lesson's caption, hint, outcome and
// "Try again", and the list of a finished scenario's failed checks.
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
#include "host/main_window.h"
#include "host/sensor_slider.h"
#include "host/window_hints.h"
#include "measure/sensor_reading.h"
#include "native/disk_files.h"
#include "native/headless.h"
#include "screens/keys.h"

namespace kv20::host {

// Turns a bench's reports into the window's display. The bench calls the observer methods as
// things change, and they write to the LCD, the lamp, the pane, the controls, the caption and the
// status bar. Status fields are labels found by object name and made on first use, so a caller
// needs only the name. When attach swaps benches, it reads the new one's present state and runs it
// through the same methods. A finished scenario leaves its report in scenario_report_, which turns
// its status field into a way to open the list of failed checks.
QLabel* MainWindow::status_field(const QString& name) {
    if (auto* field = StatusBar1->findChild<QLabel*>(name)) return field;
    auto* field = new QLabel(StatusBar1);
    field->setObjectName(name);
    field->setContentsMargins(4, 0, 4, 0);
    StatusBar1->addWidget(field);
    return field;
}

void MainWindow::show_power_state(PowerState state) {
    QLabel* field = status_field(QStringLiteral("PowerField"));
    field->setText(QString::fromLatin1(session::power_state_text(state)));
    switch (state) {
        case PowerState::off:
            field->setToolTip(QStringLiteral(
                "The instrument is off. The LCD and the lamp keep what they last showed; "
                "\"ON\" switches it on"));
            break;
        case PowerState::starting:
            field->setToolTip(QStringLiteral("The instrument is playing its power-up splash"));
            break;
        case PowerState::on:
            field->setToolTip(QStringLiteral("The instrument is running"));
            break;
    }
}

void MainWindow::frame_changed(const LcdFrame& frame) {
    Image1->present(frame);
}

void MainWindow::lamp_changed(bool lit) {
    Shape1->set_fill(lit ? LAMP_LIT_RGB : LAMP_DARK_RGB);
}

void MainWindow::line_added(const std::string& line, const session::TelemetryRecord&) {
    // save_lines pairs the time at index n with the pane's text block n, so one time is pushed for
    // one line appended. A line holding a newline would make two blocks and shift the times of
    // those after it.
    line_times_.push_back(bench_->now());
    Memo1->appendPlainText(QString::fromStdString(line));
}

void MainWindow::state_changed(PowerState state) {
    show_power_state(state);
}

void MainWindow::input_given(const session::Step& input) {
    switch (input.verb) {
        case session::Verb::sensor:
        case session::Verb::airspeed:
            show_sensor(input.reading);
            break;
        case session::Verb::switch_calibrate: {
            // Setting the box in code emits the same signals as a click. They are held back here,
            // since the change has already happened on the bench and the box only has to show it.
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

void MainWindow::clock_changed() {
    // Four significant digits with trailing zeros dropped: a rate of 10 reads "x10" and 0.5 reads
    // "x0.5".
    const QString rate = QStringLiteral("x%1").arg(bench_->rate(), 0, 'g', 4);
    show_status(QStringLiteral("ClockField"), bench_->paused() ? QStringLiteral("Paused") : rate);
    // Making a lesson is tested first, so it wins if the bench is also recording. With neither,
    // the empty text hides the field.
    show_status(QStringLiteral("RecordField"), bench_->making_lesson()
                                                   ? QStringLiteral("Making a lesson")
                                               : bench_->recording() ? QStringLiteral("Recording")
                                                                     : QString());
    // Left alone once the session has finished, so pausing or changing the rate afterwards doesn't
    // replace the result with "Playing".
    if (bench_->has_script() && !bench_->session().finished()) {
        show_status(QStringLiteral("ScenarioField"), QStringLiteral("Playing"));
    }
}

// The failure's words go to standard error by the program's own report (application.cpp).
void MainWindow::check_failed(const std::string&) {
    show_status(QStringLiteral("ScenarioField"),
                QStringLiteral("Check failed (see standard error)"));
}

void MainWindow::scenario_done(const session::CheckReport& r) {
    show_status(QString::fromLatin1(SCENARIO_FIELD),
                QStringLiteral("Scenario done: %1 passed, %2 failed").arg(r.passed).arg(r.failed));
    // Kept for show_failed_checks. Until it is set, scenario_field_event ignores the field's
    // events.
    scenario_report_ = r;
    // How the lesson went stands where its captions stood, after the last of them.
    if (bench_->session().is_lesson()) {
        const QString caption = QString::fromStdString(bench_->session().caption());
        const QString outcome = QString::fromStdString(session::outcome_line(r, true, r.tries > 0));
        // A caption "Set zero" with outcome "Passed" would read "Set zero  —  Passed"; without a
        // caption the outcome stands alone.
        CaptionField->set_full_text(
            caption.isEmpty() ? outcome : caption + QStringLiteral("  \u2014  ") + outcome);
        CaptionField->setVisible(true);
    }
    // The field now opens the list of failed checks, by mouse or, once Tab reaches it, by key.
    QLabel* field = status_field(QString::fromLatin1(SCENARIO_FIELD));
    // Tab can reach the label but a click doesn't move the focus to it.
    field->setFocusPolicy(Qt::TabFocus);
    field->setCursor(Qt::PointingHandCursor);
    field->setToolTip(QStringLiteral(
        "Click, or press Enter or Space while it has the focus, to list the failed checks"));
    // A label has no clicked signal, so the window watches its events instead. Installing the same
    // filter again after another scenario doesn't make it run twice.
    field->installEventFilter(this);
    setTabOrder(Memo1, field);
    show_try_again();
}

void MainWindow::caption_changed(const std::string& caption) {
    const QString text = QString::fromStdString(caption);
    // The italic is cleared because a hint shown before may have left it set on the same label.
    QFont font = CaptionField->font();
    font.setItalic(false);
    CaptionField->setFont(font);
    CaptionField->set_full_text(text);
    CaptionField->setVisible(!text.isEmpty());
    show_try_again();
}

// A hint stands in the caption's place, marked as one, until the caption comes back.
void MainWindow::hint_shown(const std::string& hint) {
    QFont font = CaptionField->font();
    font.setItalic(true);
    CaptionField->setFont(font);
    CaptionField->set_full_text(QStringLiteral("Hint: ") + QString::fromStdString(hint));
    CaptionField->setVisible(true);
    show_try_again();
}

// Null means no run, and hides the button. The pointer is kept and used by later calls, so a run
// must outlive its stay here or be replaced first.
void MainWindow::set_run(session::Run* run) {
    run_ = run;
    show_try_again();
}

void MainWindow::show_try_again() {
    TryAgainButton->setVisible(run_ != nullptr && run_->can_try_again());
}

void MainWindow::try_again() {
    // Tested again although the button hides when there is nothing to retry, because Ctrl+Z comes
    // here whether or not the button is visible.
    if (run_ == nullptr || !run_->can_try_again()) {
        show_status(QStringLiteral("ScenarioField"),
                    QStringLiteral("Nothing to try again: no lesson step is on view"));
        return;
    }
    run_->try_again();
}

void MainWindow::attach(session::Bench& bench) {
    if (&bench == bench_) return;
    // The old bench is still used here, so it must be alive when the window moves to another.
    // Leaving it first keeps its later reports from mixing with the new bench's.
    bench_->remove_observer(this);
    bench_ = &bench;
    bench_->add_observer(this);
    // What it shows now: the quick play that brought it here told the window nothing.
    Image1->present(bench.shown_frame());
    lamp_changed(bench.lamp_is_lit());
    show_power_state(bench.state());
    show_sensor(bench.sensor_reading());
    for (const auto& [box, on] :
         {std::pair{CheckBox2, bench.calibrate()}, std::pair{CheckBox3, bench.keyfast()}}) {
        // One blocker per box, released at the end of its turn in the loop.
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
    // The report belongs to the bench just left; without this its failed checks could still be
    // opened.
    scenario_report_.reset();
    const session::Session& session = bench.session();
    // caption() supplies the text in both cases; the flag decides whether it gets the italic and
    // the "Hint: " prefix.
    if (session.hint_on_view()) {
        hint_shown(session.caption());
    } else {
        caption_changed(session.caption());
    }
    clock_changed();
}

void MainWindow::show_status(const QString& field, const QString& text) {
    QLabel* label = status_field(field);
    label->setText(text);
    // An empty text hides the label, so the field takes no room in the bar.
    label->setVisible(!text.isEmpty());
}

// Returns true when the event has been dealt with, and false to let the label handle it as usual.
bool MainWindow::scenario_field_event(QEvent* event) {
    if (!scenario_report_) return false;
    auto* field = status_field(QString::fromLatin1(SCENARIO_FIELD));
    // The cast holds only for key events, so this may be called just from the ShortcutOverride and
    // KeyPress cases.
    const auto opens = [](QEvent* e) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    };
    switch (event->type()) {
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
            show_failed_checks();
            return true;
        // Enter would otherwise push the knob, wherever the focus is.
        case QEvent::ShortcutOverride:
            if (!opens(event)) return false;
            // Accepting the override tells Qt to deliver the key as an ordinary KeyPress instead
            // of firing a shortcut. The list is then opened by the KeyPress case, not here.
            event->accept();
            return true;
        case QEvent::KeyPress:
            if (!opens(event)) return false;
            show_failed_checks();
            return true;
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            QFont font = field->font();
            // The underline marks the focus. False is returned so that the label still gets the
            // focus event.
            font.setUnderline(event->type() == QEvent::FocusIn);
            field->setFont(font);
            return false;
        }
        default:
            return false;
    }
}

void MainWindow::show_failed_checks() {
    if (!scenario_report_) return;
    const session::CheckReport& r = *scenario_report_;
    // Each failed check as the student reads it, then as the lesson's author reads it.
    QStringList lines;
    // r.failures has entries for failed checks only, so it needs its own index. With checks
    // passed, failed, passed, failed, the second takes failures[0] and the fourth failures[1]; the
    // bounds test below stops the reading if failures is the shorter list.
    std::size_t next_failure = 0;
    for (const session::CheckResult& c : r.checks) {
        if (c.passed || next_failure >= r.failures.size()) continue;
        if (!c.for_student.empty()) lines << QString::fromStdString(c.for_student);
        lines << QStringLiteral("    ") + QString::fromStdString(r.failures[next_failure++]);
    }
    if (lines.isEmpty()) {
        lines << QStringLiteral("No check failed: %1 passed.").arg(r.passed);
    }
    // An open dialog is reused, while closing deletes it, so this test relies on failed_checks_
    // reading null once the dialog has gone.
    if (failed_checks_ == nullptr) {
        failed_checks_ = new QDialog(this);
        failed_checks_->setObjectName(QStringLiteral("FailedChecks"));
        failed_checks_->setWindowTitle(QStringLiteral("Failed checks"));
        failed_checks_->setAttribute(Qt::WA_DeleteOnClose);
        auto* list = new QPlainTextEdit(failed_checks_);
        list->setObjectName(QStringLiteral("FailedList"));
        list->setReadOnly(true);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, failed_checks_);
        // The Close button has the reject role, so rejected is the signal it sends.
        connect(buttons, &QDialogButtonBox::rejected, failed_checks_, &QDialog::reject);
        auto* layout = new QVBoxLayout(failed_checks_);
        layout->addWidget(list);
        layout->addWidget(buttons);
        failed_checks_->resize(560, 240);
    }
    // Refilled on each call, so a dialog left open from an earlier report shows the current one.
    failed_checks_->findChild<QPlainTextEdit*>(QStringLiteral("FailedList"))
        ->setPlainText(lines.join(QLatin1Char('\n')));
    // show() returns at once and the bench runs on behind the dialog. The two calls after it bring
    // forward a dialog that was already open behind other windows.
    failed_checks_->show();
    failed_checks_->raise();
    failed_checks_->activateWindow();
}

}  // namespace kv20::host
