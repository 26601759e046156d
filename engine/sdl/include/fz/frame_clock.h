// The desktop frame loop's clock: the game's motion advances in whole steps
// of one animation interval, so it plays at the same speed whatever the
// screen's rate or a late frame; a frame draws once after the steps it ran.
#pragma once

namespace fz::sdl {

class FrameClock {
public:
    // A stall longer than this many steps is dropped, not caught up: the game
    // would otherwise jump ahead after the machine paused it.
    static constexpr int kMostSteps = 6;

    explicit FrameClock(double step) : step_(step) {}

    // Counts from `now`: the first step is due at once.
    void restart(double now) { due_ = now; }
    // The steps due by `now` (seconds), 0 while it is early; they are taken.
    int takeDueSteps(double now);
    // When the next step falls due.
    double nextDue() const { return due_; }
    double step() const { return step_; }

private:
    double step_;
    double due_ = 0.0;
};

}  // namespace fz::sdl
