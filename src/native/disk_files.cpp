#include "native/disk_files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "formats/picture.h"
#include "native/whole_file.h"
#include "session/script_loader.h"

namespace kv20::session {

namespace {

std::string why(int error) {
    return std::strerror(error);
}

// done: how many of the bytes were written, also when the rest could not be.
Status write_all(int fd, std::string_view bytes, std::size_t* done = nullptr) {
    std::size_t written = 0;
    Status status;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            status = failure(why(n < 0 ? errno : EIO));
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    if (done != nullptr) *done = written;
    return status;
}

Status close_checked(int fd) {
    if (::close(fd) != 0 && errno != EINTR) return failure(why(errno));
    return {};
}

// As many links as the system itself follows before it gives up (ELOOP).
constexpr int MOST_LINKS = 40;

// The name at the end of path's links: the file they name, or the one to make if they name
// nothing.
Result<std::string> end_of_links(const std::string& path) {
    std::string name = path;
    for (int links = 0; links <= MOST_LINKS; ++links) {
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0) {
            if (errno == ENOENT) return name;
            return failure(why(errno));
        }
        if (!S_ISLNK(st.st_mode)) return name;
        std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4095) + 1, '\0');
        const ssize_t n = ::readlink(name.c_str(), to.data(), to.size());
        if (n < 0) return failure(why(errno));
        if (n == 0 || static_cast<std::size_t>(n) == to.size()) {
            return failure("cannot read where the link " + name + " leads");
        }
        to.resize(static_cast<std::size_t>(n));
        name = in_folder(folder_of(name), to);
    }
    return failure(why(ELOOP));
}

// Where an output goes: a file to replace (with its mode), a name to make, or a FIFO.
struct Target {
    enum class Kind { file, fresh, fifo } kind;
    std::string name;
    mode_t mode = 0;
};

Result<Target> find_target(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return failure(why(errno));
        auto name = end_of_links(path);
        if (!name) return Error{name.error()};
        return Target{Target::Kind::fresh, std::move(*name)};
    }
    if (S_ISDIR(st.st_mode)) return failure("is a folder, not a file");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return failure("is a device, not a file");
    if (S_ISSOCK(st.st_mode)) return failure("is a socket, not a file");
    // stat() itself, not the link's text, finds a FIFO behind /dev/stdout's links into /proc.
    if (S_ISFIFO(st.st_mode)) return Target{Target::Kind::fifo, path};
    if (!S_ISREG(st.st_mode)) return failure("is not a file");
    auto name = end_of_links(path);
    if (!name) return Error{name.error()};
    // A link in /proc to a file since removed reads as a name that is not that file.
    struct stat end {};
    if (::lstat(name->c_str(), &end) != 0 || end.st_dev != st.st_dev || end.st_ino != st.st_ino) {
        return failure("cannot find the file the link names");
    }
    return Target{Target::Kind::file, std::move(*name), st.st_mode & 07777};
}

// A new file beside target, with the mode a file made now gets (0666 less the umask): an open()
// that makes it, rather than mkstemp(), whose 0600 would have to be widened by guessing the umask.
Result<std::pair<int, std::string>> make_aside(const std::string& target) {
    static constexpr char LETTERS[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6] = {};
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            return failure(why(errno));
        }
        std::string name = target + ".";
        for (unsigned char r : random) name += LETTERS[r % (sizeof LETTERS - 1)];
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return std::pair{fd, std::move(name)};
        if (errno != EEXIST) return failure(why(errno));
    }
    return failure(why(EEXIST));
}

// The replaced file's mode on its successor. A file system that keeps no modes may refuse:
// that is no matter as long as the new file is readable by no one the old one was not.
Status keep_mode(int fd, mode_t mode) {
    if (::fchmod(fd, mode) == 0) return {};
    const int error = errno;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 0777 & ~mode) == 0) return {};
    return failure("cannot keep the file's mode: " + why(error));
}

// A file that is put in place whole when closed, and only when every write reached it: until then,
// and after a failure, what was there before stays.
class DiskWhole : public TextOutput {
  public:
    explicit DiskWhole(OutputFile file) : file_(std::move(file)) {}
    Status write(std::string_view bytes) override {
        if (closed_) return failure("already closed");
        if (failed_.ok()) failed_ = file_.write(bytes);
        return failed_;
    }
    Status close() override {
        if (closed_) return failed_;
        closed_ = true;
        if (failed_.ok()) failed_ = file_.finish();
        return failed_;
    }

  private:
    OutputFile file_;
    Status failed_;
    bool closed_ = false;
};

