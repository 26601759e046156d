// A reader for XML property lists (the subset used by atlases and particle
// descriptions: dict, array, string, integer, real, true, false).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fz {

struct PlistValue {
    enum class Type { NONE, STRING, INTEGER, REAL, BOOLEAN, ARRAY, DICT };
    Type type = Type::NONE;
    std::string string;
    long long integer = 0;
    double real = 0;
    bool boolean = false;
    std::vector<PlistValue> array;
    std::map<std::string, PlistValue> dict;

    // Numbers and numeric strings as double; `fallback` otherwise.
    double asNumber(double fallback = 0) const;
    const PlistValue* find(const std::string& key) const;
};

// Parses the document's top value. False (with `error` set) when damaged.
bool parsePlist(const std::string& text, PlistValue& out, std::string& error);

// "{x,y}" and "{{x,y},{w,h}}" forms used by atlases. False when malformed.
bool parsePlistVec2(const std::string& text, float& x, float& y);
bool parsePlistRect(const std::string& text, float& x, float& y, float& w, float& h);

}  // namespace fz
