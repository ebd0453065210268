// A lesson in the window: its captions in the status bar, the pane's lines saved with their
// simulated times, and a finished scenario's failed checks opened from its status field.
#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/application.h"
#include "host/elided_label.h"
#include "host/faceplate.h"
#include "host/main_window.h"
#include "host/qt_pacer.h"
#include "host_tests.h"
#include "native/disk_files.h"
#include "native/headless.h"
#include "session/bench.h"

namespace kv20::host::test {

namespace {

// Returns the full path, or an empty string if the file could not be opened. The QFile closes when
// it goes out of scope, so the text is on disk by the time the caller uses the path.
QString write_file(const QTemporaryDir& dir, const char* name, const QByteArray& text) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(text);
    return file.fileName();
}

// Hears the bench after the window has, so it sees what the window made of each report.
struct WindowWatcher : session::BenchObserver {
    // Set by play_in_window before the bench runs. The window is a local of that function, so
    // find() is good for use from the bench's reports and from done(), and not after
    // play_in_window has returned.
    MainWindow* window = nullptr;
    template <typename T = QLabel>
    T* find(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
};

// Plays the scenario in a window on the real clock at x100. Once its last step has been given and
// the status field says so, done() runs inside the window's loop; then the window closes.
// Returns whether done() ran.
bool play_in_window(const QString& path, const std::function<void(MainWindow&)>& done,
                    WindowWatcher* watcher = nullptr) {
    session::DiskFiles disk;
    auto script = session::load_script(path.toStdString(), disk);
    if (!script) {
        qWarning("%s", script.error().c_str());
        return false;
    }
    // The order of these locals matters on the way out: they are destroyed in reverse, the window
    // before the bench it shows, and the bench before the pacer and the disk it was given.
    QtPacer pacer;
    session::Bench bench(pacer, disk, std::move(*script));
    MainWindow window(faceplate_image(), bench);
    if (watcher != nullptr) {
        watcher->window = &window;
        bench.add_observer(watcher);
    }
    window.show();
    if (!QTest::qWaitForWindowActive(&window)) return false;
    bench.set_rate(100);
    bool ran = false;
    auto* poll = new QTimer(&window);
    // Looks at the field every 10 ms of real time, which at x100 is about one simulated second.
    // The field's text is the signal to go on, so done() finds the window with the result already
    // written into it.
    QObject::connect(poll, &QTimer::timeout, &window, [&] {
        const auto* field = window.findChild<QLabel*>(QStringLiteral("ScenarioField"));
        if (field == nullptr || !field->text().startsWith(QStringLiteral("Scenario done"))) return;
        // Stopped before done() is called, so that done() runs once. ran becomes true even if
        // done() returns early, which is why the callers also check the values that done() was to
        // collect.
        poll->stop();
        done(window);
        ran = true;
        window.close();
    });
    poll->start(10);
    // If the scenario does not finish within 30 seconds of real time, the window closes with ran
    // still false, and the caller's QVERIFY reports it.
    QTimer::singleShot(30000, &window, [&window] { window.close(); });  // never hang
    bench.run();
    // Taken off before the window and the bench are torn down, so the watcher is not called with a
    // window that is going away.
    if (watcher != nullptr) bench.remove_observer(watcher);
    return ran;
}

}  // namespace

// The tests gather what they see into locals while the window's loop runs and compare it after the
// loop has ended. QVERIFY and QCOMPARE work by returning from the function they stand in; inside a
// lambda they would leave just the lambda, and the test would run on.
class LessonWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void captions_stand_in_the_status_bar_without_moving_anything();
    void a_hint_stands_in_the_captions_place_marked_as_one();
    void save_lines_writes_the_pane_as_lines_does();
    void save_lines_follows_the_rule_of_every_output();
    void failed_checks_open_from_the_scenario_field();
    void making_a_lesson_loses_nothing_of_the_instructors_work();
    void a_stuck_student_tries_the_step_again();
};

