// Both programs, every command, over what a user gets wrong: a missing
// value, a wrong type, a folder, a missing file, an unwritable path, a value
// out of range. Each must end within a few seconds with a non-zero exit code
// and one line saying what is wrong, never a crash, a hang or silence; and
// every command's --help must work.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Ends in a slash because run() appends the bare program name to it.
const std::string kBin = std::string(FZ_BINARY_DIR) + "/bin/";

struct ProgramRun {
    // Keeps its -1 when popen fails. The tables expect 0, 1 or 2, so a program that could not be
    // started shows up as a wrong exit code.
    int status = -1;  // the exit code; 124 a timeout, 128 + N a signal
    // Without its newline; empty when the program printed nothing, which then fails the search for
    // a wanted text.
    std::string firstLine;
    std::string output;
};

// Started through the shell with a time limit, standard error and standard
// output together, so the first line is whichever the program wrote first.
ProgramRun run(const std::string& program, const std::string& arguments, const std::string& environment = "") {
    // An emulator, when one is set, goes between timeout and the program, so the time limit covers
    // both. With an empty setting the program follows timeout directly.
    const std::string emulator = FZ_TEST_EMULATOR;
    // The pieces form one shell line: "level show 0" for fizzlepop-tool becomes "timeout -k 2 8
    // <kBin>fizzlepop-tool level show 0 2>&1 </dev/null". timeout sends TERM after 8 seconds and
    // KILL 2 seconds later if the program still runs. With /dev/null as input, a command that
    // reads standard input gets end of file instead of waiting for a terminal. The arguments are
    // shell text, split at spaces, so a case quotes what the shell would change, as in decode
    // '!!'.
    std::string command = environment + " timeout -k 2 8 " + (emulator.empty() ? "" : emulator + " ") + kBin +
                          program + " " + arguments + " 2>&1 </dev/null";
    ProgramRun result;
    // popen runs the line through sh, which is what makes the redirections and the environment
    // prefix work.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    // The output is read to its end before pclose. Waiting first could block for good: a program
    // that fills the pipe stops until somebody reads it.
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
    // pclose waits for the shell and returns a wait status, not an exit code, so the next line has
    // to unpack it.
    int status = pclose(pipe);
    // A death by signal can arrive in two ways: the shell reports it as exit code 128 + N, or the
    // shell was itself replaced by the dying process and WTERMSIG gives N. Both end as the same
    // number, for example 139 for a segmentation fault (signal 11).
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Without a newline find returns npos, and substr then takes the whole output.
    result.firstLine = result.output.substr(0, result.output.find('\n'));
    return result;
}

// One row of a table: what to type and what must come back. check() runs it and replaces $D in
// both texts, so a message that quotes a path can be compared too.
struct Case {
    const char* arguments;  // $D: a scratch folder, holding the files below
    // Compared exactly, not just as non-zero: a command that changes from 1 to 2 fails its row.
    int exitCode;
    // Matched as a part of the line, so a row may stop in the middle of a message, as "--data-dir
    // needs" does, or begin in the middle, as "it was played in a 360x640 window" does.
    const char* firstLine;  // what the first line holds
};

