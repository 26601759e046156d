#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fz/file_utils.h"
#include "save/data_manager.h"

namespace {

namespace fs = std::filesystem;

const std::string TOOL = std::string(FZ_BINARY_DIR) + "/bin/fizzlepop-tool";

int runTool(const std::string& arguments) {
    const std::string emulator = FZ_TEST_EMULATOR;
    const std::string launcher = emulator.empty() ? std::string() : emulator + " ";
    int status = std::system((launcher + TOOL + " " + arguments + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A mistyped folder must not yield an export of empty progress that an
// import on the other machine would then put over the real one.
TEST(SaveTool, ReadingAMissingSaveFolderFailsAndCreatesNothing) {
    if (!fs::exists(TOOL)) GTEST_SKIP() << "fizzlepop-tool is not built";
    fs::path scratch = fs::temp_directory_path() / ("fizzlepop-tool-test-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    const std::string missing = (scratch / "no-such-folder").string();

    EXPECT_NE(runTool("save show --data-dir '" + missing + "'"), 0);
    EXPECT_NE(runTool("save export '" + (scratch / "out.json").string() + "' --data-dir '" + missing + "'"), 0);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_FALSE(fs::exists(scratch / "out.json"));

    EXPECT_EQ(runTool("save export '" + (scratch / "out.json").string() + "' --data-dir '" + scratch.string() + "'"),
              0);
    EXPECT_TRUE(fs::exists(scratch / "out.json"));
    fs::remove_all(scratch);
}

fs::path scratchFolder(const char* tag) {
    fs::path scratch =
        fs::temp_directory_path() / (std::string("fizzlepop-tool-") + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    return scratch;
}

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder given relative to where the tool runs holds the real progress.
TEST(SaveTool, ARelativeDataFolderIsTheSameFolderForReadsAndWrites) {
    if (!fs::exists(TOOL)) GTEST_SKIP() << "fizzlepop-tool is not built";
    fs::path scratch = scratchFolder("relative");
    fs::create_directories(scratch / "base");
    std::string settings = "{\"coins\":\"" + DataManager::encodeData("250") +
                           "\",\"current_level\":3,\"best_level\":4,\"sound\":true,\"music\":true}";
    writeText(scratch / "base" / "season4.b", DataManager::encodeData(settings.c_str()));
    const std::string emulator = FZ_TEST_EMULATOR;
    std::string in = "cd '" + scratch.string() + "' && " + (emulator.empty() ? "" : emulator + " ");
    ASSERT_EQ(std::system((in + TOOL + " save export out.json --data-dir base >/dev/null 2>&1").c_str()), 0);
    EXPECT_NE(readText(scratch / "out.json").find("\"coins\": 250"), std::string::npos);
    fs::remove_all(scratch);
}

// Commands that only read leave a damaged file where it is and say so; an
// export of its defaults would pass for the player's progress.
TEST(SaveTool, ReadingCommandsReportADamagedFileAndMoveNothing) {
    if (!fs::exists(TOOL)) GTEST_SKIP() << "fizzlepop-tool is not built";
    fs::path scratch = scratchFolder("damaged");
    writeText(scratch / "season1.b", "not scrambled!");
    const std::string dir = " --data-dir '" + scratch.string() + "'";
    EXPECT_EQ(runTool("save show" + dir), 1);
    EXPECT_EQ(runTool("save export '" + (scratch / "out.json").string() + "'" + dir), 1);
    EXPECT_FALSE(fs::exists(scratch / "out.json"));
    EXPECT_EQ(readText(scratch / "season1.b"), "not scrambled!");
    EXPECT_FALSE(fs::exists(scratch / "season1.b.damaged"));
    fs::remove_all(scratch);
}

// A planted link under any temporary name must not carry an import's data
// out of the folder.
TEST(SaveTool, ImportDoesNotWriteThroughAPlantedLink) {
    if (!fs::exists(TOOL)) GTEST_SKIP() << "fizzlepop-tool is not built";
    fs::path scratch = scratchFolder("link");
    fs::create_directories(scratch / "saves");
    writeText(scratch / "victim", "untouched");
    for (int s = 0; s < 5; ++s) {
        std::string name = "season" + std::to_string(s) + ".b";
        fs::create_symlink(scratch / "victim", scratch / "saves" / (name + ".tmp"));
        fs::create_symlink(scratch / "victim", scratch / "saves" / (name + ".import"));
    }
    const std::string dir = " --data-dir '" + (scratch / "saves").string() + "'";
    ASSERT_EQ(runTool("save export '" + (scratch / "out.json").string() + "'" + dir), 0);
    ASSERT_EQ(runTool("save import '" + (scratch / "out.json").string() + "'" + dir), 0);
    EXPECT_EQ(readText(scratch / "victim"), "untouched");
    EXPECT_FALSE(fs::is_symlink(scratch / "saves" / "season4.b"));
    fs::remove_all(scratch);
}

// Deep nesting in a level or an export is refused, never a crash.
TEST(SaveTool, DeeplyNestedFilesAreRefusedWithoutCrashing) {
    if (!fs::exists(TOOL)) GTEST_SKIP() << "fizzlepop-tool is not built";
    fs::path scratch = scratchFolder("deep");
    writeText(scratch / "deep.json", "{\"s\":" + std::string(300000, '['));
    writeText(scratch / "deep.b", DataManager::encodeData(("{\"s\":" + std::string(300000, '[')).c_str()));
    const std::string json = "'" + (scratch / "deep.json").string() + "'";
    const std::string scrambled = "'" + (scratch / "deep.b").string() + "'";
    EXPECT_EQ(runTool("level check " + json + " " + scrambled), 1);
    EXPECT_EQ(runTool("level show " + scrambled), 1);
    EXPECT_EQ(runTool("save import " + json + " --data-dir '" + scratch.string() + "'"), 1);
    fs::remove_all(scratch);
}

// A bubble that hangs from nothing would float in mid-air in play.
TEST(SaveTool, LevelCheckReportsBubblesThatWouldFloat) {
    if (!fs::exists(TOOL)) GTEST_SKIP() << "fizzlepop-tool is not built";
    fs::path scratch = scratchFolder("floating");
    writeText(scratch / "held.json", "{\"s\":10,\"e\":\"8,1,1\\n0,0,0\\n0,24,0\\n0,2,0\"}");
    writeText(scratch / "floats.json", "{\"s\":10,\"e\":\"8,1,1\\n0,0,0\\n0,0,0\\n0,2,2\"}");
    const std::string out = (scratch / "out.txt").string();
    EXPECT_EQ(runTool("level check '" + (scratch / "held.json").string() + "'"), 0);
    const std::string emulator = FZ_TEST_EMULATOR;
    const std::string launcher = emulator.empty() ? std::string() : emulator + " ";
    std::system((launcher + TOOL + " level check '" + (scratch / "floats.json").string() + "' > '" + out + "' 2>&1").c_str());
    const std::string report = readText(out);
    EXPECT_NE(report.find("floats.json: row 3, column 1: a bubble that hangs from nothing"), std::string::npos) << report;
    EXPECT_NE(report.find("(and 1 more)"), std::string::npos) << report;
    EXPECT_EQ(runTool("level check '" + (scratch / "floats.json").string() + "'"), 1);
    fs::remove_all(scratch);
}

}  // namespace

namespace {

// With a limit on time, so that a command that blocks fails the test
// instead of hanging it.
// 124: the time ran out.
int runToolWithin(const std::string& arguments, int seconds) {
    const std::string emulator = FZ_TEST_EMULATOR;
    std::string command = "timeout " + std::to_string(seconds) + " " + (emulator.empty() ? "" : emulator + " ") +
                          TOOL + " " + arguments + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// A FILE that is no regular file is refused before it is opened, and no
// read goes past the 1 MB every file of the game is held to.
TEST(SaveTool, FilesThatAreNoRegularFilesAreRefusedAtOnce) {
    if (!fs::exists(TOOL)) GTEST_SKIP() << "fizzlepop-tool is not built";
    if (std::system("command -v timeout >/dev/null 2>&1") != 0) GTEST_SKIP() << "no timeout command";
    fs::path scratch = scratchFolder("nonfile");
    ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0644), 0);
    fs::create_directories(scratch / "folder");
    writeText(scratch / "big.json", std::string(1024 * 1024 + 1, ' '));
    const std::string dir = " --data-dir '" + scratch.string() + "'";
    for (std::string file : {(scratch / "fifo").string(), (scratch / "folder").string(), std::string("/dev/zero"),
                             (scratch / "big.json").string()}) {
        SCOPED_TRACE(file);
        file = "'" + file + "'";
        EXPECT_EQ(runToolWithin("save import " + file + dir, 20), 1);
        EXPECT_EQ(runToolWithin("level check " + file, 20), 1);
        EXPECT_EQ(runToolWithin("level show " + file, 20), 1);
        EXPECT_EQ(runToolWithin("level encode " + file, 20), 1);
    }
    int endless = runToolWithin("encode < /dev/zero", 20);
    EXPECT_NE(endless, 0);
    EXPECT_NE(endless, 124);
    fs::remove_all(scratch);
}

// A board filled down to its last row gives a shot nowhere to settle.
TEST(SaveTool, LevelCheckFlagsABoardThatFillsTheLastRow) {
    if (!fs::exists(TOOL)) GTEST_SKIP() << "fizzlepop-tool is not built";
    fs::path scratch = scratchFolder("lastrow");
    std::string rows;
    // Full rows, so that the tall board holds together and only its last row is at fault.
    for (int row = 0; row < 100; ++row) rows += (row ? "\\n" : "") + std::string(row % 2 ? "9,2,2,2,2,2,2,2,2,2,2" : "3,3,3,3,3,3,3,3,3,3,3");
    writeText(scratch / "100.json", "{\"s\":30,\"e\":\"" + rows + "\"}");
    writeText(scratch / "99.json", "{\"s\":30,\"e\":\"" + rows.substr(0, rows.rfind("\\n")) + "\"}");
    EXPECT_EQ(runTool("level check '" + (scratch / "99.json").string() + "'"), 0);
    EXPECT_EQ(runTool("level check '" + (scratch / "100.json").string() + "'"), 1);
    fs::remove_all(scratch);
}

// While a game holds the folder, an import would be overwritten by it at
// its next save: refused. The reading commands still work.
TEST(SaveTool, ImportIsRefusedWhileAGameHoldsTheFolder) {
    if (!fs::exists(TOOL)) GTEST_SKIP() << "fizzlepop-tool is not built";
    fs::path scratch = scratchFolder("locked");
    const std::string dir = " --data-dir '" + scratch.string() + "'";
    const std::string file = " '" + (scratch / "out.json").string() + "'";
    ASSERT_EQ(runTool("save export" + file + dir), 0);
    {
        fz::FileUtils& files = fz::FileUtils::getInstance();
        std::string previous = files.getWritablePath();
        files.setWritablePath(scratch.string());
        std::string problem;
        ASSERT_TRUE(files.lockWritableDirectory(problem)) << problem;
        EXPECT_EQ(runTool("save import" + file + dir), 1);
        EXPECT_EQ(runTool("save show" + dir), 0);
        files.setWritablePath(previous);
    }
    EXPECT_EQ(runTool("save import" + file + dir), 0);
    fs::remove_all(scratch);
}
