// The random wrapper's scripted values and the log's line handling.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fz/log.h"
#include "fz/random.h"

namespace {

TEST(RandomTest, ScriptedValuesComeFirstInOrderThenTheCLibrary) {
    fz::Random::clearScript();
    fz::Random::script({2147483647, 0});
    fz::Random::script({5});
    EXPECT_EQ(fz::Random::scriptedLeft(), 3u);
    EXPECT_EQ(fz::Random::next(), 2147483647);
    EXPECT_EQ(fz::Random::next(), 0);
    EXPECT_EQ(fz::Random::next(), 5);
    fz::Random::seed(77);
    int expected[3];
    std::srand(77);
    for (int& value : expected) value = std::rand();
    fz::Random::seed(77);
    for (int value : expected) EXPECT_EQ(fz::Random::next(), value);
}

TEST(LogTest, OneLinePerCallWithTheTagInFront) {
    std::vector<std::string> lines;
    fz::LogSink previous = fz::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    fz::log("save file error.");
    fz::log("with newline %d\n", 3);
    fz::logTagged("fizzlepop", "start %s", "call");
    fz::setLogSink(previous);
    EXPECT_EQ(lines, (std::vector<std::string>{"save file error.", "with newline 3", "fizzlepop: start call"}));
}

TEST(LogTest, StringFormatHasNoLengthLimit) {
    std::string wide(5000, 'x');
    EXPECT_EQ(fz::stringFormat("%s|%d", wide.c_str(), 42), wide + "|42");
    EXPECT_EQ(fz::stringFormat("level %d", 12), "level 12");
}

}  // namespace
