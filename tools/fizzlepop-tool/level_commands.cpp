// level decode / encode / show / check: the level files for designers.
//
// A level exists in two forms: the readable source (levels/N.json, the
// level text as JSON) and the scrambled file the game reads
// (res/levelsout/N.b). Every command that reads a level takes either form;
// the reading and its repairs are the game's own (play/level_text.h).
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands.h"
#include "level_files.h"
#include "fz/file_utils.h"
#include "fz/log.h"
#include "play/level_text.h"
#include "save/data_manager.h"

namespace fs = std::filesystem;

#ifdef FZ_LEVELS_DIR
const char* const kBuiltInLevelsDir = FZ_LEVELS_DIR;
#else
const char* const kBuiltInLevelsDir = "levels";
#endif

// The same cap as the game's season files: a level text is a few kilobytes.
constexpr std::size_t kToolFileLimit = 1024 * 1024;

static bool looksReadable(const std::string& content) {
    std::size_t first = content.find_first_not_of(" \t\r\n");
    return first != std::string::npos && content[first] == '{';
}

// Editors end files with a line feed; it is not part of the level text.
static std::string trimmedSource(const std::string& content) {
    std::size_t end = content.find_last_not_of(" \t\r\n");
    return end == std::string::npos ? std::string() : content.substr(0, end + 1);
}

// A scrambled file is decoded exactly as the game decodes it, trailing bytes
// included, so a file the game cannot read fails here too.
LevelFile openLevel(const std::string& path) {
    LevelFile level;
    level.path = path;
    fz::FileRead read = fz::FileUtils::getInstance().readRegularFile(path, kToolFileLimit);
    if (!read.ok()) {
        level.problems.push_back(read.outcome == fz::ReadOutcome::MISSING ? "cannot be read (it is missing)"
                                                                          : read.problem);
        return level;
    }
    const std::string& content = read.content;
    level.readable = looksReadable(content);
    if (level.readable) {
        level.text = trimmedSource(content);
        if (level.text.find('\0') != std::string::npos)
            level.problems.push_back("holds a zero byte, which the game cannot store");
        return level;
    }
    level.text = DataManager::decodeData(content);
    if (level.text.empty()) level.problems.push_back("is not a scrambled level file (it does not unscramble)");
    return level;
}

namespace {

struct LevelOptions {
    std::vector<std::string> names;
    std::string levelsDir = kBuiltInLevelsDir;
    std::string outFile;
    bool all = false;
};

bool parseOptions(const Args& args, LevelOptions& options) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--levels-dir" && i + 1 < args.size()) {
            options.levelsDir = args[++i];
        } else if (arg == "-o" && i + 1 < args.size()) {
            options.outFile = args[++i];
        } else if (arg == "--all") {
            options.all = true;
        } else if (arg.rfind("--", 0) == 0 || arg == "-o") {
            std::fprintf(stderr, "fizzlepop-tool level %s: unexpected argument '%s'\n", args[0].c_str(), arg.c_str());
            return false;
        } else {
            options.names.push_back(arg);
        }
    }
    return true;
}

bool isLevelNumber(const std::string& text) {
    return !text.empty() && text.size() < 6 && std::all_of(text.begin(), text.end(), ::isdigit);
}

// The directory the tool runs from; the build puts res/ beside it.
fs::path toolDirectory() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path(".") : self.parent_path();
}

// Level N: the designer's source when there is one (it is what the next
// build ships), else the file the built game reads.
std::string resolveLevelNumber(const std::string& number, const LevelOptions& options) {
    fs::path source = fs::path(options.levelsDir) / (number + ".json");
    if (fs::exists(source)) return source.string();
    return (toolDirectory() / "res" / "levelsout" / (number + ".b")).string();
}

// ---- show ----

char symbolForCode(int code) {
    static const char* const kSpecials = "o#S-L*@|?sx+";  // codes 22..33
    if (code == 0) return '.';
    if (code <= 7) return static_cast<char>('0' + code);
    if (code <= 14) return static_cast<char>('A' + code - 8);
    if (code <= 21) return static_cast<char>('a' + code - 15);
    return kSpecials[code - 22];
}

