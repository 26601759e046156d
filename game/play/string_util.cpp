/*
 * Cuts delimited text into tokens; split only copies what splitTokens finds into an autoreleased
 * StringArray, so a caller keeping it beyond the pool's next drain must retain it.
 */
#include "play/string_util.h"

StringUtil* StringUtil::mStringUtil = nullptr;

StringArray* StringArray::create() {
    StringArray* array = new StringArray();
    array->autorelease();
    return array;
}

StringUtil* StringUtil::sharedStrUtil() {
    if (!mStringUtil) {
        mStringUtil = new StringUtil();
        mStringUtil->init();
    }
    return mStringUtil;
}

StringArray* StringUtil::split(const char* text, const char* separator) {
    StringArray* array = StringArray::create();
    for (const std::string& token : splitTokens(text, separator)) array->addObject(token);
    return array;
}

std::vector<std::string> StringUtil::splitTokens(const char* text, const char* separator) {
    std::vector<std::string> tokens;
    std::string all = text ? text : "";
    // A null or empty separator gives '\0', which skips the loop and leaves the whole text as one
    // token.
    char cut = separator ? separator[0] : '\0';
    // `start` marks where the rest begins; walking it instead of erasing the
    // front keeps long damaged texts linear.
    std::size_t start = 0;
    if (cut != '\0') {
        std::size_t at = all.find(cut, start);
        // An empty token stops the loop: in "1,,2" start becomes 2 and find returns 2 again,
        // leaving ",2" as the rest.
        while (at != std::string::npos && at > start) {
            tokens.push_back(all.substr(start, at - start));
            start = at + 1;
            at = all.find(cut, start);
        }
    }
    // After "1,2," start equals the size, 4, so no empty token is added; null text ends here too,
    // with none.
    if (start < all.size()) tokens.push_back(all.substr(start));
    return tokens;
}