class DiskText : public TextOutput {
  public:
    explicit DiskText(OutputFile file) : file_(std::move(file)) {}
    Status write(std::string_view text) override {
        if (closed_) return failure("already closed");
        if (!failed_.ok()) return failed_;
        std::size_t done = 0;
        failed_ = file_.write(text, &done);
        const std::string_view written = text.substr(0, done);
        if (const auto end = written.rfind('\n'); end != std::string_view::npos)
            whole_ = size_ + static_cast<off_t>(end + 1);
        size_ += static_cast<off_t>(done);
        if (!failed_.ok()) cut_to_whole_lines();
        return failed_;
    }
    Status close() override {
        if (closed_) return failed_;
        closed_ = true;
        const Status finished = file_.finish();
        if (failed_.ok()) failed_ = finished;
        return failed_;
    }

  private:
    // A write cut short by a full disk can leave part of a line, which a replay would misread or
    // refuse: the file goes back to its last whole line. A FIFO cannot be cut, and holds no file
    // to read later.
    void cut_to_whole_lines() {
        if (file_.cut(whole_)) size_ = whole_;
    }

    OutputFile file_;
    bool closed_ = false;
    Status failed_;
    off_t size_ = 0;   // written so far (the file began empty)
    off_t whole_ = 0;  // up to the end of the last whole line
};

// Appends are gathered into pieces of this size before they are written: a run that is given
// ten inputs a second should not cost a system call each.
constexpr std::size_t SPOOL_PIECE_BYTES = 8192;

class DiskSpool : public Spool {
  public:
    explicit DiskSpool(int fd) : fd_(fd) {}
    ~DiskSpool() override { ::close(fd_); }
    DiskSpool(const DiskSpool&) = delete;
    DiskSpool& operator=(const DiskSpool&) = delete;

    Status append(std::string_view text) override {
        if (!failed_.ok()) return failed_;
        pending_ += text;
        if (pending_.size() < SPOOL_PIECE_BYTES) return {};
        return write_pending();
    }

    Status read(FunctionRef<Status(std::string_view piece)> each) override {
        if (const Status written = write_pending(); !written) return written;
        std::string piece(64 * 1024, '\0');
        for (off_t at = 0; at < written_;) {
            const ssize_t n = ::pread(fd_, piece.data(), piece.size(), at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return failure(n < 0 ? why(errno) : "ended early");
            if (const Status taken = each({piece.data(), static_cast<std::size_t>(n)}); !taken)
                return taken;
            at += n;
        }
        return {};
    }

  private:
    Status write_pending() {
        if (!failed_.ok() || pending_.empty()) return failed_;
        failed_ = write_all(fd_, pending_);
        if (failed_.ok()) written_ += static_cast<off_t>(pending_.size());
        pending_.clear();
        return failed_;
    }

    int fd_;
    std::string pending_;
    off_t written_ = 0;
    Status failed_;
};

std::string scratch_folder() {
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
}

}  // namespace

Result<OutputFile> OutputFile::open(const std::string& path, Placing placing) {
    if (path.empty()) return failure("no file name given");
    auto target = find_target(path);
    if (!target) return Error{target.error()};
    if (target->kind == Target::Kind::fifo) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return failure(errno == ENXIO ? "a FIFO that nobody reads" : why(errno));
        // Not waiting for a reader was for the open only: the writes wait for a slow one.
        if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        return OutputFile(fd, {}, target->name);
    }
    // A link's file in another folder is named, since the path given does not say where it is.
    const std::string where = target->name == path ? std::string() : target->name + ": ";
    auto aside = make_aside(target->name);
    if (!aside) return failure(where + aside.error());
    OutputFile file(aside->first, std::move(aside->second), target->name);
    if (target->kind == Target::Kind::file) {
        if (const Status kept = keep_mode(file.fd_, target->mode); !kept) {
            return failure(where + kept.error());
        }
    }
    if (placing == Placing::as_it_goes) {
        if (::rename(file.aside_.c_str(), file.target_.c_str()) != 0) {
            return failure(where + why(errno));
        }
        file.aside_.clear();
    }
    return file;
}

OutputFile::OutputFile(int fd, std::string aside, std::string target)
    : fd_(fd), aside_(std::move(aside)), target_(std::move(target)) {}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      aside_(std::exchange(other.aside_, {})),
      target_(std::move(other.target_)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        drop();
        fd_ = std::exchange(other.fd_, -1);
        aside_ = std::exchange(other.aside_, {});
        target_ = std::move(other.target_);
    }
    return *this;
}

OutputFile::~OutputFile() {
    drop();
}

void OutputFile::drop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!aside_.empty()) ::unlink(aside_.c_str());
    aside_.clear();
}

