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

#include "board/hanging.h"
#include "board_holding.h"
#include "cli.h"
#include "commands.h"
#include "level_files.h"
#include "fz/file_utils.h"
#include "fz/log.h"
#include "play/level_text.h"
#include "save/data_manager.h"

namespace fs = std::filesystem;

#ifdef FZ_LEVELS_DIR
// The build can set the folder of the level sources through this macro.
const char* const kBuiltInLevelsDir = FZ_LEVELS_DIR;
#else
// Without the macro the folder is relative to the directory the tool is started in.
const char* const kBuiltInLevelsDir = "levels";
#endif

// The same cap as the game's season files: a level text is a few kilobytes.
constexpr std::size_t kToolFileLimit = 1024 * 1024;

// False with the problem when `path` is no regular file that can be read
// whole (a folder, a device or a pipe is refused before it is opened).
static bool readWholeFile(const std::string& path, std::string& content, std::string& problem) {
    // This check comes first for its plain messages; the read after it applies the size limit.
    problem = cli::readProblem(path);
    if (!problem.empty()) return false;
    fz::FileRead read = fz::FileUtils::getInstance().readRegularFile(path, kToolFileLimit);
    if (!read.ok()) problem = read.problem;
    // The content is handed over even when the read failed, so callers use it only after a true
    // result.
    content = std::move(read.content);
    return read.ok();
}

// The first character that is not blank decides the form: '{' means JSON source, and anything
// else, a blank file included, is treated as scrambled.
static bool looksReadable(const std::string& content) {
    std::size_t first = content.find_first_not_of(" \t\r\n");
    return first != std::string::npos && content[first] == '{';
}

// Editors end files with a line feed; it is not part of the level text.
static std::string trimmedSource(const std::string& content) {
    // Only the end is cut; blanks before the text stay. A text of nothing but blanks becomes
    // empty.
    std::size_t end = content.find_last_not_of(" \t\r\n");
    return end == std::string::npos ? std::string() : content.substr(0, end + 1);
}

// A scrambled file is decoded exactly as the game decodes it, trailing bytes
// included, so a file the game cannot read fails here too.
LevelFile openLevel(const std::string& path) {
    // Callers must look at both `text` and `problems`. An empty text means there is nothing to
    // work on, while a source with a zero byte keeps its text beside the problem, so that further
    // checks can still run.
    LevelFile level;
    level.path = path;
    std::string content, problem;
    if (!readWholeFile(path, content, problem)) {
        level.problems.push_back(problem);
        return level;
    }
    // The form is judged by content, not by file extension. A readable text holds at least its
    // '{', so it is not empty after trimming.
    level.readable = looksReadable(content);
    if (level.readable) {
        level.text = trimmedSource(content);
        if (level.text.find('\0') != std::string::npos)
            level.problems.push_back("holds a zero byte, which the game cannot store");
        return level;
    }
    // An empty result is taken as the sign that decoding failed.
    level.text = DataManager::decodeData(content);
    if (level.text.empty()) level.problems.push_back("is not a scrambled level file (it does not unscramble)");
    return level;
}

