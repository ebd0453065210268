#include "session/disk_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "session/picture.h"
#include "session/whole_file.h"

namespace kv20::session {

namespace {

std::string why(int error) {
    return std::strerror(error);
}

// Opens path for writing without waiting for a reader, should it be a FIFO: one with no reader is
// refused rather than hanging the program.
Result<int> open_for_writing(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_WRONLY | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == ENXIO) return failure("a FIFO that nobody reads");
        return failure(why(errno));
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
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

bool names_special_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

class DiskText : public TextOutput {
  public:
    explicit DiskText(int fd) : fd_(fd) {}
    ~DiskText() override {
        if (fd_ >= 0) ::close(fd_);
    }
    Status write(std::string_view text) override {
        if (fd_ < 0) return failure("already closed");
        if (!failed_.ok()) return failed_;
        std::size_t done = 0;
        failed_ = write_all(fd_, text, &done);
        const std::string_view written = text.substr(0, done);
        if (const auto end = written.rfind('\n'); end != std::string_view::npos)
            whole_ = size_ + static_cast<off_t>(end + 1);
        size_ += static_cast<off_t>(done);
        if (!failed_.ok()) cut_to_whole_lines();
        return failed_;
    }
    Status close() override {
        if (fd_ < 0) return failed_;
        const int fd = fd_;
        fd_ = -1;
        const Status closed = close_checked(fd);
        if (failed_.ok()) failed_ = closed;
        return failed_;
    }

  private:
    // A write cut short by a full disk can leave part of a line, which a replay would misread or
    // refuse: the file goes back to its last whole line. A FIFO or a device cannot be cut, and
    // holds no file to read later.
    void cut_to_whole_lines() {
        if (::ftruncate(fd_, whole_) != 0) return;
        size_ = whole_;
    }

    int fd_;
    Status failed_;
    off_t size_ = 0;   // written so far (the file was emptied when opened)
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

    Status read(const std::function<Status(std::string_view piece)>& each) override {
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

Status write_file_whole(const std::string& path, std::string_view bytes) {
    if (path.empty()) return failure("no file name given");
    if (names_special_file(path)) {
        auto fd = open_for_writing(path, O_TRUNC);
        if (!fd) return Error{fd.error()};
        const Status written = write_all(*fd, bytes);
        const Status closed = close_checked(*fd);
        return written.ok() ? closed : written;
    }
    std::string aside = path + ".XXXXXX";
    const int fd = ::mkstemp(aside.data());
    if (fd < 0) return failure(why(errno));
    ::fchmod(fd, 0644);
    Status done = write_all(fd, bytes);
    if (done.ok() && ::fsync(fd) != 0 && errno != EINVAL) done = failure(why(errno));
    const Status closed = close_checked(fd);
    if (done.ok()) done = closed;
    if (done.ok() && ::rename(aside.c_str(), path.c_str()) != 0) {
        done = failure(why(errno));
    }
    if (!done.ok()) ::unlink(aside.c_str());
    return done;
}

// Up to the largest file a run reads whole; a picture's own limit is the loader's.
Result<std::string> DiskFiles::read(const std::string& name) {
    WholeFile file = read_whole_file(name, SCENARIO_FILE_MAX_BYTES);
    if (!file.bytes) return failure(read_problem(file));
    return std::move(*file.bytes);
}

Status DiskFiles::read_lines(const std::string& name, std::size_t max_line_bytes,
                             const std::function<Status(std::string_view line)>& each) {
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
    if (name.empty()) return failure("no file name given");
    auto fd = open_for_writing(name, O_CREAT | O_TRUNC);
    if (!fd) return Error{fd.error()};
    return std::unique_ptr<TextOutput>(std::make_unique<DiskText>(*fd));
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
