// level generate: board proposals for the pack (see level_generator.h).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands.h"
#include "level_generator.h"

namespace {

bool readNumber(const std::string& text, int& value) {
    try {
        std::size_t used = 0;
        value = std::stoi(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

int usage() {
    std::fputs("usage: fizzlepop-tool level generate FIRST [LAST] [--variant V] [-o DIR]\n"
               "  proposes boards for levels FIRST..LAST (21..192); prints the level texts,\n"
               "  or writes DIR/N.json; a summary of each board goes to standard error\n",
               stderr);
    return 2;
}

}  // namespace

// level target [N...]: the designed human win rate, one "N RATE" line per
// level (every level when none is named).
int runLevelTarget(const Args& args) {
    std::vector<int> levels;
    for (const std::string& arg : args) {
        int level = 0;
        if (!readNumber(arg, level) || level < 1 || level > kLastLevel) {
            std::fprintf(stderr, "fizzlepop-tool level target: '%s' is no level number (1..%d)\n", arg.c_str(),
                         kLastLevel);
            return 2;
        }
        levels.push_back(level);
    }
    if (levels.empty())
        for (int level = 1; level <= kLastLevel; ++level) levels.push_back(level);
    for (int level : levels) std::printf("%d %.1f\n", level, targetWinRate(level));
    return 0;
}

int runLevelGenerate(const Args& args) {
    int first = 0, last = 0, variant = 0;
    std::string outDir;
    int numbers = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size()) {
            outDir = args[++i];
        } else if (args[i] == "--variant" && i + 1 < args.size()) {
            if (!readNumber(args[++i], variant)) return usage();
        } else if (numbers < 2 && readNumber(args[i], numbers == 0 ? first : last)) {
            ++numbers;
        } else {
            return usage();
        }
    }
    if (numbers == 0) return usage();
    if (numbers == 1) last = first;
    if (first < kFirstGeneratedLevel || last > kLastLevel || first > last) {
        std::fprintf(stderr, "fizzlepop-tool level generate: levels %d..%d are made by hand or do not exist\n",
                     kFirstGeneratedLevel - 1, kLastLevel);
        return 2;
    }
    for (int level = first; level <= last; ++level) {
        LevelProposal proposal = proposeLevel(level, variant);
        if (proposal.text.empty()) {
            std::fprintf(stderr, "%s; try another --variant\n", proposal.problem.c_str());
            return 1;
        }
        std::fprintf(stderr, "%s\n", proposal.description.c_str());
        if (outDir.empty()) {
            std::printf("%s\n", proposal.text.c_str());
            continue;
        }
        std::filesystem::path path = std::filesystem::path(outDir) / (std::to_string(level) + ".json");
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << proposal.text << '\n';
        out.close();
        if (!out) {
            std::fprintf(stderr, "%s: cannot be written\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