void LessonWindowTest::captions_stand_in_the_status_bar_without_moving_anything() {
    // Has to be wider than the caption field at the window's fixed size, or the text would not be
    // cut and the ellipsis check below would fail.
    const QString longer = QStringLiteral(
        "Now turn the knob clockwise until the row EXIT MENU stands inverted, then push it once "
        "to leave the menu and come back to the main flight screen, where the airspeed is shown "
        "in large figures over the bar graph \u2014 take your time, the clock keeps running");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Four "say" steps, at 3, 5, 7 and 9, give the four entries in seen, the third of them the
    // empty one. The three lamp checks between them give the "3 of 3 checks" at the end.
    const QString path = write_file(
        dir, "lesson.scenario",
        "0 on\n3 say Push the knob to open the menu\n4 expect-lamp dark\n5 say " + longer.toUtf8() +
            "\n6 expect-lamp dark\n7 say\n8 expect-lamp dark\n9 say Well done\n");

    // What the window shows right after each caption, its status bar laid out.
    struct Seen {
        QString text;
        QString tip;
        bool visible;
        QRect field;
        QRect power_field;
        QRect status_bar;
        QSize window;
        int text_width;
    };
    struct Watcher : WindowWatcher {
        std::vector<Seen> seen;
        void caption_changed(const std::string&) override {
            // Qt lays out widgets when a posted LayoutRequest is delivered. Without delivering it
            // here, the geometry read below could still be the one from before this caption.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QLabel* field = find("CaptionField");
            // Values are copied out here rather than pointers to the widgets, because the window
            // no longer exists when they are compared.
            seen.push_back({field->text(), field->toolTip(), field->isVisible(), field->geometry(),
                            find("PowerField")->geometry(),
                            find<QStatusBar>("StatusBar1")->geometry(), window->size(),
                            field->fontMetrics().horizontalAdvance(field->text())});
        }
    } watcher;
    QString at_end;
    QVERIFY(play_in_window(
        path, [&](MainWindow&) { at_end = watcher.find("CaptionField")->text(); }, &watcher));

    QCOMPARE(watcher.seen.size(), std::size_t{4});
    const Seen& first = watcher.seen[0];
    const Seen& long_one = watcher.seen[1];
    QCOMPARE(first.text, QStringLiteral("Push the knob to open the menu"));
    QVERIFY(first.visible);
    // The long caption is cut to the field's width, whole in the tooltip, and nothing moves.
    QVERIFY(long_one.visible);
    QCOMPARE(long_one.tip, longer);
    // U+2026 is the ellipsis that marks a cut text. The size check after it makes sure a useful
    // part of the caption is left, as a lone ellipsis would also fit the field.
    QVERIFY2(long_one.text.endsWith(QChar(0x2026)), qPrintable(long_one.text));
    QVERIFY(long_one.text.size() > 20);
    QVERIFY(long_one.text_width <= long_one.field.width());
    QVERIFY(long_one.field.right() < long_one.status_bar.width());
    // Runs over the cleared caption too, so hiding the field must not move its neighbours or
    // resize the window any more than filling it does.
    for (const Seen& s : watcher.seen) {
        QCOMPARE(s.window, QSize(WINDOW_WIDTH, WINDOW_HEIGHT));
        QCOMPARE(s.status_bar, QRect(0, 385, WINDOW_WIDTH, 19));
        QCOMPARE(s.power_field, first.power_field);
    }
    QCOMPARE(long_one.field, first.field);
    // "say" alone clears it; the next one stays until something replaces it.
    QVERIFY(!watcher.seen[2].visible);
    QCOMPARE(watcher.seen[3].text, QStringLiteral("Well done"));
    // At the end, how the lesson went stands after the last caption.
    QCOMPARE(at_end, QStringLiteral("Well done  \u2014  Lesson passed: 3 of 3 checks"));
}

void LessonWindowTest::a_hint_stands_in_the_captions_place_marked_as_one() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The caption, the speed ramp, the hint and the wait all stand at second 3. The ramp to 70 mph
    // takes 5 seconds, so the wait is still open when the hint falls due, and the hint shows
    // before 70 does.
    const QString path = write_file(dir, "hint.scenario",
                                    "0 on\n3 say Wait for 70 mph.\n3 airspeed 70 mph over 5\n"
                                    "3 hint 1 It climbs by itself.\n3 wait-text 70 within 30\n"
                                    "3 expect-lamp dark\n");
    struct Watcher : WindowWatcher {
        QStringList seen;  // the field's text, and "italic" where it was
        // Both reports go through this one function into one list, so the list also keeps the
        // order in which caption and hint followed each other.
        void note() {
            QLabel* field = find("CaptionField");
            seen << field->text() + (field->font().italic() ? QStringLiteral(" (italic)") : "");
        }
        void caption_changed(const std::string&) override { note(); }
        void hint_shown(const std::string&) override { note(); }
    } watcher;
    QVERIFY(play_in_window(
        path, [](MainWindow&) {}, &watcher));
    // The third entry is the caption put back once the wait is over, upright again. A hint that
    // stayed in the field, or kept its italics, would show up here.
    QCOMPARE(watcher.seen, (QStringList{QStringLiteral("Wait for 70 mph."),
                                        QStringLiteral("Hint: It climbs by itself. (italic)"),
                                        QStringLiteral("Wait for 70 mph.")}));
}

