/*
 * Drives SerialPort over real pseudo-terminals. The fixture tests send records into the port and
 * read them back through its link, as another program would; the later tests look at how the link
 * is made, refused, removed and taken over, partly with a helper process that holds a port. Port
 * and reader share one thread, so the port learns that a reader has come or gone only during a
 * send or while the event loop runs. Many tests depend on which of the two happens first.
 */
#include "link/serial_port.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "link_test_support.h"

namespace kv20::link {
namespace {

using test::PortReader;
using test::Record;
using test::record_for;
using test::wait_until;

std::vector<std::uint8_t> joined(std::initializer_list<Record> records) {
    std::vector<std::uint8_t> bytes;
    for (const Record& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
    return bytes;
}

std::string link_target(const std::string& path) {
    char target[512];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    // readlink adds no terminating zero, so the length has to come from its result. A missing
    // path, or one that is not a link, gives an empty string.
    return n < 0 ? std::string() : std::string(target, static_cast<std::size_t>(n));
}

bool exists(const std::string& path) {
    struct stat info {};
    // lstat looks at the link itself, so a link whose terminal is gone still counts as existing.
    // stat would follow it and report nothing there.
    return lstat(path.c_str(), &info) == 0;
}

class SerialPortTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.path().toStdString() + "/kv20-serial";
        auto port = SerialPort::open(QString::fromStdString(path_));
        ASSERT_TRUE(port) << port.error();
        port_ = std::move(*port);
    }

    // The port receives a bare pointer without a length; the Record type is what guarantees the 7
    // bytes behind it.
    void send(const Record& r) { port_->send(r.data()); }

