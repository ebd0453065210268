// One run as every host plays it: a bench built from a plan, and, each time the student tries a
// lesson's step again, the next bench from the same lesson, played as fast as it goes up to that
// step's caption (the run is deterministic, so the instrument is then exactly as it was), then on
// at the clock's rate. The window, the page and the headless player all run this way, so a try
// again is one behaviour everywhere; the report of the last bench counts how often each check was
// tried.
//
//   Run run(pacer, files, std::move(script), plan);
//   if (const Status ready = run.set_up(); !ready) return fail(ready.error());
//   view.attach(run.bench());
//   run.on_bench = [&](Bench& next) { view.attach(next); };  // before the one before is let go
//   run.play();                     // until a bench ends without a try again
//   const Status written = run.finish();
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "session/bench.h"

namespace kv20::session {

class Run : private BenchObserver {
  public:
    Run(Pacer& pacer, RunFiles& files, Script script, RunPlan plan = {});
    ~Run() override;
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // The first bench set up as the plan asks; the error says what could not be done.
    Status set_up();
    // Told of each bench that takes the place of the one before (a try again) once it has been
    // played to the caption's start, while the one before is still there: the host moves its
    // view and its links over, and shows what the bench shows then (nothing of the quick replay
    // before it is told to the host).
    std::function<void(Bench& next)> on_bench;
    // Plays benches until one ends without a try again.
    void play();
    // Ends what the benches wrote; the first thing that did not reach its file whole is the error.
    Status finish();

    // The bench playing now.
    Bench& bench() { return *bench_; }
    const Bench& bench() const { return *bench_; }

    // A lesson with a caption on view can be tried again from that caption.
    bool can_try_again() const;
    // Ends the bench playing and plays the lesson again from the caption on view. Nothing when
    // there is no lesson step to try again.
    void try_again();
    // How many times a step was tried again in this run.
    int tries() const { return tries_; }
    // The simulated time the tries took back: a bench's time plus this is the time the student
    // lived through, for what is told as it happens (the lines, an animation).
    SimTime time_lost() const { return lost_; }

  private:
    void try_again_asked() override { try_again(); }
    void caught_up() override;
    void next_bench();
    void hand_over();

    Pacer& pacer_;
    RunFiles& files_;
    RunPlan plan_;
    std::optional<Script> lesson_;  // kept only for a lesson: a day's recording is not copied
    std::unique_ptr<Bench> bench_;
    std::unique_ptr<Bench> left_;  // the bench before, until the next one is handed over
    std::optional<Script> again_;
    SimTime again_from_ = 0;
    int tries_ = 0;
    SimTime lost_ = 0;
    Status trouble_;
};

}  // namespace kv20::session