// GoogleTest builds a new fixture for each test, so a test starts with a fresh scratch folder and
// sees nothing another test left. The rows of one table do share a folder and run in order: what a
// program writes for one row is there for the next.
class BadInput : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test programs that run at the same time out of each other's
        // folders. Tests within one process use the same path in turn, which works because
        // TearDown removes it.
        dir_ = fs::temp_directory_path() / ("fizzlepop-bad-input-" + std::to_string(::getpid()));
        // Also makes dir_ itself, so this has to come before the first write().
        fs::create_directories(dir_ / "folder");
        fs::create_directories(dir_ / "data");
        // Serves as a --levels-dir with one file named after a real level and one named after
        // level 193, which does not exist.
        fs::create_directories(dir_ / "pack");
        write("file.txt", "not a level, not a save\n");
        // The doubled backslash leaves \n in the file as a JSON escape, so "e" is one string with
        // two rows of eleven numbers, not a string broken by a raw line end.
        write("3.json", "{\"s\":5,\"e\":\"1,1,1,1,1,1,1,1,1,1,1\\n8,8,8,0,0,0,0,0,0,0,0\"}");
        // The same text as 3.json. Only the name differs, so a refusal of this file that 3.json
        // does not get comes from the number in its name.
        write("193.json", "{\"s\":5,\"e\":\"1,1,1,1,1,1,1,1,1,1,1\\n8,8,8,0,0,0,0,0,0,0,0\"}");
        write("pack/1.json", "{\"s\":5,\"e\":\"1,1,1,1,1,1,1,1,1,1,1\\n8,8,8,0,0,0,0,0,0,0,0\"}");
        write("pack/193.json", "{\"s\":5,\"e\":\"1,1,1,1,1,1,1,1,1,1,1\\n8,8,8,0,0,0,0,0,0,0,0\"}");
        write("bad-target.txt", "3 95 extra\n");
        write("target.txt", "3 0.5\n");
        write("empty.txt", "");
        // One tap, down at frame 10 and up at frame 12, with no "frames" line, for the test of a
        // script that has to end by itself.
        write("tap.txt", "seed 1\n10 down 360 690\n12 up 360 690\n");
        // The same tap with a window size of its own, which a different --size on the command line
        // must contradict.
        write("tall.txt", "size 360x640\n10 down 360 690\n12 up 360 690\n");
    }
    // Takes along whatever the programs wrote below the folder, such as times.txt or the contents
    // of data.
    void TearDown() override { fs::remove_all(dir_); }

    // The stream is a temporary, closed and flushed at the end of the statement, so the text is on
    // disk before a program is started. A name with a folder in it needs that folder made first,
    // since ofstream makes none.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

    // Replaces one $D per pass until none is left: "$D/3.json $D/3.json" takes two passes and the
    // third find ends the loop. The search starts from the front again each time, so the folder's
    // path must not contain $D itself.
    std::string expand(std::string text) const {
        for (std::size_t at; (at = text.find("$D")) != std::string::npos;) text.replace(at, 2, dir_.string());
        return text;
    }

    // Uses EXPECT, not ASSERT, so a wrong row is reported with its arguments and the table goes on
    // to the next one.
    void check(const std::string& program, const Case& c, const std::string& environment = "") {
        ProgramRun result = run(program, expand(c.arguments), environment);
        std::string line = expand(c.firstLine);
        // The whole output is attached because the exit code alone rarely tells why a program
        // ended, above all after a crash or a timeout.
        EXPECT_EQ(result.status, c.exitCode) << program << " " << c.arguments << "\n" << result.output;
        EXPECT_NE(result.firstLine.find(line), std::string::npos)
            << program << " " << c.arguments << "\nwanted: " << line << "\ngot:    " << result.firstLine;
    }

    fs::path dir_;
};

