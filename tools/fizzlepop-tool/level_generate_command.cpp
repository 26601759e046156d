// level generate: board proposals for the pack (see level_generator.h).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "fz/log.h"
#include "level_generator.h"

namespace {

constexpr long long kHighestVariant = 1000000;

std::string generateRange() {
    return fz::stringFormat("levels %d to %d are generated; 1 to %d are drawn by hand", kFirstGeneratedLevel,
                            kLastLevel, kFirstGeneratedLevel - 1);
}

// FIRST or LAST: a level the generator proposes boards for.
bool readGeneratedLevel(const std::string& text, int& level) {
    long long number = 0;
    // usageError reports the problem; the comma drops its exit code, because the caller only needs
    // false and returns cli::kUsage by itself.
    if (!cli::isNumber(text)) return cli::usageError("level generate", "FIRST and LAST are level numbers, not " + text), false;
    if (!cli::readWhole(text, kFirstGeneratedLevel, kLastLevel, number)) {
        // An empty range problem means the number lies in the pack but outside the generated
        // levels, so the message is worded for a level without a board; either wording ends with
        // the range that is generated.
        std::string range = cli::levelRangeProblem(text);
        return cli::usageError("level generate", (range.empty() ? "no board for level " + text : range) + ": " +
                                                     generateRange()),
               false;
    }
    level = static_cast<int>(number);
    return true;
}

// The proposal for level N becomes N.json in outDir, replacing a file of that name. The folder
// must exist already; runLevelGenerate makes it before its loop.
bool writeProposal(const std::string& outDir, const LevelProposal& proposal) {
    std::filesystem::path path = std::filesystem::path(outDir) / (std::to_string(proposal.level) + ".json");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << proposal.text << '\n';
    // Closing flushes the buffer, so a write that fails late, as on a full disk, shows in the
    // stream state only after this. A failed open is caught by the same test, since the stream
    // stays failed.
    out.close();
    if (!out) cli::complain("level generate", path.string() + ": cannot be written");
    return static_cast<bool>(out);
}

}  // namespace

// level target [N...] [--difficulty]: the designed human win rate, one
// "N RATE" line per level (every level when none is named), or the
// difficulty a play of that win rate has without its star part.
int runLevelTarget(const Args& args) {
    std::vector<int> levels;
    bool difficulty = false;
    for (const std::string& arg : args) {
        long long level = 0;
        if (arg == "--difficulty") {
            difficulty = true;
        } else if (!cli::isNumber(arg)) {
            return cli::usageError("level target", "N is a level number, not " + arg);
        } else if (!cli::readWhole(arg, 1, kLastLevel, level)) {
            return cli::usageError("level target", cli::levelRangeProblem(arg));
        } else {
            levels.push_back(static_cast<int>(level));
        }
    }
    // Printing starts only after all arguments are read, so a bad one yields no partial list and
    // --difficulty counts wherever it stands.
    if (levels.empty())
        for (int level = 1; level <= kLastLevel; ++level) levels.push_back(level);
    for (int level : levels) {
        // Level 1 has a rate of 95, so it prints "1 95.0", or with --difficulty 10 * (1 - 0.95),
        // "1 0.50".
        double rate = targetWinRate(level);
        if (difficulty)
            std::printf("%d %.2f\n", level, 10.0 * (1.0 - rate / 100.0));
        else
            std::printf("%d %.1f\n", level, rate);
    }
    return 0;
}

int runLevelGenerate(const Args& args) {
    int first = 0, last = 0, variant = 0;
    std::string outDir;
    int numbers = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool takes = arg == "-o" || arg == "--variant";
        // This check keeps both args[++i] reads below in bounds. Refusing an empty value also lets
        // an empty outDir mean that no -o was given.
        if (takes && (i + 1 >= args.size() || args[i + 1].empty()))
            return cli::usageError("level generate", arg + " needs a value");
        long long number = 0;
        if (arg == "-o") {
            outDir = args[++i];
        } else if (arg == "--variant") {
            if (!cli::readWhole(args[++i], 0, kHighestVariant, number))
                return cli::usageError("level generate", "--variant wants a number from 0 to " +
                                                             std::to_string(kHighestVariant) + ", not " + args[i]);
            variant = static_cast<int>(number);
        } else if (arg.size() > 1 && arg[0] == '-' && !cli::isNumber(arg)) {
            return cli::usageError("level generate", "unknown option " + arg + " (see fizzlepop-tool level generate --help)");
        } else if (numbers == 2) {
            // Tested before the number is read, or a third one would overwrite LAST.
            return cli::usageError("level generate", "give FIRST and at most LAST, not also " + arg);
        } else if (!readGeneratedLevel(arg, numbers == 0 ? first : last)) {
            // readGeneratedLevel has already reported the problem.
            return cli::kUsage;
        } else {
            ++numbers;
        }
    }
    if (numbers == 0) return cli::usageError("level generate", "give FIRST [LAST] (" + generateRange() + ")");
    if (numbers == 1) last = first;
    if (first > last)
        return cli::usageError("level generate", fz::stringFormat("FIRST %d comes after LAST %d", first, last));
    if (!outDir.empty())
        if (std::string problem = cli::makeFolder(outDir); !problem.empty())
            return cli::fail("level generate", outDir + ": " + problem);
    for (int level = first; level <= last; ++level) {
        // The random source is seeded anew from level and variant, so a level gets the same board
        // whether drawn alone or within a range. The text stays empty when all 20 draws were
        // flawed; the loop then stops, and files written for earlier levels remain.
        LevelProposal proposal = proposeLevel(level, variant);
        if (proposal.text.empty())
            return cli::fail("level generate", proposal.problem + "; try another --variant");
        // The description goes to stderr so that stdout carries nothing but level texts and can be
        // redirected.
        std::fprintf(stderr, "%s\n", proposal.description.c_str());
        if (outDir.empty())
            std::printf("%s\n", proposal.text.c_str());
        else if (!writeProposal(outDir, proposal))
            return cli::kFailed;
    }
    return 0;
}
