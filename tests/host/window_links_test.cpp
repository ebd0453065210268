// The window wired to its links: records on the serial port as the pane gets its lines, the
// FlightGear airspeed on the slider, a flood of datagrams that leaves the window answering, and
// the command line refusing what cannot be opened.
#include "host/window_links.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "host/airspeed_dialog.h"
#include "host_tests.h"
#include "link/bench_links.h"
#include "link/fake_flightgear.h"  // the tests folder
#include "link/flightgear_link.h"
#include "link/link_test_support.h"
#include "measure/sensor_reading.h"
#include "native/disk_files.h"
#include "native/headless.h"
#include "screens/keys.h"
#include "test_window.h"

namespace kv20::host::test {

namespace {

// These tests drive the program's links from their far end, through sockets, the serial path and
// signals, and compare what comes out with what the instrument should have made of it. The first
// two open links in this process, attach them to a window's bench and then press "ON". That call
// returns once the instrument is off again, so whatever must happen during a run is set up
// beforehand as a pump hook, a settled hook or a timer. The tests of the program start it as a
// child process and judge its exit code, error output and files. Two of these also replay the
// recording of the run and expect the same records again.
constexpr WindowOptions RESTING = {.pace_splash = false, .busy_loop = false};

// Reads a pane line as hexadecimal fields parted by single spaces, so "FF 5 1 80" gives 255, 5, 1,
// 128. A field that is not hexadecimal becomes 0, and an empty line gives one zero byte rather
// than none. The cast keeps the low eight bits of a larger value.
std::vector<std::uint8_t> record_of_line(const QString& line) {
    std::vector<std::uint8_t> bytes;
    for (const QString& field : line.split(' ')) {
        bytes.push_back(static_cast<std::uint8_t>(field.toUInt(nullptr, 16)));
    }
    return bytes;
}

// Gives null on failure, after logging the reason. QVERIFY returns from the function it stands in
// without a value, so it cannot be used here, and the calling test has to check the pointer
// itself.
std::unique_ptr<link::BenchLinks> open_links(const link::LinkOptions& options) {
    auto links = link::BenchLinks::open(options);
    if (!links) {
        qWarning("%s", links.error().c_str());
        return nullptr;
    }
    // The owning pointer cannot be copied, so it is moved out of the result that holds it.
    return std::move(*links);
}

// A free UDP port: bound by the system, then let go for the link; 0 when none could be had.
int free_udp_port() {
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    // Zeroed, so the port asked for is 0, which tells bind to choose a free one.
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof where;
    // getsockname is what reveals the port chosen, and it runs only if bind succeeded.
    const bool bound = bind(probe, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 &&
                       getsockname(probe, reinterpret_cast<sockaddr*>(&where), &size) == 0;
    close(probe);
    return bound ? ntohs(where.sin_port) : 0;
}

// Returns the exit code, or -1 when the program did not start or was still running after 10 s. In
// that case err keeps its earlier content, so check the code before reading it.
int run_program(const QStringList& arguments, QByteArray* err) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KV20_BINARY), arguments);
    if (!program.waitForFinished(10000)) {
        program.kill();
        // Waits for the kill to take effect, so the QProcess is not destroyed with its child still
        // running.
        program.waitForFinished();
        return -1;
    }
    *err = program.readAllStandardError();
    return program.exitCode();
}

}  // namespace

// Qt Test runs the private slots as tests in the order declared here. A slot ending in _data is
// not a test itself: it fills the table for the slot of the same name, which then runs once for
// each row.
class WindowLinksTest : public QObject {
    Q_OBJECT

  private slots:
    void serial_port_carries_the_records_of_the_pane();
    void flightgear_moves_the_slider_and_a_flood_leaves_keys_answered();
    void typed_airspeed_sets_the_reading_the_scenarios_use_data();
    void typed_airspeed_sets_the_reading_the_scenarios_use();
    void program_refuses_links_it_cannot_open();
    void program_removes_its_link_when_killed_or_interrupted_data();
    void program_removes_its_link_when_killed_or_interrupted();
    void program_without_a_display_serves_its_links_and_replays_the_same();
    void program_takes_flightgear_from_its_web_server_and_replays_the_same();
};

