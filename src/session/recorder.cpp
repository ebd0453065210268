#include "session/recorder.h"

#include <cerrno>
#include <cstring>

namespace kv20::session {

std::string Recorder::start(const std::string& path, const std::vector<Step>& given_so_far) {
    stop();
    healthy_ = true;
    file_.open(path, std::ios::out | std::ios::trunc);
    if (!file_) return std::strerror(errno);
    path_ = path;
    file_ << "# KV-20 session: every input since the run began, on its simulated clock.\n";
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

void Recorder::stop() {
    if (file_.is_open()) file_.close();
}

}  // namespace kv20::session
