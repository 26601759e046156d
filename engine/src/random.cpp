#include "fz/random.h"

#include <cstdint>
#include <deque>

namespace fz {

namespace {
constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kIncrement = 1442695040888963407ULL;  // any odd number; this one is the customary one

// A 32-bit permuted congruential generator (64-bit state, XSH-RR output) of
// our own rather than the C library's rand(), which differs between glibc,
// Android and the browser: small, fast and of well-studied quality.
class Pcg32 {
public:
    explicit Pcg32(std::uint64_t seed) { reseed(seed); }
    void reseed(std::uint64_t seed);
    std::uint32_t next();

private:
    std::uint64_t state_ = 0;
};

std::deque<int>& scripted() {
    static std::deque<int> values;
    return values;
}

Pcg32& generator() {
    static Pcg32 pcg(1);
    return pcg;
}
}  // namespace

void Pcg32::reseed(std::uint64_t seed) {
    // The usual start: one step from zero, add the seed, one more step, so
    // that small neighbouring seeds do not start from neighbouring states.
    state_ = 0;
    next();
    state_ += seed;
    next();
}

std::uint32_t Pcg32::next() {
    std::uint64_t old = state_;
    state_ = old * kMultiplier + kIncrement;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rotation = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rotation) | (xorshifted << ((32u - rotation) & 31u));
}

int Random::next() {
    std::deque<int>& values = scripted();
    if (values.empty()) return static_cast<int>(generator().next() >> 1);
    int value = values.front();
    values.pop_front();
    return value;
}

void Random::script(std::initializer_list<int> values) {
    for (int value : values) scripted().push_back(value);
}

void Random::clearScript() { scripted().clear(); }

std::size_t Random::scriptedLeft() { return scripted().size(); }

void Random::seed(unsigned int value) { generator().reseed(value); }

}  // namespace fz
