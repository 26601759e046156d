// Reader of asset_list.txt, the one list of every asset the game asks for.
// The asset tool checks its output against it and the asset test checks the
// built res/ tree against it. Header-only so both can include it.
//
// Line forms ("-" for a size means any size; {a..b} expands to a..b):
//   picture WxH name          a picture file under res/
//   frame ATLAS WxH name      a frame of the atlas ATLAS (its plist name)
//   atlas name                an atlas plist (its texture is packed)
//   sound name | font name | particle name | file name
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace assetlist {

struct Entry {
    std::string kind;   // picture, frame, atlas, sound, font, particle, file
    std::string atlas;  // frames only
    std::string name;
    int width = 0, height = 0;  // 0: any size
};

inline std::vector<std::string> expandRanges(const std::string& pattern) {
    size_t open = pattern.find('{');
    if (open == std::string::npos) return {pattern};
    size_t dots = pattern.find("..", open), close = pattern.find('}', open);
    if (dots == std::string::npos || close == std::string::npos || dots > close) return {pattern};
    int from = std::stoi(pattern.substr(open + 1, dots - open - 1));
    int to = std::stoi(pattern.substr(dots + 2, close - dots - 2));
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i)
        for (const std::string& rest : expandRanges(pattern.substr(close + 1)))
            out.push_back(pattern.substr(0, open) + std::to_string(i) + rest);
    return out;
}

inline bool parseSize(const std::string& token, int& w, int& h) {
    if (token == "-") {
        w = h = 0;
        return true;
    }
    size_t x = token.find('x');
    if (x == std::string::npos) return false;
    w = std::stoi(token.substr(0, x));
    h = std::stoi(token.substr(x + 1));
    return true;
}

inline std::string restOfLine(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    size_t first = rest.find_first_not_of(" \t");
    size_t last = rest.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : rest.substr(first, last - first + 1);
}

// Empty result and `error` set when the file is missing or a line is bad.
inline std::vector<Entry> read(const std::string& path, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot open " + path;
        return {};
    }
    std::vector<Entry> entries;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        std::istringstream in(line);
        Entry e;
        if (!(in >> e.kind) || e.kind[0] == '#') continue;
        std::string size = "-";
        if (e.kind == "frame") in >> e.atlas;
        if (e.kind == "frame" || e.kind == "picture") in >> size;
        std::string name = restOfLine(in);
        if (name.empty() || !parseSize(size, e.width, e.height)) {
            error = path + ":" + std::to_string(number) + ": bad line";
            return {};
        }
        for (const std::string& expanded : expandRanges(name)) {
            e.name = expanded;
            entries.push_back(e);
        }
    }
    return entries;
}

}  // namespace assetlist
