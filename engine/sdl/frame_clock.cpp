#include "fz/frame_clock.h"

#include <algorithm>
#include <cmath>

namespace fz::sdl {

namespace {

// A wake-up this close before a step's time counts as on time: sleeping is
// only precise to a fraction of a millisecond.
constexpr double kEarlyTolerance = 0.0005;

}  // namespace

int FrameClock::takeDueSteps(double now) {
    if (now + kEarlyTolerance < due_) return 0;
    double late = std::max(0.0, now - due_);
    int steps = 1 + static_cast<int>(std::floor(late / step_));
    if (steps > kMostSteps) {
        due_ = now + step_;
        return kMostSteps;
    }
    // Deadlines move by whole steps, never by when the frame happened to
    // run, so the long-run rate is exactly one step per interval.
    due_ += steps * step_;
    return steps;
}

}  // namespace fz::sdl