// The pane's context menu leads through the toolkit's file dialog to a file with exactly the lines
// a headless --lines run of the same scenario writes.
void LessonWindowTest::save_lines_writes_the_pane_as_lines_does() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path =
        write_file(dir, "lines.scenario", "0 on\n4 airspeed 100 mph\n8.5 sensor 300\n12 off\n");
    const QString saved = dir.filePath(QStringLiteral("saved.txt"));
    // The folder in this path does not exist, so the save made to it later has to fail.
    const QString nowhere = dir.filePath(QStringLiteral("no-such-folder/saved.txt"));

    QString menu_entry;
    bool dialog_non_native = false;
    int pane_lines = 0;
    QString error;
    QString status;
    // The early returns below leave the remaining locals at their empty defaults, so a missing
    // menu, action or dialog shows as a failed comparison after the window has closed instead of a
    // null pointer being used here.
    QVERIFY(play_in_window(path, [&](MainWindow& window) {
        auto* pane = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        pane_lines = pane->document()->blockCount();
        QContextMenuEvent ask(QContextMenuEvent::Mouse, {20, 20},
                              pane->viewport()->mapToGlobal(QPoint(20, 20)));
        // Sent to the viewport because that is the widget under the mouse in a scrolling text
        // pane. The code below depends on the menu being open, not waited for: a menu that ran its
        // own loop would hold sendEvent until someone closed it.
        QApplication::sendEvent(pane->viewport(), &ask);
        auto* menu = pane->findChild<QMenu*>(QStringLiteral("Memo1Menu"));
        if (menu == nullptr) return;
        auto* save = menu->findChild<QAction*>(QStringLiteral("SaveLinesAction"));
        if (save == nullptr || !menu->actions().contains(save)) return;
        menu_entry = save->text();
        save->trigger();
        menu->close();
        auto* dialog = window.findChild<QFileDialog*>(QStringLiteral("LinesDialog"));
        if (dialog == nullptr) return;
        // A dialog drawn by the platform could not be found and driven as a child widget, so the
        // toolkit's own dialog is a condition for the steps that follow.
        dialog_non_native = dialog->testOption(QFileDialog::DontUseNativeDialog) &&
                            dialog->acceptMode() == QFileDialog::AcceptSave;
        dialog->selectFile(saved);
        // QFileDialog declares accept() as protected, while QDialog has it public. The call
        // through the base pointer is allowed and, accept() being virtual, still reaches the file
        // dialog's own version.
        static_cast<QDialog*>(dialog)->accept();  // as its "Save" button does
        // The second save goes straight to the window and fails, so the status read next is that
        // of the failure and no longer that of the save through the dialog.
        const kv20::Status saved = window.save_lines(nowhere);
        error = saved ? QString() : QString::fromStdString(saved.error());
        status = window.findChild<QLabel*>(QStringLiteral("LinesField"))->text();
    }));
    QCOMPARE(menu_entry, QStringLiteral("Save lines..."));
    QVERIFY(dialog_non_native);

    session::DiskFiles disk;
    // Loaded a second time because play_in_window moves its script into the bench. This copy is
    // played without a window, and its lines are put together by the hook as the text to expect.
    auto script = session::load_script(path.toStdString(), disk);
    QVERIFY(script.ok());
    std::string expected;
    session::RunHooks hooks;
    hooks.line = [&](session::SimTime t, const std::string& line) {
        expected += session::timed_line(t, line);
    };
    session::play_script(std::move(*script), hooks, disk);
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QCOMPARE(written, QByteArray::fromStdString(expected));
    // A saved line ends in a newline and a pane line is one block, so the two counts agree when
    // nothing is missing and no blank line was added.
    QCOMPARE(written.count('\n'), pane_lines);
    // The fixed lines guard against both ways of writing being wrong together, which the
    // comparison with the headless run would not notice.
    QVERIFY(written.startsWith("2.4 FF 5 1 80 0 0 0\n3.0 "));
    QVERIFY(written.contains("\n9.0 FF 5 1 80 63 0 63\n"));  // the filter nearing 100 mph

    // A file that cannot be written says why in the status bar.
    QVERIFY(!error.isEmpty());
    QVERIFY2(status.startsWith(QStringLiteral("Cannot save saved.txt: ")), qPrintable(status));
    QVERIFY(!QFile::exists(nowhere));
}

