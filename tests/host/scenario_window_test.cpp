// The window on the session's clock: a recording made through the window's own controls replays
// headless to the same lines and the same screen, and a scenario plays in the window as headless.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "formats/picture.h"
#include "host/command_line.h"
#include "host/faceplate.h"
#include "host/main_window.h"
#include "host/qt_pacer.h"
#include "host_tests.h"
#include "native/disk_files.h"
#include "native/headless.h"
#include "program_answer.h"
#include "screens/screens.h"
#include "session/bench.h"
#include "session/script_loader.h"

namespace kv20::host::test {

namespace {

// A script that fails to load leaves loaded false and the base part as constructed, so callers
// check loaded before they read the report or the lines.
struct Replay : session::Replay {
    bool loaded = false;
};

// Replays a scenario file without a window. A load error is printed as a warning and shows in the
// result only as loaded == false.
Replay replay(const std::string& path) {
    Replay r;
    session::DiskFiles disk;
    auto script = session::load_script(path, disk);
    if (!script) {
        qWarning("%s", script.error().c_str());
        return r;
    }
    // The cast assigns the session's part alone, which leaves loaded to be set separately. The
    // script is moved from here and must not be read afterwards.
    static_cast<session::Replay&>(r) = session::replay_script(std::move(*script));
    r.loaded = true;
    return r;
}

// Copies the text pane line by line, so the result stays usable after the window closes. The
// window must have a child named Memo1, since the pointer is used unchecked.
std::vector<std::string> pane_lines(MainWindow& window) {
    std::vector<std::string> lines;
    const QString text = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
    // Splitting an empty text would give one empty line, not none, and the line counts compared
    // later would be off by one.
    if (text.isEmpty()) return lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) lines.push_back(line.toStdString());
    return lines;
}

// Does what a user does at a moment of real time, in the window's event loop. That loop is the
// bench's, so a test acts and ends from timers like these rather than between waits of its own.
void at(int ms, std::function<void()> action) {
    // The delay counts from this call, not from the action before it. Some steps lie only 1 ms
    // apart, hence the precise timer.
    QTimer::singleShot(ms, Qt::PreciseTimer, qApp, std::move(action));
}

// Runs action once, as soon as ready() holds (looked at every 10 ms).
void when(std::function<bool()> ready, std::function<void()> action) {
    // ready and action are copied into the connection, so the temporaries passed by the caller may
    // go. A condition that stays false leaves the timer polling.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, ready, action] {
        if (!ready()) return;
        // Stopped before action runs, so that an action that enters the event loop cannot be
        // started a second time. The timer is in the middle of its own signal here, hence
        // deleteLater and not delete.
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start(10);
}

}  // namespace

// Qt Test calls the private slots one by one in the order declared. The class is declared in a
// source file, so the generated moc file has to be included at the end of it.
class ScenarioWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void recording_through_the_controls_replays_the_same();
    void a_scenario_plays_in_the_window_as_headless();
    void a_lesson_made_in_the_window_passes_with_its_student();
    // Not a test of its own: by the _data suffix Qt Test takes it as the source of rows for
    // command_line, which then runs once for each row.
    void command_line_data();
    void command_line();
    void students_pair_with_the_run_before_them();
    void headless_program_exit_codes();
    void arguments_keep_their_bytes();
    void a_file_name_outside_utf8_is_opened();
};

