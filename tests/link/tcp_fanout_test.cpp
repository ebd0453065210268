#include "link/tcp_fanout.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>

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
    QString error;
    auto tcp = TcpFanout::listen(QStringLiteral("127.0.0.1"), 0, &error);
    EXPECT_TRUE(tcp) << error.toStdString();
    return tcp;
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
    QString error;
    EXPECT_FALSE(TcpFanout::listen(QStringLiteral("127.0.0.1"), other.port(), &error));
    EXPECT_EQ(error, QStringLiteral("127.0.0.1:%1 is already in use").arg(other.port()));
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

}  // namespace
}  // namespace kv20::link
