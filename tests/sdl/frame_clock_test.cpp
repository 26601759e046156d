// The desktop loop's clock: whole steps of the interval, caught up after a
// late frame, none while early, and a long stall dropped rather than run.
#include <gtest/gtest.h>

#include <vector>

#include "fz/frame_clock.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

struct Case {
    const char* what;
    std::vector<double> wakeUps;  // in steps after the start
    std::vector<int> steps;       // taken at each
};

TEST(FrameClock, TakesWholeStepsByElapsedTime) {
    const Case cases[] = {
        {"on time", {0, 1, 2, 3}, {1, 1, 1, 1}},
        {"early", {0, 0.5, 1}, {1, 0, 1}},
        {"a little early is on time", {0, 0.99}, {1, 1}},
        {"one frame late", {0, 2.2, 3}, {1, 2, 1}},
        {"a 120 Hz screen", {0, 0.5, 1, 1.5, 2}, {1, 0, 1, 0, 1}},
        {"a stall is dropped", {0, 30, 31}, {1, fz::sdl::FrameClock::kMostSteps, 1}},
    };
    for (const Case& c : cases) {
        fz::sdl::FrameClock clock(kStep);
        clock.restart(100.0);
        std::vector<int> taken;
        for (double at : c.wakeUps) taken.push_back(clock.takeDueSteps(100.0 + at * kStep));
        EXPECT_EQ(taken, c.steps) << c.what;
    }
}

TEST(FrameClock, HoldsTheRateExactlyWhateverTheWakeUps) {
    fz::sdl::FrameClock clock(kStep);
    clock.restart(0.0);
    int steps = 0;
    // Woken a little late every time, as a sleep is: no step is lost or added.
    for (int i = 0; i < 600; ++i) steps += clock.takeDueSteps(clock.nextDue() + 0.0003);
    EXPECT_EQ(steps, 600);
    EXPECT_NEAR(clock.nextDue(), 600 * kStep, 1e-9);
}

}  // namespace
