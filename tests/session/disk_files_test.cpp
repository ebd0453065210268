// The run's files on the disk: every output goes by one rule (links followed, written aside and
// renamed, modes kept, what is not a file refused), and a text written as it goes keeps only whole
// lines, whatever cuts it.
#include "native/disk_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "formats/gif.h"
#include "formats/junit.h"
#include "formats/picture.h"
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

// --- The one rule for every output. ---

// Sets the umask for one case and puts back the one before.
class UmaskFor {
  public:
    explicit UmaskFor(mode_t mask) : before_(::umask(mask)) {}
    ~UmaskFor() { ::umask(before_); }
    UmaskFor(const UmaskFor&) = delete;
    UmaskFor& operator=(const UmaskFor&) = delete;

  private:
    mode_t before_;
};

LcdFrame test_frame() {
    LcdFrame frame{};
    lcd_line(frame, 0, 0, 40, 20, PLOT_SET);
    return frame;
}

// Each kind of output through the writer its callers use, and whether bytes are what it writes.
struct OutputKind {
    const char* name;
    std::function<Status(const std::string& path)> write;
    std::function<bool(const std::string& bytes)> wrote;
};

std::vector<OutputKind> output_kinds() {
    static const std::string whole = [] {
        std::string lines;
        for (int i = 0; i < 10; ++i) lines += std::to_string(i) + ".4 FF 5 1 80 0 0 0\n";
        return lines;
    }();
    return {
        // Saved lines and the report go through this.
        {"whole file", [](const std::string& path) { return write_file_whole(path, whole); },
         [](const std::string& bytes) { return bytes == whole; }},
        {"JUnit report",
         [](const std::string& path) {
             DiskFiles disk;
             return write_whole(
                 disk, path,
                 junit_xml({RunRecord{"first.scenario", {}, {}, 1200, 0, {}}}, this_host()));
         },
         [](const std::string& bytes) {
             return bytes.starts_with("<?xml") &&
                    bytes.find("<testsuite name=\"first.scenario\"") != std::string::npos &&
                    bytes.ends_with("</testsuites>\n");
         }},
        // A screenshot and a recording's end picture.
        {"picture",
         [](const std::string& path) {
             DiskFiles disk;
             return disk.write(path, test_frame());
         },
         [](const std::string& bytes) {
             const auto frame = frame_from_picture_bytes("picture", bytes);
             return frame.ok() && *frame == test_frame();
         }},
        // A recording, the lines, a lesson and its student's file.
        {"text as it goes",
         [](const std::string& path) -> Status {
             DiskFiles disk;
             auto text = disk.open_text(path);
             if (!text) return Error{text.error()};
             if (Status s = (*text)->write("0 on\n"); !s) return s;
             if (Status s = (*text)->write("2.5 airspeed 100 mph\n"); !s) return s;
             return (*text)->close();
         },
         [](const std::string& bytes) { return bytes == "0 on\n2.5 airspeed 100 mph\n"; }},
        {"GIF",
         [](const std::string& path) {
             FrameLog log;
             log.add(0, test_frame());
             DiskFiles disk;
             auto output = disk.open_whole(path);
             if (!output) return Status{Error{output.error()}};
             return write_gif(**output, log, 1000);
         },
         [](const std::string& bytes) {
             return bytes.starts_with("GIF89a") && bytes.ends_with(";") && bytes.size() > 100;
         }},
    };
}