void WindowLinksTest::serial_port_carries_the_records_of_the_pane() {
    QTemporaryDir dir;
    link::LinkOptions options;
    options.serial_path = dir.filePath(QStringLiteral("kv20-serial"));
    // Declared before the window, so the links are destroyed after it and outlive the window that
    // shows them.
    auto links = open_links(options);
    QVERIFY(links);
    TestWindow window(RESTING);
    links->attach(window.bench());
    show_links(window, *links);
    // Opened before the instrument is switched on, so the reader is in place for the first record
    // and the comparison can demand equality, not just a matching stretch.
    link::test::PortReader reader(options.serial_path.toStdString());
    QVERIFY(reader.is_open());
    std::vector<std::uint8_t> received;
    window.control<QSlider>("TrackBar1")->setValue(700);
    // Runs in the pumps of the splash as well as those that end a pass. The port is emptied as the
    // run goes along, and from the fourth telemetry line on, "Button2" is pressed to end it.
    window.on_pump = [&](TestWindow& w) {
        const auto more = reader.read_all(0);
        received.insert(received.end(), more.begin(), more.end());
        if (w.append_times.size() >= 4) w.press("Button2");
    };
    // With the window as context, the timer's call is dropped if the window is destroyed first, so
    // the captured reference cannot dangle.
    QTimer::singleShot(8000, &window, [&] { window.press("Button2"); });  // never hang
    window.press_on();
    // Picks up records that were written after the last pump had read the port.
    const auto last = reader.read_all(100);
    received.insert(received.end(), last.begin(), last.end());
    const QStringList lines = window.control<QPlainTextEdit>("Memo1")->toPlainText().split('\n');
    QVERIFY(lines.size() >= 4);
    std::vector<std::uint8_t> expected;
    for (const QString& line : lines) {
        const auto bytes = record_of_line(line);
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    QCOMPARE(received, expected);
    const QString field = window.control<QStatusBar>("StatusBar1")
                              ->findChild<QLabel*>(QStringLiteral("SerialField"))
                              ->text();
    QCOMPARE(field, QStringLiteral("Serial: read"));
}

// 100,000 datagrams from another thread as fast as the socket takes them; meanwhile keys given
// every 50 ms are each consumed by the instrument well before the next.
void WindowLinksTest::flightgear_moves_the_slider_and_a_flood_leaves_keys_answered() {
    link::LinkOptions options;
    options.sources = {"127.0.0.1:" + std::to_string(free_udp_port())};
    auto links = open_links(options);
    QVERIFY(links);
    // The list holds sources by a general pointer. The cast gives null if the first one is of
    // another kind, which the next check catches.
    const auto* flightgear = dynamic_cast<const link::FlightGearLink*>(links->sources()[0].get());
    QVERIFY(flightgear);
    const quint16 port = flightgear->port();
    TestWindow window(RESTING);
    links->attach(window.bench());
    show_links(window, *links);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Set by the flood's thread and read by the key timer on the window's thread, hence atomic.
    std::atomic<bool> flooding{true};
    std::atomic<int> sent{0};
    std::thread flood;
    int keys_given = 0;
    // A key is judged at the tick after it was given, so the last one is not judged at all. With
    // 30 keys given at most 29 can count as answered, and the check at the end asks for 28, which
    // leaves room for one late key.
    int keys_answered = 0;
    QTimer keys;
    keys.setInterval(50);
    QObject::connect(&keys, &QTimer::timeout, &window, [&] {
        if (window.instrument().pending_key == KEY_NONE && keys_given > 0) ++keys_answered;
        // Empties the slot even if the last key was not taken, so a late key counts once as
        // unanswered and does not spoil the verdict on the next.
        window.instrument().pending_key = KEY_NONE;
        // Whatever screen the keys lead to, each one must be consumed by the next pass.
        post_key(window.instrument(), keys_given % 2 == 0 ? KEY_CW : KEY_F2);
        ++keys_given;
        // Ends the run once the flood is over and at least 21 keys have been given, which takes
        // about a second at 50 ms apart. A fast flood therefore still leaves enough keys to judge.
        if (!flooding && keys_given > 20) window.press("Button2");
    });
    window.on_settled = [&](TestWindow&) {
        // The hook runs after each pass that changed nothing, but the flood must start once. A
        // thread stays joinable after its work is done until it is joined, so this also holds when
        // the flood has finished.
        if (flood.joinable()) return;
        flood = std::thread([&] {
            const int s = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const char value[] = "93.500000\n";
            for (int i = 0; i < 100000; ++i) {
                // The size less one leaves out the terminating zero, so 10 bytes go out. What is
                // counted is datagrams the socket accepted; UDP may still drop some on the way,
                // which does no harm as they carry the same value.
                if (sendto(s, value, sizeof value - 1, 0, reinterpret_cast<sockaddr*>(&to),
                           sizeof to) > 0) {
                    ++sent;
                }
            }
            close(s);
            flooding = false;
        });
        // Started here and not inside the flood, because a QTimer has to be started from the
        // thread it lives in.
        keys.start();
    };
    QTimer::singleShot(30000, &window, [&] { window.press("Button2"); });  // never hang
    window.press_on();
    flooding = false;
    // Must come before the checks: a failing check returns at once, and destroying a thread that
    // is still joinable ends the whole process.
    if (flood.joinable()) flood.join();
    QCOMPARE(sent.load(), 100000);
    QVERIFY(keys_given > 20);
    // Every key but the last was consumed within its 50 ms.
    QVERIFY2(keys_answered >= keys_given - 2,
             qPrintable(QStringLiteral("%1 of %2").arg(keys_answered).arg(keys_given)));
    QVERIFY(flightgear->good_values() > 0);
    // The 93.5 kt sent are expected to arrive as whole knots, rounded up to 94.
    const std::uint32_t reading = sensor_reading_for(94, UNIT_KNOTS).reading;
    QCOMPARE(window.control<QSlider>("TrackBar1")->value(), static_cast<int>(reading));
    QCOMPARE(window.instrument().adc_input, reading);
}

// The values are cast to int because a row's data must have exactly the type of its column. The
// first two readings are fixed numbers, while the kt and km/h rows take theirs from
// sensor_reading_for, so they check that the dialog agrees with it. In the refused row, 1 is the
// slider value expected afterwards.
void WindowLinksTest::typed_airspeed_sets_the_reading_the_scenarios_use_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("reading");
    QTest::addColumn<bool>("ok");
    QTest::newRow("100 mph is 668") << 100 << int{UNIT_MPH} << 668 << true;
    QTest::newRow("0 is 0") << 0 << int{UNIT_MPH} << 0 << true;
    QTest::newRow("80 kt") << 80 << int{UNIT_KNOTS}
                           << int(sensor_reading_for(80, UNIT_KNOTS).reading) << true;
    QTest::newRow("160 km/h") << 160 << int{UNIT_KMH}
                              << int(sensor_reading_for(160, UNIT_KMH).reading) << true;
    QTest::newRow("above full scale") << 300 << int{UNIT_MPH} << 1 << false;
}

