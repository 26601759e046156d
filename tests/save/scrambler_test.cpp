#include <gtest/gtest.h>

#include <string>

#include "save/data_manager.h"

namespace {

struct Vector {
    const char* plain;
    const char* scrambled;
};

TEST(Scrambler, KnownVectorsBothWays) {
    const Vector vectors[] = {
        {"0", "MA=="},               // length 4: nothing exchanged
        {"1000", "MwATMA=="},        // length 8
        {"abcdefgh", "ZmVGZjJWY2g="},  // length 12
        {"", ""},
    };
    for (const Vector& v : vectors) {
        EXPECT_EQ(DataManager::encodeData(v.plain), v.scrambled) << v.plain;
        EXPECT_EQ(DataManager::decodeData(v.scrambled), v.plain) << v.scrambled;
    }
}

// Every length exercises a different split of the mirrored exchange.
TEST(Scrambler, RoundTripsEveryLengthAndByte) {
    std::string text;
    for (int length = 1; length < 200; ++length) {
        text.push_back(static_cast<char>(1 + (length * 37) % 255));
        std::string scrambled = DataManager::encodeData(text.c_str());
        ASSERT_EQ(DataManager::decodeData(scrambled), text) << "length " << length;
    }
}

TEST(Scrambler, UnreadableTextDecodesToEmpty) {
    for (const char* bad : {"!!!!", "MA=", "not base64 at all", "M"}) {
        EXPECT_EQ(DataManager::decodeData(bad), "") << bad;
    }
}

// Plain Base64 of five characters or fewer is read without any exchange.
TEST(Scrambler, ShortTextIsNotExchanged) { EXPECT_EQ(DataManager::decodeData("YWI="), "ab"); }

}  // namespace
