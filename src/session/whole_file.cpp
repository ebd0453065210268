/*
 * Reads a file's bytes unchanged into memory, or reports a folder or the errno of a failed open
 * instead.
 */
#include "session/whole_file.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace kv20::session {

WholeFile read_whole_file(const std::string& path) {
    WholeFile result;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        result.folder = true;
        return result;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        result.open_errno = errno;
        return result;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    // An empty file still sets bytes, to an empty string, which sets it apart from one that did
    // not open.
    if (!file.bad()) result.bytes = bytes.str();
    return result;
}

}  // namespace kv20::session