// Saved lines go by the rule of every output: a link is followed and stays a link, a replaced
// file keeps its mode, a new one follows the umask, a folder or a device is refused.
void LessonWindowTest::save_lines_follows_the_rule_of_every_output() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = write_file(dir, "lines.scenario", "0 on\n4 airspeed 100 mph\n6 off\n");
    const std::filesystem::path root = dir.path().toStdString();
    const auto in_dir = [&](const char* name) { return (root / name).string(); };
    // Uses lstat, so a link is reported as a link and not as the file it leads to; the checks that
    // the links are still links rest on this. A missing file gives 0.
    const auto mode_of = [](const std::string& file) -> mode_t {
        struct stat st {};
        return ::lstat(file.c_str(), &st) == 0 ? st.st_mode : 0;
    };
    // The stream is a temporary that closes at the end of its statement, so the old text is
    // written before the mode changes. chmod sets the mode as given, whatever the umask of the
    // test run is.
    const auto make_file = [](const std::string& file, mode_t mode) {
        std::ofstream(file) << "what was there before\n";
        ::chmod(file.c_str(), mode);
    };
    std::filesystem::create_directory(in_dir("elsewhere"));
    std::filesystem::create_directory(in_dir("folder"));
    make_file(in_dir("private"), 0600);
    make_file(in_dir("elsewhere/kept"), 0640);
    // The targets are relative, so they are resolved from the folder the link stands in.
    // "elsewhere/new" does not exist yet; saving through the second link has to create it there.
    std::filesystem::create_symlink("elsewhere/kept", in_dir("link"));
    std::filesystem::create_symlink("elsewhere/new", in_dir("dangling"));
    // A new file gets 0666 less the umask: 077 leaves 0600 and 027 leaves 0640. The files that
    // were there before are saved under 022, which would make a new file 0644, so modes of 0600
    // and 0640 show that the old ones were kept.
    const struct {
        const char* name;  // what is saved to
        mode_t umask;
        QString error;     // empty: saved
        const char* file;  // where the lines are then, and its mode
        mode_t mode;
    } cases[] = {
        {"new", 077, {}, "new", 0600},
        {"private", 022, {}, "private", 0600},
        {"link", 022, {}, "elsewhere/kept", 0640},
        {"dangling", 027, {}, "elsewhere/new", 0640},
        {"folder", 022, QStringLiteral("is a folder, not a file"), nullptr, 0},
        {"/dev/null", 022, QStringLiteral("is a device, not a file"), nullptr, 0},
    };
    QString reference_error;
    std::vector<QString> errors;
    std::vector<QString> statuses;
    QVERIFY(play_in_window(path, [&](MainWindow& window) {
        const auto save = [&](const std::string& name) {
            const kv20::Status saved = window.save_lines(QString::fromStdString(name));
            return saved ? QString() : QString::fromStdString(saved.error());
        };
        // Saved first, under the umask the test was started with. Its content is what the other
        // saved files are compared with, so its own error is checked before anything else.
        reference_error = save(in_dir("reference"));
        for (const auto& c : cases) {
            // The umask belongs to the whole process, so it is put back right after the save,
            // before anything else creates a file.
            const mode_t before = ::umask(c.umask);
            errors.push_back(save(c.name[0] == '/' ? c.name : in_dir(c.name)));
            ::umask(before);
            // Read after each save, as the next one writes to the same field. errors and statuses
            // grow in step with cases, so one index serves all three below.
            statuses.push_back(window.findChild<QLabel*>(QStringLiteral("LinesField"))->text());
        }
    }));
    QVERIFY2(reference_error.isEmpty(), qPrintable(reference_error));
    QFile reference(QString::fromStdString(in_dir("reference")));
    QVERIFY(reference.open(QIODevice::ReadOnly));
    const QByteArray lines = reference.readAll();
    QVERIFY(lines.startsWith("2.4 FF 5 1 80 0 0 0\n"));
    QCOMPARE(errors.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const QString name = QString::fromLatin1(c.name);
        QCOMPARE(errors[i], c.error);
        if (!c.error.isEmpty()) {
            // The status names just the last part of the path, so for /dev/null it reads "Cannot
            // save null: is a device, not a file".
            QCOMPARE(statuses[i],
                     QStringLiteral("Cannot save %1: %2").arg(QFileInfo(name).fileName(), c.error));
            continue;
        }
        QFile saved(QString::fromStdString(in_dir(c.file)));
        QVERIFY2(saved.open(QIODevice::ReadOnly), c.name);
        QCOMPARE(saved.readAll(), lines);
        // st_mode also holds the kind of file; the mask keeps the permission bits alone for the
        // comparison.
        QCOMPARE(mode_of(in_dir(c.file)) & 07777, c.mode);
    }
    QVERIFY(S_ISLNK(mode_of(in_dir("link"))));
    QVERIFY(S_ISLNK(mode_of(in_dir("dangling"))));
    QVERIFY(std::filesystem::is_directory(in_dir("folder")));
    // The iterator lists links without following them into folders and promises no order, hence
    // the sort before the comparison with the fixed list.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        left.push_back(entry.path().lexically_relative(root).string());
    std::sort(left.begin(), left.end());
    // Nothing written aside stays behind.
    QCOMPARE(left, (std::vector<std::string>{"dangling", "elsewhere", "elsewhere/kept",
                                             "elsewhere/new", "folder", "lines.scenario", "link",
                                             "new", "private", "reference"}));
}

