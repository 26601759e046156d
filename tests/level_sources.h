// The readable sources of the shipped levels, as the tests read them.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

// The level text of levels/N.json, without the line feed a source may end with.
inline std::string shippedLevelSource(int number) {
    std::ifstream in(std::string(FZ_SOURCE_DIR) + "/levels/" + std::to_string(number) + ".json");
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    while (!source.empty() && (source.back() == '\n' || source.back() == '\r')) source.pop_back();
    return source;
}