namespace {

// One set of options serves all the commands parsed here; parseOptions() decides which of them a
// command may set. `names` keeps the order of the command line and holds paths and level numbers
// alike.
struct LevelOptions {
    std::vector<std::string> names;
    std::string levelsDir = kBuiltInLevelsDir;
    std::string outFile;
    bool all = false;
    bool holding = false;  // check: one line per board on how it holds together
};

// Each command takes only its own options: -o for encode, --all for check,
// --levels-dir where a level number is read.
bool parseOptions(const Args& args, LevelOptions& options) {
    // args[0] is the command name and must exist; runLevel() has turned away an empty list before
    // this.
    const std::string command = "level " + args[0];
    // The comma prints the message and then yields false, so a refusal is one return statement.
    // The exit code is dropped here, and runLevel() returns 2 itself.
    auto refuse = [&](const std::string& message) { return cli::usageError(command, message), false; };
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // True only when this command accepts the option and it needs a value. For "level show -o
        // x" it is false, so "-o" falls through to the unknown option message.
        bool takes = (arg == "-o" && args[0] == "encode") || (arg == "--levels-dir" && args[0] != "encode" &&
                                                               args[0] != "decode");
        // This bounds test must stay ahead of the next line, which reads args[i + 1].
        if (takes && i + 1 >= args.size()) return refuse(arg + " needs a value");
        if (takes && args[i + 1].empty()) return refuse(arg + " needs a value, not an empty one");
        if (arg == "--levels-dir" && takes) {
            options.levelsDir = args[++i];
        } else if (arg == "-o" && takes) {
            options.outFile = args[++i];
        } else if (arg == "--all" && args[0] == "check") {
            options.all = true;
        } else if (arg == "--holding" && args[0] == "check") {
            options.holding = true;
        } else if (arg.size() > 1 && arg[0] == '-' && !cli::isNumber(arg)) {
            // A lone "-" and a negative number do not get here. Both become names, so that "-3" is
            // later reported as a level outside the pack, not as an unknown option.
            return refuse("unknown option " + arg + " (see fizzlepop-tool " + command + " --help)");
        } else {
            options.names.push_back(arg);
        }
    }
    std::error_code ignored;
    // Only a folder given by the user has to exist. The built-in one may be missing, because a
    // level number can still be found among the built game's files.
    if (options.levelsDir != kBuiltInLevelsDir && !fs::is_directory(options.levelsDir, ignored))
        return refuse("--levels-dir " + options.levelsDir + ": no such folder");
    return true;
}

// True for numbers outside the pack too, such as 0 or 500. The range is tested separately, so that
// these get a message of their own and are not taken for file names.
bool isLevelNumber(const std::string& text) { return cli::isNumber(text); }

// The directory the tool runs from; the build puts res/ beside it.
fs::path toolDirectory() {
    std::error_code error;
    // On Linux this link points to the running executable, so the result does not depend on the
    // working directory. If it cannot be read, the working directory is used.
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path(".") : self.parent_path();
}

// Level N: the designer's source when there is one (it is what the next
// build ships), else the file the built game reads.
std::string resolveLevelNumber(const std::string& number, const LevelOptions& options) {
    // `number` must have no leading zeros, since it becomes the file name as it stands;
    // findLevel() sees to that. The second path is returned untested, and findLevel() checks it.
    fs::path source = fs::path(options.levelsDir) / (number + ".json");
    if (fs::exists(source)) return source.string();
    return (toolDirectory() / "res" / "levelsout" / (number + ".b")).string();
}

// Level N's file, or the problem: a number outside the pack, or a level
// that neither the sources nor the built game have.
bool findLevel(const std::string& name, const LevelOptions& options, std::string& path, std::string& problem) {
    // Whatever is not a number is passed on as a path without a look at the disk; openLevel()
    // reports a missing file. A file that is really called "12" therefore has to be given as
    // "./12".
    path = name;
    if (!isLevelNumber(name)) return true;
    problem = cli::levelRangeProblem(name);
    if (!problem.empty()) return false;
    // Going through an integer drops leading zeros, so "007" finds 7.json. The range check above
    // leaves only 1 to 192, so stoi cannot overflow.
    std::string number = std::to_string(std::stoi(name));
    path = resolveLevelNumber(number, options);
    std::error_code error;
    if (fs::is_regular_file(path, error)) return true;
    problem = "level " + number + " has no source in " + options.levelsDir +
              " and the game is not built beside this tool (no res/levelsout/" + number + ".b)";
    return false;
}

// ---- show ----