Status OutputFile::write(std::string_view bytes, std::size_t* done) {
    if (fd_ < 0) {
        if (done != nullptr) *done = 0;
        return failure("already finished");
    }
    return write_all(fd_, bytes, done);
}

bool OutputFile::cut(off_t size) {
    return fd_ >= 0 && ::ftruncate(fd_, size) == 0;
}

Status OutputFile::finish() {
    if (fd_ < 0) return failure("already finished");
    Status done;
    // Before the rename, so that a crash soon after leaves the old file or the whole new one.
    if (!aside_.empty() && ::fsync(fd_) != 0 && errno != EINVAL) done = failure(why(errno));
    const Status closed = close_checked(std::exchange(fd_, -1));
    if (done.ok()) done = closed;
    if (done.ok() && !aside_.empty()) {
        if (::rename(aside_.c_str(), target_.c_str()) != 0)
            done = failure(why(errno));
        else
            aside_.clear();
    }
    drop();
    return done;
}

Status write_file_whole(const std::string& path, std::string_view bytes) {
    auto file = OutputFile::open(path, OutputFile::Placing::whole);
    if (!file) return Error{file.error()};
    if (const Status written = file->write(bytes); !written) return written;
    return file->finish();
}

// Up to the largest file a run reads whole; a picture's own limit is the loader's.
Result<std::string> DiskFiles::read(const std::string& name) {
    return read_whole_file(name, SCENARIO_FILE_MAX_BYTES);
}

Status DiskFiles::read_lines(const std::string& name, std::size_t max_line_bytes,
                             FunctionRef<Status(std::string_view line)> each) {
    return read_file_lines(name, max_line_bytes, each);
}

Result<LcdFrame> read_lcd_picture(const std::string& path, const Region& part) {
    DiskFiles disk;
    const auto bytes = disk.read(path);
    if (!bytes) return Error{bytes.error()};
    return frame_from_picture_bytes(path, *bytes, part);
}

Status DiskFiles::write(const std::string& name, const LcdFrame& frame) {
    if (name.ends_with(".pbm") || name.ends_with(".PBM")) {
        return write_file_whole(name, frame_to_plain_pbm(frame));
    }
    auto png = png_bytes(frame);
    if (!png) return failure(png.error());
    return write_file_whole(name, *png);
}

Result<std::unique_ptr<TextOutput>> DiskFiles::open_text(const std::string& name) {
    auto file = OutputFile::open(name, OutputFile::Placing::as_it_goes);
    if (!file) return Error{file.error()};
    return std::unique_ptr<TextOutput>(std::make_unique<DiskText>(std::move(*file)));
}

Result<std::unique_ptr<TextOutput>> DiskFiles::open_whole(const std::string& name) {
    auto file = OutputFile::open(name, OutputFile::Placing::whole);
    if (!file) return Error{file.error()};
    return std::unique_ptr<TextOutput>(std::make_unique<DiskWhole>(std::move(*file)));
}

Result<bool> DiskFiles::create_whole(const std::string& name, std::string_view bytes) {
    if (name.empty()) return failure("no file name given");
    auto aside = make_aside(name);
    if (!aside) return Error{aside.error()};
    const auto [fd, aside_name] = *aside;
    Status done = write_all(fd, bytes);
    if (done.ok() && ::fsync(fd) != 0 && errno != EINVAL) done = failure(why(errno));
    const Status closed = close_checked(fd);
    if (done.ok()) done = closed;
    bool taken = false;
    if (done.ok() && ::link(aside_name.c_str(), name.c_str()) != 0) {
        taken = errno == EEXIST;
        if (!taken) done = failure(why(errno));
    }
    ::unlink(aside_name.c_str());
    if (!done.ok()) return Error{done.error()};
    return !taken;
}

Status DiskFiles::remove(const std::string& name) {
    if (::unlink(name.c_str()) != 0) return failure(why(errno));
    return {};
}

Status DiskFiles::can_create_in(const std::string& folder) {
    auto probe = make_aside(in_folder(folder.empty() ? "." : folder, ".kv20-can-write"));
    if (!probe) return Error{probe.error()};
    ::close(probe->first);
    ::unlink(probe->second.c_str());
    return {};
}

Result<std::unique_ptr<Spool>> DiskFiles::open_spool() {
    const std::string folder = scratch_folder();
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A file system without unnamed files: a named one, unlinked at once.
        std::string name = in_folder(folder, "kv20-inputs-XXXXXX");
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return failure("cannot make a scratch file in " + folder + ": " + why(errno));
        ::unlink(name.c_str());
    }
    return std::unique_ptr<Spool>(std::make_unique<DiskSpool>(fd));
}

}  // namespace kv20::session
