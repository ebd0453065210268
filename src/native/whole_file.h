// A whole file read into memory, for the readers of scenarios, students and pictures.
//
//   const Result<std::string> bytes = read_whole_file(path, PICTURE_FILE_MAX_BYTES);
//   if (!bytes) return failure(path + ": " + bytes.error());  // "...: is a folder, not a file"
//
// Only a regular file is read. A FIFO, a device or a socket is refused without waiting for it (a
// FIFO with no writer would block an ordinary open() for ever, and /dev/zero never ends), and so
// is a file larger than the reader's limit, before any of it is read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/function_ref.h"
#include "base/result.h"
#include "formats/picture.h"
#include "formats/scenario.h"

namespace kv20::session {

// The file's bytes, or why not in a run's words: "no such file" (a missing file, which the loader
// acts on), "is a folder, not a file", "is a FIFO, not a regular file", "is larger than 8 MiB, the
// most read from such a file", "cannot be read (Permission denied)".
Result<std::string> read_whole_file(const std::string& path, std::size_t max_bytes);

// Reads a regular file a line at a time, refused as read_whole_file refuses what is not a regular
// file, without a limit on its size: each line (without its '\n') goes to each, and a line longer
// than max_line_bytes goes cut to max_line_bytes + 1 bytes, so no line is held beyond that. The
// first line each refuses ends the reading with its error; a file that cannot be read says so in
// read_whole_file()'s words.
Status read_file_lines(const std::string& path, std::size_t max_line_bytes,
                       FunctionRef<Status(std::string_view line)> each);

}  // namespace kv20::session