// Timers press the controls while the bench records, then the saved file is replayed without the
// window. Both the checks stored in the file and the lines copied from the pane have to agree with
// the replay.
void ScenarioWindowTest::recording_through_the_controls_replays_the_same() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("window.scenario")).toStdString();
    QtPacer pacer;
    session::DiskFiles disk;
    // The bench outlives the window, which holds on to it: locals are destroyed in reverse order,
    // so keep the window declared after the bench.
    session::Bench bench(pacer, disk);
    MainWindow window(faceplate_image(), bench);
    // Started before the loop runs, so that the first press is already in the file. The wait for
    // the end of the recording below also relies on it: recording() has to be true from the
    // outset.
    const kv20::Status started = bench.start_recording(path);
    QVERIFY2(started.ok(), started.error().c_str());
    window.show();
    bench.set_rate(20);  // 2 s of simulated time in 100 ms

    // Looks up a plain QWidget by object name, so that one helper serves both the push buttons and
    // the check box.
    auto click = [&window](const char* name) {
        QTest::mouseClick(window.findChild<QWidget*>(QString::fromLatin1(name)), Qt::LeftButton);
    };
    // Keys go to the window itself, whichever child has the focus.
    auto key = [&window](Qt::Key k) { QTest::keyClick(&window, k); };
    auto slide = [&window](int v) {
        window.findChild<QSlider*>(QStringLiteral("TrackBar1"))->setValue(v);
    };
    bool done = false;
    // These times are real milliseconds, while the instrument lives 20 times faster: 60 ms is
    // about 1.2 s on its clock and 1700 ms about 34 s. A change of rate moves each press to
    // another moment of the instrument's life.
    at(20, [&] { click("Button1"); });      // ON
    at(60, [&] { key(Qt::Key_Right); });    // during the splash: waits in the latch
    at(300, [&] { slide(900); });           // over the high alarm
    at(420, [&] { key(Qt::Key_Return); });  // acknowledges the alarm
    at(450, [&] { key(Qt::Key_Return); });  // the main menu
    at(451, [&] { key(Qt::Key_Right); });
    at(452, [&] { key(Qt::Key_Right); });
    at(520, [&] { click("CheckBox3"); });  // KeyFast
    at(600, [&] { key(Qt::Key_Left); });
    at(601, [&] { key(Qt::Key_Left); });
    at(640, [&] { key(Qt::Key_Return); });  // EXIT MENU
    at(700, [&] { slide(300); });
    at(820, [&] { key(Qt::Key_F2); });    // reset distance?
    at(900, [&] { click("Button2"); });   // OFF
    at(980, [&] { key(Qt::Key_F1); });    // into the latch while off
    at(1050, [&] { click("Button1"); });  // ON again
    at(1500, [&] { slide(1200); });
    std::vector<std::string> shown_lines;
    at(1700, [&] { bench.stop_recording(); });
    // Waits for recording() to turn false and does not assume it right after stop_recording(). The
    // pane is copied before the window closes, and closing is what lets bench.run() return.
    when([&] { return !bench.recording(); },
         [&] {
             shown_lines = pane_lines(window);
             done = true;
             window.close();
         });
    at(30000, [&] { window.close(); });  // never hang
    bench.run();
    // Still false when the 30 s guard closed the window because the recording did not end.
    QVERIFY(done);
    QVERIFY(!window.running());

    const Replay r = replay(path);
    QVERIFY(r.loaded);
    // The file ends with checks of the last line and the screen the window showed then.
    QCOMPARE(r.report.failed, 0);
    // The exact count matters: a file without checks would also report no failures.
    QCOMPARE(r.report.passed, 2);
    // Keeps the comparison below from passing on a nearly empty recording.
    QVERIFY(r.lines.size() > 20);
    // Has to come before std::equal, which reads as many shown lines as the replay has. The window
    // may show more, since it runs on for a moment after the recording stops.
    QVERIFY(shown_lines.size() >= r.lines.size());
    QVERIFY(std::equal(r.lines.begin(), r.lines.end(), shown_lines.begin()));
}

