#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

}  // namespace
