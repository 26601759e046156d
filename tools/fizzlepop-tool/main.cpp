// fizzlepop-tool: the game's command-line companion for players, modders
// and tests.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli.h"
#include "commands.h"

#ifndef FZ_VERSION
#define FZ_VERSION "unknown"
#endif

namespace {

// One command's help. The printers put "usage: fizzlepop-tool " or an indent directly in front of
// the text, so it has to open with its own usage line.
struct CommandHelp {
    // The whole command as typed, one word or two with a single space between: helpFor compares it
    // exactly, and printHelp finds a group by the first word and that space.
    const char* name;
    // The layout carries meaning for printUsage: a line starting at column 0 is usage, one with
    // three or more spaces right after it continues it, two spaces and text is the description,
    // two spaces and a dash an option. Every line needs its final "\n", as a last line without one
    // would be left out of the top usage.
    const char* usage;
};

// Every command's own --help; the top usage is made of their first lines.
const CommandHelp kHelp[] = {
    {"encode",
     "encode [TEXT]\n"
     "  scramble TEXT (or standard input, without its last line ending) as the game stores it\n"},
    {"decode",
     "decode [TEXT]\n"
     "  unscramble TEXT (or standard input)\n"},
    {"save show",
     "save show [--data-dir DIR]\n"
     "  print the five save documents as readable JSON, the coins decoded\n"
     "  --data-dir DIR   the save folder (default: the desktop game's per-user folder)\n"},
    {"save export",
     "save export FILE [--data-dir DIR]\n"
     "  write the whole progress as one readable JSON file; a damaged save file stops it\n"
     "  --data-dir DIR   the save folder (default: the desktop game's per-user folder)\n"},
    {"save import",
     "save import FILE [--data-dir DIR]\n"
     "  replace the progress with a checked export file, all five files as one change\n"
     "  --data-dir DIR   the save folder (default: the desktop game's per-user folder)\n"},
    {"level decode",
     "level decode FILE\n"
     "  print the level text of a scrambled level file (a source is printed as it is)\n"},
    {"level encode",
     "level encode SOURCE [-o OUT]\n"
     "  scramble a readable level source, to OUT or to standard output\n"
     "  -o OUT   the scrambled file to write\n"},
    {"level show",
     "level show FILE|N [--levels-dir DIR]\n"
     "  draw a level's board as text, with its shots, candies and repairs\n"
     "  N                 level N (1 to 192): levels/N.json, else the built game's file\n"
     "  --levels-dir DIR  where the sources N.json are (default: the source tree's levels/)\n"},
    {"level check",
     "level check FILE...|--all [--holding] [--levels-dir DIR]\n"
     "  report problems of level files or sources; exits 1 when there is one\n"
     "  --all             every N.json of the levels folder, gaps and stray names included\n"
     "  --holding         also print, for every board, how much one bubble holds up\n"
     "  --levels-dir DIR  where the sources N.json are (default: the source tree's levels/)\n"
     "level check --prove FILE...|N...|--all [--seed S] [--jobs J] [--levels-dir DIR]\n"
     "  play each level once with the best policy; exits 1 when a level is not won\n"
     "  --seed S          the seed of the plays (default 1)\n"
     "  --jobs J          worker processes, 1 to 256 (default 1)\n"},
    {"level generate",
     "level generate FIRST [LAST] [--variant V] [-o DIR]\n"
     "  propose boards for levels FIRST to LAST (21 to 192; 1 to 20 are drawn by hand);\n"
     "  prints the level texts, a summary of each board on standard error\n"
     "  --variant V   another board for the same place on the curve, 0 to 1000000 (default 0)\n"
     "  -o DIR        write DIR/N.json instead (the folder is made)\n"},
    {"level target",
     "level target [N...] [--difficulty]\n"
     "  the designed human win rate of levels (all 192 when none is named), lines \"N RATE\"\n"
     "  --difficulty  print the designed difficulty instead, lines \"N DIFFICULTY\": the file\n"
     "                that level rate --target draws\n"},
    {"level play",
     "level play FILE|N [--policy best|human|random] [--plays K] [--seed S] [--jobs J]\n"
     "           [--json] [--record DIR] [--aim-spread DEGREES] [--levels-dir DIR]\n"
     "  let the bot play a level K times (seeds S, S+1, ...)\n"
     "  --policy P          best (default), human or random\n"
     "  --plays K           plays, 1 to 1000000 (default 1)\n"
     "  --seed S            the first play's seed, 0 to 4294967295 (default 1)\n"
     "  --jobs J            worker processes, 1 to 256 (default 1)\n"
     "  --json              print one JSON object instead of lines\n"
     "  --record DIR        keep each play as a script to watch with fizzlepop --input\n"
     "                      (the folder is made)\n"
     "  --aim-spread D      the human policy's aiming error in degrees, 0 to 45 (default 1.5)\n"
     "  --levels-dir DIR    where the sources N.json are (default: the source tree's levels/)\n"},
    {"level rate",
     "level rate --all|FILE...|N... [--plays K] [--seed S] [--jobs J] [-o TABLE]\n"
     "           [--plot PICTURE [--target FILE | --target-win-rate FILE]]\n"
     "           [--aim-spread DEGREES] [--record DIR] [--levels-dir DIR]\n"
     "  rate levels: K human plays and one best play each\n"
     "  --plays K           human plays a level, 1 to 1000000 (default 100)\n"
     "  --seed S            the first play's seed, 0 to 4294967295 (default 1)\n"
     "  --jobs J            worker processes, 1 to 256 (default 1)\n"
     "  -o TABLE            write the table there: Markdown, or CSV if it ends in .csv\n"
     "                      (default: standard output)\n"
     "  --plot PICTURE      draw the difficulty per level as a PNG\n"
     "  --target FILE       draw a target curve of \"LEVEL DIFFICULTY\" lines on the plot\n"
     "                      (level target --difficulty makes one)\n"
     "  --target-win-rate FILE\n"
     "                      the same from \"LEVEL RATE\" lines in percent (level target makes one)\n"
     "  --aim-spread D      the human policy's aiming error in degrees, 0 to 45 (default 1.5)\n"
     "  --record DIR        keep each play as a script (the folder is made)\n"
     "  --levels-dir DIR    where the sources N.json are (default: the source tree's levels/)\n"},
};

// nullptr is a normal answer here, not an error: "level" alone has no entry, and printHelp takes
// that as the sign to try the word as a group. The pointer goes into the static table, so nobody
// frees it.
const CommandHelp* helpFor(const std::string& name) {
    for (const CommandHelp& help : kHelp)
        if (name == help.name) return &help;
    return nullptr;
}

// The top usage: each command's usage lines and what it does, without its
// options.
void printUsage(FILE* out) {
    std::fputs("usage: fizzlepop-tool COMMAND [ARGS]   (fizzlepop-tool COMMAND --help for one command)\n\n", out);
    for (const CommandHelp& help : kHelp) {
        // Remembers whether the line before was usage, since indentation alone cannot tell: the
        // "[--json] ..." line under "level play" and the "(the folder is made)" line under
        // "--record DIR" both start with more than three spaces, but only the first follows usage
        // and is printed.
        bool inUsage = false;
        const char* text = help.usage;
        for (const char* end; (end = std::strchr(text, '\n')) != nullptr; text = end + 1) {
            std::string line(text, end);
            bool usageLine = line[0] != ' ';
            bool continued = inUsage && line.rfind("   ", 0) == 0;
            bool option = line.rfind("  -", 0) == 0 || line.rfind("  N ", 0) == 0 || line.rfind("   ", 0) == 0;
            if (usageLine || continued) std::fprintf(out, "  %s\n", line.c_str());
            else if (!option) std::fprintf(out, "      %s\n", line.c_str() + 2);
            // Set last, because the tests above need the state of the previous line. A second
            // usage line inside one entry, as in "level check", starts a new usage block the same
            // way.
            inUsage = usageLine || continued;
        }
    }
    std::fputs("  --help | --version\n"
               "\nOptions take their value as the next argument or after '=' (--plays=10).\n",
               out);
}

// Looks at every argument, not only the first, so "level play 12 --help" plays nothing. It also
// means that "encode --help" explains encode instead of scrambling that word.
bool wantsHelp(const Args& args) {
    return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

// `fizzlepop-tool level play --help`: the usage of "level play"; of a group
// alone ("level --help"), every command of the group.
int printHelp(const Args& args) {
    std::string group = args.empty() ? std::string() : args[0];
    // Tries the two-word name first. For "encode --help" this looks up "encode --help", finds
    // nothing, and the next line falls back to "encode" alone.
    const CommandHelp* help = args.size() > 1 ? helpFor(group + " " + args[1]) : nullptr;
    if (!help) help = helpFor(group);
    if (help) {
        std::printf("usage: fizzlepop-tool %s", help->usage);
        return 0;
    }
    bool found = false;
    for (const CommandHelp& each : kHelp) {
        // rfind with position 0 tests only the start of the name. The added space makes "level"
        // match "level play" while "lev" matches nothing.
        if (std::string(each.name).rfind(group + " ", 0) != 0) continue;
        std::printf("%susage: fizzlepop-tool %s", found ? "\n" : "", each.usage);
        found = true;
    }
    if (found) return 0;
    // Reached for a word that is neither a command nor a group; the user did ask for help, so the
    // full usage goes to standard output and the exit code is still 0.
    printUsage(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Calling the tool with nothing is a mistake, so the usage goes to standard error with the
    // usage exit code; the same text asked for by --help goes to standard output with 0. The test
    // also guarantees args[0] below.
    if (argc < 2) {
        printUsage(stderr);
        return cli::kUsage;
    }
    Args args(argv + 1, argv + argc);
    // A copy, not a reference: args is replaced below when inline values are split, and a
    // reference into the old vector would dangle.
    const std::string command = args[0];
    if (command == "--version") {
        std::printf("fizzlepop-tool %s\n", FZ_VERSION);
        return 0;
    }
    if (command == "--help" || command == "-h" || command == "help") {
        printUsage(stdout);
        return 0;
    }
    // The scrambler's TEXT is taken as it is, '=' and all.
    if (command != "encode" && command != "decode") args = cli::splitInlineValues(args);
    if (wantsHelp(args)) return printHelp(args);
    // Drops only the command word, so for "level play 12" runLevel gets "play" as its first
    // argument and "12" as its second.
    Args rest(args.begin() + 1, args.end());
    if (command == "encode") return runEncode(rest);
    if (command == "decode") return runDecode(rest);
    if (command == "save") return runSave(rest);
    if (command == "level") return runLevel(rest);
    return cli::usageError(command, "no such command (fizzlepop-tool --help lists them)");
}