// Makes a lesson with the keyboard alone: the lesson key, a caption, three presses, the lesson key
// again. The two files written are then loaded and played on a second bench without a window,
// where the student's presses stand in for the user.
void ScenarioWindowTest::a_lesson_made_in_the_window_passes_with_its_student() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The lesson goes into the current folder; the bench, made after this, writes it before the
    // folder is set back, whatever the test's end.
    struct InFolder {
        // Read when the struct is constructed, so the declaration has to stand before setCurrent.
        // It also stands after dir, so the folder is left before the temporary directory is
        // removed.
        QString before = QDir::currentPath();
        ~InFolder() { QDir::setCurrent(before); }
    } in_folder;
    QVERIFY(QDir::setCurrent(dir.path()));
    QtPacer pacer;
    session::DiskFiles disk;
    session::Bench bench(pacer, disk);
    MainWindow window(faceplate_image(), bench);
    window.show();
    // No key is sent before the window is active. Where it does not become active, the test stops
    // here and not at some later, less telling check.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    bench.set_rate(20);
    auto key = [&window](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(&window, k, m);
    };
    const auto lesson_key = Qt::ControlModifier | Qt::ShiftModifier;
    // Both a result and a gate: making_lesson() is false before the lesson starts too, so without
    // this flag the wait below would end at its first look.
    bool box_shown = false;
    QString saved;
    at(20, [&] {
        QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    at(200, [&] { key(Qt::Key_R, lesson_key); });
    at(230, [&] {
        auto* field = window.findChild<QLineEdit*>(QStringLiteral("LessonCaption"));
        box_shown = field != nullptr && field->isVisible();
        // Without the field box_shown stays false, the wait below does not end, and the guard
        // closes the window. The test then fails on box_shown and not on a null pointer.
        if (field == nullptr) return;
        field->setText(QStringLiteral("Push the knob to open the main menu."));
        QTest::keyClick(field, Qt::Key_Return);
    });
    at(260, [&] { key(Qt::Key_Return); });  // the main menu
    at(320, [&] { key(Qt::Key_Right); });
    at(380, [&] { key(Qt::Key_Return); });  // FLIGHT LOG
    at(450, [&] { key(Qt::Key_R, lesson_key); });
    when([&] { return !bench.making_lesson() && box_shown; },
         [&] {
             // Read while the window is still up, as the message is part of what the user sees.
             saved = window.findChild<QLabel*>(QStringLiteral("PictureField"))->text();
             window.close();
         });
    at(30000, [&] { window.close(); });  // never hang
    bench.run();
    QVERIFY(box_shown);
    // The folder is new and empty, so the number expected is 1.
    QCOMPARE(saved, QStringLiteral("Saved kv20-lesson-1.scenario and kv20-lesson-1.student"));

    const std::string lesson = dir.filePath(QStringLiteral("kv20-lesson-1.scenario")).toStdString();
    auto script = session::load_script(lesson, disk);
    // The error is asked for only when there is one.
    QVERIFY2(script.ok(), script.ok() ? "" : script.error().c_str());
    QFile text(QString::fromStdString(lesson));
    QVERIFY(text.open(QIODevice::ReadOnly));
    const QByteArray made = text.readAll();
    // Step lines begin with their time. The leading space and the closing newline pin the whole
    // command and leave the time free, which varies with the timers.
    QVERIFY2(made.contains(" say Push the knob to open the main menu.\n"), made.constData());
    QVERIFY2(made.contains(" wait-text MAIN MENU within 120\n"), made.constData());
    auto student = session::load_student(
        dir.filePath(QStringLiteral("kv20-lesson-1.student")).toStdString(), disk);
    QVERIFY2(student.ok(), student.ok() ? "" : student.error().c_str());
    // One entry for each press at 260, 320 and 380 ms. The lesson key and the Return typed into
    // the caption field must not be among them.
    QCOMPARE(student->size(), std::size_t{3});
    // The student's presses join the script before the script is moved into the player. Without
    // them nobody would push the knob that the lesson waits for.
    script->by_hand = std::move(*student);
    session::InstantPacer instant;
    session::Bench player(instant, disk, std::move(*script));
    // There is no window to close here, so the end of the script has to end run().
    player.stop_when_played = true;
    player.run();
    QCOMPARE(player.session().report().failed, 0);
    QVERIFY(player.session().report().passed >= 3);
}

// Plays an example in the window, then presses a key by hand to show that the instrument is still
// live once the steps are over.
void ScenarioWindowTest::a_scenario_plays_in_the_window_as_headless() {
    session::DiskFiles disk;
    auto script =
        session::load_script(std::string(KV20_SOURCE_DIR) + "/examples/menu-tour.scenario", disk);
    QVERIFY2(script.ok(), script.ok() ? "" : script.error().c_str());
    // Counted now, because the script is moved into the bench just below.
    const std::size_t steps = script->steps.size();
    QtPacer pacer;
    session::Bench bench(pacer, disk, std::move(*script));
    MainWindow window(faceplate_image(), bench);
    // Collects failures as the bench announces them, so the observer's way of telling is tested
    // beside the final report.
    struct Failures : session::BenchObserver {
        std::vector<std::string> seen;
        void check_failed(const std::string& f) override { seen.push_back(f); }
    } failures;
    bench.add_observer(&failures);
    window.show();
    bench.set_rate(60);
    session::CheckReport report;
    QString status;
    bool menu_after = false;
    // When the steps are over the instrument goes on under the user's hands: a push opens the
    // main menu.
    when([&] { return bench.session().finished(); },
         [&] {
             // Report and status are taken before the key press, so they describe the scenario
             // alone. The second wait is set up only after that press, and its screen can
             // therefore not be one the scenario itself had shown.
             report = bench.session().report();
             status = window.findChild<QLabel*>(QStringLiteral("ScenarioField"))->text();
             QTest::keyClick(&window, Qt::Key_Return);
             when([&] { return window.instrument().current_screen == screen_main_menu; },
                  [&] {
                      menu_after = true;
                      window.close();
                  });
         });
    at(30000, [&] { window.close(); });  // never hang
    bench.run();
    // Taken off before the checks: a failed QVERIFY returns at once, and failures is destroyed
    // before the bench that would still point to it.
    bench.remove_observer(&failures);
    QVERIFY(menu_after);
    QVERIFY(!window.running());
    // The 7 counts the checks in menu-tour.scenario. It stands again in the step count and the
    // status text below, so a check added to that file changes all three.
    QCOMPARE(report.passed, 7);
    QCOMPARE(report.failed, 0);
    QVERIFY(failures.seen.empty());
    QVERIFY(steps > 7);
    QCOMPARE(status, QStringLiteral("Scenario done: 7 passed, 0 failed"));
}

// Each row holds arguments without the program name, the exit code expected and a piece of the
// message. An empty piece is contained in any text, so accepted rows are judged by their code and
// by not ending at once.
void ScenarioWindowTest::command_line_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");
    const auto row = [](const char* name, QStringList args, int code, const char* says) {
        QTest::newRow(name) << args << code << QString::fromLatin1(says);
    };
    row("run in the window", {"--run", "a.scenario"}, 0, "");
    row("headless", {"--run", "a.scenario", "--headless", "--gif", "a.gif"}, 0, "");
    row("rate", {"--rate", "60"}, 0, "");
    row("record", {"--record", "r.scenario", "--rate", "0.5"}, 0, "");
    row("headless alone", {"--headless"}, 2, "--headless needs --run FILE");
    row("gif without headless", {"--run", "a.scenario", "--gif", "a.gif"}, 2, "--gif needs");
    // Zero, a word and a huge number are refused, while 60 and 0.5 in the rows above are taken: a
    // rate may be a fraction but has to be a number in range.
    row("rate zero", {"--rate", "0"}, 2, "Bad --rate '0'");
    row("rate word", {"--rate", "fast"}, 2, "Bad --rate 'fast'");
    row("rate huge", {"--rate", "1e9"}, 2, "Bad --rate");
    row("headless recording", {"--run", "a", "--headless", "--record", "r"}, 0, "");
    row("headless recording of two", {"--run", "a", "--run", "b", "--headless", "--record", "r"}, 2,
        "--record goes with one --run");
    // To be read with the --serial-tcp row below: without a window --rate is refused for a
    // scenario but accepted with --on, where the program runs in real time.
    row("headless rate", {"--run", "a", "--headless", "--rate", "10"}, 2,
        "need the real-time clock");
    row("busy loop and run", {"--busy-loop", "--run", "a", "--rate", "10"}, 0, "");
    row("headless in real time", {"--headless", "--on", "--serial-tcp", "5555", "--rate", "2"}, 0,
        "");
    row("headless links and a file", {"--headless", "--run", "a", "--flightgear", "5500"}, 2,
        "no peer of --serial, --serial-tcp or --flightgear can follow");
    row("headless busy", {"--headless", "--on", "--busy-loop"}, 2, "--busy-loop needs the window");
    row("headless gif in real time", {"--headless", "--on", "--gif", "a.gif"}, 2,
        "--gif needs --headless and --run");
    row("lessons for CI",
        {"--run", "a", "--run", "b", "--headless", "--report", "r.xml", "--lines", "l.txt"}, 0, "");
    row("lesson and student", {"--run", "a", "--headless", "--student", "s"}, 0, "");
    row("lines in the window", {"--run", "a", "--lines", "l.txt"}, 0, "");
    // 8 is the largest scale accepted; the rows after it try 0 and 9, just outside.
    row("gif scale", {"--run", "a", "--headless", "--gif", "a.gif", "--gif-scale", "8"}, 0, "");
    row("gif scale zero", {"--run", "a", "--headless", "--gif", "g", "--gif-scale", "0"}, 2,
        "Bad --gif-scale '0'");
    row("gif scale nine", {"--run", "a", "--headless", "--gif", "g", "--gif-scale", "9"}, 2,
        "Bad --gif-scale '9'");
    row("gif scale alone", {"--run", "a", "--headless", "--gif-scale", "3"}, 2,
        "--gif-scale needs --gif");
    row("two runs in the window", {"--run", "a", "--run", "b"}, 2, "several need --headless");
    row("two runs, one gif", {"--run", "a", "--run", "b", "--headless", "--gif", "g"}, 2,
        "--gif goes with one --run.");
    row("report in the window", {"--run", "a", "--report", "r.xml"}, 2,
        "need --headless and --run");
    row("student in the window", {"--run", "a", "--student", "s"}, 2, "need --headless and --run");
    row("report in real time", {"--headless", "--on", "--report", "r.xml"}, 2,
        "need --headless and --run");
    row("busy loop and lines", {"--busy-loop", "--lines", "l.txt"}, 0, "");
    // An empty file name is refused for every file option alike.
    row("empty run", {"--run", "", "--headless"}, 2, "--run needs a file name.");
    row("empty second run", {"--run", "a", "--run", "", "--headless"}, 2,
        "--run needs a file name.");
    row("empty gif", {"--run", "a", "--headless", "--gif", ""}, 2, "--gif needs a file name.");
    row("empty record", {"--record", ""}, 2, "--record needs a file name.");
    // The form with an equals sign has to end in the same refusal as a separate empty argument.
    row("empty record, equals", {"--record="}, 2, "--record needs a file name.");
    row("empty student", {"--run", "a", "--headless", "--student", ""}, 2,
        "--student needs a file name.");
    row("empty lines", {"--lines", ""}, 2, "--lines needs a file name.");
    row("empty report", {"--run", "a", "--headless", "--report", ""}, 2,
        "--report needs a file name.");
}