const char* const kLegend =
    "  .  empty              1-7  colour slot (turned round the colours at every load)\n"
    "  A-G  slot 1-7 with a candy        a-g  slot 1-7 poisoned\n"
    "  o  transparent   #  rubber   S s x  stone, first / second / third stage\n"
    "  -  lightning (row)   |  fire (column)   @  bomb   *  super   ?  colourful\n"
    "  L  leaf   +  bare candy marker\n";

void printBoard(const LevelDescription& level) {
    int rows = level.boardEmpty ? 0 : level.lowestRow + 1;
    for (int row = 0; row < rows; ++row) {
        std::string line = fz::stringFormat("%3d  ", row);
        if (row % 2 == 1) line += ' ';  // odd rows sit half a bubble to the right
        for (int col = 0; col < LEVEL_COLS; ++col) {
            line += symbolForCode(level.codes[row][col]);
            line += ' ';
        }
        std::puts(line.c_str());
    }
}

int showLevel(const LevelOptions& options) {
    if (options.names.size() != 1) {
        std::fputs("fizzlepop-tool level show: give one FILE or level number N\n", stderr);
        return 2;
    }
    const std::string& name = options.names[0];
    std::string path = isLevelNumber(name) ? resolveLevelNumber(name, options) : name;
    LevelFile file = openLevel(path);
    for (const std::string& problem : file.problems) std::fprintf(stderr, "%s: %s\n", path.c_str(), problem.c_str());
    if (!file.problems.empty() && file.text.empty()) return 1;
    LevelDescription level = readLevelText(file.text);
    if (!level.damage.empty()) {
        std::fprintf(stderr, "%s: %s; the game plays the packaged level instead\n", path.c_str(), level.damage.c_str());
        return 1;
    }
    std::string shots = level.hasShots ? fz::stringFormat("%d shots", level.shots) : std::string("no shot count");
    std::printf("%s: %s, %d candies, %d rows\n", path.c_str(), shots.c_str(), level.candies,
                level.boardEmpty ? 0 : level.lowestRow + 1);
    printBoard(level);
    std::fputs(kLegend, stdout);
    for (const LevelRepair& repair : level.repairs) std::printf("%s\n", describeRepair(path, repair).c_str());
    return 0;
}

// ---- check ----

std::vector<std::string> problemsOf(const LevelFile& file) {
    std::vector<std::string> problems;
    for (const std::string& problem : file.problems) problems.push_back(file.path + ": " + problem);
    if (file.text.empty()) return problems;
    LevelDescription level = readLevelText(file.text);
    if (!level.damage.empty()) {
        problems.push_back(file.path + ": " + level.damage + "; the game cannot play it");
        return problems;
    }
    for (const LevelRepair& repair : level.repairs) problems.push_back(describeRepair(file.path, repair));
    if (!level.isObject) problems.push_back(file.path + ": not a JSON object; the game reads it as a bare board");
    if (!level.hasShots || level.shots <= 0)
        problems.push_back(file.path + fz::stringFormat(": shots are not positive (%d)", level.shots));
    if (level.candies == 0) problems.push_back(file.path + ": no candies, so the level can never be won");
    // Nothing lies below the last row, so the cannon reaches every cell of it.
    if (level.lowestRow == LEVEL_ROWS - 1)
        problems.push_back(file.path + fz::stringFormat(": fills row %d, the board's last: a shot that comes to rest "
                                                        "under it has no cell to take", LEVEL_ROWS - 1));
    return problems;
}

}  // namespace

bool collectSources(const std::string& directory, std::vector<std::string>& paths,
                    std::vector<std::string>& problems) {
    std::error_code error;
    std::vector<int> numbers;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
        if (entry.path().extension() != ".json") continue;
        std::string stem = entry.path().stem().string();
        if (isLevelNumber(stem) && stem[0] != '0')
            numbers.push_back(std::stoi(stem));
        else
            problems.push_back(entry.path().string() + ": not named after a level number (N.json)");
    }
    if (error) {
        std::fprintf(stderr, "fizzlepop-tool level check: cannot list %s\n", directory.c_str());
        return false;
    }
    std::sort(numbers.begin(), numbers.end());
    int expected = 1;
    for (int number : numbers) {
        for (; expected < number; ++expected)
            problems.push_back(fz::stringFormat("%s: level %d has no source", directory.c_str(), expected));
        expected = number + 1;
        paths.push_back((fs::path(directory) / (std::to_string(number) + ".json")).string());
    }
    return true;
}