TEST_F(BadInput, TheToolSaysWhatIsWrongInOneLineAndFails) {
    const Case cases[] = {
        {"", 2, "usage: fizzlepop-tool COMMAND"},
        {"bogus", 2, "fizzlepop-tool bogus: no such command"},
        {"encode a b", 2, "fizzlepop-tool encode: give at most one TEXT"},
        {"decode '!!'", 1, "fizzlepop-tool decode: this is not a text the game scrambled"},
        {"save", 2, "fizzlepop-tool save: say show"},
        {"save bogus", 2, "fizzlepop-tool save: no such command bogus"},
        {"save show --data-dir", 2, "fizzlepop-tool save show: --data-dir needs"},
        {"save show --data-dir $D/none", 1, "fizzlepop-tool save show: there is no save folder"},
        {"save show --data-dir $D/file.txt", 1, "fizzlepop-tool save show: there is no save folder"},
        {"save export", 2, "fizzlepop-tool save export: FILE is missing"},
        {"save export $D/folder --data-dir $D/data", 1, "fizzlepop-tool save export: $D/folder: is a folder"},
        {"save export $D/none/x.json --data-dir $D/data", 1, "fizzlepop-tool save export: $D/none/x.json: there is no folder"},
        {"save import $D/folder --data-dir $D/data", 1, "fizzlepop-tool save import: '$D/folder' is a folder"},
        {"save import $D/none.json --data-dir $D/data", 1, "fizzlepop-tool save import: '$D/none.json' is missing"},
        {"save import $D/file.txt --data-dir $D/data", 1, "fizzlepop-tool save import: $D/file.txt:"},
        {"save import --data-dir=$D/data", 2, "fizzlepop-tool save import: FILE is missing"},
        {"level", 2, "fizzlepop-tool level: say decode"},
        {"level bogus", 2, "fizzlepop-tool level: no such command bogus"},
        {"level decode", 2, "fizzlepop-tool level decode: give one FILE"},
        {"level decode $D/folder", 1, "fizzlepop-tool level decode: $D/folder: is a folder, not a file"},
        {"level decode $D/none.b", 1, "fizzlepop-tool level decode: $D/none.b: no such file"},
        {"level decode $D/file.txt", 1, "fizzlepop-tool level decode: $D/file.txt: is not a scrambled level file"},
        {"level encode $D/folder", 1, "fizzlepop-tool level encode: $D/folder: is a folder, not a file"},
        {"level encode $D/none.json", 1, "fizzlepop-tool level encode: $D/none.json: no such file"},
        {"level encode $D/3.json -o", 2, "fizzlepop-tool level encode: -o needs a value"},
        {"level encode $D/3.json -o $D/folder", 1, "fizzlepop-tool level encode: $D/folder: is a folder"},
        {"level encode $D/3.json -o $D/none/3.b", 1, "fizzlepop-tool level encode: $D/none/3.b: there is no folder"},
        {"level encode $D/3.json --all", 2, "fizzlepop-tool level encode: unknown option --all"},
        {"level show", 2, "fizzlepop-tool level show: give one FILE or level number N"},
        {"level show 0", 2, "fizzlepop-tool level show: no level 0 (levels are 1 to 192)"},
        {"level show 193", 2, "fizzlepop-tool level show: no level 193 (levels are 1 to 192)"},
        {"level show $D/folder", 1, "fizzlepop-tool level show: $D/folder: is a folder, not a file"},
        {"level show $D/none.json", 1, "fizzlepop-tool level show: $D/none.json: no such file"},
        {"level show 3 --levels-dir", 2, "fizzlepop-tool level show: --levels-dir needs a value"},
        {"level check", 2, "fizzlepop-tool level check: give FILE... or --all"},
        {"level check 0", 2, "fizzlepop-tool level check: no level 0 (levels are 1 to 192)"},
        {"level check $D/folder", 1, "$D/folder: is a folder, not a file"},
        {"level check $D/193.json", 1, "$D/193.json: named after no level 193 (levels are 1 to 192)"},
        {"level check --all --levels-dir $D/pack", 1, "$D/pack/193.json: named after no level 193"},
        {"level check --all --levels-dir $D/none", 2, "fizzlepop-tool level check: --levels-dir $D/none: no such folder"},
        {"level show 3 --levels-dir $D/file.txt", 2, "fizzlepop-tool level show: --levels-dir $D/file.txt: no such folder"},
        {"level play 3 --levels-dir $D/none", 2, "fizzlepop-tool level play: --levels-dir $D/none: no such folder"},
        {"level check --prove", 2, "fizzlepop-tool level check --prove: give FILE... or --all"},
        {"level check --prove 0", 2, "fizzlepop-tool level check --prove: no level 0 (levels are 1 to 192)"},
        {"level check --prove $D/folder", 1, "fizzlepop-tool level check --prove: $D/folder: is a folder"},
        {"level check --prove $D/3.json --jobs 0", 2, "fizzlepop-tool level check --prove: --jobs wants a number from 1 to 256, not 0"},
        {"level check --prove $D/3.json --seed x", 2, "fizzlepop-tool level check --prove: --seed wants a number"},
        {"level check --prove $D/3.json --plays 3", 2, "fizzlepop-tool level check --prove: unknown option --plays"},
        {"level generate", 2, "fizzlepop-tool level generate: give FIRST [LAST] (levels 21 to 192 are generated"},
        {"level generate 5", 2, "fizzlepop-tool level generate: no board for level 5: levels 21 to 192 are generated"},
        {"level generate 193", 2, "fizzlepop-tool level generate: no level 193 (levels are 1 to 192)"},
        {"level generate x", 2, "fizzlepop-tool level generate: FIRST and LAST are level numbers, not x"},
        {"level generate 30 21", 2, "fizzlepop-tool level generate: FIRST 30 comes after LAST 21"},
        {"level generate 21 --variant -1", 2, "fizzlepop-tool level generate: --variant wants a number from 0"},
        {"level generate 21 --variant", 2, "fizzlepop-tool level generate: --variant needs a value"},
        {"level generate 21 -o $D/file.txt", 1, "fizzlepop-tool level generate: $D/file.txt: is a file, not a folder"},
        {"level target 0", 2, "fizzlepop-tool level target: no level 0 (levels are 1 to 192)"},
        {"level target x", 2, "fizzlepop-tool level target: N is a level number, not x"},
        {"level play", 2, "fizzlepop-tool level play: give one FILE or level number N"},
        {"level play 0", 2, "fizzlepop-tool level play: no level 0 (levels are 1 to 192)"},
        {"level play 193", 2, "fizzlepop-tool level play: no level 193 (levels are 1 to 192)"},
        {"level play $D/193.json", 2, "fizzlepop-tool level play: $D/193.json: named after no level 193"},
        {"level play $D/folder", 1, "fizzlepop-tool level play: $D/folder: is a folder, not a file"},
        {"level play $D/none.json", 1, "fizzlepop-tool level play: $D/none.json: no such file"},
        {"level play $D/3.json $D/3.json", 2, "fizzlepop-tool level play: give one FILE or level number N"},
        {"level play $D/3.json --plays", 2, "fizzlepop-tool level play: --plays needs a value"},
        {"level play $D/3.json --plays 0", 2, "fizzlepop-tool level play: --plays wants a number from 1 to 1000000, not 0"},
        {"level play $D/3.json --plays=ten", 2, "fizzlepop-tool level play: --plays wants a number from 1 to 1000000, not ten"},
        {"level play $D/3.json --policy clever", 2, "fizzlepop-tool level play: --policy is best, human or random, not clever"},
        {"level play $D/3.json --seed -1", 2, "fizzlepop-tool level play: --seed wants a number from 0 to 4294967295, not -1"},
        {"level play $D/3.json --jobs 999", 2, "fizzlepop-tool level play: --jobs wants a number from 1 to 256, not 999"},
        {"level play $D/3.json --aim-spread 90", 2, "fizzlepop-tool level play: --aim-spread wants degrees from 0 to 45"},
        {"level play $D/3.json --record $D/file.txt", 2, "fizzlepop-tool level play: $D/file.txt: is a file, not a folder"},
        {"level play $D/3.json --record $D/file.txt/plays", 2, "fizzlepop-tool level play: $D/file.txt/plays:"},
        {"level play $D/3.json --plot $D/p.png", 2, "fizzlepop-tool level play: unknown option --plot"},
        {"level rate", 2, "fizzlepop-tool level rate: give FILE... or --all"},
        {"level rate 0", 2, "fizzlepop-tool level rate: no level 0 (levels are 1 to 192)"},
        {"level rate $D/3.json -o $D/folder", 2, "fizzlepop-tool level rate: $D/folder: is a folder, not a file"},
        {"level rate $D/3.json --plot $D/none/p.png", 2, "fizzlepop-tool level rate: $D/none/p.png: there is no folder"},
        {"level rate $D/3.json --plot $D/p.png --target $D/none.txt", 2, "fizzlepop-tool level rate: $D/none.txt: no such file"},
        {"level rate $D/3.json --plot $D/p.png --target $D/folder", 2, "fizzlepop-tool level rate: $D/folder: is a folder"},
        {"level rate $D/3.json --plot $D/p.png --target $D/bad-target.txt", 2, "fizzlepop-tool level rate: $D/bad-target.txt: line 1: expected"},
        {"level rate $D/3.json --target $D/target.txt", 2, "fizzlepop-tool level rate: --target draws on the plot: give --plot PICTURE too"},
        {"level rate $D/3.json --plot $D/p.png --target $D/target.txt --target-win-rate $D/target.txt", 2,
         "fizzlepop-tool level rate: give --target or --target-win-rate, not both"},
        {"level rate $D/3.json --json", 2, "fizzlepop-tool level rate: unknown option --json"},
    };
    for (const Case& c : cases) check("fizzlepop-tool", c);
}