void ScenarioWindowTest::command_line() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, says);
    // The parser expects the program name first, as in argv, and the rows leave it out.
    arguments.prepend(QStringLiteral("kv20"));
    const ProgramAnswer result = answer_to(arguments);
    // answer_to gives EXIT_USAGE for each mistake, and the rows write that as 2, so a new value
    // for the constant shows up here.
    QCOMPARE(result.exit_code, code);
    // Holds because no row asks for help or the version: those end at once with code 0 and would
    // need a column of their own.
    QCOMPARE(result.done, code != 0);
    QVERIFY2(result.message.contains(says), qPrintable(result.message));
}

// A --student goes with the --run just before it; one with no --run before it, or a second after
// one --run, is a mistake on the command line.
void ScenarioWindowTest::students_pair_with_the_run_before_them() {
    // students has one entry for each --run, empty for a run without a student: runs a, b and c
    // with s after a and t after c give "s", "", "t". An empty says marks a command line to be
    // accepted.
    const struct {
        QStringList arguments;
        std::vector<std::string> students;  // each run's, when accepted
        const char* says;                   // the mistake, when refused
    } cases[] = {
        {{"--run", "a", "--headless", "--student", "s"}, {"s"}, ""},
        {{"--headless", "--run", "a", "--student", "s", "--run", "b", "--run", "c", "--student",
          "t", "--report", "r.xml"},
         {"s", "", "t"},
         ""},
        {{"--run", "a", "--run", "b", "--headless"}, {"", ""}, ""},
        {{"--run=a", "--student=s", "--headless"}, {"s"}, ""},
        {{"--student", "s", "--run", "a", "--headless"},
         {},
         "--student 's' has no --run before it: write it after the --run of its lesson."},
        {{"--headless", "--run", "a", "--student", "s", "--student", "t"},
         {},
         "--run 'a' has two students, 's' and 't': each --student goes with the --run just "
         "before it."},
        {{"--run", "a", "--student", "s", "--run", "b", "--student", "t", "--student", "u",
          "--headless"},
         {},
         "--run 'b' has two students, 't' and 'u'"},
    };
    for (const auto& c : cases) {
        const ProgramAnswer result = answer_to(QStringList{QStringLiteral("kv20")} + c.arguments);
        const QString what = c.arguments.join(QLatin1Char(' '));
        if (*c.says == '\0') {
            QVERIFY2(!result.done, qPrintable(what + ": " + result.message));
            // The whole list is compared, so a student given to the wrong run fails even when the
            // number of students is right.
            QVERIFY2(result.options.student_files == c.students, qPrintable(what));
            continue;
        }
        QCOMPARE(result.exit_code, EXIT_USAGE);
        QVERIFY2(result.message.contains(QString::fromLatin1(c.says)),
                 qPrintable(what + ": " + result.message));
    }
}

