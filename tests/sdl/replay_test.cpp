// A play of the bot, recorded as a touch script, replayed by the desktop host
// in a window (the dummy video driver) must come to the same end: the host's
// summary line equals the bot's.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bot.h"
#include "level_sources.h"
#include "fz/random.h"
#include "fz/sdl_host.h"
#include "globals.h"
#include "numbers/number.h"
#include "shell/run_state.h"
#include "play/level_result.h"
#include "save/data_manager.h"
#include "shell/launch_options.h"

extern "C" void fizzlepop_start(void* nativeEnvironment);

namespace fs = std::filesystem;

namespace {

// Runs the desktop host as the program does with --input FILE.
std::string replayInHost(const fs::path& script, const fs::path& dataDir, const fs::path& record) {
    fz::sdl::HostOptions options;
    options.dataDir = dataDir.string();
    options.inputPath = script.string();
    options.recordPath = record.string();
    std::string error;
    EXPECT_TRUE(fz::sdl::applyScriptHeader(options, error)) << error;
    RunState::reset();
    launchOptions().playLevel = options.level - 1;
    std::string summary;
    unsigned seed = options.seed;
    int status = fz::sdl::runHost(
        options,
        [seed] {
            fz::Random::seed(seed);
            fizzlepop_start(nullptr);
        },
        [&summary] { summary = describeLevelResult(lastLevelResult()); });
    EXPECT_EQ(status, fz::sdl::kExitOk);
    RunState::reset();
    return summary;
}

struct Replay {
    int level;
    bot::Policy policy;
    unsigned seed;
};

class ReplayTest : public ::testing::TestWithParam<Replay> {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
        std::string pattern = (fs::temp_directory_path() / "fz_replay_XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_P(ReplayTest, TheHostEndsARecordedPlayWithTheBotsSummary) {
    const Replay& replay = GetParam();
    bot::PlayRequest request;
    request.levelText = shippedLevelSource(replay.level);
    request.level = replay.level;
    request.policy = replay.policy;
    request.seed = replay.seed;
    request.record = true;
    bot::PlayReport report = bot::playLevel(request);
    ASSERT_TRUE(report.result.finished);
    fs::path script = dir_ / "play.txt";
    std::ofstream(script) << report.script;

    fs::path record = dir_ / "again.txt";
    EXPECT_EQ(replayInHost(script, dir_ / "data", record), bot::summaryLine(report));

    // Recording the replay gives the script back: the same header and touches.
    std::vector<fz::sdl::ScriptedTouch> played, recorded;
    fz::sdl::ScriptHeader playedHeader, recordedHeader;
    std::string error;
    ASSERT_TRUE(fz::sdl::parseInputScript(report.script, played, playedHeader, error)) << error;
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_TRUE(fz::sdl::parseInputScript(text.str(), recorded, recordedHeader, error)) << error;
    EXPECT_EQ(fz::sdl::formatInputScript(recordedHeader, recorded), fz::sdl::formatInputScript(playedHeader, played));
}

// Level 1 opens a tip the bot has to close first; the human policy swaps
// and misses; the last one is lost.
INSTANTIATE_TEST_SUITE_P(Plays, ReplayTest,
                         ::testing::Values(Replay{1, bot::Policy::BEST, 4}, Replay{4, bot::Policy::HUMAN, 2},
                                           Replay{6, bot::Policy::HUMAN, 3}));

}  // namespace
