// The run's files on the disk, for the native hosts: names are paths, read whole, written aside
// and renamed into place (so a failed write leaves the old file whole), texts appended and flushed
// line by line. Nothing here blocks on a FIFO that has no reader.
#pragma once

#include <string>
#include <string_view>

#include "session/run_files.h"
#include "session/scenario.h"

namespace kv20::session {

class DiskFiles : public RunFiles {
  public:
    Result<std::string> read(const std::string& name) override;
    // Streamed from the disk: a recording of any length, never held whole.
    Status read_lines(const std::string& name, std::size_t max_line_bytes,
                      const std::function<Status(std::string_view line)>& each) override;
    // A name ending in .pbm gets a plain PBM, any other a PNG at twice the LCD's size.
    Status write(const std::string& name, const LcdFrame& frame) override;
    Result<std::unique_ptr<TextOutput>> open_text(const std::string& name) override;
    // An unnamed file in $TMPDIR (else /tmp): gone with the program, however it ends.
    Result<std::unique_ptr<Spool>> open_spool() override;
};

// A picture of the LCD from the disk, PBM or PNG by its contents: the whole LCD or the part.
Result<LcdFrame> read_lcd_picture(const std::string& path, const Region& part = {});

// Writes bytes as the whole file at path: into a new file beside it, then renamed over it, so a
// reader never sees half of it and a failure leaves what was there. A path that names something
// other than a file (a device, a FIFO) is written in place, since it cannot be replaced.
Status write_file_whole(const std::string& path, std::string_view bytes);

}  // namespace kv20::session
