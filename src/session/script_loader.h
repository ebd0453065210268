// Turning a scenario file into a script ready to play, the same for every host: its bytes read
// through the run's files and checked by the parser's rules (a NUL, bytes that are not UTF-8,
// control bytes), then the pictures its screen checks and waits name, read from beside it, whole
// or as the part of the LCD the step names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "session/run_files.h"
#include "session/session.h"

namespace kv20::session {

// The folder part of a path, "" when it has none: where a scenario's own names are taken from.
std::string folder_of(const std::string& path);

// Reads path through files and loads it. An error says "FILE: what" when the file cannot be read
// and "FILE:LINE: what" for a bad line or a picture that is missing or unreadable.
Result<Script> load_script(const std::string& path, RunFiles& files);
// The same for a text already read (its pictures are still read through files).
Result<Script> load_script_text(const std::string& path, std::string_view text, RunFiles& files);
// A student's file for a lesson: inputs only, which the run gives as by hand. A step may be timed
// from a line of the lesson ("after 12 +2 key push"); pair_student checks that line.
Result<std::vector<Step>> load_student(const std::string& path, RunFiles& files);
// Gives the lesson the student's inputs, once every step timed "after LINE" names a line of the
// lesson that holds a say or a wait: "STUDENT:LINE: after N: LESSON:N is ..., not a say or a wait".
Status pair_student(Script& lesson, const std::string& student_path, std::vector<Step> student);

}  // namespace kv20::session
