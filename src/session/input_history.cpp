/*
 * Keeps the inputs of a run as text lines in a spool and reads them back, as raw pieces or as
 * parsed steps. add formats and appends, read_text hands the pieces on, and for_each builds on
 * read_text to put the lines together again. The first failure to keep an input is stored in
 * lost_, and from then on both adding and reading fail with it.
 */
#include "session/input_history.h"

#include <utility>

namespace kv20::session {

Status InputHistory::add(const Step& input) {
    if (!lost_.empty()) return failure(lost_);
    if (!spool_) {
        auto opened = files_.open_spool();
        if (!opened) {
            lost_ = opened.error();
            return failure(lost_);
        }
        spool_ = std::move(*opened);
    }
    if (const Status kept = spool_->append(format_step(input) + '\n'); !kept) {
        lost_ = kept.error();
        // The part already kept is given up too; count_ rises only after a successful append.
        spool_.reset();
        return kept;
    }
    ++count_;
    return {};
}

Status InputHistory::read_text(FunctionRef<Status(std::string_view piece)> each) {
    if (!lost_.empty()) return failure(lost_);
    // No input has come yet: an empty history reads as a success, without a call to each.
    if (!spool_) return {};
    return spool_->read(each);
}

Status InputHistory::for_each(FunctionRef<void(const Step& input)> each) {
    std::string partial;  // a line cut by the end of a piece
    int place = 0;
    const auto take_line = [&](std::string_view line) -> Status {
        ParseResult parsed = parse_scenario(line);
        ++place;
        if (parsed.error || parsed.steps.size() != 1) {
            return failure("the inputs given so far do not read back: input " +
                           std::to_string(place) + ": " +
                           (parsed.error ? parsed.error->what : std::string(line)));
        }
        // Each line is parsed by itself, so the parser's own line number would not tell the steps
        // apart.
        parsed.steps[0].line = place;
        each(parsed.steps[0]);
        return {};
    };
    return read_text([&](std::string_view piece) -> Status {
        for (std::size_t end = piece.find('\n'); end != std::string_view::npos;
             end = piece.find('\n')) {
            Status taken;
            if (partial.empty()) {
                taken = take_line(piece.substr(0, end));
            } else {
                partial += piece.substr(0, end);
                taken = take_line(partial);
                partial.clear();
            }
            if (!taken) return taken;
            piece.remove_prefix(end + 1);
        }
        // Added to, not replaced, because a line may stretch over more than two pieces.
        partial += piece;
        return {};
    });
}

}  // namespace kv20::session