mode_t mode_of(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

void make_file(const TempFolder& dir, const std::string& name, mode_t mode) {
    dir.write(name, "what was there before\n");
    ASSERT_EQ(::chmod(dir.path(name).c_str(), mode), 0);
}

// Everything in the folder, folders and links included: no file written aside stays behind.
std::set<std::string> left_in(const TempFolder& dir) {
    std::set<std::string> names;
    const std::filesystem::path root = dir.path("");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        names.insert(entry.path().lexically_relative(root).string());
    return names;
}

TEST(OutputRule, EveryOutputFollowsLinksKeepsModesAndRefusesWhatIsNotAFile) {
    const struct {
        const char* name;
        mode_t umask;
        // Makes what is there before; gives the path the output is asked for.
        std::function<std::string(const TempFolder&)> prepare;
        std::string error;       // empty: written
        std::string written_to;  // the file that holds the output, with its mode
        mode_t mode;
        std::vector<std::string> links;  // links that stay links, to what they named
        std::set<std::string> left;
    } cases[] = {
        {"a new file under umask 077",
         077,
         [](const TempFolder& d) { return d.path("out"); },
         "",
         "out",
         0600,
         {},
         {"out"}},
        {"a new file under umask 002",
         002,
         [](const TempFolder& d) { return d.path("out"); },
         "",
         "out",
         0664,
         {},
         {"out"}},
        {"a private file replaced",
         022,
         [](const TempFolder& d) {
             make_file(d, "out", 0600);
             return d.path("out");
         },
         "",
         "out",
         0600,
         {},
         {"out"}},
        {"a shared file replaced under umask 077",
         077,
         [](const TempFolder& d) {
             make_file(d, "out", 0664);
             return d.path("out");
         },
         "",
         "out",
         0664,
         {},
         {"out"}},
        {"a link to a file kept elsewhere",
         022,
         [](const TempFolder& d) {
             std::filesystem::create_directory(d.path("elsewhere"));
             make_file(d, "elsewhere/kept", 0640);
             std::filesystem::create_symlink("elsewhere/kept", d.path("out"));
             return d.path("out");
         },
         "",
         "elsewhere/kept",
         0640,
         {"out"},
         {"out", "elsewhere", "elsewhere/kept"}},
        {"a chain of links, one absolute",
         022,
         [](const TempFolder& d) {
             std::filesystem::create_directory(d.path("elsewhere"));
             make_file(d, "elsewhere/kept", 0600);
             std::filesystem::create_symlink(d.path("elsewhere/kept"), d.path("middle"));
             std::filesystem::create_symlink("middle", d.path("out"));
             return d.path("out");
         },
         "",
         "elsewhere/kept",
         0600,
         {"out", "middle"},
         {"out", "middle", "elsewhere", "elsewhere/kept"}},
        {"a link to nothing names the file to make",
         027,
         [](const TempFolder& d) {
             std::filesystem::create_directory(d.path("elsewhere"));
             std::filesystem::create_symlink("elsewhere/new", d.path("out"));
             return d.path("out");
         },
         "",
         "elsewhere/new",
         0640,
         {"out"},
         {"out", "elsewhere", "elsewhere/new"}},
        {"a folder",
         022,
         [](const TempFolder& d) {
             std::filesystem::create_directory(d.path("out"));
             return d.path("out");
         },
         "is a folder, not a file",
         "",
         0,
         {},
         {"out"}},
        {"a link to a folder",
         022,
         [](const TempFolder& d) {
             std::filesystem::create_directory(d.path("elsewhere"));
             std::filesystem::create_directory_symlink("elsewhere", d.path("out"));
             return d.path("out");
         },
         "is a folder, not a file",
         "",
         0,
         {"out"},
         {"out", "elsewhere"}},
        {"a device",
         022,
         [](const TempFolder&) { return std::string("/dev/null"); },
         "is a device, not a file",
         "",
         0,
         {},
         {}},
        {"a link to a device",
         022,
         [](const TempFolder& d) {
             std::filesystem::create_symlink("/dev/null", d.path("out"));
             return d.path("out");
         },
         "is a device, not a file",
         "",
         0,
         {"out"},
         {"out"}},
    };
    for (const OutputKind& output : output_kinds()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(output.name) + ", " + c.name);
            TempFolder dir;
            const std::string path = c.prepare(dir);
            std::vector<std::pair<std::string, std::filesystem::path>> links_before;
            for (const std::string& link : c.links)
                links_before.emplace_back(link, std::filesystem::read_symlink(dir.path(link)));
            Status written;
            {
                UmaskFor mask(c.umask);
                written = output.write(path);
            }
            if (c.error.empty()) {
                ASSERT_TRUE(written.ok()) << written.error();
                EXPECT_TRUE(output.wrote(dir.read(c.written_to)));
                EXPECT_TRUE(S_ISREG(mode_of(dir.path(c.written_to))));
                EXPECT_EQ(mode_of(dir.path(c.written_to)) & 07777, c.mode);
            } else {
                ASSERT_FALSE(written.ok());
                EXPECT_EQ(written.error(), c.error);
            }
            for (const auto& [link, to] : links_before) {
                EXPECT_TRUE(S_ISLNK(mode_of(dir.path(link)))) << link;
                EXPECT_EQ(std::filesystem::read_symlink(dir.path(link)), to) << link;
            }
            EXPECT_EQ(left_in(dir), c.left);
        }
    }
}