char symbolForCode(int code) {
    // The code must be 0 to 33, because the twelve symbols are indexed without a check. Code 9
    // gives 'B', code 15 gives 'a', and code 24 gives kSpecials[2], 'S'. The letters must match
    // kLegend, and 24, 31 and 32 are the stones that measureHolding() counts as holding.
    static const char* const kSpecials = "o#S-L*@|?sx+";  // codes 22..33
    if (code == 0) return '.';
    if (code <= 7) return static_cast<char>('0' + code);
    if (code <= 14) return static_cast<char>('A' + code - 8);
    if (code <= 21) return static_cast<char>('a' + code - 15);
    return kSpecials[code - 22];
}

// Keep this in step with symbolForCode(): a symbol changed in one place must change in the other.
const char* const kLegend =
    "  .  empty              1-7  colour slot (turned round the colours at every load)\n"
    "  A-G  slot 1-7 with a candy        a-g  slot 1-7 poisoned\n"
    "  o  transparent   #  rubber   S s x  stone, first / second / third stage\n"
    "  -  lightning (row)   |  fire (column)   @  bomb   *  super   ?  colourful\n"
    "  L  leaf   +  bare candy marker\n";

void printBoard(const LevelDescription& level) {
    // lowestRow counts from 0, so the number of rows is one more. An empty board has none,
    // whatever lowestRow holds.
    int rows = level.boardEmpty ? 0 : level.lowestRow + 1;
    for (int row = 0; row < rows; ++row) {
        std::string line = fz::stringFormat("%3d  ", row);
        // A cell is two characters wide, so one space is half a cell.
        if (row % 2 == 1) line += ' ';  // odd rows sit half a bubble to the right
        for (int col = 0; col < LEVEL_COLS; ++col) {
            line += symbolForCode(level.codes[row][col]);
            line += ' ';
        }
        std::puts(line.c_str());
    }
}

// Copies the rows in use into the form measureHolding() takes. The columns run to kHoldingCols
// here and to LEVEL_COLS in printBoard(), so the two constants have to agree.
HoldingFigure holdingOf(const LevelDescription& level) {
    BoardRows rows(level.boardEmpty ? 0 : level.lowestRow + 1);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < kHoldingCols; ++c) rows[r][c] = level.codes[r][c];
    return measureHolding(rows);
}

std::string describeHolding(const LevelDescription& level) {
    HoldingFigure figure = holdingOf(level);
    // Returning here also keeps the division below sound: a drop above 0 means there is at least
    // one bubble. The removed bubble is not part of the drop, so 40 bubbles with a worst drop of
    // 10 read as 25%. Row and column count from 0, like the labels of printBoard().
    if (figure.worstDrop == 0) return fz::stringFormat("%d bubbles, no single one holds another", figure.bubbles);
    return fz::stringFormat("%d bubbles, the most one bubble holds is %d (%.0f%%, row %d column %d)", figure.bubbles,
                            figure.worstDrop, 100.0 * figure.worstDrop / figure.bubbles, figure.worstRow,
                            figure.worstCol);
}

int showLevel(const LevelOptions& options) {
    if (options.names.size() != 1) return cli::usageError("level show", "give one FILE or level number N");
    std::string path, problem;
    // The two failures differ in exit code: a number outside the pack is a fault of the command
    // line (2), a level in the pack without a file is a fault of the work (1). Asking
    // levelRangeProblem() again tells them apart.
    if (!findLevel(options.names[0], options, path, problem))
        return cli::levelRangeProblem(options.names[0]).empty() ? cli::fail("level show", problem)
                                                                 : cli::usageError("level show", problem);
    LevelFile file = openLevel(path);
    for (const std::string& found : file.problems) cli::complain("level show", path + ": " + found);
    // Only a file without text stops here. One with a problem and a text is still shown, after the
    // complaint.
    if (!file.problems.empty() && file.text.empty()) return 1;
    LevelDescription level = readLevelText(file.text);
    if (!level.damage.empty())
        return cli::fail("level show", path + ": " + level.damage + "; the game plays the packaged level instead");
    std::string shots = level.hasShots ? cli::counted(level.shots, "shot", "shots") : std::string("no shot count");
    std::printf("%s: %s, %s, %s\n", path.c_str(), shots.c_str(), cli::counted(level.candies, "candy", "candies").c_str(),
                cli::counted(level.boardEmpty ? 0 : level.lowestRow + 1, "row", "rows").c_str());
    std::printf("holding: %s\n", describeHolding(level).c_str());
    printBoard(level);
    std::fputs(kLegend, stdout);
    // Repairs are listed but leave the exit code at 0; it is check that counts them as problems.
    for (const LevelRepair& repair : level.repairs) std::printf("%s\n", describeRepair(path, repair).c_str());
    return 0;
}

