/*
 * Checks the parser that turns one airspeed datagram into knots or into the reason it was turned
 * down. Tables pair raw text with the expected value or fault, and a last test pins the length
 * limit to the exact byte.
 */
#include "link/airspeed_datagram.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace kv20::link {
namespace {

using namespace std::string_literals;

TEST(AirspeedDatagram, ValuesAsFlightGearPrintsThem) {
    struct Case {
        std::string datagram;
        double knots;
    };
    // The accepted range includes both ends, 0 and 1000. A negative zero passes as zero, and
    // 1e-400, too small for a double, also becomes zero and is no fault.
    const Case cases[] = {
        {"0.000000\n", 0.0},     {"-0.000000\n", 0.0},      {"93.512466\n", 93.512466},
        {"120.000000\n", 120.0}, {"1000.000000\n", 1000.0}, {"87.5", 87.5},
        {"87.5\r\n", 87.5},      {"  42.25\t\n", 42.25},    {"+12\n", 12.0},
        {"1.5e2\n", 150.0},      {"1e-400\n", 0.0},         {".5\n", 0.5},
    };
    for (const Case& c : cases) {
        const AirspeedDatagram d = parse_airspeed_datagram(c.datagram);
        EXPECT_EQ(d.fault, DatagramFault::none) << c.datagram;
        EXPECT_DOUBLE_EQ(d.knots, c.knots) << c.datagram;
    }
}

TEST(AirspeedDatagram, BadDatagramsSayWhy) {
    struct Case {
        std::string datagram;
        DatagramFault fault;
    };
    // The order of the checks shows in these cases. Length counts before blanks are trimmed, so a
    // lone 1 padded to 257 bytes is too long. Only one line end is taken off, so a second one
    // makes the text not a number. Numbers beyond a double are still judged by sign and size:
    // -1e400 is negative and 1e400 is too large, neither is "not finite". The s suffix keeps the
    // zero byte in the string, which a plain literal would lose.
    const Case cases[] = {
        {"", DatagramFault::empty},
        {"\n", DatagramFault::empty},
        {"  \r\n", DatagramFault::empty},
        {std::string(257, '1'), DatagramFault::too_long},
        {"1" + std::string(255, ' ') + "\n", DatagramFault::too_long},
        {"abc\n", DatagramFault::not_a_number},
        {"12abc\n", DatagramFault::not_a_number},
        {"12 13\n", DatagramFault::not_a_number},
        {"12\n13\n", DatagramFault::not_a_number},
        {"12\n\n", DatagramFault::not_a_number},
        {"0x1A\n", DatagramFault::not_a_number},
        {"12,5\n", DatagramFault::not_a_number},
        {"--5\n", DatagramFault::not_a_number},
        {"+-5\n", DatagramFault::not_a_number},
        {"-\n", DatagramFault::not_a_number},
        {"- 5\n", DatagramFault::not_a_number},
        {"5\0"s, DatagramFault::not_a_number},
        {"\xff\xfe\n", DatagramFault::not_a_number},
        {"nan\n", DatagramFault::not_finite},
        {"-nan\n", DatagramFault::not_finite},
        {"NaN\n", DatagramFault::not_finite},
        {"inf\n", DatagramFault::not_finite},
        {"-inf\n", DatagramFault::not_finite},
        {"infinity\n", DatagramFault::not_finite},
        {"-0.5\n", DatagramFault::negative},
        {"-120.000000\n", DatagramFault::negative},
        {"-1e400\n", DatagramFault::negative},
        {"1000.000001\n", DatagramFault::too_large},
        {"1e6\n", DatagramFault::too_large},
        {"1e400\n", DatagramFault::too_large},
    };
    for (const Case& c : cases) {
        const AirspeedDatagram d = parse_airspeed_datagram(c.datagram);
        EXPECT_EQ(d.fault, c.fault)
            << '"' << c.datagram << "\" gave " << session::live_fault_text(d.fault);
    }
}

TEST(AirspeedDatagram, TheLongestAcceptedDatagramIsTheLimit) {
    // The three bytes of "42\n" fill the padding up to exactly the limit; one more leading blank
    // tips the same number over it.
    const std::string padded = std::string(DATAGRAM_MAX_BYTES - 3, ' ') + "42\n";
    ASSERT_EQ(padded.size(), DATAGRAM_MAX_BYTES);
    EXPECT_EQ(parse_airspeed_datagram(padded).fault, DatagramFault::none);
    EXPECT_EQ(parse_airspeed_datagram(" " + padded).fault, DatagramFault::too_long);
}

}  // namespace
}  // namespace kv20::link