TEST_F(BadInput, EveryToolCommandHasItsOwnHelpAndTheToolAVersion) {
    // The --version row ends in a space and stops before the number, so a new version does not
    // break it. The usage rows are beginnings too, which lets "save --help" and "save show --help"
    // want the same text.
    const Case cases[] = {
        {"--help", 0, "usage: fizzlepop-tool COMMAND"},
        {"--version", 0, "fizzlepop-tool "},
        {"encode --help", 0, "usage: fizzlepop-tool encode [TEXT]"},
        {"decode --help", 0, "usage: fizzlepop-tool decode [TEXT]"},
        {"save --help", 0, "usage: fizzlepop-tool save show"},
        {"save show --help", 0, "usage: fizzlepop-tool save show"},
        {"save export --help", 0, "usage: fizzlepop-tool save export FILE"},
        {"save import --help", 0, "usage: fizzlepop-tool save import FILE"},
        {"level --help", 0, "usage: fizzlepop-tool level decode"},
        {"level decode --help", 0, "usage: fizzlepop-tool level decode FILE"},
        {"level encode --help", 0, "usage: fizzlepop-tool level encode SOURCE"},
        {"level show -h", 0, "usage: fizzlepop-tool level show FILE|N"},
        {"level check --help", 0, "usage: fizzlepop-tool level check FILE..."},
        {"level check --prove --help", 0, "usage: fizzlepop-tool level check FILE..."},
        {"level generate --help", 0, "usage: fizzlepop-tool level generate FIRST"},
        {"level target --help", 0, "usage: fizzlepop-tool level target"},
        {"level play --help", 0, "usage: fizzlepop-tool level play FILE|N"},
        {"level rate --help", 0, "usage: fizzlepop-tool level rate"},
    };
    for (const Case& c : cases) check("fizzlepop-tool", c);
    // The top usage names every command.
    ProgramRun usage = run("fizzlepop-tool", "--help");
    // The two spaces in front tie the name to the start of a command's entry. Without them
    // "decode" would be found inside "level decode" even if its own entry were gone.
    for (const char* command : {"encode", "decode", "save show", "save export", "save import", "level decode",
                                "level encode", "level show", "level check", "level check --prove", "level generate",
                                "level target", "level play", "level rate"})
        EXPECT_NE(usage.output.find("  " + std::string(command) + " "), std::string::npos) << command;
}

