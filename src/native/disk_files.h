// The run's files on the disk, for the native hosts: names are paths, read whole; every output
// goes by the one rule of OutputFile below. Nothing here blocks on a FIFO that has no reader.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/scenario.h"
#include "session/run_files.h"

namespace kv20::session {

class DiskFiles : public RunFiles {
  public:
    Result<std::string> read(const std::string& name) override;
    // Streamed from the disk: a recording of any length, never held whole.
    Status read_lines(const std::string& name, std::size_t max_line_bytes,
                      FunctionRef<Status(std::string_view line)> each) override;
    // A name ending in .pbm gets a plain PBM, any other a PNG at twice the LCD's size.
    Status write(const std::string& name, const LcdFrame& frame) override;
    Result<std::unique_ptr<TextOutput>> open_text(const std::string& name) override;
    Result<std::unique_ptr<TextOutput>> open_whole(const std::string& name) override;
    // Written aside, then linked to its name, which fails rather than replace a file there.
    Result<bool> create_whole(const std::string& name, std::string_view bytes) override;
    // A file made there and removed: the one test that holds whoever the program runs as.
    Status can_create_in(const std::string& folder) override;
    Status remove(const std::string& name) override;
    // An unnamed file in $TMPDIR (else /tmp): gone with the program, however it ends.
    Result<std::unique_ptr<Spool>> open_spool() override;
};

// A picture of the LCD from the disk, PBM or PNG by its contents: the whole LCD or the part.
Result<LcdFrame> read_lcd_picture(const std::string& path, const Region& part = {});

// A file the program writes, by the one rule every output follows (screenshots, end pictures,
// GIFs, reports, recordings, lines, lessons, saved lines):
// - a symbolic link, or a chain of them, is followed to the file it names, and that file is
//   replaced: the link stays a link, so a link to a file kept elsewhere goes on working. A link to
//   nothing names the file to make.
// - the bytes go into a new file beside that file, which is renamed over it: a reader never sees
//   half a file, and a failed write leaves the old one whole.
// - a replaced file keeps its mode, so a private report stays private; a new one follows the umask.
// - a FIFO is written in place (a recording into a pipe), without waiting for a reader: one that
//   nobody reads is refused. A folder, a device or a socket is refused.
class OutputFile {
  public:
    enum class Placing {
        whole,       // renamed into place by finish(): until then the old file is what is there
        as_it_goes,  // renamed into place at once: every write is in the file, whatever ends the
                     // run
    };
    static Result<OutputFile> open(const std::string& path, Placing placing);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // A whole file never finished is removed: the old one stays.
    ~OutputFile();

    // done: how many bytes were written, also when the rest could not be.
    Status write(std::string_view bytes, std::size_t* done = nullptr);
    // Back to its first size bytes; false where that cannot be (a FIFO).
    bool cut(off_t size);
    // Ends the file: a whole one is put in place.
    Status finish();

  private:
    OutputFile(int fd, std::string aside, std::string target);
    void drop();

    int fd_ = -1;
    std::string aside_;   // the new file while it is not yet in place
    std::string target_;  // the name it takes
};

// Writes bytes as the whole file at path, by OutputFile's rule.
Status write_file_whole(const std::string& path, std::string_view bytes);

}  // namespace kv20::session
