#include "session/recorder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "session/picture.h"

namespace kv20::session {

std::string recording_text(const std::vector<Step>& inputs, SimTime t, const std::string& last_line,
                           bool lamp_lit) {
    std::string text = std::string(RECORDING_HEADER) + '\n';
    for (const Step& step : inputs) text += format_step(step) + '\n';
    if (!last_line.empty()) text += format_time(t) + " expect-line " + last_line + '\n';
    text += format_time(t) + " expect-lamp " + (lamp_lit ? "lit" : "dark") + '\n';
    return text;
}

std::string Recorder::start(const std::string& path, const std::vector<Step>& given_so_far) {
    stop();
    healthy_ = true;
    file_.open(path, std::ios::out | std::ios::trunc);
    if (!file_) return std::strerror(errno);
    path_ = path;
    file_ << RECORDING_HEADER << '\n';
    for (const Step& step : given_so_far) file_ << format_step(step) << '\n';
    file_.flush();
    if (!file_) {
        file_.close();
        healthy_ = false;
        return "cannot write " + path;
    }
    return {};
}

void Recorder::record(const Step& input) {
    if (!file_.is_open()) return;
    file_ << format_step(input) << '\n';
    file_.flush();
    if (!file_) {
        file_.close();
        healthy_ = false;
    }
}

std::string Recorder::stop_at(SimTime t, const std::string& last_line, const LcdFrame& shown) {
    if (!file_.is_open()) return {};
    const std::filesystem::path file(path_);
    const std::string picture = file.stem().string() + "-end.pbm";
    std::ofstream pbm(file.parent_path() / picture, std::ios::out | std::ios::trunc);
    pbm << frame_to_plain_pbm(shown);
    pbm.close();
    if (!pbm) {
        stop();
        return "cannot write " + (file.parent_path() / picture).string();
    }
    if (!last_line.empty()) file_ << format_time(t) << " expect-line " << last_line << '\n';
    file_ << format_time(t) << " expect-screen " << picture << '\n';
    file_.flush();
    const bool written = static_cast<bool>(file_);
    stop();
    if (!written) {
        healthy_ = false;
        return "cannot write " + path_;
    }
    return {};
}

void Recorder::stop() {
    if (file_.is_open()) file_.close();
}

}  // namespace kv20::session
