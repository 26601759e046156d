// fizzlepop-tool: the game's command-line companion for players, modders
// and tests.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"

namespace {

void printUsage(FILE* out) {
    std::fputs(
        "usage: fizzlepop-tool COMMAND [ARGS]\n"
        "\n"
        "  encode [TEXT]            scramble TEXT (or standard input) as the game stores it\n"
        "  decode [TEXT]            unscramble TEXT (or standard input)\n"
        "  save show [--data-dir DIR]\n"
        "                           print the five save documents as readable JSON\n"
        "  save export FILE [--data-dir DIR]\n"
        "                           write the whole progress as one readable JSON file\n"
        "  save import FILE [--data-dir DIR]\n"
        "                           replace the progress with a checked export file\n"
        "  level decode FILE        print the level text of a scrambled level file\n"
        "  level encode SOURCE [-o OUT]\n"
        "                           scramble a readable level source\n"
        "  level show FILE|N        draw a level's board as text\n"
        "  level check FILE...|--all [--holding]\n"
        "                           report problems of level files or sources (with\n"
        "                           --holding, how much one bubble holds on each board)\n"
        "  level generate FIRST [LAST] [--variant V] [-o DIR]\n"
        "                           propose boards for levels 21..192\n"
        "  level target [N...]      the designed human win rate of levels (all when none)\n"
        "  level check --prove FILE...|--all [--seed S] [--jobs J]\n"
        "                           play each level once with the best policy; exits 1\n"
        "                           when a level is not won\n"
        "  level play FILE|N [--policy best|human|random] [--plays K] [--seed S]\n"
        "             [--jobs J] [--json] [--record DIR] [--aim-spread DEGREES]\n"
        "                           let the bot play a level K times (seeds S, S+1, ...)\n"
        "  level rate --all|FILE... [--plays K] [--seed S] [--jobs J] [-o TABLE]\n"
        "             [--plot PICTURE] [--target FILE | --target-win-rate FILE]\n"
        "             [--aim-spread DEGREES]\n"
        "                           rate levels: K human plays (default 100) and one best\n"
        "                           play each; TABLE is Markdown, or CSV if it ends in .csv\n"
        "  --help                   this text\n",
        out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    std::string command = argv[1];
    Args rest(argv + 2, argv + argc);
    if (command == "--help" || command == "-h" || command == "help") {
        printUsage(stdout);
        return 0;
    }
    if (command == "encode") return runEncode(rest);
    if (command == "decode") return runDecode(rest);
    if (command == "save") return runSave(rest);
    if (command == "level") return runLevel(rest);
    std::fprintf(stderr, "fizzlepop-tool: unknown command '%s' (try --help)\n", command.c_str());
    return 2;
}
