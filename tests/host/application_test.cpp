#include "host/application.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>
#include <vector>

#include "host/faceplate.h"
#include "host_tests.h"

namespace kv20::host::test {

namespace {

Application& app() {
    return *static_cast<Application*>(QCoreApplication::instance());
}

MainWindow* the_window() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* window = dynamic_cast<MainWindow*>(w)) return window;
    }
    return nullptr;
}

QPushButton* button(const char* name) {
    return the_window()->findChild<QPushButton*>(QString::fromLatin1(name));
}

}  // namespace

// Start-up and the event loop as the program runs them, with the error display recorded instead
// of shown in a message box.
class ApplicationTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void close_ends_the_program_with_exit_code_0_data();
    void close_ends_the_program_with_exit_code_0();
    void damaged_faceplate_is_shown_and_ends_with_exit_code_1();
    void exception_in_a_handler_is_shown_and_ends_the_program_data();
    void exception_in_a_handler_is_shown_and_ends_the_program();

  private:
    QStringList shown_;
};

void ApplicationTest::init() {
    shown_.clear();
    app().set_error_display([this](const QString& message) { shown_ << message; });
}

void ApplicationTest::cleanup() {
    app().set_error_display({});
}

void ApplicationTest::close_ends_the_program_with_exit_code_0_data() {
    QTest::addColumn<bool>("in_splash");
    QTest::newRow("during the splash") << true;
    QTest::newRow("while running") << false;
}

// Ten times in a row: closing the window ends the instrument first, no pass runs after the
// close, and the program ends with exit code 0.
void ApplicationTest::close_ends_the_program_with_exit_code_0() {
    QFETCH(bool, in_splash);
    for (int round = 0; round < 10; ++round) {
        // Every pass calls a backlight hook once; load_defaults calls it once before the splash.
        std::uint32_t hooks_at_close = 0;
        std::uint32_t hooks_at_end = 0;
        bool running_at_close = false;
        bool visible_after_on = true;
        const auto close_now = [&] {
            running_at_close = the_window()->running();
            hooks_at_close = the_window()->instrument().hook_counts.hw_backlight_on;
            the_window()->close();
        };
        // While running means once passes have begun after the splash, however long a loaded
        // machine or a sanitizer build takes to get there; after 10 s it closes regardless.
        QTimer wait_for_passes;
        int waits = 0;
        wait_for_passes.setInterval(10);
        QObject::connect(&wait_for_passes, &QTimer::timeout, [&] {
            if (the_window()->instrument().hook_counts.hw_backlight_on > 1u || ++waits == 1000) {
                wait_for_passes.stop();
                close_now();
            }
        });
        QTimer::singleShot(0, [&] {
            if (in_splash) {
                QTimer::singleShot(100, close_now);
            } else {
                wait_for_passes.start();
            }
            button("Button1")->click();
        });
        // What the instrument had done and whether the window showed once its cycle ended.
        struct AtEnd : session::BenchObserver {
            session::Bench* bench = nullptr;
            MainWindow* window = nullptr;
            std::uint32_t* hooks = nullptr;
            bool* visible = nullptr;
            void state_changed(PowerState state) override {
                if (state != PowerState::off) return;
                *hooks = bench->instrument().hook_counts.hw_backlight_on;
                *visible = window->isVisible();
            }
        } at_end;
        at_end.hooks = &hooks_at_end;
        at_end.visible = &visible_after_on;
        // A paced splash lasts 2.4 s at x1, so 100 ms in is well inside it; x10 gets to the
        // passes sooner.
        RunOptions options;
        options.plan.rate = in_splash ? 1 : 10;
        const int code = app().run_window(faceplate_jpeg(), options,
                                          [&at_end](MainWindow& window, session::Bench& bench) {
                                              at_end.bench = &bench;
                                              at_end.window = &window;
                                              bench.add_observer(&at_end);
                                          });
        QCOMPARE(code, 0);
        QVERIFY(running_at_close);
        QVERIFY(!visible_after_on);
        QCOMPARE(hooks_at_end, hooks_at_close);
        if (in_splash) {
            QCOMPARE(hooks_at_close, 1u);
        } else {
            QVERIFY(hooks_at_close > 1u);
        }
        QVERIFY(shown_.isEmpty());
        QVERIFY(the_window() == nullptr);
    }
}

void ApplicationTest::damaged_faceplate_is_shown_and_ends_with_exit_code_1() {
    const auto whole = faceplate_jpeg();
    const std::vector<unsigned char> half(whole.begin(), whole.begin() + whole.size() / 2);
    QCOMPARE(app().run_window(half), 1);
    QCOMPARE(shown_.size(), 1);
    QVERIFY2(shown_[0].startsWith("The faceplate picture is damaged: Premature end"),
             qPrintable(shown_[0]));
    QVERIFY(the_window() == nullptr);
}

void ApplicationTest::exception_in_a_handler_is_shown_and_ends_the_program_data() {
    QTest::addColumn<bool>("instrument_on");
    QTest::newRow("instrument off") << false;
    QTest::newRow("instrument running") << true;
}

void ApplicationTest::exception_in_a_handler_is_shown_and_ends_the_program() {
    QFETCH(bool, instrument_on);
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(200, [] { throw std::runtime_error("the sensor caught fire"); });
        if (instrument_on) button("Button1")->click();
    });
    QCOMPARE(app().run_window(faceplate_jpeg()), 1);
    QCOMPARE(shown_, QStringList{QStringLiteral("the sensor caught fire")});
}

int run_application_tests(int argc, char** argv) {
    ApplicationTest suite;
    return QTest::qExec(&suite, argc, argv);
}

}  // namespace kv20::host::test

#include "application_test.moc"
