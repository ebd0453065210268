/*
 * Judges from the file system whether a path can hold the serial link, and changes nothing there.
 * check_serial_link_path looks at the path itself, then at the text of the link, then at the
 * terminal it names, and returns as soon as one step settles the verdict. A step that fails for a
 * reason other than absence gives a refusal with the system's error text.
 */
#include "link/serial_link_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace kv20::link {
namespace {

LinkPathCheck refused(const std::string& path, const std::string& why) {
    return {LinkPathVerdict::refuse, "\"" + path + "\" " + why};
}

bool is_pts_name(std::string_view target) {
    constexpr std::string_view prefix = "/dev/pts/";
    // The rest after the prefix must be digits alone: "/dev/pts/7" passes, "/dev/pts/ptmx" and
    // "/dev/pts/7/x" do not.
    if (target.substr(0, prefix.size()) != prefix) return false;
    const std::string_view number = target.substr(prefix.size());
    if (number.empty()) return false;
    for (const char c : number) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

const char* kind_of(mode_t mode) {
    if (S_ISREG(mode)) return "is a file";
    if (S_ISDIR(mode)) return "is a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    return "is a socket or a pipe";
}

bool newer(const timespec& a, const timespec& b) {
    // Equal times are not newer, so a terminal exactly as old as its link counts as the one the
    // link was made for.
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

}  // namespace

LinkPathCheck check_serial_link_path(const std::string& path) {
    if (path.empty()) return {LinkPathVerdict::refuse, "no path given for the serial port"};
    struct stat info {};
    // lstat looks at the link itself. stat would follow it, and a dangling link would pass for an
    // absent path and get create instead of replace.
    if (lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return {LinkPathVerdict::create, {}};
        return refused(path, std::string("cannot be checked: ") + std::strerror(errno));
    }
    if (!S_ISLNK(info.st_mode))
        return refused(path, std::string(kind_of(info.st_mode)) + ", not a link");

    char target[4096];
    // readlink adds no terminating zero, so one byte is kept back for the one stat needs below.
    const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    if (length < 0) return refused(path, std::string("cannot be read: ") + std::strerror(errno));
    target[length] = '\0';
    const std::string_view to(target, static_cast<std::size_t>(length));
    if (!is_pts_name(to)) {
        return refused(path, "is a link to \"" + std::string(to) +
                                 "\", not to a pseudo-terminal; remove it or choose another path");
    }
    struct stat device {};
    if (stat(target, &device) == 0) {
        // Terminal numbers are handed out again: one made after the link is not the terminal the
        // link was made for, so the link is a killed run's leftover all the same.
        if (newer(device.st_ctim, info.st_mtim)) return {LinkPathVerdict::replace, {}};
        return refused(path, "is a link to \"" + std::string(to) +
                                 "\", a terminal that is still open (another simulator running?)");
    }
    // Only ENOENT shows that the terminal is gone; after any other error it may still be open, so
    // the link is left alone.
    if (errno != ENOENT) {
        return refused(path, "is a link to \"" + std::string(to) +
                                 "\", which cannot be checked: " + std::strerror(errno));
    }
    return {LinkPathVerdict::replace, {}};
}

}  // namespace kv20::link