namespace {

int checkLevels(const LevelOptions& options) {
    std::vector<std::string> paths = options.names;
    std::vector<std::string> problems;
    if (options.all && !collectSources(options.levelsDir, paths, problems)) return 2;
    if (paths.empty() && !options.all) {
        std::fputs("fizzlepop-tool level check: give FILE... or --all\n", stderr);
        return 2;
    }
    if (paths.empty()) problems.push_back(options.levelsDir + ": holds no level source (N.json)");
    for (const std::string& path : paths) {
        std::vector<std::string> found = problemsOf(openLevel(path));
        problems.insert(problems.end(), found.begin(), found.end());
    }
    for (const std::string& problem : problems) std::printf("%s\n", problem.c_str());
    std::printf("%zu level files checked, %zu problems\n", paths.size(), problems.size());
    return problems.empty() ? 0 : 1;
}

// ---- decode / encode ----

int decodeLevel(const LevelOptions& options) {
    if (options.names.size() != 1) {
        std::fputs("fizzlepop-tool level decode: give one FILE\n", stderr);
        return 2;
    }
    LevelFile file = openLevel(options.names[0]);
    for (const std::string& problem : file.problems)
        std::fprintf(stderr, "%s: %s\n", file.path.c_str(), problem.c_str());
    if (file.text.empty()) return 1;
    std::printf("%s\n", file.text.c_str());
    return 0;
}

// The game stores nothing but the scrambled text: no line ending, so the
// output is exact when it goes to a file or a pipe (a terminal gets a line
// feed for readability).
int encodeLevel(const LevelOptions& options) {
    if (options.names.size() != 1) {
        std::fputs("fizzlepop-tool level encode: give one SOURCE\n", stderr);
        return 2;
    }
    const std::string& path = options.names[0];
    fz::FileRead read = fz::FileUtils::getInstance().readRegularFile(path, kToolFileLimit);
    if (!read.ok()) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), read.problem.c_str());
        return 1;
    }
    std::string text = trimmedSource(read.content);
    if (text.find('\0') != std::string::npos) {
        std::fprintf(stderr, "%s: holds a zero byte, which the game cannot store\n", path.c_str());
        return 1;
    }
    std::string scrambled = DataManager::encodeData(text.c_str());
    if (options.outFile.empty()) {
        std::fwrite(scrambled.data(), 1, scrambled.size(), stdout);
        if (isatty(fileno(stdout))) std::fputc('\n', stdout);
        return 0;
    }
    std::ofstream out(options.outFile, std::ios::binary | std::ios::trunc);
    out << scrambled;
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot be written\n", options.outFile.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

std::string levelPathFor(const std::string& name, const std::string& levelsDir) {
    LevelOptions options;
    options.levelsDir = levelsDir;
    return isLevelNumber(name) ? resolveLevelNumber(name, options) : name;
}

int runLevel(const Args& args) {
    LevelOptions options;
    if (args.empty()) {
        std::fputs("usage: fizzlepop-tool level decode|encode|show|check ... (see --help)\n", stderr);
        return 2;
    }
    const std::string& command = args[0];
    if (command == "generate") return runLevelGenerate(Args(args.begin() + 1, args.end()));
    if (command == "target") return runLevelTarget(Args(args.begin() + 1, args.end()));
    if (command == "play" || command == "rate" ||
        (command == "check" && std::find(args.begin(), args.end(), "--prove") != args.end()))
        return runBotCommand(args);
    if (!parseOptions(args, options)) return 2;
    if (command == "decode") return decodeLevel(options);
    if (command == "encode") return encodeLevel(options);
    if (command == "show") return showLevel(options);
    if (command == "check") return checkLevels(options);
    std::fprintf(stderr, "fizzlepop-tool level: unknown command '%s'\n", command.c_str());
    return 2;
}
