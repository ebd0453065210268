// A whole file read into memory, for the readers of scenarios, students and pictures, which each
// say what went wrong in their own words.
//
//   const WholeFile file = read_whole_file(path);
//   if (!file.bytes) error = file.folder ? "is a folder, not a picture" : "cannot read " + path;
#pragma once

#include <optional>
#include <string>

namespace kv20::session {

struct WholeFile {
    std::optional<std::string> bytes;  // the file's contents; empty when it could not be read
    bool folder = false;               // the path names a folder
    int open_errno = 0;                // why it would not open; 0 when it opened and a read failed
};

WholeFile read_whole_file(const std::string& path);

}  // namespace kv20::session