// The program itself, without a display: the exit codes and the summary line of a headless run.
void ScenarioWindowTest::headless_program_exit_codes() {
    QTemporaryDir dir;
    // The file is closed as the function returns, so its text is on disk before the program
    // starts. If it cannot be opened, the empty name goes to --run, and the case fails on its exit
    // code or its message.
    const auto write = [&dir](const char* name, const char* text) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly)) return QString();
        file.write(text);
        return file.fileName();
    };
    const struct {
        QString file;
        int code;
        const char* out;
        const char* err;
    } cases[] = {
        {write("held.scenario", "0 on\n3 expect-lamp dark\n"), 0, "scenario: 1 passed, 0 failed\n",
         ""},
        {write("failed.scenario", "0 on\n3 expect-lamp lit\n"), 1, "scenario: 0 passed, 1 failed\n",
         ""},
        {write("bad.scenario", "0 on\n0.25 off\n"), 2, "", "bad.scenario:2: time \"0.25\""},
    };
    for (const auto& c : cases) {
        QProcess program;
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.start(QStringLiteral(KV20_BINARY),
                      {QStringLiteral("--run"), c.file, QStringLiteral("--headless")});
        // Also false when the program could not be started, so a wrong path to the binary stops
        // here.
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), c.code);
        const QByteArray out = program.readAllStandardOutput();
        const QByteArray err = program.readAllStandardError();
        // Only the end is compared, since other lines may come before the summary. An empty text
        // in the table asks nothing of that stream.
        QVERIFY2(out.endsWith(c.out), out.constData());
        QVERIFY2(err.contains(c.err), err.constData());
    }
}

