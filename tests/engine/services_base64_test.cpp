#include <gtest/gtest.h>

#include "fz/base64.h"

namespace {

struct Vector {
    const char* plain;
    const char* encoded;
};

TEST(Base64, Rfc4648VectorsBothWays) {
    const Vector vectors[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
                              {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
                              // bytes above 127: char is signed on x86-64, unsigned on arm64
                              {"\xfb\xff\x80", "+/+A"}};
    for (const Vector& v : vectors) {
        EXPECT_EQ(fz::base64Encode(v.plain), v.encoded) << v.plain;
        std::string decoded = "stale";
        EXPECT_TRUE(fz::base64Decode(v.encoded, decoded)) << v.encoded;
        EXPECT_EQ(decoded, v.plain);
    }
}

TEST(Base64, EveryByteValueRoundTripsWithTheStandardAlphabet) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    std::string encoded = fz::base64Encode(bytes);
    EXPECT_NE(encoded.find('+'), std::string::npos);
    EXPECT_NE(encoded.find('/'), std::string::npos);
    EXPECT_EQ(encoded.find('\n'), std::string::npos);
    std::string decoded;
    ASSERT_TRUE(fz::base64Decode(encoded, decoded));
    EXPECT_EQ(decoded, bytes);
}

TEST(Base64, MalformedTextIsRejectedWithEmptyOutput) {
    const char* bad[] = {
        "Zg=",       // length not a multiple of four
        "Zm9",       // same
        "Zm9v\n",    // line break
        "Zm-v",      // URL-safe alphabet is not ours
        "Zm9 Zg==",  // space
        "Z===",      // too much padding
        "====",      // padding only
        "Zg==Zm8=",  // padding before the end
        "Z=g=",      // padding in the middle of a group
        "Zh==",      // bits beyond the last byte are not zero
    };
    for (const char* text : bad) {
        std::string out = "stale";
        EXPECT_FALSE(fz::base64Decode(text, out)) << text;
        EXPECT_TRUE(out.empty()) << text;
    }
}

}  // namespace
