// Where a run's files live. A bench is handed one of these when it is made, and everything a run
// reads or writes beyond the instrument goes through it: the pictures a scenario compares against,
// its screenshots, a recording and the telemetry lines. The native hosts use the disk
// (DiskFiles), the web page the files picked with a scenario and downloads, tests memory
// (MemoryFiles). Names are as the user or the scenario wrote them; a scenario's own names are
// taken from its folder (Script::folder) before they get here.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/function_ref.h"
#include "base/output.h"
#include "base/result.h"
#include "lcd/frame.h"

namespace kv20::session {

// Scratch text that only the run itself reads back (the inputs given so far, which a recording
// started later must begin with): appended as the run goes, so that memory does not grow with a
// run's length, and read back from its start when wanted.
class Spool {
  public:
    virtual ~Spool() = default;
    virtual Status append(std::string_view text) = 0;
    // Hands everything appended so far to each, in pieces and in order; the first piece each
    // refuses ends the reading with its error.
    virtual Status read(FunctionRef<Status(std::string_view piece)> each) = 0;
};

class RunFiles {
  public:
    virtual ~RunFiles() = default;
    // A file's bytes: a picture a scenario compares against.
    virtual Result<std::string> read(const std::string& name) = 0;
    // A text file a line at a time (each without its '\n'), for scenarios and students, which
    // may be recordings far larger than anything read whole. A line longer than max_line_bytes is
    // handed on cut to max_line_bytes + 1 bytes, so the reader can refuse it without its being
    // held. The first line each refuses ends the reading with that error. Here: read() whole, then
    // split, which is right where files are in memory anyway.
    virtual Status read_lines(const std::string& name, std::size_t max_line_bytes,
                              FunctionRef<Status(std::string_view line)> each);
    // A whole file written at once (a screenshot's PNG, a recording's end picture): a failed write
    // leaves what was there before.
    virtual Status write(const std::string& name, const LcdFrame& frame) = 0;
    // A text written as it goes.
    virtual Result<std::unique_ptr<TextOutput>> open_text(const std::string& name) = 0;
    // A file written as it goes but put in place only once closed, every write having reached it
    // (an animation, a report): until then, and after a failure, what was there before stays.
    // Here: open_text(), which is right where nothing else reads the files while a run writes.
    virtual Result<std::unique_ptr<TextOutput>> open_whole(const std::string& name);
    // A new file only, written whole: false, and nothing written, when the name is taken already
    // (a lesson made by doing it never replaces a file, even one that appeared while it was
    // made). Here: open_text(), for files that cannot collide (the page's downloads).
    virtual Result<bool> create_whole(const std::string& name, std::string_view bytes);
    // Whether new files can be made in a folder ("" is the current one), asked before work that
    // would be lost if they could not. Here: yes.
    virtual Status can_create_in(const std::string& folder);
    // Removes a file this run made (half of a pair that could not be made whole). Here: it
    // cannot, which only create_whole()'s callers on a disk ever need.
    virtual Status remove(const std::string& name);
    // A spool of the run's own. Kept in memory unless the files are on a disk: a page's run is
    // not a long one, and it has no disk.
    virtual Result<std::unique_ptr<Spool>> open_spool();
};

// Writes bytes as the whole file name (open_whole's rule).
Status write_whole(RunFiles& files, const std::string& name, std::string_view bytes);

// "folder/name", or name alone when it is absolute or there is no folder.
std::string in_folder(const std::string& folder, const std::string& name);
// The last part of a path: "shot.png" of "lessons/shot.png".
std::string file_name(const std::string& path);
// The last part without its extension: "shot" of "lessons/shot.png" (".profile" stays whole).
std::string file_stem(const std::string& path);

// Files in memory, for tests and for the page's picked files. A picture is written as the frame
// itself; a text as it was written, with whether it was closed.
class MemoryFiles : public RunFiles {
  public:
    Result<std::string> read(const std::string& name) override;
    Status write(const std::string& name, const LcdFrame& frame) override;
    Result<std::unique_ptr<TextOutput>> open_text(const std::string& name) override;
    Result<bool> create_whole(const std::string& name, std::string_view bytes) override;
    Status can_create_in(const std::string& folder) override;
    Status remove(const std::string& name) override;
    Result<std::unique_ptr<Spool>> open_spool() override;

    std::map<std::string, std::string> files;    // what read() finds, by name
    std::map<std::string, LcdFrame> pictures;    // what write() wrote
    std::map<std::string, std::string> texts;    // what open_text()'s outputs wrote
    std::map<std::string, bool> closed;          // whether each text was closed
    std::map<std::string, std::string> refused;  // names that fail, with why
    // Set: every spool's appends fail with this from now on, as a full disk would.
    std::optional<std::string> spool_failure;
    // Reads by the last part of the name only (the page's picked files have no folders).
    bool by_file_name = false;
};

}  // namespace kv20::session