    // Members are destroyed in reverse order, so the port goes first and can remove its link while
    // the folder still exists.
    QTemporaryDir dir_;
    std::string path_;
    std::unique_ptr<SerialPort> port_;
};

TEST_F(SerialPortTest, TheLinkLeadsToARawTerminal) {
    EXPECT_EQ(link_target(path_), port_->device().toStdString());
    EXPECT_EQ(port_->device().left(9), QStringLiteral("/dev/pts/"));
    PortReader reader(path_);
    ASSERT_TRUE(reader.is_open());
    EXPECT_TRUE(isatty(reader.fd()));
    termios t{};
    ASSERT_EQ(tcgetattr(reader.fd(), &t), 0);
    // Any of these modes would disturb binary records: ICANON would hold bytes back until a line
    // end, ICRNL would turn 13 into 10, and ISTRIP would cut the leading 0xFF to 0x7F.
    EXPECT_EQ(t.c_lflag & (ECHO | ECHONL | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & PARENB, 0u);
}

TEST_F(SerialPortTest, AReaderGetsTheExactRecordsWithControlBytesUnchanged) {
    PortReader reader(path_);
    ASSERT_TRUE(reader.is_open());
    // 17 and 19 mph are XON and XOFF, 255 is 0xFF; 10 and 13 would be line ends to a cooked
    // terminal, 3 and 4 its interrupt and end of file, 127 its erase.
    const std::uint32_t speeds[] = {0, 16, 17, 19, 100, 250, 255, 10, 13, 3, 4, 127, 128, 0x1311};
    std::vector<std::uint8_t> expected;
    for (const std::uint32_t mph : speeds) {
        const Record r = record_for(mph);
        send(r);
        expected.insert(expected.end(), r.begin(), r.end());
    }
    EXPECT_EQ(reader.read_bytes(expected.size()), expected);
    // Silence after the expected bytes shows that nothing was added, such as an extra carriage
    // return.
    EXPECT_TRUE(reader.read_all().empty());
    // The expected bytes above come from telemetry_build too, so a change of format would alter
    // both sides alike. These literal records pin the format itself.
    EXPECT_EQ(record_for(17), (Record{0xFF, 0x05, 0x01, 0x80, 0x11, 0x00, 0x11}));
    EXPECT_EQ(record_for(19), (Record{0xFF, 0x05, 0x01, 0x80, 0x13, 0x00, 0x13}));
    EXPECT_EQ(record_for(255), (Record{0xFF, 0x05, 0x01, 0x80, 0xFF, 0x00, 0xFF}));
    EXPECT_EQ(port_->records_sent(), std::size(speeds));
    EXPECT_EQ(port_->records_dropped(), 0u);
}

TEST_F(SerialPortTest, RecordsBuiltWhileNobodyReadsAreDropped) {
    for (std::uint32_t mph = 16; mph < 16 + 30; ++mph) send(record_for(mph));
    EXPECT_EQ(port_->records_dropped(), 30u);
    EXPECT_FALSE(port_->reader_present());

    PortReader reader(path_);
    ASSERT_TRUE(reader.is_open());
    // No event loop has run since the reader opened the link, so send itself has to notice the
    // reader; otherwise record 100 would be dropped like the 30 before it.
    send(record_for(100));
    send(record_for(101));
    send(record_for(102));
    EXPECT_EQ(reader.read_bytes(21), joined({record_for(100), record_for(101), record_for(102)}));
    EXPECT_TRUE(reader.read_all().empty());
    EXPECT_TRUE(port_->reader_present());
}

TEST_F(SerialPortTest, WhatAReaderLeftUnreadNeverReachesTheNextReader) {
    // The reader's close is seen either when the event loop runs or at the next record.
    for (const bool loop_runs : {true, false}) {
        SCOPED_TRACE(loop_runs ? "event loop runs after the close" : "no event loop in between");
        // On the second pass the reader called "second" has just been closed, and the port may not
        // have seen that yet.
        ASSERT_TRUE(wait_until([&] { return !port_->reader_present(); }));
        {
            PortReader first(path_);
            // The spy is set up before the port has noticed the open reader, so the first send
            // below reports the arrival and is the one change counted.
            QSignalSpy changes(port_.get(), &SerialPort::reader_changed);
            for (std::uint32_t mph = 200; mph < 205; ++mph) send(record_for(mph));
            // Five records make 35 bytes; taking 7 leaves 201 to 204, 28 bytes, in the terminal.
            // These must be discarded once the reader closes.
            EXPECT_EQ(first.read_bytes(7), joined({record_for(200)}));
            ASSERT_EQ(changes.count(), 1);
            EXPECT_TRUE(changes.at(0).at(0).toBool());
            first.close();
            if (loop_runs) {
                EXPECT_TRUE(wait_until([&] { return changes.count() == 2; }));
                EXPECT_FALSE(port_->reader_present());
            }
        }
        // On the pass without the event loop, the first of these sends has to discover the close.
        // If it did not, these records would join the leftovers and reach the second reader.
        for (std::uint32_t mph = 16; mph < 16 + 30; ++mph) send(record_for(mph));
        EXPECT_FALSE(port_->reader_present());
        PortReader second(path_);
        send(record_for(77));
        send(record_for(78));
        EXPECT_EQ(second.read_bytes(14), joined({record_for(77), record_for(78)}));
        EXPECT_TRUE(second.read_all().empty());
    }
}

TEST_F(SerialPortTest, AReaderThatStopsReadingNeitherBlocksNorGrowsMemory) {
    PortReader reader(path_);
    ASSERT_TRUE(reader.is_open());
    // Far more than the terminal holds (a few tens of KiB): each send returns at once, since a
    // blocking write would hang this test.
    const long before_kib = test::resident_kib();
    constexpr int records = 200'000;
    for (int i = 0; i < records; ++i) {
        // i % 235 keeps the speeds between 16 and 250, so each fits in the single byte from which
        // the check further down recovers it.
        send(record_for(16 + static_cast<std::uint32_t>(i % 235)));
        // At most the tail of one partly written record may wait: if the terminal took 3 of 7
        // bytes, 4 are left. A count of 7 would mean that a whole record had been queued.
        ASSERT_LE(port_->bytes_waiting(), 6u);
    }
    const long after_kib = test::resident_kib();
    // 200,000 records of 7 bytes are about 1367 KiB, so a port that stored them for the reader
    // would go well past this limit.
    EXPECT_LT(after_kib - before_kib, 512) << "resident memory grew by " << after_kib - before_kib
                                           << " KiB over " << records << " records";
    EXPECT_GT(port_->records_dropped(), static_cast<std::uint64_t>(records) / 2);
    // Each record is counted exactly once, as sent or as dropped.
    EXPECT_EQ(port_->records_sent() + port_->records_dropped(),
              static_cast<std::uint64_t>(records));

    // The reader comes back: what it finds is whole records. They need not follow one another:
    // while the kernel moves bytes along inside the terminal, a full buffer can take a later
    // record after dropping some, as a real line would.
    const std::vector<std::uint8_t> held = reader.read_all(300);
    EXPECT_LT(held.size(), 128u * 1024) << "the terminal kept more than a small backlog";
    EXPECT_EQ(held.size() % 7, 0u);
    EXPECT_EQ(port_->bytes_waiting(), 0u);
    EXPECT_EQ(held.size() / 7, port_->records_sent());
    for (std::size_t at = 0; at + 7 <= held.size(); at += 7) {
        // Byte 4 holds the speed: FF 05 01 80 11 00 11 gives 17. Rebuilding the record from it and
        // comparing all 7 bytes reveals a record that was torn or mixed with another, without
        // knowing which ones were dropped.
        const std::uint32_t mph = held[at + 4];
        ASSERT_EQ(Record({held[at], held[at + 1], held[at + 2], held[at + 3], held[at + 4],
                          held[at + 5], held[at + 6]}),
                  record_for(mph))
            << "at byte " << at;
    }
    // And from now on it gets every record again.
    send(record_for(99));
    EXPECT_EQ(reader.read_bytes(7), joined({record_for(99)}));
}

TEST_F(SerialPortTest, AThousandReadersComingAndGoingLeaveNoDescriptorBehind) {
    // Counted after SetUp, so the descriptors of the open port belong to the baseline.
    const int before = test::open_descriptors();
    for (int i = 0; i < 1000; ++i) {
        PortReader reader(path_);
        ASSERT_TRUE(reader.is_open()) << "reader " << i;
        const Record r = record_for(16 + static_cast<std::uint32_t>(i % 200));
        send(r);
        ASSERT_EQ(reader.read_bytes(7), joined({r})) << "reader " << i;
        reader.close();
        // Even rounds let the port see the reader leave; odd rounds open the next reader at once,
        // so the port may meet the close and the new open together.
        if (i % 2 == 0) wait_until([&] { return !port_->reader_present(); }, 1000);
    }
    // The last round, 999, is odd and did not wait, so the port gets its chance to see that close
    // before the descriptors are counted.
    wait_until([&] { return !port_->reader_present(); }, 1000);
    EXPECT_EQ(test::open_descriptors(), before);
    EXPECT_EQ(port_->records_sent(), 1000u);
}

TEST_F(SerialPortTest, WhatAReaderSendsIsSwallowed) {
    PortReader reader(path_);
    send(record_for(50));
    ASSERT_EQ(reader.read_bytes(7), joined({record_for(50)}));
    // Far more than the terminal holds: the reader would stall if nobody took it.
    const std::vector<char> junk(4096, 'x');
    std::size_t written = 0;
    // Each call tries one write of up to 4096 bytes, which fails at once when the terminal is
    // full. Between calls wait_until runs the event loop, where the port takes the bytes away.
    // Reaching 1 MiB needs at least 256 successful writes, hence the longer timeout.
    ASSERT_TRUE(wait_until(
        [&] {
            const ssize_t n = ::write(reader.fd(), junk.data(), junk.size());
            if (n > 0) written += static_cast<std::size_t>(n);
            return written >= 1024 * 1024;
        },
        20000))
        << "the reader's writes stalled after " << written << " bytes";
    // The next record must arrive alone, with none of the junk echoed in front of it.
    send(record_for(51));
    EXPECT_EQ(reader.read_bytes(7), joined({record_for(51)}));
}

TEST(SerialPort, RefusesAPathItMayNotReplaceAndLeavesItAlone) {
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/notes.txt";
    std::ofstream(file) << "keep me\n";
    const std::string folder = dir.path().toStdString();
    struct Case {
        std::string path;
        std::string error;
    };
    // The first two paths are turned down for what is already there. The third names nothing that
    // exists, so it fails only when the link is to be made, and its error carries the system's own
    // message.
    const Case cases[] = {
        {file, "\"" + file + "\" is a file, not a link"},
        {folder, "\"" + folder + "\" is a folder, not a link"},
        {folder + "/missing/kv20",
         "cannot create the link \"" + folder + "/missing/kv20\": No such file or directory"},
    };
    const int before = test::open_descriptors();
    for (const Case& c : cases) {
        const auto port = SerialPort::open(QString::fromStdString(c.path));
        ASSERT_FALSE(port) << c.path;
        EXPECT_EQ(port.error(), c.error);
    }
    // A failed open must give back each descriptor it took on the way.
    EXPECT_EQ(test::open_descriptors(), before);
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "keep me");
}

TEST(SerialPort, TheLinkIsRemovedWithThePortButOnlyIfItIsStillOurs) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/kv20-serial";
    auto opened = SerialPort::open(QString::fromStdString(path));
    ASSERT_TRUE(opened);
    // Moving the pointer out makes port the sole owner, so the reset below really destroys the
    // SerialPort.
    auto port = std::move(*opened);
    EXPECT_TRUE(exists(path));
    port.reset();
    EXPECT_FALSE(exists(path));

