// Reading a whole file: only regular files, never blocking on one, never beyond a limit.
#include "native/whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>

#include "native/headless.h"
#include "session_files.h"

namespace kv20::session {
namespace {

using test_files::TempFolder;

TEST(WholeFile, ARegularFileIsReadUpToItsLimitAndNotBeyond) {
    TempFolder dir;
    const struct {
        std::size_t size;
        std::size_t limit;
        bool read;
    } cases[] = {{0, 100, true},    {99, 100, true},        {100, 100, true},
                 {101, 100, false}, {70'000, 70'000, true}, {70'001, 70'000, false}};
    for (const auto& c : cases) {
        std::string bytes(c.size, 'x');
        for (std::size_t i = 0; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i);
        const std::string path = dir.write("f", bytes);
        const Result<std::string> file = read_whole_file(path, c.limit);
        EXPECT_EQ(file.ok(), c.read) << c.size << " of " << c.limit;
        if (c.read) {
            EXPECT_EQ(*file, bytes) << c.size;
        } else {
            EXPECT_EQ(file.error(),
                      c.limit == 100
                          ? "is larger than 100 bytes, the most read from such a file"
                          : "is larger than 70000 bytes, the most read from such a file");
        }
    }
}

TEST(WholeFile, TheLimitsAreNamedInKibAndMib) {
    TempFolder dir;
    const std::string big = dir.path("big");
    std::ofstream{big}.put('x');
    std::filesystem::resize_file(big, SCENARIO_FILE_MAX_BYTES + 1);  // sparse: nothing written
    EXPECT_EQ(read_whole_file(big, SCENARIO_FILE_MAX_BYTES).error(),
              "is larger than 8 MiB, the most read from such a file");
    EXPECT_EQ(read_whole_file(big, 64 << 10).error(),
              "is larger than 64 KiB, the most read from such a file");
}

// A FIFO nobody writes to: an ordinary open() would wait for a writer for ever.
TEST(WholeFile, AFifoIsRefusedWithoutWaitingForAWriter) {
    TempFolder dir;
    const std::string fifo = dir.path("pipe.scenario");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto reading = std::async(std::launch::async,
                              [&] { return read_whole_file(fifo, SCENARIO_FILE_MAX_BYTES); });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Lets the blocked reader go, so that the test ends and says why.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        FAIL() << "reading a FIFO with no writer blocked";
    }
    const Result<std::string> file = reading.get();
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error(), "is a FIFO, not a regular file");
}

TEST(WholeFile, DevicesFoldersAndAbsentFilesSayWhatTheyAre) {
    TempFolder dir;
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {"/dev/zero", "is a device, not a regular file"},
        {"/dev/null", "is a device, not a regular file"},
        {dir.path(""), "is a folder, not a file"},
        {dir.path("absent"), "no such file"},
    };
    for (const auto& c : cases) {
        const Result<std::string> file = read_whole_file(c.path, SCENARIO_FILE_MAX_BYTES);
        ASSERT_FALSE(file) << c.path;
        EXPECT_EQ(file.error(), c.says) << c.path;
        // Only a file that is not there is told apart: the loader says where it looked.
        EXPECT_EQ(file.missing(), c.says == std::string("no such file")) << c.path;
    }
}

// What a run says for each kind of file it cannot take, naming the file and the line.
TEST(WholeFile, ARunRefusesEveryFileItCannotTakeAndNamesIt) {
    TempFolder dir;
    const std::string fifo = dir.path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir.path("big.scenario");
    {
        std::ofstream(big) << "0 on\n";
        std::filesystem::resize_file(big, SCENARIO_FILE_MAX_BYTES + 1);
    }
    const std::string lesson = dir.write("lesson.scenario", "0 on\n1 expect-lamp dark\n");
    const std::string zero_picture =
        dir.write("zero.scenario", "0 on\n1 expect-screen /dev/zero\n");
    const std::string fifo_picture = dir.write("fifo.scenario", "0 on\n1 expect-screen pipe\n");
    const struct {
        std::string run;
        std::string student;
        std::string says;
    } cases[] = {
        {"/dev/zero", "", "/dev/zero: is a device, not a regular file\n"},
        {fifo, "", fifo + ": is a FIFO, not a regular file\n"},
        // A file is read a line at a time, of any length; a line is bounded.
        {big, "",
         big + ":2: the line is longer than 4096 bytes, the most a line of a scenario holds\n"},
        {lesson, big,
         big + ":2: the line is longer than 4096 bytes, the most a line of a scenario holds\n"},
        {lesson, "/dev/zero", "/dev/zero: is a device, not a regular file\n"},
        {lesson, fifo, fifo + ": is a FIFO, not a regular file\n"},
        {zero_picture, "",
         zero_picture + ":2: picture /dev/zero: is a device, not a regular file\n"},
        {fifo_picture, "", fifo_picture + ":2: picture pipe: is a FIFO, not a regular file\n"},
    };
    for (const auto& c : cases) {
        HeadlessOptions options;
        options.student_paths = {c.student};
        std::ostringstream out, err;
        EXPECT_EQ(run_headless(c.run, options, out, err), EXIT_BAD_FILE) << c.says;
        EXPECT_EQ(err.str(), c.says);
    }
}

// A file of short lines can still need more memory than the run may have: the runner says so
// and exits 2 instead of aborting on an exception nobody caught.
TEST(WholeFile, RunningOutOfMemoryIsAMessageAndExitTwo) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the cap allows";
#endif
    TempFolder dir;
    std::string text;
    // Far more steps than the cap below can hold, however small a step is.
    while (text.size() + 16 < 3 * SCENARIO_FILE_MAX_BYTES) text += "1 key push\n";
    const std::string file = dir.write("long.scenario", text);
    const std::string said = dir.path("said.txt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit cap{96u << 20, 96u << 20};
        setrlimit(RLIMIT_AS, &cap);
        const int out = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(out, 2);
        execl(KV20_SCENARIO_BINARY, KV20_SCENARIO_BINARY, file.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), EXIT_BAD_FILE);
    EXPECT_EQ(dir.read("said.txt"), "kv20_scenario: out of memory\n");
}

}  // namespace
}  // namespace kv20::session