void WindowLinksTest::typed_airspeed_sets_the_reading_the_scenarios_use() {
    QFETCH(int, speed);
    QFETCH(int, unit);
    QFETCH(int, reading);
    QFETCH(bool, ok);
    TestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseDClick(window.control<QWidget>("Label13"), Qt::LeftButton);
    AirspeedDialog* dialog = window.findChild<AirspeedDialog*>();
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isVisible());
    // The unit's number serves as the index, so the entries of the box must stand in the order of
    // the UNIT_ constants.
    dialog->unit_box()->setCurrentIndex(unit);
    dialog->speed_box()->setValue(speed);
    QTest::keyClick(dialog, Qt::Key_Return);
    QCOMPARE(window.control<QSlider>("TrackBar1")->value(), reading);
    // After a refused speed the label is expected to read 0, although the slider is expected at 1.
    QCOMPARE(window.control<QLabel>("Label13")->text().toInt(), ok ? reading : 0);
    if (!ok) QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("Meaning"))->text().contains("247"));
    const QString tip = window.control<QWidget>("TrackBar1")->toolTip();
    QVERIFY2(tip.contains(QStringLiteral(" mph, ")) && tip.contains(QStringLiteral(" kt or ")),
             qPrintable(tip));
    if (dialog->isVisible()) dialog->close();
}

void WindowLinksTest::program_refuses_links_it_cannot_open() {
    // Keeps its port occupied for the whole test, so the program's attempt to listen there fails.
    link::test::TcpListener taken;
    QVERIFY(taken.listening());
    QTemporaryDir dir;
    QByteArray err;
    // Refusing means exiting with 2 and naming the option. A program that carried on without its
    // link would run into the time limit and give -1 instead.
    QCOMPARE(run_program({"--serial-tcp", QString::number(taken.port())}, &err), 2);
    QVERIFY2(err.contains("kv20: --serial-tcp"), err.constData());
    QCOMPARE(run_program({"--serial", dir.path()}, &err), 2);  // a folder
    QVERIFY2(err.contains("--serial"), err.constData());
    QCOMPARE(run_program({"--flightgear", "127.0.0.1:notaport"}, &err), 2);
    QVERIFY2(err.contains("--flightgear"), err.constData());
    QCOMPARE(run_program({"--serial"}, &err), 2);
}

void WindowLinksTest::program_removes_its_link_when_killed_or_interrupted_data() {
    QTest::addColumn<int>("signal_number");
    QTest::newRow("SIGTERM") << int{SIGTERM};
    QTest::newRow("SIGINT") << int{SIGINT};
    QTest::newRow("SIGHUP") << int{SIGHUP};
}

