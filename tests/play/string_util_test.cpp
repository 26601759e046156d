#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fz/ref.h"
#include "play/string_util.h"

namespace {

using ::testing::ElementsAreArray;

struct SplitCase {
    const char* text;
    const char* separator;
    std::vector<std::string> tokens;
};

// Level files were written against these rules, the odd ones included.
const SplitCase kSplitCases[] = {
    {"1,2,3", ",", {"1", "2", "3"}},
    {"1,2,", ",", {"1", "2"}},           // a separator at the end adds nothing
    {"1,,2", ",", {"1", ",2"}},          // two in a row end the splitting
    {"1,2,,3,4", ",", {"1", "2", ",3,4"}},
    {",1,2", ",", {",1,2"}},             // a leading separator: one token, whole
    {"", ",", {}},
    {"abc", ",", {"abc"}},
    {"row0\nrow1\n", "\n", {"row0", "row1"}},
    {"row0\n\nrow2", "\n", {"row0", "\nrow2"}},
    {"a;b", ";x", {"a", "b"}},           // only the first character separates
};

TEST(StringUtilSplit, FollowsTheLevelFileRules) {
    for (const SplitCase& c : kSplitCases) {
        EXPECT_THAT(StringUtil::splitTokens(c.text, c.separator), ElementsAreArray(c.tokens)) << c.text;
        StringArray* array = StringUtil::sharedStrUtil()->split(c.text, c.separator);
        EXPECT_THAT(array->strings(), ElementsAreArray(c.tokens)) << c.text;
    }
    fz::AutoreleasePool::current().clear();
}

TEST(StringUtilSplit, HandsBackAnAutoreleasedArrayFromOneSingleton) {
    StringUtil* util = StringUtil::sharedStrUtil();
    EXPECT_EQ(util, StringUtil::sharedStrUtil());
    EXPECT_EQ(util, StringUtil::mStringUtil);
    StringArray* array = util->split("1,2", ",");
    EXPECT_TRUE(fz::AutoreleasePool::current().contains(array));
    ASSERT_EQ(array->count(), 2u);
    EXPECT_EQ(array->getStringAtIndex(1), "2");
    fz::AutoreleasePool::current().clear();
}

}  // namespace