// ---- check ----

// One line for all the bubbles of a level that would float in play.
void reportFloatingBubbles(const std::string& path, const LevelDescription& level, std::vector<std::string>& problems) {
    // Code 0 is answered here as no bubble; other codes go through cellContentForCode(), so the
    // search works on bubble types and not on level codes.
    std::vector<BoardCell> floating = floatingCells([&level](int row, int col) {
        int code = level.codes[row][col];
        return code == 0 ? BUBBLE_NONE : cellContentForCode(code, 0).type;
    });
    if (floating.empty()) return;
    problems.push_back(path + fz::stringFormat(": row %d, column %d: a bubble that hangs from nothing (neither from "
                                               "the top row nor from a stone) would float in play",
                                               floating.front().row, floating.front().col));
    // Extends the line just pushed, so three floating bubbles give one problem: the first by its
    // place, then "(and 2 more)".
    if (floating.size() > 1) problems.back() += fz::stringFormat(" (and %zu more)", floating.size() - 1);
}

// A file named after a number is played as that level, so the number must
// be one of the pack's.
std::string levelNumberProblem(const std::string& path) {
    // For "x/193.json" this gives "x/193.json: named after no level 193 (levels are 1 to 192)". A
    // name that is not a number gives no problem, so drafts can be called anything.
    std::string stem = fs::path(path).stem().string();
    std::string problem = cli::levelRangeProblem(stem);
    return problem.empty() ? problem : path + ": named after " + problem;
}

// Collects the problems without printing them; an empty list means that the file passes. The order
// matters: the name needs only the path, the next checks need a text, and the rest need a level
// that could be read, hence the two early returns.
std::vector<std::string> problemsOf(const LevelFile& file) {
    std::vector<std::string> problems;
    if (std::string misnamed = levelNumberProblem(file.path); !misnamed.empty()) problems.push_back(misnamed);
    for (const std::string& problem : file.problems) problems.push_back(file.path + ": " + problem);
    if (file.text.empty()) return problems;
    LevelDescription level = readLevelText(file.text);
    if (!level.damage.empty()) {
        problems.push_back(file.path + ": " + level.damage + "; the game cannot play it");
        return problems;
    }
    // The game would mend these by itself, but the source should not need it, so each repair
    // counts as a problem.
    for (const LevelRepair& repair : level.repairs) problems.push_back(describeRepair(file.path, repair));
    if (!level.isObject) problems.push_back(file.path + ": not a JSON object; the game reads it as a bare board");
    if (!level.hasShots || level.shots <= 0)
        problems.push_back(file.path + fz::stringFormat(": shots are not positive (%d)", level.shots));
    if (level.candies == 0) problems.push_back(file.path + ": no candies, so the level can never be won");
    // The share is judged only from kTallBoardRows rows, that is from lowestRow 19. With 60
    // bubbles a worst drop of 20 passes, since 20 * 3 is not above 60, and 21 fails.
    if (level.lowestRow + 1 >= kTallBoardRows && !holdingOf(level).holdsTogether())
        problems.push_back(file.path + ": a tall board that one bubble brings down: " + describeHolding(level));
    // Nothing lies below the last row, so the cannon reaches every cell of it.
    if (level.lowestRow == LEVEL_ROWS - 1)
        problems.push_back(file.path + fz::stringFormat(": fills row %d, the board's last: a shot that comes to rest "
                                                        "under it has no cell to take", LEVEL_ROWS - 1));
    reportFloatingBubbles(file.path, level, problems);
    return problems;
}

}  // namespace

