// Progress must survive SIGKILL at any instant: the desktop game driven by
// an input script through a win and a purchase, and the tool's import.
// The kill instants are chosen after markers the running program leaves on
// the file system without being asked (the result screen opens its star
// picture once the result is recorded; the next play opens the level file
// once more after the purchase), so they are real instants of the run and
// not guesses about its speed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fz/file_utils.h"
#include "fz/headless.h"
#include "save/data_manager.h"
#include "save/progress_file.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kBin = std::string(FZ_BINARY_DIR) + "/bin/";
// A cross build runs the programs through the emulator, many times slower:
// fewer kills keep the run short there.
const std::string kEmulator = FZ_TEST_EMULATOR;
constexpr int kLevelIndex = 2;  // level 3 shows no tip that would need closing
constexpr int kStartCoins = 1000;
constexpr int kBoosterPrice = 100;  // "+8 Shots", the shop's first row
const int kKillsPerMoment = kEmulator.empty() ? 8 : 2;
const int kImportKills = kEmulator.empty() ? 40 : 10;
constexpr int kMarkerTimeoutMs = 60000;

// One shot wins the level of one colour; replay leads to the shop, where
// the first booster is bought and play starts the level again.
const char* const kScript =
    "90 down 360 800\n92 up 360 800\n"
    "520 down 240 290\n522 up 240 290\n"
    "600 down 520 736\n602 up 520 736\n"
    "640 down 360 246\n642 up 360 246\n";