void WindowLinksTest::program_removes_its_link_when_killed_or_interrupted() {
    QFETCH(int, signal_number);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kv20-serial"));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KV20_BINARY), {"--on", "--serial", path});
    QVERIFY(program.waitForStarted());
    // The link's appearance shows that the program is up and has something to remove; a signal
    // sent earlier would prove nothing.
    QVERIFY(link::test::wait_until([&] { return QFileInfo(path).isSymLink(); }, 10000));
    QTest::qWait(300);  // into the splash or the run loop
    ::kill(static_cast<pid_t>(program.processId()), signal_number);
    QVERIFY(program.waitForFinished(10000));
    // A signal left to its default action would be reported as a crash. A normal exit with code 0
    // shows that the program caught it and shut down in order.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // Both checks are needed: exists() follows a link and is false for one whose target has gone,
    // so by itself it would miss a link left behind.
    QVERIFY(!QFileInfo(path).isSymLink());
    QVERIFY(!QFileInfo::exists(path));
}

// The instrument with no display at all, in real time at x10: FlightGear's airspeed goes in, the
// serial port's records come out, and the session's recording, replayed headless as fast as it
// goes, gives the very records the port carried and ends on the same screen.
void WindowLinksTest::program_without_a_display_serves_its_links_and_replays_the_same() {
    QTemporaryDir dir;
    const QString serial = dir.filePath(QStringLiteral("kv20-serial"));
    const QString recording = dir.filePath(QStringLiteral("rig.scenario"));
    const int udp_port = free_udp_port();
    QVERIFY(udp_port > 0);

    QProcess program;
    program.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no display to reach and xcb as the platform, a program that tried to open a window
    // would fail to start, so a successful run shows that headless mode does without one.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));  // no display needed
    program.setProcessEnvironment(env);
    program.start(
        QStringLiteral(KV20_BINARY),
        {"--headless", "--on", "--serial", serial, "--flightgear",
         QStringLiteral("127.0.0.1:%1").arg(udp_port), "--record", recording, "--rate", "10"});
    QVERIFY(program.waitForStarted());
    QVERIFY(link::test::wait_until([&] { return QFileInfo(serial).isSymLink(); }, 10000));
    link::test::PortReader reader(serial.toStdString());
    QVERIFY(reader.is_open());

    const int out = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(udp_port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<std::uint8_t> received;
    const std::uint32_t reading = sensor_reading_for(94, UNIT_KNOTS).reading;
    // The value is sent again at each poll, so a datagram lost or sent too early does not matter.
    // The wait ends at 84 bytes, which is 12 records of 7.
    QVERIFY(link::test::wait_until(
        [&] {
            const char value[] = "93.500000\n";
            sendto(out, value, sizeof value - 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            const auto more = reader.read_all(5);
            received.insert(received.end(), more.begin(), more.end());
            return received.size() >= 7 * 12;
        },
        20000));
    close(out);
    ::kill(static_cast<pid_t>(program.processId()), SIGINT);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(!QFileInfo(serial).isSymLink());
    const QByteArray said = program.readAllStandardError();
    // One line break means the notice is the whole error output, so a stray warning fails the test
    // too.
    QVERIFY2(said.contains("running without a display") && said.count('\n') == 1, said.constData());

    session::DiskFiles disk;
    auto script = session::load_script(recording.toStdString(), disk);
    // The message may be evaluated even when the check holds, so error() is asked for only when
    // there is one.
    QVERIFY2(script.ok(), script.ok() ? "" : script.error().c_str());
    const session::Replay replay = session::replay_script(std::move(*script));
    QCOMPARE(replay.report.failed, 0);
    QCOMPARE(replay.report.passed, 2);  // the last line and the screen the run ended on
    std::vector<std::uint8_t> replayed;
    for (const std::string& line : replay.lines) {
        const auto bytes = record_of_line(QString::fromStdString(line));
        replayed.insert(replayed.end(), bytes.begin(), bytes.end());
    }
    // The port's reader came in as the run began: what it read is a run of the replay's records.
    received.resize(received.size() / 7 * 7);
    // The bytes read must appear in the replay as one unbroken stretch that starts on a record
    // boundary. If the reader missed two records, the match is at offset 14. An incomplete record
    // at the end was cut off above, so 87 bytes would count as 84.
    const auto found =
        std::search(replayed.begin(), replayed.end(), received.begin(), received.end());
    QVERIFY2(found != replayed.end() && (found - replayed.begin()) % 7 == 0,
             qPrintable(QStringLiteral("%1 bytes read, %2 replayed")
                            .arg(received.size())
                            .arg(replayed.size())));
    // FlightGear's 93.5 kt reached the instrument and went out again, in mph.
    const auto mph = static_cast<std::uint8_t>(settled_speed(reading, UNIT_MPH));
    // The speed is the fifth byte of a record, at offset 4. One record with the expected value is
    // enough, since those before the speed settled show others.
    bool seen = false;
    for (std::size_t i = 0; i + 7 <= received.size(); i += 7) seen = seen || received[i + 4] == mph;
    QVERIFY2(seen, qPrintable(QString::number(mph)));
}

// FlightGear's web server as the source, with no display, in real time at x10: its values reach
// the instrument (the lines show the speed in mph), its bad messages change nothing, and the
// session's recording, replayed headless, gives the very lines the run wrote.
void WindowLinksTest::program_takes_flightgear_from_its_web_server_and_replays_the_same() {
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("fg.scenario"));
    const QString lines = dir.filePath(QStringLiteral("fg.lines"));
    link::test::FakeFlightGear fgfs;
    QVERIFY(fgfs.listening());
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KV20_BINARY),
                  {"--headless", "--on", "--flightgear", fgfs.address(), "--record", recording,
                   "--lines", lines, "--rate", "10"});
    QVERIFY(program.waitForStarted());
    // Waits until the program has made its request, so that no value is sent before anyone
    // listens.
    QVERIFY(link::test::wait_until([&] { return fgfs.asked().size() == 1; }, 10000));
    // A few seconds of flight as FlightGear sends it, a bad message among the values.
    QElapsedTimer clock;
    clock.start();
    int sent = 0;
    // The condition stays false on purpose: wait_until serves as a loop of 3 s, and running out of
    // time is the expected result.
    QVERIFY(!link::test::wait_until(
        [&] {
            // Climbs from 60 to 79 kt over the first 20 sends, about a second, then holds 93.5 so
            // that the speed can settle before the run is stopped.
            fgfs.send_knots(sent < 20 ? 60.0 + sent : 93.5);
            // Goes out after the 4th, 11th, 18th value and so on, both during the climb and while
            // the speed is held.
            if (sent % 7 == 3) fgfs.send(QStringLiteral("{\"path\":\"/x\",\"value\":5}"));
            ++sent;
            QTest::qWait(50);
            return false;
        },
        3000));
    ::kill(static_cast<pid_t>(program.processId()), SIGINT);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitCode(), 0);
    const QByteArray said = program.readAllStandardError();
    QVERIFY2(said.contains(qPrintable(
                 QStringLiteral("FlightGear at %1/PropertyListener").arg(fgfs.address()))),
             said.constData());

    QFile written(lines);
    QVERIFY(written.open(QIODevice::ReadOnly));
    std::vector<std::string> timed_lines;
    for (const QByteArray& line : written.readAll().split('\n')) {
        if (line.isEmpty()) continue;
        // Drops the first field and its space, as the replay's lines come without it. A line with
        // no space is kept whole, because indexOf then gives -1 and the cut starts at 0.
        timed_lines.push_back(line.mid(line.indexOf(' ') + 1).toStdString());
    }
    session::DiskFiles disk;
    auto script = session::load_script(recording.toStdString(), disk);
    QVERIFY2(script.ok(), script.ok() ? "" : script.error().c_str());
    const session::Replay replay = session::replay_script(std::move(*script));
    QCOMPARE(replay.report.failed, 0);
    // Keeps the comparison from passing on two empty or very short lists.
    QVERIFY(timed_lines.size() >= 10);
    QCOMPARE(replay.lines, timed_lines);
    // 93.5 kt reached the instrument and went out on its lines, in mph.
    const std::uint32_t reading = sensor_reading_for(94, UNIT_KNOTS).reading;
    // Written as the lines write it, in upper-case hexadecimal: 108 would be 6C. The space after
    // it in the pattern makes the whole field match, not just its first digits.
    const auto mph = QString::number(settled_speed(reading, UNIT_MPH), 16).toUpper();
    QVERIFY2(QString::fromStdString(timed_lines.back())
                 .startsWith(QStringLiteral("FF 5 1 80 %1 ").arg(mph)),
             timed_lines.back().c_str());
}

// Returns 0 when every test passed. The tests create widgets and qExec makes no application
// object, so the caller must have one before calling this.
int run_window_links_tests(int argc, char** argv) {
    WindowLinksTest suite;
    return QTest::qExec(&suite, argc, argv);
}

}  // namespace kv20::host::test

#include "window_links_test.moc"
