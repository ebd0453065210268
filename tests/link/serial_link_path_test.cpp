/*
 * Fills a temporary folder with the kinds of things a serial link path can meet, then checks the
 * verdict and exact reason check_serial_link_path gives for each. A free name may be created, and
 * a link to a pseudo-terminal that is gone, or that is newer than the link, may be replaced; the
 * other cases are refused. The master of the live terminal stays open until the table has run,
 * because closing it would remove the terminal and turn the live link into a stale one.
 */
#include "link/serial_link_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <string>

namespace kv20::link {
namespace {

// A terminal number that no terminal of this machine has while the test runs.
std::string unused_pts() {
    // The kernel hands out low terminal numbers first, so one from 9000 up is unlikely to be taken
    // while the test runs.
    for (int n = 9000; n < 100000; ++n) {
        const std::string name = "/dev/pts/" + std::to_string(n);
        if (access(name.c_str(), F_OK) != 0) return name;
    }
    return "/dev/pts/999999";
}

// Opens a new pseudo-terminal and returns the path of its terminal side. The caller owns master
// and has to close it; the terminal exists only as long as master is open.
std::string open_pts(int& master) {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master);
    unlockpt(master);
    return ptsname(master);
}

TEST(SerialLinkPath, WhatMayBeReplacedAndWhatIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string base = dir.path().toStdString() + "/";
    int master = -1;
    const std::string live_pts = open_pts(master);

    // close(-1) fails, so this one check also covers a failed open.
    ASSERT_EQ(close(open((base + "file").c_str(), O_CREAT | O_WRONLY, 0600)), 0);
    ASSERT_EQ(mkdir((base + "folder").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((base + "pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink(unused_pts().c_str(), (base + "stale").c_str()), 0);
    ASSERT_EQ(symlink(live_pts.c_str(), (base + "live").c_str()), 0);
    // A link older than the terminal it names: a killed run's link whose number went to another.
    ASSERT_EQ(symlink(live_pts.c_str(), (base + "reused").c_str()), 0);
    const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
    // AT_SYMLINK_NOFOLLOW sets the time of the link itself. Without it the terminal's own times
    // would change and the link would stay newer than its target, just like "live".
    ASSERT_EQ(utimensat(AT_FDCWD, (base + "reused").c_str(), long_ago, AT_SYMLINK_NOFOLLOW), 0);
    ASSERT_EQ(symlink("/dev/null", (base + "null").c_str()), 0);
    ASSERT_EQ(symlink((base + "file").c_str(), (base + "to-file").c_str()), 0);
    ASSERT_EQ(symlink((base + "gone").c_str(), (base + "dangling").c_str()), 0);
    // This target lies in /dev/pts but is not a numbered terminal, so a test of the folder alone
    // would not be enough to tell them apart.
    ASSERT_EQ(symlink("/dev/pts/ptmx", (base + "to-ptmx").c_str()), 0);

    struct Case {
        std::string path;
        LinkPathVerdict verdict;
        std::string reason;
    };
    // "stale" and "dangling" both name something that does not exist, yet only "stale" may be
    // replaced: a missing target counts only when it is a pseudo-terminal's path. "live" and
    // "reused" name the same open terminal and differ only in the age of the link.
    const Case cases[] = {
        {base + "absent", LinkPathVerdict::create, ""},
        {base + "stale", LinkPathVerdict::replace, ""},
        {base + "reused", LinkPathVerdict::replace, ""},
        {base + "file", LinkPathVerdict::refuse, "\"" + base + "file\" is a file, not a link"},
        {base + "folder", LinkPathVerdict::refuse,
         "\"" + base + "folder\" is a folder, not a link"},
        {base + "pipe", LinkPathVerdict::refuse,
         "\"" + base + "pipe\" is a socket or a pipe, not a link"},
        {"/dev/null", LinkPathVerdict::refuse, "\"/dev/null\" is a device, not a link"},
        {base + "live", LinkPathVerdict::refuse,
         "\"" + base + "live\" is a link to \"" + live_pts +
             "\", a terminal that is still open (another simulator running?)"},
        {base + "null", LinkPathVerdict::refuse,
         "\"" + base +
             "null\" is a link to \"/dev/null\", not to a pseudo-terminal; remove it or choose "
             "another path"},
        {base + "to-file", LinkPathVerdict::refuse,
         "\"" + base + "to-file\" is a link to \"" + base +
             "file\", not to a pseudo-terminal; remove it or choose another path"},
        {base + "dangling", LinkPathVerdict::refuse,
         "\"" + base + "dangling\" is a link to \"" + base +
             "gone\", not to a pseudo-terminal; remove it or choose another path"},
        {base + "to-ptmx", LinkPathVerdict::refuse,
         "\"" + base +
             "to-ptmx\" is a link to \"/dev/pts/ptmx\", not to a pseudo-terminal; remove it or "
             "choose another path"},
        {"", LinkPathVerdict::refuse, "no path given for the serial port"},
    };
    for (const Case& c : cases) {
        const LinkPathCheck check = check_serial_link_path(c.path);
        EXPECT_EQ(check.verdict, c.verdict) << c.path;
        EXPECT_EQ(check.reason, c.reason) << c.path;
    }
    close(master);
}

}  // namespace
}  // namespace kv20::link
