// The same lesson through every way the program builds a bench: the window, the run without a
// display, and the headless player. Each plays tests/hosts/every-host.scenario from its own folder,
// recording from the start; all must fail the same check, write the same screenshot and the same
// recording. (The web page plays the same lesson in tests/web/every_host.test.mjs and is held to
// the headless player's outcome there.)
#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/application.h"
#include "host/faceplate.h"
#include "host_tests.h"
#include "link/bench_links.h"
#include "native/disk_files.h"
#include "native/headless.h"
#include "session/bench.h"

namespace kv20::host::test {

namespace {

const char* const FILES[] = {"every-host.scenario",   "every-host.student", "empty.scenario",
                             "comment-only.scenario", "main.pbm",           "menu.pbm"};

// What a host made of the lesson; failures without the folder the host played it in.
struct Outcome {
    int passed = -1;
    int failed = -1;
    std::vector<std::string> failures;
    std::vector<std::string> hints;  // "TIME TEXT" of each hint shown
    std::vector<std::string> tried;  // "LINE: tried N times" of each check tried again
    QByteArray screenshot;
    QByteArray recording;
    QByteArray end_picture;
};

// A folder of its own with the lesson and its pictures.
struct Stage {
    Stage() {
        for (const char* name : FILES) {
            QFile::copy(QStringLiteral(KV20_SOURCE_DIR "/tests/hosts/") + QString::fromLatin1(name),
                        dir.filePath(QString::fromLatin1(name)));
        }
    }
    std::string path(const char* name) const {
        return dir.filePath(QString::fromLatin1(name)).toStdString();
    }
    std::string strip(const std::string& line) const {
        const std::string folder = dir.path().toStdString() + "/";
        return line.starts_with(folder) ? line.substr(folder.size()) : line;
    }
    void collect(Outcome& o) const {
        const auto read = [&](const char* name) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        o.screenshot = read("shot.png");
        o.recording = read("kv20-recording.scenario");
        o.end_picture = read("kv20-recording-end.pbm");
    }
    QTemporaryDir dir;
};

// Hears the lesson's end and closes a real-time bench there, as a user would close the window.
// The hints and the tries are the last bench's report's, as the headless player prints them.
struct EndOfLesson : session::BenchObserver {
    EndOfLesson(session::Bench& b, const Stage& s, Outcome& o) : bench(b), stage(s), outcome(o) {}
    void check_failed(const std::string& failure) override {
        outcome.failures.push_back(stage.strip(failure));
    }
    void scenario_done(const session::CheckReport& report) override {
        outcome.passed = report.passed;
        outcome.failed = report.failed;
        for (const session::CheckResult& c : report.checks) {
            for (const session::ShownHint& hint : c.hints)
                outcome.hints.push_back(session::format_time(hint.at) + " " + hint.text);
            if (c.attempts > 1) {
                outcome.tried.push_back(std::to_string(c.line) + ": tried " +
                                        std::to_string(c.attempts) + " times");
            }
        }
        bench.close();
    }
    session::Bench& bench;
    const Stage& stage;
    Outcome& outcome;
};

RunOptions options_for(const Stage& stage, const char* lesson, const char* student) {
    RunOptions options;
    session::DiskFiles disk;
    auto script = session::load_script(stage.path(lesson), disk);
    if (!script) qFatal("%s", script.error().c_str());
    if (student != nullptr) {
        auto steps = session::load_student(stage.path(student), disk);
        if (!steps) qFatal("%s", steps.error().c_str());
        if (const auto paired = session::pair_student(*script, student, std::move(*steps)); !paired)
            qFatal("%s", paired.error().c_str());
    }
    options.script = std::move(*script);
    options.plan.rate = 200;
    options.plan.record_path = stage.path("kv20-recording.scenario");
    return options;
}

Outcome in_the_window(const char* lesson, const char* student) {
    Stage stage;
    Outcome outcome;
    std::unique_ptr<EndOfLesson> end;
    auto* app = static_cast<Application*>(QCoreApplication::instance());
    // Called again for the bench of a step tried again, while the one before is still there.
    const int code = app->run_window(faceplate_jpeg(), options_for(stage, lesson, student),
                                     [&](MainWindow&, session::Bench& b) {
                                         if (end) end->bench.remove_observer(end.get());
                                         end = std::make_unique<EndOfLesson>(b, stage, outcome);
                                         b.add_observer(end.get());
                                     });
    if (code != 0) qWarning("the window ended with %d", code);
    stage.collect(outcome);
    return outcome;
}

Outcome without_a_display(const char* lesson, const char* student) {
    Stage stage;
    Outcome outcome;
    std::unique_ptr<EndOfLesson> end;
    auto links = link::BenchLinks::open({});
    if (!links) qFatal("%s", links.error().c_str());
    const int code =
        run_without_display(**links, options_for(stage, lesson, student), [&](session::Bench& b) {
            if (end) end->bench.remove_observer(end.get());
            end = std::make_unique<EndOfLesson>(b, stage, outcome);
            b.add_observer(end.get());
        });
    if (code != 0) qWarning("the run without a display ended with %d", code);
    stage.collect(outcome);
    return outcome;
}

Outcome in_the_headless_player(const char* lesson, const char* student) {
    Stage stage;
    Outcome outcome;
    session::HeadlessOptions options;
    options.record_path = stage.path("kv20-recording.scenario");
    if (student != nullptr) options.student_paths = {stage.path(student)};
    std::ostringstream out, err;
    session::run_headless(stage.path(lesson), options, out, err);
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        if (std::sscanf(line.c_str(), "scenario: %d passed, %d failed", &outcome.passed,
                        &outcome.failed) == 2) {
            continue;
        }
        // "FILE:LINE: hint shown at TIME while line N waited: TEXT"
        if (const auto shown = line.find(": hint shown at "); shown != std::string::npos) {
            const auto at = shown + std::strlen(": hint shown at ");
            const auto text = line.find(" waited: ", at);
            outcome.hints.push_back(line.substr(at, line.find(' ', at) - at) + " " +
                                    line.substr(text + std::strlen(" waited: ")));
            continue;
        }
        // "FILE:LINE: tried N times, passed after trying again"
        if (const auto tried = line.find(": tried "); tried != std::string::npos) {
            const auto line_at = line.rfind(':', tried - 1) + 1;
            outcome.tried.push_back(line.substr(line_at, line.find(',', tried) - line_at));
            continue;
        }
        outcome.failures.push_back(stage.strip(line));
    }
    if (!err.str().empty()) qWarning("%s", err.str().c_str());
    stage.collect(outcome);
    return outcome;
}

}  // namespace