    opened = SerialPort::open(QString::fromStdString(path));
    ASSERT_TRUE(opened);
    port = std::move(*opened);
    // Puts an ordinary file where the link was while the port is still open. Destroying the port
    // must then leave the path alone, since what is there is no longer its link.
    ASSERT_EQ(unlink(path.c_str()), 0);
    std::ofstream(path) << "someone else's\n";
    port.reset();
    EXPECT_TRUE(exists(path));
}

// A second program holding a port: the link goes when it ends normally, dangles when it is killed
// (and is then taken over by the next run), and is never taken from it while it runs.
class HeldPort {
  public:
    explicit HeldPort(const std::string& path) {
        // start does not wait for the helper to get going, so ready() has to succeed before the
        // link can be examined.
        process_.start(QStringLiteral(KV20_SERIAL_HOLD), {QString::fromStdString(path)});
    }
    bool ready() {
        return process_.waitForReadyRead(10000) && process_.readLine().trimmed() == "ready";
    }
    bool end_normally() {
        // End of input makes the helper leave its event loop and return from main, so its
        // SerialPort is destroyed in the usual way and takes the link with it.
        process_.closeWriteChannel();
        return process_.waitForFinished(10000) && process_.exitStatus() == QProcess::NormalExit &&
               process_.exitCode() == 0;
    }
    bool kill_hard() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        // SIGKILL cannot be caught, so the helper has no chance to remove its link. Waiting for
        // its end ensures that its terminal is closed before the test goes on.
        return process_.waitForFinished(10000);
    }
    QProcess& process() { return process_; }

  private:
    // QProcess kills a process that is still running when it is destroyed, so a failed assertion
    // leaves no helper behind.
    QProcess process_;
};

