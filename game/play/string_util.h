// The splitter that reads level texts, with the token rules every level
// file and the editor depend on (see split below).
#pragma once

#include <string>
#include <vector>

#include "fz/ref.h"

// An ordered, reference-counted list of strings: the engine has no string
// object or array type of its own, so split hands its tokens back in this.
// create returns it autoreleased, like every engine object.
class StringArray : public fz::Ref {
public:
    static StringArray* create();

    void addObject(const std::string& text) { strings_.push_back(text); }
    std::size_t count() const { return strings_.size(); }
    const std::string& getStringAtIndex(std::size_t index) const { return strings_.at(index); }
    const std::vector<std::string>& strings() const { return strings_; }

private:
    StringArray() = default;
    std::vector<std::string> strings_;
};

class StringUtil : public fz::Ref {
public:
    static StringUtil* mStringUtil;
    // Created on the first call and kept for the whole run.
    static StringUtil* sharedStrUtil();
    bool init() { return true; }

    // Tokens of `text` cut at the first character of `separator`:
    //  - no empty token is ever produced, and a separator at the very end
    //    yields nothing more ("1,2," -> "1", "2");
    //  - two separators in a row end the splitting: the rest, separator
    //    first, is the last token ("1,,2" -> "1", ",2");
    //  - a text that begins with the separator is one token, whole.
    // Level files were written against exactly these rules, oddities
    // included, so they must not be "fixed".
    StringArray* split(const char* text, const char* separator);

    // The same tokens as a plain vector, for code that runs outside a frame
    // loop (tools, the fuzzer), where nothing would drain the autorelease pool.
    static std::vector<std::string> splitTokens(const char* text, const char* separator);

private:
    StringUtil() = default;
};
