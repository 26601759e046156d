// The one source of the game's random numbers: the C library's rand(),
// behind a wrapper whose values tests can script.
#pragma once

#include <initializer_list>

namespace fz {

class Random {
public:
    // The C library's RAND_MAX range: 0 .. 2^31 - 1 on our platforms.
    static int next();
    // Queues values that next() returns before falling back to rand().
    static void script(std::initializer_list<int> values);
    static void clearScript();
    static std::size_t scriptedLeft();
    // Seeds the C library generator.
    static void seed(unsigned int value);
};

}  // namespace fz