void LessonWindowTest::failed_checks_open_from_the_scenario_field() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const struct {
        const char* name;
        QByteArray text;
        QString field;
        QStringList listed;
        QStringList not_listed;
    } cases[] = {
        {"failing.scenario",
         "0 on\n3 expect-lamp lit\n4 expect-text NOPE\n5 expect-lamp dark\n",
         QStringLiteral("Scenario done: 1 passed, 2 failed"),
         {QStringLiteral("failing.scenario:2: "), QStringLiteral("failing.scenario:3: "),
          QStringLiteral("\"NOPE\""), QStringLiteral("it shows"),
          QStringLiteral("The alarm lamp was not lit when it should be.\n    /"),
          QStringLiteral("The screen did not show \"NOPE\"; the screen showed Airspeed 0 mph.")},
         {QStringLiteral(":4:")}},
        {"held.scenario",
         "0 on\n3 expect-lamp dark\n",
         QStringLiteral("Scenario done: 1 passed, 0 failed"),
         {QStringLiteral("No check failed: 1 passed.")},
         {QStringLiteral("held.scenario")}},
    };
    for (const auto& c : cases) {
        // Before the scenario is done the field opens nothing.
        struct Watcher : WindowWatcher {
            bool opened_early = false;
            // A failed check is reported while the scenario still has steps to play, which is the
            // moment to try the click. The held scenario has no such report, so this part is
            // tested by the failing one.
            void check_failed(const std::string&) override {
                QTest::mouseClick(find("ScenarioField"), Qt::LeftButton);
                opened_early |= find<QDialog>("FailedChecks") != nullptr;
            }
        } watcher;
        QString field_text;
        QString title;
        QString by_click;
        bool read_only = false;
        QString tab_reached;
        bool by_enter = false;
        bool by_space = false;
        QVERIFY(play_in_window(
            write_file(dir, c.name, c.text),
            [&](MainWindow& window) {
                auto* field = window.findChild<QLabel*>(QStringLiteral("ScenarioField"));
                field_text = field->text();
                const auto dialog = [&window] {
                    return window.findChild<QDialog*>(QStringLiteral("FailedChecks"));
                };
                QTest::mouseClick(field, Qt::LeftButton);
                if (dialog() == nullptr || !dialog()->isVisible()) return;
                title = dialog()->windowTitle();
                auto* list = dialog()->findChild<QPlainTextEdit*>();
                by_click = list->toPlainText();
                read_only = list->isReadOnly();
                // Deleted, not just closed: dialog() searches by name, and a closed dialog that
                // still existed would make by_enter true without the key having done anything.
                delete dialog();

                window.activateWindow();
                auto* pane = window.findChild<QWidget*>(QStringLiteral("Memo1"));
                // Starts the Tab from the pane, so the test fixes the order of the focus chain as
                // well: the scenario field must be the next stop after it.
                pane->setFocus();
                QTest::keyClick(pane, Qt::Key_Tab);
                if (QApplication::focusWidget() != nullptr) {
                    tab_reached = QApplication::focusWidget()->objectName();
                }
                QTest::keyClick(field, Qt::Key_Return);
                by_enter = dialog() != nullptr;
                delete dialog();
                QTest::keyClick(field, Qt::Key_Space);
                by_space = dialog() != nullptr;
            },
            &watcher));
        QVERIFY(!watcher.opened_early);
        QCOMPARE(field_text, c.field);
        QCOMPARE(title, QStringLiteral("Failed checks"));
        QVERIFY(read_only);
        for (const QString& s : c.listed) QVERIFY2(by_click.contains(s), qPrintable(by_click));
        for (const QString& s : c.not_listed) QVERIFY2(!by_click.contains(s), qPrintable(by_click));
        QCOMPARE(tab_reached, QStringLiteral("ScenarioField"));
        QVERIFY(by_enter);
        QVERIFY(by_space);
    }
}