std::string freshFolder(const char* tag) {
    std::string pattern = (fs::temp_directory_path() / (std::string("fizzlepop-") + tag + "-XXXXXX")).string();
    if (!mkdtemp(&pattern[0])) return "";
    return pattern + "/";
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct Progress {
    int coins = 0;
    std::vector<int> stars;
    std::size_t damaged = 0;
};

// What the next start of the game finds (it finishes an interrupted import).
Progress progressIn(const std::string& folder, std::vector<int> levels = {kLevelIndex}) {
    fz::headless::Runtime::Options options;
    options.writablePath = folder;
    options.addResSearchPath = false;
    fz::headless::Runtime runtime(options);
    DataManager::resetForTests();
    DataManager* store = DataManager::getInstance();
    Progress progress;
    progress.coins = store->getMyCoins();
    for (int level : levels) progress.stars.push_back(store->getLevelStar(level));
    progress.damaged = store->damagedFiles().size();
    DataManager::resetForTests();
    return progress;
}

void writeProgress(const std::string& folder, int coins, int stars, const std::vector<int>& levels) {
    fz::headless::Runtime::Options options;
    options.writablePath = folder;
    options.addResSearchPath = false;
    fz::headless::Runtime runtime(options);
    DataManager::resetForTests();
    DataManager* store = DataManager::getInstance();
    store->setMyCoins(coins);
    for (int level : levels) store->setLevelStar(level, stars);
    ASSERT_TRUE(store->saveData());
    DataManager::resetForTests();
}

pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    if (!kEmulator.empty()) argv.push_back(const_cast<char*>(kEmulator.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// True when the child had not ended on its own before the kill.
bool killNow(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Waits until the watch has seen `times` events of `mask`, or the child ended.
bool waitForEvents(int watcher, pid_t child, uint32_t mask, int times) {
    int seen = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMarkerTimeoutMs);
    char buffer[4096];
    while (seen < times && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{watcher, POLLIN, 0};
        if (poll(&ready, 1, 50) > 0) {
            ssize_t length = read(watcher, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;) {
                auto* event = reinterpret_cast<inotify_event*>(buffer + at);
                if (event->mask & mask) ++seen;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        } else if (kill(child, 0) != 0) {
            return false;
        }
    }
    return seen >= times;
}

// Waits until the watched file has been opened `times` times, or the child ended.
bool waitForOpens(int watcher, pid_t child, int times) { return waitForEvents(watcher, child, IN_OPEN, times); }

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class KillTest : public ::testing::Test {
protected:
    KillTest() : random(std::random_device{}()) {}
    ~KillTest() override {
        for (const std::string& folder : folders) fs::remove_all(folder);
    }
    std::string folder(const char* tag) {
        folders.push_back(freshFolder(tag));
        return folders.back();
    }
    int randomDelayMs(int most) { return std::uniform_int_distribution<int>(0, most)(random); }

    std::mt19937 random;
    std::vector<std::string> folders;
};

enum class Moment { RESULT_SHOWN, BOOSTER_BOUGHT };

// Runs the scripted game and kills it a random moment after `moment`;
// false when the moment never came.
// `res` is the game's own copy of the assets, so that no other program
// (tests running beside this one) opens the watched picture.
bool playAndKill(const std::string& res, const std::string& data, const std::string& script, Moment moment,
                 int delayMs) {
    int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    std::string marker = moment == Moment::RESULT_SHOWN ? res + "over/star.png"
                                                        : data + "levelsout/" + std::to_string(kLevelIndex + 1) + ".b";
    if (watcher < 0 || inotify_add_watch(watcher, marker.c_str(), IN_OPEN) < 0) {
        ADD_FAILURE() << "cannot watch " << marker;
        return false;
    }
    pid_t game = spawn({kBin + "fizzlepop", "--res", res, "--data-dir", data, "--level",
                        std::to_string(kLevelIndex + 1), "--input", script, "--size", "360x640", "--frames",
                        "999999999"});
    EXPECT_GT(game, 0);
    // The level file is opened for the first play, by the shop (its level card)
    // and once more for the play after the purchase.
    bool reached = game > 0 && waitForOpens(watcher, game, moment == Moment::RESULT_SHOWN ? 1 : 3);
    if (reached) sleepMs(delayMs);
    bool killed = game > 0 && killNow(game);
    close(watcher);
    EXPECT_TRUE(killed) << "the game ended before the kill";
    return reached && killed;
}

TEST_F(KillTest, TheGameKilledAfterTheResultOrThePurchaseKeepsThem) {
    if (!fs::exists(kBin + "fizzlepop")) GTEST_SKIP() << "fizzlepop is not built";
    const std::string scripts = folder("script");
    writeText(scripts + "win-and-buy.txt", kScript);
    const std::string res = folder("res") + "res/";
    fs::copy(kBin + "res", res, fs::copy_options::recursive);
    const std::string level = DataManager::encodeData("{\"s\":5,\"e\":\"8,8,8,8,8,8,8,8,8,8,8\"}");

    int coinsAfterWin = -1;
    for (Moment moment : {Moment::RESULT_SHOWN, Moment::BOOSTER_BOUGHT}) {
        for (int run = 0; run < kKillsPerMoment; ++run) {
            int delay = randomDelayMs(run % 2 == 0 ? 20 : 400);
            SCOPED_TRACE((moment == Moment::RESULT_SHOWN ? "after the result, " : "after the purchase, ") +
                         std::to_string(delay) + " ms");
            const std::string data = folder("kill");
            writeProgress(data, kStartCoins, 0, {});
            fs::create_directories(data + "levelsout");
            writeText(data + "levelsout/" + std::to_string(kLevelIndex + 1) + ".b", level);

            ASSERT_TRUE(playAndKill(res, data, scripts + "win-and-buy.txt", moment, delay));
            Progress found = progressIn(data);
            EXPECT_EQ(found.damaged, 0u);
            EXPECT_EQ(found.stars, std::vector<int>{3}) << "the recorded result was lost";
            if (moment == Moment::RESULT_SHOWN) {
                // The purchase may or may not have happened yet.
                if (coinsAfterWin < 0 && found.coins > kStartCoins) coinsAfterWin = found.coins;
                EXPECT_GT(found.coins + kBoosterPrice, kStartCoins) << "the won coins were lost";
            } else {
                ASSERT_GT(coinsAfterWin, kStartCoins);
                EXPECT_EQ(found.coins, coinsAfterWin - kBoosterPrice) << "the purchase was lost";
            }
        }
    }
}

// A result changes a level file and the settings, a purchase the settings
// (and the level file again, which stays changed for the run): each save
// is a chain of renames. A kill after each rename of the run in turn must
// find the progress before the win, after it, or after the purchase,
// never stars without their coins.
TEST_F(KillTest, AKillBetweenTheRenamesOfAResultOrAPurchaseLeavesNoMix) {
    if (!fs::exists(kBin + "fizzlepop")) GTEST_SKIP() << "fizzlepop is not built";
    const std::string scripts = folder("script");
    writeText(scripts + "win-and-buy.txt", kScript);
    const std::string res = folder("res") + "res/";
    fs::copy(kBin + "res", res, fs::copy_options::recursive);
    const std::string level = DataManager::encodeData("{\"s\":5,\"e\":\"8,8,8,8,8,8,8,8,8,8,8\"}");
    auto prepare = [&](const std::string& data) {
        writeProgress(data, kStartCoins, 0, {});
        fs::create_directories(data + "levelsout");
        writeText(data + "levelsout/" + std::to_string(kLevelIndex + 1) + ".b", level);
    };
    auto start = [&](const std::string& data) {
        return spawn({kBin + "fizzlepop", "--res", res, "--data-dir", data, "--level", std::to_string(kLevelIndex + 1),
                      "--input", scripts + "win-and-buy.txt", "--size", "360x640", "--frames", "999999999"});
    };

    // The whole run once: how many renames it makes up to the replay after the purchase.
    const std::string whole = folder("renames");
    prepare(whole);
    int renames = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    int opens = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(inotify_add_watch(renames, whole.c_str(), IN_MOVED_TO), 0);
    ASSERT_GE(inotify_add_watch(opens, (whole + "levelsout/" + std::to_string(kLevelIndex + 1) + ".b").c_str(), IN_OPEN),
              0);
    pid_t game = start(whole);
    ASSERT_TRUE(waitForOpens(opens, game, 2)) << "the replay after the purchase never came";
    sleepMs(300);
    killNow(game);
    int total = 0;
    char buffer[4096];
    for (ssize_t length; (length = read(renames, buffer, sizeof buffer)) > 0;)
        for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(sizeof(inotify_event) + reinterpret_cast<inotify_event*>(buffer + at)->len))
            ++total;
    close(renames);
    close(opens);
    const Progress bought = progressIn(whole);
    const int coinsAfterWin = bought.coins + kBoosterPrice;
    ASSERT_GT(coinsAfterWin, kStartCoins);
    ASSERT_GE(total, 5) << "a result alone makes five renames";

    int midChange = 0;
    const int step = kEmulator.empty() ? 1 : 3;
    for (int k = 1; k <= total; k += step) {
        SCOPED_TRACE("killed after rename " + std::to_string(k) + " of " + std::to_string(total));
        const std::string data = folder("between");
        prepare(data);
        int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(inotify_add_watch(watcher, data.c_str(), IN_MOVED_TO), 0);
        pid_t run = start(data);
        ASSERT_GT(run, 0);
        bool reached = waitForEvents(watcher, run, IN_MOVED_TO, k);
        killNow(run);
        close(watcher);
        ASSERT_TRUE(reached);
        midChange += fs::exists(data + "import.pending");
        Progress found = progressIn(data);
        EXPECT_EQ(found.damaged, 0u);
        bool before = found.coins == kStartCoins && found.stars == std::vector<int>{0};
        bool won = found.coins == coinsAfterWin && found.stars == std::vector<int>{3};
        bool afterPurchase = found.coins == bought.coins && found.stars == std::vector<int>{3};
        EXPECT_TRUE(before || won || afterPurchase) << "coins " << found.coins << ", stars " << found.stars[0];
    }
    std::printf("%d renames in a win and a purchase; %d kills landed inside a change\n", total, midChange);
}

// A second game on a folder another one holds would write its whole
// documents over the other's: it says so and ends before touching them.
TEST_F(KillTest, ASecondGameOnTheSameFolderExitsAtOnce) {
    if (!fs::exists(kBin + "fizzlepop")) GTEST_SKIP() << "fizzlepop is not built";
    const std::string data = folder("second");
    writeProgress(data, 77, 0, {});
    const std::string before = [&] {
        std::ifstream in(data + "season4.b", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    fz::FileUtils& files = fz::FileUtils::getInstance();
    const std::string previous = files.getWritablePath();
    files.setWritablePath(data);
    std::string problem;
    ASSERT_TRUE(files.lockWritableDirectory(problem)) << problem;
    pid_t second = spawn({kBin + "fizzlepop", "--data-dir", data, "--size", "360x640", "--frames", "30"});
    ASSERT_GT(second, 0);
    int status = 0;
    waitpid(second, &status, 0);
    files.setWritablePath(previous);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    std::ifstream in(data + "season4.b", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), before);
}

// SIGTERM ends the desktop game through the background handler, so even a
// screen that never saves on leaving (the shop) keeps what changed: here
// the level chosen on the way to it.
TEST_F(KillTest, SigtermOnTheShopKeepsTheLevelChosenBeforeIt) {
    if (!fs::exists(kBin + "fizzlepop")) GTEST_SKIP() << "fizzlepop is not built";
    const std::string res = folder("res") + "res/";
    fs::copy(kBin + "res", res, fs::copy_options::recursive);
    const std::string data = folder("term");
    {
        fz::headless::Runtime::Options options;
        options.writablePath = data;
        options.addResSearchPath = false;
        fz::headless::Runtime runtime(options);
        DataManager::resetForTests();
        DataManager::getInstance()->setBestLevel(10);
        ASSERT_TRUE(DataManager::getInstance()->saveData());
        DataManager::resetForTests();
    }
    // Title, the first season, level 7 (index 6) on the first page.
    writeText(data + "to-the-shop.txt", "30 down 360 690\n32 up 360 690\n90 down 360 690\n92 up 360 690\n"
                                        "150 down 440 765\n152 up 440 765\n");
    int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(inotify_add_watch(watcher, (res + "shopping/bg_multi.png").c_str(), IN_OPEN), 0);
    pid_t game = spawn({kBin + "fizzlepop", "--res", res, "--data-dir", data, "--input", data + "to-the-shop.txt",
                        "--size", "360x640", "--frames", "999999999"});
    ASSERT_GT(game, 0);
    bool reached = waitForOpens(watcher, game, 1);
    close(watcher);
    sleepMs(100);
    kill(game, SIGTERM);
    int status = 0;
    waitpid(game, &status, 0);
    ASSERT_TRUE(reached) << "the shop never opened";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    fz::headless::Runtime::Options options;
    options.writablePath = data;
    options.addResSearchPath = false;
    fz::headless::Runtime runtime(options);
    DataManager::resetForTests();
    EXPECT_EQ(DataManager::getInstance()->getCurrentLevel(), 6);
    DataManager::resetForTests();
}

// Old progress: one star and 10 coins; the import: three stars and 99
// coins, spread over every season file.
TEST_F(KillTest, AKilledImportLeavesTheOldProgressOrTheNewOneNeverAMix) {
    if (!fs::exists(kBin + "fizzlepop-tool")) GTEST_SKIP() << "fizzlepop-tool is not built";
    const std::vector<int> levels = {0, 50, 100, 150};
    const std::string source = folder("source");
    writeProgress(source, 99, 3, levels);
    std::string exported;
    {
        fz::headless::Runtime::Options options;
        options.writablePath = source;
        options.addResSearchPath = false;
        fz::headless::Runtime runtime(options);
        DataManager::resetForTests();
        exported = exportProgress(*DataManager::getInstance());
        DataManager::resetForTests();
    }
    writeText(source + "export.json", exported);
    const Progress before{10, {1, 1, 1, 1}, 0};
    const Progress after{99, {3, 3, 3, 3}, 0};

    auto import = [&](const std::string& data) {
        return spawn({kBin + "fizzlepop-tool", "save", "import", source + "export.json", "--data-dir", data});
    };
    // How long a whole import takes here, so the kills spread over all of it.
    const std::string timing = folder("timing");
    writeProgress(timing, 10, 1, levels);
    auto start = std::chrono::steady_clock::now();
    pid_t whole = import(timing);
    int status = 0;
    waitpid(whole, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    int spanMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - start)
                                      .count());
    ASSERT_EQ(progressIn(timing, levels).coins, 99);

    int old = 0, imported = 0;
    for (int run = 0; run < kImportKills; ++run) {
        const std::string data = folder("import");
        writeProgress(data, 10, 1, levels);
        int delay = randomDelayMs(spanMs + 2);
        SCOPED_TRACE("killed after " + std::to_string(delay) + " ms");
        pid_t tool = import(data);
        ASSERT_GT(tool, 0);
        sleepMs(delay);
        killNow(tool);
        Progress found = progressIn(data, levels);
        EXPECT_EQ(found.damaged, 0u);
        bool isOld = found.coins == before.coins && found.stars == before.stars;
        bool isNew = found.coins == after.coins && found.stars == after.stars;
        EXPECT_TRUE(isOld || isNew) << "coins " << found.coins << ", stars " << found.stars[0] << found.stars[1]
                                    << found.stars[2] << found.stars[3];
        old += isOld;
        imported += isNew;
    }
    RecordProperty("old", old);
    RecordProperty("imported", imported);
    std::printf("import killed %d times: old progress %d, imported %d (a whole import: %d ms)\n", kImportKills, old,
                imported, spanMs);
}

}  // namespace