// Every byte of an argument survives the trip through the toolkit's text, UTF-8 or not.
void ScenarioWindowTest::arguments_keep_their_bytes() {
    // None of these holds a zero byte, which would end the argument early in argv.
    const std::string cases[] = {
        "plain.scenario",
        "caf\xc3\xa9.scenario",    // UTF-8
        "caf\xe9.scenario",        // Latin-1
        "\xff\xfe\x80",            // no UTF-8 at all
        "\xc0\xaf",                // an overlong '/'
        "\xed\xa0\x80",            // a surrogate written in UTF-8
        "\xe2\x82",                // a character cut short
        "\xf0\x9f\x9b\xa9 plane",  // four bytes
        "\xf4\x90\x80\x80",        // beyond U+10FFFF
    };
    for (const std::string& bytes : cases) {
        const char* argv[] = {"kv20", bytes.c_str()};
        const QStringList arguments = command_line_arguments(2, argv);
        QCOMPARE(arguments.size(), 2);
        QCOMPARE(arguments[0], QStringLiteral("kv20"));
        // The round trip: bytes to the toolkit's text in command_line_arguments, and back in
        // argument_bytes.
        QCOMPARE(argument_bytes(arguments[1]), bytes);
        const QString utf8 = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        // Decoding puts a replacement character where bytes are not UTF-8. Without one the
        // argument must read as ordinary text: c3 a9 has to become a single accented letter, while
        // for a lone e9 only the bytes are compared.
        if (!utf8.contains(QChar::ReplacementCharacter)) QCOMPARE(arguments[1], utf8);
    }
    // The same through the parser: the options have to hold the bytes given, not the text they
    // travelled in. The count passed below has to match the entries here.
    const char* argv[] = {"kv20", "--run", "caf\xe9.scenario", "--headless", "--lines", "\xff"};
    const ProgramAnswer result = answer_to(command_line_arguments(6, argv));
    QCOMPARE(result.exit_code, 0);
    QCOMPARE(result.options.run_file, std::string("caf\xe9.scenario"));
    QCOMPARE(result.options.lines_file, std::string("\xff"));
}