// The faults of making a lesson, each met as an instructor meets it: a folder that cannot take the
// lesson found at the start and another offered, a caption pasted with control characters, a file
// that appears under the lesson's name while it is made, and a folder lost before the end.
void LessonWindowTest::making_a_lesson_loses_nothing_of_the_instructors_work() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString start_in = dir.filePath(QStringLiteral("gone"));
    const QString chosen = dir.filePath(QStringLiteral("chosen"));
    const QString lost = dir.filePath(QStringLiteral("lost"));
    const QString kept = dir.filePath(QStringLiteral("kept"));
    for (const QString& folder : {start_in, chosen, lost, kept}) QVERIFY(QDir().mkpath(folder));
    // Puts the current folder back when the test ends, also when a QVERIFY returns early; the
    // suites share one process and thus one current folder. Declared after dir, it is destroyed
    // first, so the process has left the temporary folder before that is removed.
    struct InFolder {
        QString before = QDir::currentPath();
        ~InFolder() { QDir::setCurrent(before); }
    } in_folder;

    // A folder removed while it is the current one takes no file, whoever runs the test.
    QVERIFY(QDir::setCurrent(start_in));
    QVERIFY(QDir(start_in).removeRecursively());
    // Holds three control characters: U+0007, U+0085 and U+001B. The note is expected to count
    // these three, and the caption to keep its words and spaces.
    const QString pasted = QStringLiteral("Press F2\u0007 to acknowledge\u0085 the alarm.\u001b");
    const QString other_file = QStringLiteral("0 say an instructor's own lesson\n");

    struct Seen {
        QString refused;       // the status when making could not start
        bool offered = false;  // the folder dialog was there
        QString field;         // the caption field after the paste
        QString note;
        bool keys_back = false;  // the window active again after the caption was given
        QString saved;           // the status at the end
    };
    // Makes one lesson: ON, the lesson key, the pasted caption, an alarm and its acknowledgement,
    // the lesson key again. between() runs while the lesson is being made.
    const auto make = [&](const QString& folder_offered, const std::function<void()>& between) {
        Seen seen;
        QtPacer pacer;
        session::DiskFiles disk;
        session::Bench bench(pacer, disk);
        MainWindow window(faceplate_image(), bench);
        window.show();
        if (!QTest::qWaitForWindowActive(&window)) return seen;
        bench.set_rate(20);
        const auto key = [&window](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            QTest::keyClick(&window, k, m);
        };
        const auto at = [&window](int ms, std::function<void()> action) {
            QTimer::singleShot(ms, Qt::PreciseTimer, &window, std::move(action));
        };
        const auto status = [&window] {
            return window.findChild<QLabel*>(QStringLiteral("PictureField"))->text();
        };
        const auto lesson_key = Qt::ControlModifier | Qt::ShiftModifier;
        // Answers the folder dialog if one is on view and otherwise does nothing, so offered stays
        // false when the window did not ask for a folder.
        const auto offer = [&] {
            auto* dialog = window.findChild<QFileDialog*>(QStringLiteral("LessonFolderDialog"));
            if (dialog == nullptr || !dialog->isVisible()) return;
            seen.offered = true;
            emit dialog->fileSelected(folder_offered);  // as its "Choose" button does
            dialog->close();
        };
        // Each step when the simulated clock allows, however slowly the build runs: the alarm
        // has flashed a while before F2, the lamp has stood dark a while before the end.
        int stage = 0;
        session::SimTime since = 0;
        // Measures from the moment the current stage began, in simulated milliseconds. At x20 the
        // 3000 of stage 1 pass in about 150 ms of real time.
        const auto after = [&](session::SimTime ms) { return bench.now() >= since + ms; };
        const auto next = [&] {
            ++stage;
            since = bench.now();
        };
        auto* poll = new QTimer(&window);
        // A stage that cannot go on yet returns without calling next() and is tried again at the
        // next tick; one that has done its work calls next() once. If a stage is stuck, the timer
        // of 30 seconds below ends the run.
        QObject::connect(poll, &QTimer::timeout, &window, [&] {
            switch (stage) {
                case 0:
                    QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("Button1")),
                                      Qt::LeftButton);
                    return next();
                case 1:
                    if (!after(3000)) return;
                    key(Qt::Key_R, lesson_key);
                    // Two ways lead on from here. Either the lesson has started, or the status
                    // says why not and the folder offered now has to start it. Stage 2 serves
                    // both, as it waits for the caption box to come up.
                    if (!bench.making_lesson()) {
                        seen.refused = status();
                        offer();
                    }
                    return next();
                case 2: {
                    auto* field = window.findChild<QLineEdit*>(QStringLiteral("LessonCaption"));
                    if (field == nullptr || !field->isVisible()) return;
                    // Pasted through the clipboard, as the characters must meet the same filtering
                    // as a user's paste. Both the field and its note are read before Return hands
                    // the caption over.
                    QGuiApplication::clipboard()->setText(pasted);
                    field->paste();
                    seen.field = field->text();
                    seen.note =
                        window.findChild<QLabel*>(QStringLiteral("LessonCaptionNote"))->text();
                    // The instructor clicked into the box to type; Return gives the keys back.
                    field->window()->activateWindow();
                    if (!QTest::qWaitForWindowActive(field->window())) return;
                    QTest::keyClick(field, Qt::Key_Return);
                    seen.keys_back =
                        QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; });
                    return next();
                }
                case 3:
                    if (!after(1000)) return;
                    // The slider's new value is what sets off the alarm. It gets 5000 simulated
                    // milliseconds to come up and flash before stage 4 presses F2.
                    window.findChild<QSlider*>(QStringLiteral("TrackBar1"))->setValue(900);
                    return next();
                case 4:
                    if (!after(5000)) return;
                    key(Qt::Key_F2);
                    return next();
                case 5:
                    if (!after(500)) return;
                    // Runs after the alarm was acknowledged and before the lesson is ended, so
                    // whatever happens to the folder here meets a lesson with work in it.
                    between();
                    return next();
                case 6:
                    if (!after(2500)) return;
                    key(Qt::Key_R, lesson_key);
                    // The status is read before a folder is offered, because the save that follows
                    // the offer writes its own message over it.
                    seen.saved = status();
                    if (bench.lesson_unsaved()) offer();
                    return next();
                default:
                    // Waits until the lesson is on disk before closing. The later status is then
                    // appended: a lesson saved at first try reads "Saved ... / Saved ...", one
                    // that needed another folder reads "Cannot save the lesson: ... / Saved ...".
                    if (bench.lesson_unsaved()) return;
                    seen.saved += QStringLiteral(" / ") + status();
                    poll->stop();
                    window.close();
            }
        });
        poll->start(10);
        at(30000, [&window] { window.close(); });  // never hang
        bench.run();
        return seen;
    };

    // The current folder cannot take a lesson: said at once, another folder offered, and the
    // lesson made there. A file that appears there under the lesson's name meanwhile is kept.
    const Seen first = make(chosen, [&] {
        QFile other(QDir(chosen).filePath(QStringLiteral("kv20-lesson-1.scenario")));
        if (other.open(QIODevice::WriteOnly)) other.write(other_file.toUtf8());
    });
    QVERIFY2(first.refused.startsWith(QStringLiteral("Cannot make a lesson: ")),
             qPrintable(first.refused));
    QVERIFY(first.offered);
    QVERIFY(first.keys_back);
    QCOMPARE(first.field, QStringLiteral("Press F2 to acknowledge the alarm."));
    QCOMPARE(first.note, QStringLiteral("Left out 3 control characters: a lesson's caption holds "
                                        "printable text only."));
    QVERIFY2(first.saved.startsWith(QStringLiteral("Saved ")), qPrintable(first.saved));
    // The first number was free when making began and was taken meanwhile, so the lesson must move
    // on to number 2 rather than write over the other file.
    QVERIFY2(first.saved.contains(QStringLiteral("kv20-lesson-2.scenario and ")),
             qPrintable(first.saved));
    QFile other(QDir(chosen).filePath(QStringLiteral("kv20-lesson-1.scenario")));
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(other.readAll()), other_file);
    session::DiskFiles disk;
    const std::string made =
        QDir(chosen).filePath(QStringLiteral("kv20-lesson-2.scenario")).toStdString();
    // Loading it shows that the saved file is a scenario that can be played, beyond holding the
    // expected words.
    auto lesson = session::load_script(made, disk);
    QVERIFY2(lesson.ok(), lesson.ok() ? "" : lesson.error().c_str());
    QFile made_text(QString::fromStdString(made));
    QVERIFY(made_text.open(QIODevice::ReadOnly));
    const QByteArray text = made_text.readAll();
    QVERIFY2(text.contains(" say Press F2 to acknowledge the alarm.\n"), text.constData());
    QVERIFY2(text.contains(" wait-lamp steady-dark"), text.constData());

    // The folder is lost while the lesson is made: the end says so, keeps the lesson and offers
    // a folder, where it is saved whole.
    QVERIFY(QDir::setCurrent(lost));
    // This time the current folder exists when the lesson starts, so nothing is refused then. It
    // is removed in between(), and the dialog that sets offered is the one from the end of the
    // lesson.
    const Seen second = make(kept, [&] { QDir(lost).removeRecursively(); });
    QVERIFY(second.refused.isEmpty());
    QVERIFY(second.offered);
    QVERIFY2(second.saved.startsWith(QStringLiteral("Cannot save the lesson: ")),
             qPrintable(second.saved));
    QVERIFY2(second.saved.contains(QStringLiteral("nothing is lost) / Saved ")),
             qPrintable(second.saved));
    const std::string again =
        QDir(kept).filePath(QStringLiteral("kv20-lesson-1.scenario")).toStdString();
    auto saved = session::load_script(again, disk);
    QVERIFY2(saved.ok(), saved.ok() ? "" : saved.error().c_str());
    QFile again_text(QString::fromStdString(again));
    QVERIFY(again_text.open(QIODevice::ReadOnly));
    // All of the instructor's work: the caption, and the waits of what was done after it.
    const QByteArray whole = again_text.readAll();
    QVERIFY2(whole.contains(" say Press F2 to acknowledge the alarm.\n"), whole.constData());
    QVERIFY2(whole.contains(" wait-lamp flashing"), whole.constData());
    QVERIFY2(whole.contains(" wait-lamp steady-dark"), whole.constData());
    // The lesson is saved as a pair, so the student's file must have reached the new folder
    // together with the scenario.
    QVERIFY(QFile::exists(QDir(kept).filePath(QStringLiteral("kv20-lesson-1.student"))));
}

