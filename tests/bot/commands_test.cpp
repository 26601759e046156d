// The bot's commands of fizzlepop-tool, run as a designer runs them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kTool = std::string(FZ_BINARY_DIR) + "/bin/fizzlepop-tool";

struct ToolRun {
    int status = -1;
    std::string output;
};

ToolRun runTool(const std::string& arguments) {
    ToolRun run;
    // A cross build runs the tool through its emulator.
    const std::string emulator = FZ_TEST_EMULATOR;
    const std::string launcher = emulator.empty() ? std::string() : emulator + " ";
    FILE* pipe = popen((launcher + kTool + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class BotCommands : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("fizzlepop-bot-commands-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // Three candies in a row under one colour: one shot wins.
        write("3.json", "{\"s\":5,\"e\":\"1,1,1,1,1,1,1,1,1,1,1\\n8,8,8,0,0,0,0,0,0,0,0\"}");
        // Candies at both sides and a single shot: no shot frees both.
        write("4.json",
              "{\"s\":1,\"e\":\"1,2,3,4,5,6,7,1,2,3,4\\n8,0,0,0,0,0,0,0,0,0,12\\n9,0,0,0,0,0,0,0,0,0,13\"}");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return "'" + (dir_ / name).string() + "'"; }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

    fs::path dir_;
};

TEST_F(BotCommands, ProveNamesTheLevelTheBestPolicyCannotWin) {
    ToolRun won = runTool("level check --prove " + path("3.json"));
    EXPECT_EQ(won.status, 0) << won.output;
    ToolRun lost = runTool("level check --prove " + path("3.json") + " " + path("4.json") + " --jobs 2");
    EXPECT_EQ(lost.status, 1) << lost.output;
    EXPECT_NE(lost.output.find("4.json: not won"), std::string::npos) << lost.output;
    EXPECT_EQ(lost.output.find("3.json: not won"), std::string::npos) << lost.output;
}

TEST_F(BotCommands, PlaysComeOutTheSameWhateverTheNumberOfJobs) {
    ToolRun one = runTool("level play " + path("3.json") + " --policy human --plays 5 --seed 7 --json");
    ToolRun three = runTool("level play " + path("3.json") + " --policy human --plays 5 --seed 7 --json --jobs 3");
    ASSERT_EQ(one.status, 0);
    EXPECT_EQ(one.output, three.output);
    EXPECT_EQ(count(one.output, "\"seed\":"), 6u) << one.output;  // the run's and one per play
    EXPECT_NE(one.output.find("\"policy\":\"human\""), std::string::npos);
    EXPECT_NE(one.output.find("\"summary\":{\"plays\":5,"), std::string::npos) << one.output;
}

TEST_F(BotCommands, RateWritesATableRowPerLevelAndAPicture) {
    write("rates.txt", "level,rate\n3 95.0\n4 40\n");
    ToolRun rate = runTool("level rate " + path("3.json") + " " + path("4.json") + " --plays 4 --jobs 2 -o " +
                           path("table.csv") + " --plot " + path("plot.png") + " --target-win-rate " +
                           path("rates.txt"));
    ASSERT_EQ(rate.status, 0);
    std::ifstream table(dir_ / "table.csv");
    std::string heading, first, second, extra;
    std::getline(table, heading);
    std::getline(table, first);
    std::getline(table, second);
    EXPECT_FALSE(std::getline(table, extra));
    EXPECT_EQ(heading.rfind("level,shots,candies,human_win_rate", 0), 0u) << heading;
    EXPECT_EQ(first.rfind("3,5,3,1.000,", 0), 0u) << first;
    EXPECT_NE(second.find(",lost,"), std::string::npos) << second;
    // The last two columns: the share won with three stars (one shot of five
    // leaves four) and the median shots used (a lost play used its one shot).
    EXPECT_TRUE(endsWith(first, ",1.000,1.0")) << first;
    EXPECT_TRUE(endsWith(second, ",0.000,1.0")) << second;
    std::ifstream plot(dir_ / "plot.png", std::ios::binary);
    char magic[4] = {};
    plot.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");

    // The Markdown table ends with a line per season: both levels are Spring's.
    ASSERT_EQ(runTool("level rate " + path("3.json") + " " + path("4.json") + " --plays 4 -o " + path("table.md"))
                  .status,
              0);
    std::ifstream markdown(dir_ / "table.md");
    std::string text((std::istreambuf_iterator<char>(markdown)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\nSpring (2 levels): human win rate 50% on average, three stars in 50.0% of the human "
                        "plays (fewest on level 4: 0.0%)\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Summer"), std::string::npos) << text;

    // A bad target file is refused before the first play, so nothing is drawn.
    write("bad.txt", "3 95 extra\n");
    EXPECT_EQ(runTool("level rate " + path("3.json") + " --plays 1 --plot " + path("p.png") + " --target " +
                      path("bad.txt"))
                  .status,
              2);
    EXPECT_FALSE(fs::exists(dir_ / "p.png"));
}

}  // namespace
