// The one source of the game's random numbers: a small generator of our own
// (so a seed gives the same draws on every platform and C library), behind a
// wrapper whose values tests can script.
#pragma once

#include <cstddef>
#include <initializer_list>

namespace fz {

class Random {
public:
    // The largest value next() returns: 0 .. 2^31 - 1, the range the game's
    // scaling into [0, 1) was made for.
    static constexpr int kMax = 0x7FFFFFFF;
    static int next();
    // Queues values that next() returns before falling back to the generator.
    static void script(std::initializer_list<int> values);
    static void clearScript();
    static std::size_t scriptedLeft();
    // Restarts the generator; before any call it runs as if seeded with 1.
    static void seed(unsigned int value);
};

}  // namespace fz