// The student turns the wrong way at the second step and closes the menu; Ctrl+Z puts the
// instrument back as it was when that caption came (the same LCD), the right turn then does it, and
// the caption area ends with "passed after trying again". Real keys, offscreen, the clock at x20.
void LessonWindowTest::a_stuck_student_tries_the_step_again() {
    QTemporaryDir dir;
    // The two wait-text steps are the checks of this lesson, which gives the "2 of 2 checks" in
    // the closing line.
    const QString lesson = write_file(dir, "menu.scenario",
                                      "0 on\n3 say Push the knob.\n3 wait-text EXIT within 60\n"
                                      "3 say Turn to FLIGHT LOG and push.\n"
                                      "3 wait-text VIEW LOG within 30\n3 say Done.\n");
    session::DiskFiles disk;
    auto script = session::load_script(lesson.toStdString(), disk);
    QVERIFY(script.ok());
    RunOptions options;
    options.script = std::move(*script);
    options.plan.rate = 20;
    // The state of the run lives out here, not in the callback, because it has to last from the
    // first bench to the one that takes its place.
    int stage = 0;
    session::SimTime caption_at = 0;
    LcdFrame then{};
    const session::Bench* first = nullptr;
    bool button_shown = false;
    bool same_lcd = false;
    QString end;
    auto* app = static_cast<Application*>(QCoreApplication::instance());
    const int code =
        app->run_window(faceplate_jpeg(), options, [&](MainWindow& window, session::Bench& bench) {
            // run_window calls this again for the bench of the step tried again. The timer belongs
            // to the window and goes on polling, so a second one, which would press the keys
            // twice, must not be started.
            if (first != nullptr) return;
            first = &bench;
            auto* poll = new QTimer(&window);
            QObject::connect(poll, &QTimer::timeout, &window, [&] {
                // Asked anew at each tick, since Ctrl+Z puts another bench in the window. The
                // bench handed to the callback is the first one, and first serves merely as an
                // address to compare with.
                const session::Bench& b = window.bench();
                const auto* caption =
                    window.findChild<ElidedLabel*>(QStringLiteral("CaptionField"));
                const auto key = [&](int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
                    QTest::keyClick(&window, static_cast<Qt::Key>(k), m);
                };
                switch (stage) {
                    case 0:
                        if (b.session().caption() != "Push the knob.") return;
                        key(Qt::Key_Return);
                        break;
                    case 1:
                        if (b.session().caption() != "Turn to FLIGHT LOG and push.") return;
                        // The time and the picture are taken before the wrong turn; they are what
                        // the instrument must come back to in stage 3.
                        caption_at = b.session().caption_since();
                        then = b.shown_frame();
                        key(Qt::Key_Left);
                        key(Qt::Key_Return);
                        break;
                    case 2:
                        // Lets 4000 simulated milliseconds go by after the caption, about 200 ms
                        // of real time at x20, so that the student counts as stuck and the button
                        // has come up.
                        if (b.now() < caption_at + 4000) return;
                        button_shown =
                            window.findChild<QToolButton*>(QStringLiteral("TryAgainButton"))
                                ->isVisible();
                        key(Qt::Key_Z, Qt::ControlModifier);
                        break;
                    case 3:
                        // Until the new bench is in place the picture would be that of the wrong
                        // turn, so the stage waits for the bench to change before it compares.
                        if (&b == first) return;
                        // The clock must be back too. A tick of 5 ms is 100 simulated milliseconds
                        // at x20, so the 200 allowed leave room for about two ticks before this
                        // one sees the new bench.
                        same_lcd = b.shown_frame() == then && b.now() <= caption_at + 200;
                        key(Qt::Key_Right);
                        key(Qt::Key_Return);
                        break;
                    case 4:
                        // Uses the full text because the label may show a shortened one, in which
                        // the words looked for could be cut off.
                        if (!caption->full_text().contains(QStringLiteral("Lesson "))) return;
                        end = caption->full_text();
                        window.close();
                        break;
                    default:
                        return;
                }
                // Reached by break, when a stage has done its work; the returns above skip it, and
                // the same stage is tried again at the next tick.
                ++stage;
            });
            poll->start(5);
            QTimer::singleShot(60000, &window, [&window] { window.close(); });  // never hang
        });
    QCOMPARE(code, 0);
    // Stages 0 to 4 were all finished. If the 60 second timer had closed the window, stage would
    // be lower and tell where the run got stuck.
    QCOMPARE(stage, 5);
    QVERIFY(button_shown);
    QVERIFY(same_lcd);
    QVERIFY2(end.endsWith(QStringLiteral("Lesson passed after trying again: 2 of 2 checks")),
             qPrintable(end));
}

int run_lesson_window_tests(int argc, char** argv) {
    LessonWindowTest suite;
    return QTest::qExec(&suite, argc, argv);
}

}  // namespace kv20::host::test

#include "lesson_window_test.moc"
