// A whole file read into memory, for the readers of scenarios, students and pictures, which each
// say what went wrong in their own words.
//
//   const WholeFile file = read_whole_file(path, PICTURE_FILE_MAX_BYTES);
//   if (!file.bytes) error = file.folder ? "is a folder, not a picture" : file_problem(file);
//
// Only a regular file is read. A FIFO, a device or a socket is refused without waiting for it (a
// FIFO with no writer would block an ordinary open() for ever, and /dev/zero never ends), and so
// is a file larger than the reader's limit, before any of it is read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "session/function_ref.h"
#include "session/result.h"

namespace kv20::session {

// A scenario or a student's file: some hundreds of thousands of steps, hours of a recording.
inline constexpr std::size_t SCENARIO_FILE_MAX_BYTES = 8u << 20;
// A picture of the LCD is a few KiB as PBM or PNG; this leaves room for any honest one.
inline constexpr std::size_t PICTURE_FILE_MAX_BYTES = 1u << 20;

struct WholeFile {
    std::optional<std::string> bytes;   // the file's contents; empty when it could not be read
    bool folder = false;                // the path names a folder
    const char* not_regular = nullptr;  // "a FIFO", "a device", ... when it is no regular file
    std::size_t too_big = 0;            // the limit it exceeds, when it is larger than that
    int open_errno = 0;                 // why it would not open or be read (0: none given)
};

WholeFile read_whole_file(const std::string& path, std::size_t max_bytes);

// Reads a regular file a line at a time, refused as read_whole_file refuses what is not a regular
// file, without a limit on its size: each line (without its '\n') goes to each, and a line longer
// than max_line_bytes goes cut to max_line_bytes + 1 bytes, so no line is held beyond that. The
// first line each refuses ends the reading with its error; a file that cannot be read says so in
// read_problem()'s words.
Status read_file_lines(const std::string& path, std::size_t max_line_bytes,
                       FunctionRef<Status(std::string_view line)> each);

// Why a file was not read, as a run's reader says it: "no such file", "is a folder, not a file",
// else file_problem().
std::string read_problem(const WholeFile& file);

// Why the file was not read, other than being a folder: "is a FIFO, not a regular file", "is
// larger than 8 MiB, the most read from such a file", "cannot be read (No such file ...)".
std::string file_problem(const WholeFile& file);

}  // namespace kv20::session
