/*
 * Writes a run's inputs to a file that can be replayed: start() copies in the inputs already
 * given, record() appends each new one, and stop_at() adds the closing checks and closes the file.
 * An open output_ is what recording means; a failed write closes it and leaves the reason in
 * error_, which stop_at() reports.
 */
#include "session/recorder.h"

#include "session/script_loader.h"

namespace kv20::session {

std::string end_picture_name(const std::string& recording) {
    return in_folder(folder_of(recording), file_stem(recording) + "-end.pbm");
}

Status Recorder::start(const std::string& name, InputHistory& given_so_far) {
    (void)stop();
    // Cleared after stop(), which may itself set error_ when closing an earlier recording.
    error_.clear();
    // Checked before the file is opened, so a refused start creates nothing.
    if (!given_so_far.whole()) {
        return failure("the inputs given before it could not be kept (" + given_so_far.lost() +
                       "), so it would not replay the run");
    }
    auto output = files_.open_text(name);
    if (!output) return Error{output.error()};
    output_ = std::move(*output);
    path_ = name;
    if (const Status written = write(std::string(RECORDING_HEADER) + '\n'); !written)
        return written;
    const Status copied =
        given_so_far.read_text([this](std::string_view piece) { return write(piece); });
    // If output_ is already gone, write() failed and has set error_; if it is still open, the
    // reading failed.
    if (!copied && output_) {
        // The history could not be read back: the file would not replay, so it ends here.
        error_ = "cannot read back the inputs given before it: " + copied.error();
        (void)output_->close();
        output_.reset();
    }
    return copied.ok() ? copied : failure(error_);
}

Status Recorder::write(std::string_view text) {
    if (!output_) return failure(error_.empty() ? "not recording" : error_);
    const Status written = output_->write(text);
    if (!written) {
        error_ = written.error();
        (void)output_->close();
        output_.reset();
    }
    return written;
}

Status Recorder::record(const Step& input) {
    if (!output_) return {};
    return write(format_step(input) + '\n');
}

Status Recorder::stop_at(SimTime t, const std::string& last_line, const LcdFrame& shown) {
    if (!output_) return error_.empty() ? Status{} : Status{failure(error_)};
    const std::string picture = end_picture_name(path_);
    // The picture goes first, so the recording gets no check naming a picture that could not be
    // written.
    const Status drawn = files_.write(picture, shown);
    if (!drawn) {
        (void)stop();
        // Set after stop(), whose own closing error would otherwise replace this one.
        error_ = "cannot write " + picture + ": " + drawn.error();
        return failure(error_);
    }
    std::string checks;
    if (!last_line.empty()) checks += format_time(t) + " expect-line " + last_line + '\n';
    checks += format_time(t) + " expect-screen " + file_name(picture) + '\n';
    if (!write(checks)) return failure(error_);
    return stop();
}

Status Recorder::stop() {
    if (!output_) return {};
    const Status closed = output_->close();
    // Dropped even when closing failed, so a second stop() does nothing.
    output_.reset();
    if (!closed) error_ = closed.error();
    return closed;
}

}  // namespace kv20::session