TEST(SerialPort, TheLinkIsGoneAfterTheProgramEnds) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/kv20-serial";
    HeldPort held(path);
    ASSERT_TRUE(held.ready());
    EXPECT_EQ(link_target(path).substr(0, 9), "/dev/pts/");
    EXPECT_TRUE(held.end_normally());
    EXPECT_FALSE(exists(path));
}

TEST(SerialPort, AKilledProgramsLinkIsTakenOverAndALiveOneIsRefused) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/kv20-serial";
    HeldPort killed(path);
    ASSERT_TRUE(killed.ready());
    const std::string old_device = link_target(path);
    ASSERT_TRUE(killed.kill_hard());
    EXPECT_EQ(link_target(path), old_device) << "the killed program's link stays behind";

    // Starts on the same path without clearing the dead link first. The new terminal may be given
    // the killed one's number, so the test does not demand that the device differ from old_device.
    HeldPort running(path);
    ASSERT_TRUE(running.ready());
    const std::string device = link_target(path);
    EXPECT_EQ(device.substr(0, 9), "/dev/pts/");

    const auto second = SerialPort::open(QString::fromStdString(path));
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "\"" + path + "\" is a link to \"" + device +
                                  "\", a terminal that is still open (another simulator "
                                  "running?)");
    // The refused attempt must not have touched the running helper's link.
    EXPECT_EQ(link_target(path), device);

    // The same refusal seen from a separate program: exit code 2, with the message on standard
    // error. trimmed() removes the newline the helper adds.
    HeldPort refused(path);
    EXPECT_TRUE(refused.process().waitForFinished(10000));
    EXPECT_EQ(refused.process().exitCode(), 2);
    EXPECT_EQ(refused.process().readAllStandardError().trimmed().toStdString(), second.error());
    // The running helper still owns its link after both refusals, so its normal end removes it.
    EXPECT_TRUE(running.end_normally());
    EXPECT_FALSE(exists(path));
}

}  // namespace
}  // namespace kv20::link