class EveryHostTest : public QObject {
    Q_OBJECT

  private slots:
    void one_lesson_the_same_in_every_host();
    void a_file_with_no_step_ends_at_once_in_every_host();
    void a_step_tried_again_the_same_in_every_host();
};

namespace {

void same_as_headless(const Outcome& headless, const char* lesson, const char* student = nullptr) {
    const struct {
        const char* host;
        Outcome outcome;
    } hosts[] = {{"the window", in_the_window(lesson, student)},
                 {"without a display", without_a_display(lesson, student)}};
    for (const auto& [host, o] : hosts) {
        const QByteArray who = QByteArray(host) + " playing " + lesson;
        QVERIFY2(o.passed == headless.passed && o.failed == headless.failed, who);
        QVERIFY2(o.failures == headless.failures, who);
        QVERIFY2(o.hints == headless.hints, who);
        QVERIFY2(o.tried == headless.tried, who);
        QVERIFY2(o.screenshot == headless.screenshot, who);
        QVERIFY2(o.recording == headless.recording, who + "\n" + o.recording);
        QVERIFY2(o.end_picture == headless.end_picture, who);
    }
}

}  // namespace

void EveryHostTest::one_lesson_the_same_in_every_host() {
    const Outcome headless = in_the_headless_player("every-host.scenario", nullptr);
    QCOMPARE(headless.passed, 3);
    QCOMPARE(headless.failed, 1);
    QCOMPARE(headless.failures.size(), std::size_t{1});
    QVERIFY2(headless.failures[0].starts_with("every-host.scenario:17: expected the text \"NOT ON"),
             headless.failures[0].c_str());
    QCOMPARE(headless.hints, std::vector<std::string>{"9 It climbs by itself for a few seconds."});
    QVERIFY(
        headless.recording.contains("\n9 say It climbs by itself for a few seconds.  # a hint\n"));
    QVERIFY(headless.screenshot.startsWith("\x89PNG"));
    QVERIFY(headless.recording.contains("\n1 say Wait for the main screen"));
    QVERIFY(headless.recording.endsWith(" expect-screen kv20-recording-end.pbm\n"));
    QVERIFY(headless.end_picture.startsWith("P1\n114 64\n"));

    same_as_headless(headless, "every-host.scenario");
}

// Nothing to play is played at once: each host says "0 passed, 0 failed" and ends, where the window
// and the run without a display once waited for ever.
void EveryHostTest::a_file_with_no_step_ends_at_once_in_every_host() {
    for (const char* lesson : {"empty.scenario", "comment-only.scenario"}) {
        const Outcome headless = in_the_headless_player(lesson, nullptr);
        QCOMPARE(headless.passed, 0);
        QCOMPARE(headless.failed, 0);
        QVERIFY(headless.failures.empty());
        same_as_headless(headless, lesson);
    }
}

// The student stuck at the climb tries that step again: every host plays on from its caption, the
// wait it was stuck at counts two attempts, and the recording is the run as it went in the end.
void EveryHostTest::a_step_tried_again_the_same_in_every_host() {
    const Outcome headless = in_the_headless_player("every-host.scenario", "every-host.student");
    QCOMPARE(headless.passed, 3);
    QCOMPARE(headless.failed, 1);
    QCOMPARE(headless.tried, std::vector<std::string>{"15: tried 2 times"});
    QCOMPARE(headless.hints, std::vector<std::string>{"9 It climbs by itself for a few seconds."});
    QVERIFY(headless.recording.contains("\n1 say Wait for the main screen"));
    same_as_headless(headless, "every-host.scenario", "every-host.student");
}

int run_every_host_tests(int argc, char** argv) {
    EveryHostTest suite;
    return QTest::qExec(&suite, argc, argv);
}

}  // namespace kv20::host::test

#include "every_host_test.moc"
