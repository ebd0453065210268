/*
 * Joins and splits path names, builds the default RunFiles operations on read() and open_text(),
 * and keeps a complete set of files in maps for MemoryFiles. An output or spool opened from a
 * MemoryFiles holds a reference to it, so the MemoryFiles must outlive them. Text goes into the
 * maps as it is written and can be read before close(). The members refused and spool_failure are
 * looked up at the moment of use, so a failure can be switched on in the middle of a run.
 */
#include "session/run_files.h"

#include "formats/picture.h"

namespace kv20::session {

std::string in_folder(const std::string& folder, const std::string& name) {
    if (folder.empty() || name.starts_with('/')) return name;
    // "lessons" and "lessons/" both give "lessons/shot.pbm" for "shot.pbm".
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

std::string file_name(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string file_stem(const std::string& path) {
    // The folders go first, so that a dot in a folder's name is not taken for an extension:
    // "v1.2/shot" gives "shot". Only the last extension is cut: "a.tar.gz" gives "a.tar".
    std::string stem = file_name(path);
    if (const auto dot = stem.find_last_of('.'); dot != std::string::npos && dot > 0) {
        stem.resize(dot);
    }
    return stem;
}

Status RunFiles::read_lines(const std::string& name, std::size_t max_line_bytes,
                            FunctionRef<Status(std::string_view line)> each) {
    const auto text = read(name);
    if (!text) return Error{text.error()};
    const std::string_view all = *text;
    for (std::size_t start = 0;;) {
        const std::size_t end = all.find('\n', start);
        // On the last line end is npos, which substr takes as everything that is left. "a\nb\n"
        // therefore gives "a", "b" and an empty line, and an empty file gives one empty line.
        const std::string_view line =
            all.substr(start, end == std::string_view::npos ? end : end - start);
        // With a limit of 10, a line of 25 bytes arrives as 11, which is enough for each to see
        // that it is too long.
        if (const Status taken = each(line.substr(0, max_line_bytes + 1)); !taken) return taken;
        if (end == std::string_view::npos) return {};
        start = end + 1;
    }
}

Result<bool> RunFiles::create_whole(const std::string& name, std::string_view bytes) {
    auto output = open_text(name);
    if (!output) return Error{output.error()};
    const Status written = (*output)->write(bytes);
    // Closed even after a failed write; the write's error is then the one reported, since it came
    // first.
    const Status closed = (*output)->close();
    if (!written) return Error{written.error()};
    if (!closed) return Error{closed.error()};
    return true;
}

Result<std::unique_ptr<TextOutput>> RunFiles::open_whole(const std::string& name) {
    return open_text(name);
}

Status write_whole(RunFiles& files, const std::string& name, std::string_view bytes) {
    auto output = files.open_whole(name);
    if (!output) return Error{output.error()};
    const Status written = (*output)->write(bytes);
    // Returning without close() matters: under open_whole's rule only a closed output takes the
    // file's place.
    if (!written) return written;
    return (*output)->close();
}

Status RunFiles::can_create_in(const std::string&) {
    return {};
}

Status RunFiles::remove(const std::string& name) {
    return failure(name + ": cannot be removed here");
}

namespace {

class MemoryText : public TextOutput {
  public:
    MemoryText(MemoryFiles& files, std::string name) : files_(files), name_(std::move(name)) {}
    Status write(std::string_view text) override {
        // Asked at every write, so a name refused after it was opened fails from its next write
        // on, and the text before that stays.
        if (const auto refused = files_.refused.find(name_); refused != files_.refused.end()) {
            return failure(refused->second);
        }
        files_.texts[name_] += text;
        return {};
    }
    Status close() override {
        files_.closed[name_] = true;
        return {};
    }

  private:
    MemoryFiles& files_;
    std::string name_;
};

// A spool in memory, for a page's run.
class MemorySpool : public Spool {
  public:
    Status append(std::string_view text) override {
        text_ += text;
        return {};
    }
    // The text goes over as one piece; with nothing appended, each is still called once, with an
    // empty piece.
    Status read(FunctionRef<Status(std::string_view piece)> each) override { return each(text_); }

  private:
    std::string text_;
};

// The same, which a test can make fail.
class MemoryFilesSpool : public MemorySpool {
  public:
    explicit MemoryFilesSpool(MemoryFiles& files) : files_(files) {}
    Status append(std::string_view text) override {
        // A failing append adds nothing, and what was appended earlier can still be read.
        if (files_.spool_failure) return failure(*files_.spool_failure);
        return MemorySpool::append(text);
    }

  private:
    MemoryFiles& files_;
};

}  // namespace

Result<std::unique_ptr<Spool>> RunFiles::open_spool() {
    return std::unique_ptr<Spool>(std::make_unique<MemorySpool>());
}

// What was written is there to read, as a disk would give it back.
Result<std::string> MemoryFiles::read(const std::string& name) {
    // Only the name asked for is shortened, so with by_file_name the entries themselves must be
    // stored without folders.
    const std::string key = by_file_name ? file_name(name) : name;
    // The order decides between equal names: a file given hides a text written, and a text hides a
    // picture.
    if (const auto found = files.find(key); found != files.end()) return found->second;
    if (const auto found = texts.find(key); found != texts.end()) return found->second;
    if (const auto found = pictures.find(key); found != pictures.end()) {
        return frame_to_plain_pbm(found->second);
    }
    return missing_file("not among the files given");
}

Status MemoryFiles::write(const std::string& name, const LcdFrame& frame) {
    if (const auto found = refused.find(name); found != refused.end())
        return failure(found->second);
    pictures[name] = frame;
    return {};
}

Result<std::unique_ptr<TextOutput>> MemoryFiles::open_text(const std::string& name) {
    if (const auto found = refused.find(name); found != refused.end())
        return failure(found->second);
    // The entry is made on opening, so an output that is never written to still leaves an empty
    // text. Opening a name again starts it afresh.
    texts[name].clear();
    closed[name] = false;
    return std::unique_ptr<TextOutput>(std::make_unique<MemoryText>(*this, name));
}

Result<std::unique_ptr<Spool>> MemoryFiles::open_spool() {
    return std::unique_ptr<Spool>(std::make_unique<MemoryFilesSpool>(*this));
}

}  // namespace kv20::session

namespace kv20::session {

Result<bool> MemoryFiles::create_whole(const std::string& name, std::string_view bytes) {
    if (const auto refused_here = refused.find(name); refused_here != refused.end()) {
        return failure(refused_here->second);
    }
    // A taken name is an ordinary answer, not an error; a refused name is an error and is tested
    // first.
    if (texts.contains(name) || files.contains(name)) return false;
    texts[name] = std::string(bytes);
    closed[name] = true;
    return true;
}

Status MemoryFiles::remove(const std::string& name) {
    // Erasing a name that is not there does nothing, so removing an unknown file succeeds too.
    texts.erase(name);
    closed.erase(name);
    files.erase(name);
    return {};
}

Status MemoryFiles::can_create_in(const std::string& folder) {
    // Folders are looked up in the same map as file names, under the folder's own name.
    if (const auto refused_here = refused.find(folder); refused_here != refused.end()) {
        return failure(refused_here->second);
    }
    return {};
}

}  // namespace kv20::session