TEST_F(BadInput, TheGameRefusesBadOptionsBeforeItPlays) {
    // Values just past a limit mark where the range ends: 4294967296 is one more than the largest
    // 32-bit seed, and levels 0 and 193 lie on either side of 1 to 192. Where a row gives --frames
    // 2, a game that accepted the bad option would stop after two frames instead of running into
    // the time limit.
    const Case cases[] = {
        {"--bogus", 2, "fizzlepop: unknown option"},
        {"--level", 2, "fizzlepop: --level needs a value"},
        {"--level 0", 2, "fizzlepop: no level 0 (levels are 1 to 192)"},
        {"--level=193", 2, "fizzlepop: no level 193 (levels are 1 to 192)"},
        {"--level three", 2, "fizzlepop: --level wants a level number"},
        {"--size 0x640", 2, "fizzlepop: --size wants WIDTHxHEIGHT"},
        {"--size 20000x20000", 2, "fizzlepop: --size wants WIDTHxHEIGHT in pixels, each from 1 to 8192"},
        {"--frames -1", 2, "fizzlepop: --frames wants a number of frames > 0"},
        {"--seed 4294967296", 2, "fizzlepop: --seed wants a number from 0 to 4294967295"},
        {"--input $D/folder", 2, "fizzlepop: --input $D/folder: is a folder, not a script"},
        {"--input $D/none.txt", 2, "fizzlepop: --input $D/none.txt: cannot read it"},
        {"--input $D/empty.txt", 2, "fizzlepop: --input $D/empty.txt: holds no touch"},
        {"--input $D/file.txt", 2, "fizzlepop: --input $D/file.txt: line 1: expected"},
        {"--input $D/tall.txt --size 540x1170", 2, "it was played in a 360x640 window"},
        {"--res $D/none", 2, "fizzlepop: --res $D/none: no such folder"},
        {"--res $D/file.txt", 2, "fizzlepop: --res $D/file.txt: is a file, not the asset folder"},
        {"--data-dir $D/file.txt", 2, "fizzlepop: --data-dir $D/file.txt: is a file, not a folder"},
        {"--data-dir $D/data --record $D/none/r.txt --frames 2", 2, "fizzlepop: --record $D/none/r.txt: there is no folder"},
        {"--data-dir $D/data --record $D/folder --frames 2", 2, "fizzlepop: --record $D/folder: is a folder, not a file"},
        {"--data-dir $D/data --screenshot $D/none/s.png", 2, "fizzlepop: --screenshot $D/none/s.png: there is no folder"},
        {"--data-dir $D/data --frame-times $D/folder --frames 2", 2, "fizzlepop: --frame-times $D/folder: is a folder, not a file"},
        {"--data-dir $D/data --renderer bogus --frames 2", 2, "fizzlepop: --renderer bogus: no such renderer"},
        {"--help", 0, "Usage: fizzlepop [options]"},
        {"--version", 0, "fizzlepop "},
    };
    for (const Case& c : cases) check("fizzlepop", c);
}

