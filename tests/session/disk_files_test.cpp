// The run's files on the disk: a text written as it goes keeps only whole lines, whatever cuts it.
#include "session/disk_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "session_files.h"

namespace kv20::session {
namespace {

using test_files::TempFolder;

// The limit on a file's size stands in for a full disk: the write that reaches it is cut short
// there, the next fails (EFBIG). In a child, so the limit binds no one else.
constexpr rlim_t DISK_BYTES = 100;

// Exit 0: a write failed as a full disk makes it; 1: another error; 2: no write failed.
int write_until_full(const std::string& path, const std::vector<std::string>& pieces) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit cap{DISK_BYTES, DISK_BYTES};
    if (setrlimit(RLIMIT_FSIZE, &cap) != 0) return 3;
    DiskFiles disk;
    auto text = disk.open_text(path);
    if (!text) return 4;
    for (const std::string& piece : pieces) {
        const Status written = (*text)->write(piece);
        if (!written) return written.error() == std::strerror(EFBIG) ? 0 : 1;
    }
    return 2;
}

TEST(DiskFiles, ATextCutByAFullDiskEndsWithItsLastWholeLine) {
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += std::to_string(i) + ".1 sensor " + std::to_string(i) + "\n";
    const struct {
        const char* name;
        std::vector<std::string> pieces;
    } cases[] = {
        // A recording: a line a write.
        {"line by line",
         [&] {
             std::vector<std::string> v;
             for (std::size_t at = 0; at < lines.size();) {
                 const std::size_t end = lines.find('\n', at) + 1;
                 v.push_back(lines.substr(at, end - at));
                 at = end;
             }
             return v;
         }()},
        // The inputs given before a recording, copied in pieces that cut lines anywhere.
        {"in pieces of 7 bytes",
         [&] {
             std::vector<std::string> v;
             for (std::size_t at = 0; at < lines.size(); at += 7) v.push_back(lines.substr(at, 7));
             return v;
         }()},
        {"all at once", {lines}},
    };
    // As much as the disk held, back to the end of the last line that fitted whole.
    const std::string kept = lines.substr(0, lines.rfind('\n', DISK_BYTES - 1) + 1);
    ASSERT_NE(kept.size(), DISK_BYTES) << "the fixture must cut a line";
    for (const auto& c : cases) {
        TempFolder dir;
        const std::string path = dir.path("r.kv20");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(write_until_full(path, c.pieces));
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << c.name << ": ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.name;
        EXPECT_EQ(dir.read("r.kv20"), kept) << c.name;
    }
}

}  // namespace
}  // namespace kv20::session
