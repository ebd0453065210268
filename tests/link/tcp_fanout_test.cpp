#include "link/tcp_fanout.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cerrno>
#include <string>

#include "link_test_support.h"

namespace kv20::link {
namespace {

using test::Record;
using test::record_for;
using test::wait_until;

// A program that connects to the simulator's TCP port, as a data logger would.
class TcpClient {
  public:
    explicit TcpClient(quint16 port, int receive_buffer = 0) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receive_buffer > 0) {
            setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~TcpClient() { close(); }
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    bool connected() const { return connected_; }
    int fd() const { return fd_; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // Takes whatever has arrived without waiting. False once the server has closed the connection.
    bool take() {
        for (;;) {
            std::uint8_t buffer[65536];
            const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                got.insert(got.end(), buffer, buffer + n);
                continue;
            }
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }

    std::vector<std::uint8_t> got;

  private:
    int fd_ = -1;
    bool connected_ = false;
};

std::vector<std::uint8_t> bytes_of(const std::vector<Record>& records) {
    std::vector<std::uint8_t> bytes;
    for (const Record& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
    return bytes;
}

std::unique_ptr<TcpFanout> listening() {
    auto tcp = TcpFanout::listen(QStringLiteral("127.0.0.1"), 0);
    EXPECT_TRUE(tcp) << tcp.error();
    return tcp ? std::move(*tcp) : nullptr;
}

TEST(TcpFanout, EveryClientGetsEveryRecordFromItsConnectionOn) {
    auto tcp = listening();
    ASSERT_TRUE(tcp);
    TcpClient early(tcp->port());
    ASSERT_TRUE(early.connected());
    ASSERT_TRUE(wait_until([&] { return tcp->client_count() == 1; }));
    std::vector<Record> first = {record_for(17), record_for(19), record_for(255)};
    for (const Record& r : first) tcp->send(r.data());

    TcpClient late(tcp->port());
    ASSERT_TRUE(wait_until([&] { return tcp->client_count() == 2; }));
    std::vector<Record> second;
    for (std::uint32_t mph = 16; mph <= 250; ++mph) second.push_back(record_for(mph));
    for (const Record& r : second) tcp->send(r.data());

    std::vector<Record> all = first;
    all.insert(all.end(), second.begin(), second.end());
    ASSERT_TRUE(wait_until([&] {
        early.take();
        late.take();
        return early.got.size() >= all.size() * 7 && late.got.size() >= second.size() * 7;
    }));
    EXPECT_EQ(early.got, bytes_of(all));
    EXPECT_EQ(late.got, bytes_of(second));
}

TEST(TcpFanout, AStalledClientIsCutOffAndNeverHoldsUpTheOther) {
    auto tcp = listening();
    ASSERT_TRUE(tcp);
    TcpClient stalled(tcp->port(), 4096);
    TcpClient reading(tcp->port());
    ASSERT_TRUE(wait_until([&] { return tcp->client_count() == 2; }));

    // Enough to fill every buffer between the simulator and the stalled client many times over.
    constexpr int records = 300'000;
    std::vector<Record> sent;
    sent.reserve(records);
    for (int i = 0; i < records; ++i) {
        sent.push_back(record_for(16 + static_cast<std::uint32_t>(i % 235)));
        tcp->send(sent.back().data());
        if (i % 64 == 0) {
            QCoreApplication::processEvents();
            reading.take();
        }
    }
    ASSERT_TRUE(wait_until([&] {
        reading.take();
        return reading.got.size() >= sent.size() * 7;
    }));
    EXPECT_EQ(reading.got, bytes_of(sent));
    EXPECT_EQ(tcp->clients_dropped(), 1u);
    EXPECT_EQ(tcp->client_count(), 1);

    // The stalled client finds whole records up to the cut, then the end of the connection.
    ASSERT_TRUE(wait_until([&] { return !stalled.take(); }));
    EXPECT_EQ(stalled.got.size() % 7, 0u);
    EXPECT_LT(stalled.got.size(), sent.size() * 7);
    EXPECT_TRUE(std::equal(stalled.got.begin(), stalled.got.end(), bytes_of(sent).begin()));
}

TEST(TcpFanout, APortInUseIsAClearError) {
    test::TcpListener other;
    ASSERT_TRUE(other.listening());
    const auto tcp = TcpFanout::listen(QStringLiteral("127.0.0.1"), other.port());
    ASSERT_FALSE(tcp);
    EXPECT_EQ(tcp.error(), "127.0.0.1:" + std::to_string(other.port()) + " is already in use");
}

TEST(TcpFanout, AThousandClientsComingAndGoingLeaveNoDescriptorBehind) {
    auto tcp = listening();
    ASSERT_TRUE(tcp);
    const int before = test::open_descriptors();
    for (int i = 0; i < 1000; ++i) {
        TcpClient client(tcp->port());
        ASSERT_TRUE(client.connected()) << "client " << i;
        ASSERT_TRUE(wait_until([&] { return tcp->client_count() == 1; })) << "client " << i;
        const Record r = record_for(16 + static_cast<std::uint32_t>(i % 200));
        tcp->send(r.data());
        ASSERT_TRUE(wait_until([&] {
            client.take();
            return client.got.size() >= 7;
        })) << "client "
            << i;
        EXPECT_EQ(client.got, bytes_of({r}));
        client.close();
        ASSERT_TRUE(wait_until([&] { return tcp->client_count() == 0; })) << "client " << i;
    }
    EXPECT_EQ(test::open_descriptors(), before);
}

// A client that never reads, at the pace the instrument makes records: what the system holds
// for it counts, so it is cut off after its own small receive buffer and 4 KiB more, not after
// the megabytes the system would take on its behalf.
TEST(TcpFanout, AClientThatNeverReadsIsCutOffOnceMoreThanFourKibWaitOnOurSide) {
    auto tcp = listening();
    ASSERT_TRUE(tcp);
    TcpClient stalled(tcp->port(), 4096);
    ASSERT_TRUE(wait_until([&] { return tcp->client_count() == 1; }));
    int receive_buffer = 0;
    socklen_t length = sizeof receive_buffer;
    ASSERT_EQ(getsockopt(stalled.fd(), SOL_SOCKET, SO_RCVBUF, &receive_buffer, &length), 0);
    std::vector<Record> sent;
    // Far more than any buffer of the system would take.
    while (tcp->client_count() == 1 && sent.size() < 1'000'000) {
        sent.push_back(record_for(16 + static_cast<std::uint32_t>(sent.size() % 235)));
        tcp->send(sent.back().data());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(tcp->clients_dropped(), 1u);
    const std::size_t held = sent.size() * 7;
    EXPECT_LE(held, static_cast<std::size_t>(receive_buffer) + TcpFanout::MAX_BACKLOG + 7)
        << "cut after " << sent.size() << " records with a receive buffer of " << receive_buffer;
    // What it finds when it reads at last: whole records from the first, then the end.
    ASSERT_TRUE(wait_until([&] { return !stalled.take(); }));
    EXPECT_EQ(stalled.got.size() % 7, 0u);
    EXPECT_TRUE(std::equal(stalled.got.begin(), stalled.got.end(), bytes_of(sent).begin()));
}

// Counts the wake-ups a socket notifier gives the program.
class SocketWakeUps : public QObject {
  public:
    SocketWakeUps() { QCoreApplication::instance()->installEventFilter(this); }
    ~SocketWakeUps() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::SockAct) ++count;
        return false;
    }
    int count = 0;
};

void run_events_for(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// In a child process, whose lowered limit on open files no other test sees: the clients wait
// in the listening socket's queue while the program has no descriptor for them. Returns what
// went wrong, empty when all held.
std::string pause_at_the_open_files_limit() {
    auto tcp = listening();
    if (!tcp) return "cannot listen";
    std::vector<std::unique_ptr<TcpClient>> clients;
    for (int i = 0; i < 6; ++i) {
        clients.push_back(std::make_unique<TcpClient>(tcp->port()));
        if (!clients.back()->connected()) return "a client cannot connect";
    }
    // Room for exactly two more descriptors: the two lowest free numbers are all below the limit.
    const int first = dup(0);
    const int second = dup(0);
    close(first);
    close(second);
    const rlimit limit{static_cast<rlim_t>(second + 1), static_cast<rlim_t>(second + 1)};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return "cannot lower the limit";
    std::vector<std::pair<bool, QString>> told;
    QObject::connect(
        tcp.get(), &TcpFanout::accepting_changed,
        [&](bool accepting, const QString& why) { told.emplace_back(accepting, why); });
    if (!wait_until([&] { return tcp->client_count() == 2; })) {
        return "took " + std::to_string(tcp->client_count()) + " clients, not 2";
    }
    SocketWakeUps wake_ups;
    run_events_for(1500);
    // The retry once a second may wake it; a notifier left on would wake it thousands of times.
    if (wake_ups.count > 10) {
        return "woken " + std::to_string(wake_ups.count) +
               " times in 1.5 s while it could not "
               "accept";
    }
    if (tcp->accepting() || tcp->client_count() != 2) return "did not stop accepting at 2 clients";
    if (told.size() != 1 || told[0].first ||
        !told[0].second.contains(QStringLiteral("Too many open files"))) {
        return "not told once that accepting paused: " + std::to_string(told.size());
    }
    // Clients give up: descriptors come free, and the ones still waiting are taken.
    clients.erase(clients.begin(), clients.begin() + 3);
    if (!wait_until([&] { return tcp->accepting() && tcp->client_count() == 3; })) {
        return "not resumed: " + std::to_string(tcp->client_count()) + " clients";
    }
    if (told.size() != 2 || !told[1].first) return "not told that accepting resumed";
    return {};
}

TEST(TcpFanout, AtTheOpenFilesLimitAcceptingPausesInsteadOfSpinningAndResumes) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' own checks open files too; at the limit they report objects they could not
    // look at as broken.
    GTEST_SKIP() << "the sanitizers need descriptors of their own at the open-files limit";
#endif
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        const std::string failure = pause_at_the_open_files_limit();
        const ssize_t written = write(report[1], failure.data(), failure.size());
        _exit(written == static_cast<ssize_t>(failure.size()) ? 0 : 3);
    }
    close(report[1]);
    std::string failure;
    pollfd waiting{report[0], POLLIN, 0};
    for (;;) {
        ASSERT_GT(poll(&waiting, 1, 60'000), 0) << "the child did not finish";
        char buffer[512];
        const ssize_t n = read(report[0], buffer, sizeof buffer);
        if (n <= 0) break;
        failure.append(buffer, static_cast<std::size_t>(n));
    }
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace kv20::link
