#include "native/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace kv20::session {

namespace {

const char* kind_of(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

std::string size_text(std::size_t bytes) {
    if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

// Closes the descriptor whichever way the reading ends.
struct Descriptor {
    int fd;
    explicit Descriptor(int opened) : fd(opened) {}
    Descriptor(Descriptor&& other) noexcept : fd(other.fd) { other.fd = -1; }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Why a file was not read: the first that holds.
struct WholeFile {
    bool folder = false;                // the path names a folder
    const char* not_regular = nullptr;  // "a FIFO", "a device", ... when it is no regular file
    std::size_t too_big = 0;            // the limit it exceeds, when it is larger than that
    int open_errno = 0;                 // why it would not open or be read (0: none given)
};

// Why a file was not read, as a run's reader says it.
std::string problem(const WholeFile& file) {
    if (file.folder) return "is a folder, not a file";
    if (file.open_errno == ENOENT) return "no such file";
    if (file.not_regular != nullptr) {
        return "is " + std::string(file.not_regular) + ", not a regular file";
    }
    if (file.too_big > 0) {
        return "is larger than " + size_text(file.too_big) + ", the most read from such a file";
    }
    if (file.open_errno != 0)
        return "cannot be read (" + std::string(std::strerror(file.open_errno)) + ")";
    return "cannot be read";
}

Error refusal(const WholeFile& file) {
    return file.open_errno == ENOENT ? missing_file(problem(file)) : failure(problem(file));
}

// Opens a regular file to read; anything else is refused in result without waiting for it.
// Non-blocking, so that a FIFO opens at once whether or not anyone writes to it; what it is is
// then asked of the descriptor itself, so nothing can be swapped in between.
Descriptor open_regular(const std::string& path, WholeFile& result, struct stat& status) {
    Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        result.open_errno = errno;
        return file;
    }
    const auto refuse = [&]() {
        ::close(file.fd);
        file.fd = -1;
    };
    if (::fstat(file.fd, &status) != 0) {
        result.open_errno = errno;
        refuse();
    } else if (S_ISDIR(status.st_mode)) {
        result.folder = true;
        refuse();
    } else if (!S_ISREG(status.st_mode)) {
        result.not_regular = kind_of(status.st_mode);
        refuse();
    }
    return file;
}

}  // namespace

Result<std::string> read_whole_file(const std::string& path, std::size_t max_bytes) {
    WholeFile result;
    struct stat status {};
    const Descriptor file = open_regular(path, result, status);
    if (file.fd < 0) return refusal(result);
    if (status.st_size < 0 || static_cast<std::uintmax_t>(status.st_size) > max_bytes) {
        result.too_big = max_bytes;
        return refusal(result);
    }
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t have = 0;
    // One byte beyond the limit is asked for, so a file that grew since fstat is still caught.
    for (;;) {
        if (have == bytes.size()) {
            if (bytes.size() > max_bytes) {
                result.too_big = max_bytes;
                return refusal(result);
            }
            bytes.resize(std::min(max_bytes + 1, std::max<std::size_t>(have * 2, 4096)));
        }
        const ssize_t n = ::read(file.fd, bytes.data() + have, bytes.size() - have);
        if (n > 0) {
            have += static_cast<std::size_t>(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            result.open_errno = errno;
            return refusal(result);
        }
    }
    if (have > max_bytes) {
        result.too_big = max_bytes;
        return refusal(result);
    }
    bytes.resize(have);
    return bytes;
}

Status read_file_lines(const std::string& path, std::size_t max_line_bytes,
                       FunctionRef<Status(std::string_view line)> each) {
    WholeFile refused;
    struct stat status {};
    const Descriptor file = open_regular(path, refused, status);
    if (file.fd < 0) return refusal(refused);
    std::string piece(64 * 1024, '\0');
    std::string line;  // the line read so far, held up to one byte beyond the bound
    bool cut = false;  // the line has passed the bound: the rest of it is skipped
    for (;;) {
        const ssize_t n = ::read(file.fd, piece.data(), piece.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            refused.open_errno = errno;
            return refusal(refused);
        }
        if (n == 0) break;
        std::string_view rest(piece.data(), static_cast<std::size_t>(n));
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            const std::string_view part = rest.substr(0, end);
            if (!cut) {
                line.append(part.substr(0, max_line_bytes + 1 - line.size()));
                cut = line.size() > max_line_bytes;
            }
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 1);
            if (const Status taken = each(line); !taken) return taken;
            line.clear();
            cut = false;
        }
    }
    return each(line);
}

}  // namespace kv20::session