// A script without a "frames" line ends by itself a while after its last
// touch (the time limit of run() would catch a run that does not).
TEST_F(BadInput, AScriptWithoutAFrameCountEndsAfterItsLastTouch) {
    ProgramRun result = run("fizzlepop", expand("--data-dir $D/data --input $D/tap.txt --fast"));
    // A run that does not end by itself is stopped by timeout and shows 124 here.
    EXPECT_EQ(result.status, 0) << result.output;
    // Searched in the whole output, since other lines may come before it.
    EXPECT_NE(result.output.find("no level played"), std::string::npos) << result.output;
}

// Each frame the game ran is one line of --frame-times: its number, a time
// in milliseconds and when it began, in seconds.
TEST_F(BadInput, TheFrameTimesHaveALineForEveryFrame) {
    ProgramRun result = run("fizzlepop", expand("--data-dir $D/data --frames 5 --frame-times $D/times.txt"));
    // ASSERT, because without a successful run there are no frame times worth reading.
    ASSERT_EQ(result.status, 0) << result.output;
    std::ifstream times(expand("$D/times.txt"));
    // The number the next line should carry, so after the last line it is one more than the count
    // of lines.
    int frame = 0, expected = 1;
    double ms = -1, began = 0, lastEnded = 0;
    // Counts a line only once all three values are read. A missing file, a heading or a broken
    // line ends the loop early and leaves expected too low for the check after it.
    for (; times >> frame >> ms >> began; ++expected) {
        EXPECT_EQ(frame, expected);
        EXPECT_GE(ms, 0.0);
        // Start times are in seconds and durations in milliseconds, both rounded when printed, so
        // 10 microseconds of overlap are allowed. A frame that began at 0.016 and took 4 ms ended
        // at 0.020; the next may begin from 0.01999 on.
        EXPECT_GE(began + 1e-5, lastEnded) << "frame " << frame << " begins after the last one ended";
        lastEnded = began + ms / 1000;
    }
    // Starts at 1 and grows by one per line, so five lines leave 6.
    EXPECT_EQ(expected, 6) << "five frames";
}