// Adds to both lists without clearing them. False means that the folder could not be listed and
// the complaint is already printed; gaps in the numbering and wrong names go to `problems` and
// still return true.
bool collectSources(const std::string& directory, std::vector<std::string>& paths,
                    std::vector<std::string>& problems) {
    std::error_code error;
    std::vector<int> numbers;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
        if (entry.path().extension() != ".json") continue;
        std::string stem = entry.path().stem().string();
        // A leading zero is kept out because the path is rebuilt from the number below: "007"
        // would turn into 7.json, which is another file.
        if (isLevelNumber(stem) && stem[0] != '0' && stem[0] != '-' && cli::levelRangeProblem(stem).empty())
            numbers.push_back(std::stoi(stem));
        else if (isLevelNumber(stem))
            problems.push_back(levelNumberProblem(entry.path().string()));
        else
            problems.push_back(entry.path().string() + ": not named after a level number (N.json)");
    }
    // A folder that cannot be opened sets `error` and gives a loop without entries, so the test
    // can wait until here.
    if (error) {
        cli::complain("level", directory + ": cannot list the levels folder (" + error.message() + ")");
        return false;
    }
    // The folder is listed in no particular order. Sorting as numbers puts 10 after 9 and lets one
    // pass find the gaps.
    std::sort(numbers.begin(), numbers.end());
    int expected = 1;
    for (int number : numbers) {
        // `expected` is the lowest number not yet accounted for. With sources 1, 2 and 5 it is 3
        // when 5 comes up, so 3 and 4 are reported and it moves on to 6.
        for (; expected < number; ++expected)
            problems.push_back(fz::stringFormat("%s: level %d has no source", directory.c_str(), expected));
        expected = number + 1;
        paths.push_back((fs::path(directory) / (std::to_string(number) + ".json")).string());
    }
    return true;
}

