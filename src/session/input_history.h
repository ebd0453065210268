// Every input and caption given since the run began, one step a line as a recording writes it:
// what a recording (or anything else) started late must begin with, so that it replays the whole
// run. It lives in a spool rather than in memory: a run beside a flight simulator is given ten
// sensor values a second for hours.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/function_ref.h"
#include "base/result.h"
#include "formats/scenario.h"
#include "session/run_files.h"

namespace kv20::session {

class InputHistory {
  public:
    // The spool is opened from files at the first input.
    explicit InputHistory(RunFiles& files) : files_(files) {}

    // Keeps one more input. Once one could not be kept the history is lost for good (a later part
    // without the earlier would not replay the run): this and every later add fail with why.
    Status add(const Step& input);
    // Every input given has been kept.
    bool whole() const { return lost_.empty(); }
    // Why not, when not.
    const std::string& lost() const { return lost_; }
    std::uint64_t size() const { return count_; }

    // The history as text, "TIME VERB ...\n" a step, handed over in pieces.
    Status read_text(FunctionRef<Status(std::string_view piece)> each);
    // The history as steps, one at a time, in the order given. A step's line is its place in the
    // history, from 1.
    Status for_each(FunctionRef<void(const Step& input)> each);

  private:
    RunFiles& files_;
    std::unique_ptr<Spool> spool_;
    std::string lost_;
    std::uint64_t count_ = 0;
};

}  // namespace kv20::session
