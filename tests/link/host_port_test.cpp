/*
 * Runs parse_host_port over two tables, one of arguments that must parse and one of arguments that
 * must fail. A good row fixes the host, the port and an empty error; a bad row fixes ok as false
 * and the exact error text, so rewording a message in the parser means changing its row here. What
 * host and port hold after a failed parse is not checked.
 */
#include "link/host_port.h"

#include <gtest/gtest.h>

namespace kv20::link {
namespace {

TEST(HostPort, GoodArguments) {
    struct Case {
        const char* argument;
        const char* host;
        std::uint16_t port;
    };
    // A bare port gets the loopback address, localhost comes back as a numeric address, and an
    // IPv6 host loses its brackets: "[::1]:5500" gives "::1" and 5500. The ports 1 and 65535 are
    // the two ends of the accepted range.
    const Case cases[] = {
        {"5500", "127.0.0.1", 5500},
        {"1", "127.0.0.1", 1},
        {"65535", "127.0.0.1", 65535},
        {"127.0.0.1:5501", "127.0.0.1", 5501},
        {"0.0.0.0:49001", "0.0.0.0", 49001},
        {"192.168.1.20:80", "192.168.1.20", 80},
        {"localhost:7000", "127.0.0.1", 7000},
        {"[::1]:5500", "::1", 5500},
        {"[::]:5500", "::", 5500},
    };
    for (const Case& c : cases) {
        const HostPort hp = parse_host_port(c.argument);
        EXPECT_TRUE(hp.ok) << c.argument << ": " << hp.error;
        EXPECT_EQ(hp.host, c.host) << c.argument;
        EXPECT_EQ(hp.port, c.port) << c.argument;
        EXPECT_TRUE(hp.error.empty()) << c.argument;
    }
}

TEST(HostPort, BadArgumentsNameWhatIsWrong) {
    struct Case {
        const char* argument;
        const char* error;
    };
    // 0 and 65536 lie just outside the range, and the twenty-digit number exceeds even 64 bits, so
    // it must not wrap round to a valid port. "+5" and " 5500" are here because strtol and its
    // like would accept them.
    const Case cases[] = {
        {"", "no port given (expected [HOST:]PORT)"},
        {"0", "\"0\" is not a port number from 1 to 65535"},
        {"65536", "\"65536\" is not a port number from 1 to 65535"},
        {"99999999999999999999", "\"99999999999999999999\" is not a port number from 1 to 65535"},
        {"-5", "\"-5\" is not a port number from 1 to 65535"},
        {"+5", "\"+5\" is not a port number from 1 to 65535"},
        {" 5500", "\" 5500\" is not a port number from 1 to 65535"},
        {"55x", "\"55x\" is not a port number from 1 to 65535"},
        {"http", "\"http\" is not a port number from 1 to 65535"},
        {"127.0.0.1:", "no port after ':' in \"127.0.0.1:\""},
        {":5500", "no host before ':' in \":5500\""},
        {"example.org:5500",
         "\"example.org\" is not an IP address (for example 127.0.0.1, 0.0.0.0 or [::1])"},
        {"300.1.1.1:5500",
         "\"300.1.1.1\" is not an IP address (for example 127.0.0.1, 0.0.0.0 or [::1])"},
        {"::1:5500", "\"::1:5500\": write an IPv6 address in brackets, as [::1]:PORT"},
        {"[::1:5500", "\"[::1:5500\" has no ']' after the IPv6 address"},
        {"[::1]5500", "\"[::1]5500\" has no \":PORT\" after the IPv6 address"},
        {"[1.2.3.4]:5500", "\"1.2.3.4\" is not an IPv6 address"},
        {"[::1]:0", "\"0\" is not a port number from 1 to 65535"},
    };
    for (const Case& c : cases) {
        const HostPort hp = parse_host_port(c.argument);
        EXPECT_FALSE(hp.ok) << c.argument;
        EXPECT_EQ(hp.error, c.error) << c.argument;
    }
}

}  // namespace
}  // namespace kv20::link
