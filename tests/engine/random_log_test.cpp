// The random wrapper's scripted values and the log's line handling.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fz/log.h"
#include "fz/random.h"

namespace {

// Scripted values form a queue: a second call appends to the first, and the generator takes over
// once the queue is empty.
TEST(RandomTest, ScriptedValuesComeFirstInOrderThenTheGenerator) {
    // The script is shared by the whole program, so values left by an earlier test would come out
    // first.
    fz::Random::clearScript();
    fz::Random::script({2147483647, 0});
    fz::Random::script({5});
    EXPECT_EQ(fz::Random::scriptedLeft(), 3u);
    EXPECT_EQ(fz::Random::next(), 2147483647);
    EXPECT_EQ(fz::Random::next(), 0);
    EXPECT_EQ(fz::Random::next(), 5);
    fz::Random::seed(77);
    int first = fz::Random::next();
    fz::Random::script({9});
    EXPECT_EQ(fz::Random::next(), 9);
    // Seeding again gives the same first draw, although a scripted value was handed out in
    // between.
    fz::Random::seed(77);
    EXPECT_EQ(fz::Random::next(), first);
}

// Seeds, the bot's proofs and recorded plays depend on these exact draws:
// they must be the same on every platform, compiler and C library.
TEST(RandomTest, ASeedGivesTheSameDrawsEverywhere) {
    struct Case {
        unsigned seed;
        std::vector<int> draws;
    };
    // The last seed is the largest 32-bit value, so a seed squeezed through a signed type would
    // show here.
    const std::vector<Case> cases = {
        {1, {706385599, 895549723, 62156454, 984286497, 540207657}},
        {77, {982330711, 1995171375, 2140965314, 235383341, 81174603}},
        {4294967295u, {845403153, 587833368, 300856904, 727566895, 1329500230}},
    };
    // Any scripted value still waiting would take the place of a draw.
    fz::Random::clearScript();
    for (const Case& c : cases) {
        fz::Random::seed(c.seed);
        std::vector<int> drawn;
        for (std::size_t i = 0; i < c.draws.size(); ++i) drawn.push_back(fz::Random::next());
        EXPECT_EQ(drawn, c.draws) << "seed " << c.seed;
    }
}

TEST(RandomTest, DrawsStayInRangeAndCoverIt) {
    fz::Random::seed(2024);
    int lowest = fz::Random::kMax, highest = 0;
    for (int i = 0; i < 100000; ++i) {
        int value = fz::Random::next();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, fz::Random::kMax);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    // Among 100000 even draws about 100 fall in the lowest thousandth of the range and as many in
    // the highest. The fixed seed makes the outcome the same on each run.
    EXPECT_LT(lowest, fz::Random::kMax / 1000);
    EXPECT_GT(highest, fz::Random::kMax - fz::Random::kMax / 1000);
}

TEST(LogTest, OneLinePerCallWithTheTagInFront) {
    std::vector<std::string> lines;
    fz::LogSink previous = fz::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    fz::log("save file error.");
    fz::log("with newline %d\n", 3);
    fz::logTagged("fizzlepop", "start %s", "call");
    // Must happen before the list goes out of scope, because the sink holds a reference to it.
    fz::setLogSink(previous);
    // One newline at the end of a message is dropped, and a tag is followed by a colon and a
    // space.
    EXPECT_EQ(lines, (std::vector<std::string>{"save file error.", "with newline 3", "fizzlepop: start call"}));
}

TEST(LogTest, StringFormatHasNoLengthLimit) {
    // Far longer than a typical fixed buffer, and with text behind it, so a cut anywhere would be
    // noticed.
    std::string wide(5000, 'x');
    EXPECT_EQ(fz::stringFormat("%s|%d", wide.c_str(), 42), wide + "|42");
    EXPECT_EQ(fz::stringFormat("level %d", 12), "level 12");
}

}  // namespace