// The program itself, given a file name in Latin-1 as the system gives it: as bytes.
void ScenarioWindowTest::a_file_name_outside_utf8_is_opened() {
    // Starts the program with fork and execl, which hand the bytes over unchanged, where QProcess
    // takes its arguments as QString.
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    const std::string file = folder + "/caf\xe9.scenario";
    const std::string lines = folder + "/l\xe9.txt";
    {
        // Plain fopen takes the name as bytes. The file is closed at the end of this block, so the
        // child finds it complete.
        std::FILE* f = std::fopen(file.c_str(), "w");
        QVERIFY(f != nullptr);
        std::fputs("0 on\n3 expect-lamp dark\n", f);
        std::fclose(f);
    }
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        // Keeps the child's summary line out of the test's own output.
        dup2(null, 1);
        execl(KV20_BINARY, KV20_BINARY, "--run", file.c_str(), "--headless", "--lines",
              lines.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and the buffered output
        // copied from the parent, and 127 tells this case from the program's own codes.
        _exit(127);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    // The exit code has a meaning only if the child ended by itself and not by a signal, so this
    // is asked first.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // Opened by the same bytes: a file written under a re-encoded name would not be found.
    std::FILE* written = std::fopen(lines.c_str(), "r");
    QVERIFY2(written != nullptr, "no lines written under the name given");
    std::fclose(written);
    // Removed here: the toolkit's own removal cannot name them.
    std::remove(lines.c_str());
    std::remove(file.c_str());
}

// A QApplication must exist before the call, because the suite creates widgets and hangs its
// timers on qApp. The result is 0 when all tests pass.
int run_scenario_window_tests(int argc, char** argv) {
    ScenarioWindowTest suite;
    return QTest::qExec(&suite, argc, argv);
}

}  // namespace kv20::host::test

#include "scenario_window_test.moc"