// The back key (Escape; "FRAME back" in a script) on the title ends the game
// long before the script's frames would.
TEST_F(BadInput, TheBackKeyOnTheTitleEndsTheGame) {
    // Written here on top of SetUp's files. The frame count is far beyond 40, so an early, regular
    // end must come from the back key.
    write("back.txt", "frames 1000000\n40 back\n");
    ProgramRun result = run("fizzlepop", expand("--data-dir $D/data --input $D/back.txt --fast"));
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("no level played"), std::string::npos) << result.output;
}

TEST_F(BadInput, TheGameWithoutADisplayFailsUnlessAskedToRunWithoutOne) {
    // env removes the variables before it starts timeout, and the game inherits what is left.
    // SDL_VIDEODRIVER goes as well as the two display names, because it could select an SDL driver
    // that needs no display and the game would then start.
    ProgramRun result = run("fizzlepop", "--data-dir " + (dir_ / "data").string() + " --frames 2",
                     "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    // 1 and not the 2 of a refused option: the command line is good here, and it is opening the
    // display that fails.
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find("fizzlepop: cannot open a display"), std::string::npos) << result.output;
}

// The shot tuner (a script) says what is wrong in its last line, after its
// usage, and changes no level.
TEST_F(BadInput, TheShotTunerRefusesBadArgumentsBeforeItPlays) {
    // Lives in the source tree, not among the built programs, so run(), which puts kBin in front,
    // cannot start it.
    const std::string script = std::string(FZ_SOURCE_DIR) + "/tools/tune-shots";
    // A table of its own, because check() looks at the first line and this script prints its usage
    // first.
    const struct {
        const char* arguments;
        const char* lastLine;
    } cases[] = {
        {"999", "argument N: 999 is not from 1 to 192"},
        {"0", "argument N: 0 is not from 1 to 192"},
        {"x", "argument N: 'x' is not a number"},
        {"5 --jobs 0", "argument --jobs: 0 is not from 1 to 256"},
        {"5 --plays", "argument --plays: expected one argument"},
        {"5 --aim-below -3", "argument --aim-below: -3 is not from 0 to 100"},
        {"5 --tool $D/file.txt", "$D/file.txt is no program"},
    };
    for (const auto& c : cases) {
        // The shell starts the script directly, so the file needs its execute permission and a
        // usable interpreter line.
        std::string command = "timeout 8 " + script + " " + expand(c.arguments) + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
        int status = pclose(pipe);
        // The rows share the exit code 2. Death by a signal becomes -1, and a timeout gives 124,
        // so neither can pass for a refusal.
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << c.arguments << "\n" << output;
        // Looks through the whole output, not just its end, so text after the message does not
        // fail the row.
        EXPECT_NE(output.find(expand(c.lastLine)), std::string::npos) << c.arguments << "\n" << output;
        // Python prints this word for an uncaught exception: the script must refuse the argument
        // in its own words, not break on it.
        EXPECT_EQ(output.find("Traceback"), std::string::npos) << output;
    }
}

}  // namespace
