#include "session/run.h"

#include <utility>

namespace kv20::session {

Run::Run(Pacer& pacer, RunFiles& files, Script script, RunPlan plan)
    : pacer_(pacer), files_(files), plan_(std::move(plan)) {
    if (gives_captions(script.steps)) lesson_ = script;
    bench_ = std::make_unique<Bench>(pacer_, files_, std::move(script));
    bench_->stop_when_played = plan_.stop_when_played;
    bench_->add_observer(this);
}

Run::~Run() {
    bench_->remove_observer(this);
    if (left_) left_->remove_observer(this);
}

Status Run::set_up() {
    return bench_->set_up(plan_);
}

void Run::play() {
    for (;;) {
        bench_->run();
        // A bench that ended before it caught up (closed at once) is handed over as it stands.
        if (left_) hand_over();
        if (!again_) return;
        next_bench();
    }
}

bool Run::can_try_again() const {
    return lesson_ && bench_->session().is_lesson() && !bench_->session().caption().empty();
}

void Run::try_again() {
    if (!can_try_again() || again_ || left_) return;
    again_ = try_again_script(*lesson_, bench_->session());
    again_from_ = bench_->session().caption_since();
    lost_ += bench_->now() - again_from_;
    bench_->close();
}

// The bench left ends what it wrote (a recording and the lines start again with the next one,
// which plays the whole lesson again) and stays until the next has caught up with it.
void Run::next_bench() {
    if (Status done = bench_->finish(); !done && trouble_) trouble_ = std::move(done);
    auto next = std::make_unique<Bench>(pacer_, files_, std::move(*again_));
    again_.reset();
    ++tries_;
    next->stop_when_played = bench_->stop_when_played;
    next->stop_when_off = bench_->stop_when_off;
    if (Status ready = next->set_up(plan_); !ready && trouble_) trouble_ = std::move(ready);
    next->set_rate(bench_->rate());
    next->play_quickly_until(again_from_);
    next->add_observer(this);
    left_ = std::move(bench_);
    bench_ = std::move(next);
    // A caption from the very start: nothing to play again first.
    if (again_from_ == 0) hand_over();
}

void Run::caught_up() {
    if (left_) hand_over();
}

void Run::hand_over() {
    if (on_bench) on_bench(*bench_);
    left_->remove_observer(this);
    left_.reset();
}

Status Run::finish() {
    Status done = bench_->finish();
    if (!trouble_) return trouble_;
    return done;
}

}  // namespace kv20::session