namespace {

int checkLevels(const LevelOptions& options) {
    std::vector<std::string> paths;
    std::vector<std::string> problems;
    for (const std::string& name : options.names) {
        std::string path, problem;
        // All names are resolved before a file is opened, so one bad name ends the command before
        // any result is printed.
        if (!findLevel(name, options, path, problem)) return cli::usageError("level check", problem);
        paths.push_back(path);
    }
    // Files named beside --all stay in the list, ahead of those from the folder. collectSources()
    // has printed its own complaint, so only the exit code is left to give.
    if (options.all && !collectSources(options.levelsDir, paths, problems)) return 2;
    if (paths.empty() && !options.all) return cli::usageError("level check", "give FILE... or --all");
    // With --all an empty folder is a finding, reported with exit code 1; without --all an empty
    // list is a usage error.
    if (paths.empty()) problems.push_back(options.levelsDir + ": holds no level source (N.json)");
    for (const std::string& path : paths) {
        LevelFile file = openLevel(path);
        // This line is extra information and does not affect the exit code. It needs a text, so a
        // file that could not be read is left to the problems below.
        if (options.holding && !file.text.empty()) {
            LevelDescription level = readLevelText(file.text);
            std::printf("%s: %d rows, %s\n", path.c_str(), level.boardEmpty ? 0 : level.lowestRow + 1,
                        describeHolding(level).c_str());
        }
        std::vector<std::string> found = problemsOf(file);
        problems.insert(problems.end(), found.begin(), found.end());
    }
    // Problems are the result of this command, so they go to standard output, after all files have
    // been checked.
    for (const std::string& problem : problems) std::printf("%s\n", problem.c_str());
    // Counts problems, not faulty files: one file can add several.
    std::printf("%s checked, %s\n", cli::counted(static_cast<long long>(paths.size()), "level file", "level files").c_str(),
                cli::counted(static_cast<long long>(problems.size()), "problem", "problems").c_str());
    return problems.empty() ? 0 : 1;
}

// ---- decode / encode ----

int decodeLevel(const LevelOptions& options) {
    if (options.names.size() != 1) return cli::usageError("level decode", "give one FILE");
    // The name goes straight to openLevel(), so a number is not looked up as a level here. A
    // readable source is accepted too, and printed without its trailing blanks.
    LevelFile file = openLevel(options.names[0]);
    for (const std::string& problem : file.problems) cli::complain("level decode", file.path + ": " + problem);
    if (file.text.empty()) return 1;
    std::printf("%s\n", file.text.c_str());
    return 0;
}

// The game stores nothing but the scrambled text: no line ending, so the
// output is exact when it goes to a file or a pipe (a terminal gets a line
// feed for readability).
int encodeLevel(const LevelOptions& options) {
    if (options.names.size() != 1) return cli::usageError("level encode", "give one SOURCE");
    const std::string& path = options.names[0];
    // The target is tested before the source is read, so a path that cannot be written fails
    // early.
    if (!options.outFile.empty())
        if (std::string problem = cli::writeProblem(options.outFile); !problem.empty())
            return cli::fail("level encode", options.outFile + ": " + problem);
    std::string content, problem;
    if (!readWholeFile(path, content, problem)) return cli::fail("level encode", path + ": " + problem);
    // The text is not parsed, so a source that is not JSON is encoded as well; finding its faults
    // is left to check.
    std::string text = trimmedSource(content);
    // encodeData() takes a C string, which ends at the first zero byte, so the rest of the text
    // would be lost without notice.
    if (text.find('\0') != std::string::npos)
        return cli::fail("level encode", path + ": holds a zero byte, which the game cannot store");
    std::string scrambled = DataManager::encodeData(text.c_str());
    if (options.outFile.empty()) {
        std::fwrite(scrambled.data(), 1, scrambled.size(), stdout);
        if (isatty(fileno(stdout))) std::fputc('\n', stdout);
        return 0;
    }
    // Opening empties an existing file, so it has to come after the checks of the source: a
    // refused source leaves the old output as it was.
    std::ofstream out(options.outFile, std::ios::binary | std::ios::trunc);
    out << scrambled;
    // Closing writes out what is still buffered, so a full disk shows in the test below. Without
    // it the failure would come only in the destructor, unseen.
    out.close();
    if (!out) return cli::fail("level encode", options.outFile + ": cannot be written");
    return 0;
}

}  // namespace

// Gives commands outside this file the same lookup as show and check. findLevel() reads only
// levelsDir from the options, so the other fields keep their defaults. Whether the folder exists
// is not tested here.
bool levelPathFor(const std::string& name, const std::string& levelsDir, std::string& path, std::string& problem) {
    LevelOptions options;
    options.levelsDir = levelsDir;
    return findLevel(name, options, path, problem);
}

int runLevel(const Args& args) {
    LevelOptions options;
    if (args.empty())
        return cli::usageError("level", "say decode, encode, show, check, generate, target, play or rate "
                                        "(fizzlepop-tool level --help)");
    const std::string& command = args[0];
    // generate and target get the arguments after their own name, while the bot's commands below
    // get the name too, since runBotCommand() serves several of them.
    if (command == "generate") return runLevelGenerate(Args(args.begin() + 1, args.end()));
    if (command == "target") return runLevelTarget(Args(args.begin() + 1, args.end()));
    // This must come before parseOptions(), which would refuse --prove as an unknown option. The
    // flag may stand anywhere among the arguments.
    if (command == "play" || command == "rate" ||
        (command == "check" && std::find(args.begin(), args.end(), "--prove") != args.end()))
        return runBotCommand(args);
    // The message is already printed. Options are parsed before the command name is known to be
    // valid, so a mistyped command with an option may be told about the option first.
    if (!parseOptions(args, options)) return 2;
    if (command == "decode") return decodeLevel(options);
    if (command == "encode") return encodeLevel(options);
    if (command == "show") return showLevel(options);
    if (command == "check") return checkLevels(options);
    return cli::usageError("level", "no such command " + command + " (fizzlepop-tool level --help lists them)");
}