// A FIFO is written in place (a recording into a pipe), and one that nobody reads is refused
// rather than waited for.
TEST(OutputRule, AFifoIsWrittenInPlaceWithoutWaitingForAReader) {
    for (const OutputKind& output : output_kinds()) {
        for (const bool read : {true, false}) {
            SCOPED_TRACE(std::string(output.name) + (read ? ", read" : ", nobody reads"));
            TempFolder dir;
            const std::string fifo = dir.path("pipe");
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            const int reader = read ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
            ASSERT_EQ(reader >= 0, read);
            const Status written = output.write(fifo);
            EXPECT_TRUE(S_ISFIFO(mode_of(fifo)));
            EXPECT_EQ(left_in(dir), std::set<std::string>{"pipe"});
            if (!read) {
                ASSERT_FALSE(written.ok());
                EXPECT_EQ(written.error(), "a FIFO that nobody reads");
                continue;
            }
            ASSERT_TRUE(written.ok()) << written.error();
            std::string bytes;
            char piece[4096];
            for (ssize_t n; (n = ::read(reader, piece, sizeof piece)) > 0;)
                bytes.append(piece, static_cast<std::size_t>(n));
            ::close(reader);
            EXPECT_TRUE(output.wrote(bytes));
        }
    }
}

// A text written as it goes replaces the old file as a whole the moment it is opened, and every
// line written is in the file in place before it is closed, whatever ends the run then.
TEST(OutputRule, ATextIsInPlaceFromTheMomentItIsOpened) {
    TempFolder dir;
    std::filesystem::create_directory(dir.path("elsewhere"));
    make_file(dir, "elsewhere/kept", 0600);
    std::filesystem::create_symlink("elsewhere/kept", dir.path("lines"));
    const std::set<std::string> files = {"lines", "elsewhere", "elsewhere/kept"};
    DiskFiles disk;
    auto text = disk.open_text(dir.path("lines"));
    ASSERT_TRUE(text.ok()) << text.error();
    EXPECT_EQ(dir.read("elsewhere/kept"), "");
    EXPECT_EQ(mode_of(dir.path("elsewhere/kept")) & 07777, 0600u);
    EXPECT_EQ(left_in(dir), files);
    ASSERT_TRUE((*text)->write("2.4 FF 5 1 80 0 0 0\n").ok());
    EXPECT_EQ(dir.read("lines"), "2.4 FF 5 1 80 0 0 0\n");
    ASSERT_TRUE((*text)->close().ok());
    EXPECT_TRUE(S_ISLNK(mode_of(dir.path("lines"))));
    EXPECT_EQ(left_in(dir), files);
}

// Exit 0: the write failed; 1: it did not. In a child, as above.
int write_onto_full_disk(const OutputKind& output, const std::string& path) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit cap{DISK_BYTES, DISK_BYTES};
    if (setrlimit(RLIMIT_FSIZE, &cap) != 0) return 3;
    return output.write(path).ok() ? 1 : 0;
}

// A whole file that cannot be written to its end leaves the old one as it was, its mode and the
// link to it too, and nothing written aside.
TEST(OutputRule, AFailedWholeWriteLeavesWhatWasThere) {
    for (const OutputKind& output : output_kinds()) {
        // A text is no whole file: how a full disk cuts it is the test above.
        if (std::string(output.name) == "text as it goes") continue;
        SCOPED_TRACE(output.name);
        TempFolder dir;
        std::filesystem::create_directory(dir.path("elsewhere"));
        make_file(dir, "elsewhere/kept", 0600);
        const std::string before = dir.read("elsewhere/kept");
        std::filesystem::create_symlink("elsewhere/kept", dir.path("out"));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // Each is more than the disk holds.
        if (child == 0) _exit(write_onto_full_disk(output, dir.path("out")));
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(dir.read("elsewhere/kept"), before);
        EXPECT_EQ(mode_of(dir.path("elsewhere/kept")) & 07777, 0600u);
        EXPECT_TRUE(S_ISLNK(mode_of(dir.path("out"))));
        EXPECT_EQ(left_in(dir), (std::set<std::string>{"out", "elsewhere", "elsewhere/kept"}));
    }
}

}  // namespace
}  // namespace kv20::session
