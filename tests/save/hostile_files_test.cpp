// The store against files planted in the data folder and faults injected
// into the file layer: no crash, no hang, no mix of old and new files, and
// nothing of the player's lost or silently left unsaved.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>

#include "fz/director.h"
#include "fz/file_utils.h"
#include "fz/label.h"
#include "fz/layer.h"
#include "globals.h"
#include "play/level_loader.h"
#include "save/progress_file.h"
#include "shell/launch_options.h"
#include "shell/save_notice.h"
#include "shell/start_route.h"
#include "store_fixture.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string settingsWith(const std::string& coinsText, const std::string& extra = "") {
    return "{\"coins\":\"" + DataManager::encodeData(coinsText.c_str()) +
           "\",\"current_level\":4,\"best_level\":5,\"sound\":false,\"music\":true" + extra + "}";
}

std::string levelsWith(const std::string& firstRecord) {
    std::string records = "[" + firstRecord;
    for (int r = 1; r < LEVELS_PER_SEASON; ++r) records += ",{\"st\":0,\"sc\":0}";
    return records + "]";
}

// Injects `error` into every `operation` on a path ending in `suffix`.
class InjectedFault {
public:
    InjectedFault(const char* operation, std::string suffix, int error) {
        fz::FileUtils::setFaultHookForTests(
            [operation, suffix, error](const char* op, const std::string& path) {
                bool matches = std::strcmp(op, operation) == 0 && path.size() >= suffix.size() &&
                               path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
                return matches ? error : 0;
            });
    }
    ~InjectedFault() { fz::FileUtils::setFaultHookForTests(nullptr); }
};

class HostileFiles : public StoreTest {
public:
    ~HostileFiles() override {
        fz::FileUtils::setFaultHookForTests(nullptr);
        fz::FileUtils::getInstance().unlockWritableDirectory();
    }
    void plant(const std::string& name, const std::function<void(const std::string&)>& make) {
        fs::remove_all(pathOf(name));
        make(pathOf(name));
    }
    void plantScrambled(const std::string& name, const std::string& json) {
        writeFile(name, DataManager::encodeData(json.c_str()));
    }
    std::size_t linesWith(const std::string& text) const {
        std::size_t n = 0;
        for (const std::string& line : logLines) n += line.find(text) != std::string::npos;
        return n;
    }
    // A win as the result screen records it: stars, score, coins, the next level.
    void recordAWin(int coins) {
        store().setLevelStar(0, 3);
        store().setLevelScore(0, 1234);
        store().setMyCoins(coins);
        store().setBestLevel(1);
    }
    bool hasTheWin(int coins) {
        return store().getLevelStar(0) == 3 && store().getLevelScore(0) == 1234 && store().getMyCoins() == coins &&
               store().getBestLevel() == 1;
    }
    bool hasNoWin() { return store().getLevelStar(0) == 0 && store().getMyCoins() == 50 && store().getBestLevel() == 0; }
    void saveTheOldProgress() {
        store().setMyCoins(50);
        ASSERT_TRUE(store().saveData());
        restart();
    }
};

void makeFolder(const std::string& path) { fs::create_directories(path + "/inside"); }
void makeFifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }
void makeSocket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
    close(fd);
}
void makeLinkToAFile(const std::string& path) {
    std::ofstream(path + ".target") << "someone else's file";
    fs::create_symlink(path + ".target", path);
}

// Whatever sits where a season file should be, the store starts, keeps it
// aside once with one log line, uses the defaults, and saves that file's
// next change. A file that reads is kept.
TEST_F(HostileFiles, PlantedSeasonFilesAreKeptAsideAndTheNextChangeIsSaved) {
    struct Planted {
        const char* what;
        const char* file;
        std::function<void(HostileFiles&)> plant;
        const char* logged;  // in the log line; empty when the file is sound
    };
    const Planted cases[] = {
        {"a folder", "season0.b", [](HostileFiles& t) { t.plant("season0.b", makeFolder); }, "is a folder"},
        {"a FIFO", "season4.b", [](HostileFiles& t) { t.plant("season4.b", makeFifo); }, "is a FIFO"},
        {"a socket", "season2.b", [](HostileFiles& t) { t.plant("season2.b", makeSocket); }, "is a socket"},
        {"a link", "season4.b", [](HostileFiles& t) { t.plant("season4.b", makeLinkToAFile); }, "is a link"},
        {"deep nesting beside the settings", "season4.b",
         [](HostileFiles& t) { t.plantScrambled("season4.b", settingsWith("10", ",\"x\":" + nested(70000))); },
         "nested too deeply"},
        {"deep nesting in a level record", "season1.b",
         [](HostileFiles& t) { t.plantScrambled("season1.b", levelsWith("{\"st\":1,\"sc\":2,\"x\":" + nested(70000) + "}")); },
         "nested too deeply"},
        {"nesting one deeper than the store writes", "season0.b",
         [](HostileFiles& t) { t.plantScrambled("season0.b", levelsWith("{\"st\":1,\"sc\":2,\"x\":[]}")); },
         "nested too deeply"},
        {"coins that are no number", "season4.b",
         [](HostileFiles& t) { t.plantScrambled("season4.b", settingsWith("12abc")); }, "unexpected layout"},
        {"coins that do not unscramble", "season4.b",
         [](HostileFiles& t) {
             t.plantScrambled("season4.b", "{\"coins\":\"%%\",\"current_level\":4,\"best_level\":5,\"sound\":false,"
                                           "\"music\":true}");
         },
         "unexpected layout"},
        {"an extra member the store never writes, flat", "season4.b",
         [](HostileFiles& t) { t.plantScrambled("season4.b", settingsWith("10", ",\"note\":\"hand-edited\"")); }, ""},
    };
    for (const Planted& planted : cases) {
        SCOPED_TRACE(planted.what);
        restart();
        logLines.clear();
        planted.plant(*this);
        store();
        if (*planted.logged == '\0') {
            EXPECT_THAT(logLines, IsEmpty());
            EXPECT_THAT(store().damagedFiles(), IsEmpty());
            fs::remove_all(pathOf(planted.file));
            continue;
        }
        EXPECT_EQ(store().damagedFiles(), std::vector<std::string>{planted.file});
        EXPECT_EQ(linesWith(planted.logged), 1u);
        EXPECT_EQ(linesWith(planted.file), 1u);
        EXPECT_TRUE(fs::symlink_status(pathOf(std::string(planted.file) + ".damaged")).type() !=
                    fs::file_type::not_found);
        EXPECT_FALSE(fs::exists(fs::symlink_status(pathOf(planted.file))));
        // Every change of the file goes through the recursive writer and must be saved.
        store().setSound(false);
        store().setLevelStar(10, 2);
        store().setLevelStar(60, 2);
        EXPECT_TRUE(store().saveData());
        restart();
        EXPECT_FALSE(store().getSound());
        EXPECT_EQ(store().getLevelStar(60), 2);
        EXPECT_THAT(store().damagedFiles(), IsEmpty());
        for (int s = 0; s < SEASON_FILE_COUNT; ++s) {
            std::string name = "season" + std::to_string(s) + ".b";
            fs::remove_all(pathOf(name));
            fs::remove_all(pathOf(name + ".damaged"));
            fs::remove_all(pathOf(name + ".target"));
        }
    }
}

// Numbers are read into the store's range; nothing wraps to a negative balance.
TEST_F(HostileFiles, NumbersOutsideTheStoresRangeSaturate) {
    struct Number {
        std::string coinsText;
        int coins;
    };
    const Number numbers[] = {
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {std::string(40, '9').c_str(), INT_MAX},
        {"-2147483649", INT_MIN},
        {"-77", -77},
        {"+12", 12},
    };
    for (const Number& number : numbers) {
        SCOPED_TRACE(number.coinsText);
        restart();
        plantScrambled("season4.b", settingsWith(number.coinsText));
        EXPECT_EQ(store().getMyCoins(), number.coins);
        EXPECT_THAT(store().damagedFiles(), IsEmpty());
    }
    restart();
    plantScrambled("season0.b", levelsWith("{\"st\":3000000000,\"sc\":-3000000000}"));
    EXPECT_EQ(store().getLevelStar(0), INT_MAX);
    EXPECT_EQ(store().getLevelScore(0), INT_MIN);
    EXPECT_THAT(store().damagedFiles(), IsEmpty());
}

// An import, the way back from a damaged folder, neither takes deep nesting
// in nor trips over a deeply nested season file already there.
TEST_F(HostileFiles, AnImportRefusesDeepNestingAndRecoversADeepSeasonFile) {
    std::string exported = exportProgress(store());
    std::string deep = exported;
    deep.insert(deep.find('{') + 1, "\"x\":" + nested(70000) + ",");
    std::string error;
    EXPECT_FALSE(importProgress(store(), deep, error));
    EXPECT_THAT(error, HasSubstr("nested deeper"));

    restart();
    plantScrambled("season4.b", settingsWith("10", ",\"x\":" + nested(70000)));
    ASSERT_TRUE(importProgress(store(), exported, error)) << error;
    EXPECT_TRUE(store().saveData());
    restart();
    EXPECT_THAT(store().damagedFiles(), IsEmpty());
}

// A read error is reported and the file kept aside, never thrown.
TEST_F(HostileFiles, AFileThatCannotBeReadIsKeptAside) {
    plantScrambled("season1.b", levelsWith("{\"st\":2,\"sc\":5}"));
    {
        InjectedFault fault("read", "season1.b", EIO);
        store();
    }
    EXPECT_EQ(store().damagedFiles(), std::vector<std::string>{"season1.b"});
    EXPECT_EQ(linesWith("cannot be read (Input/output error)"), 1u);
    EXPECT_EQ(readFile("season1.b.damaged"), DataManager::encodeData(levelsWith("{\"st\":2,\"sc\":5}").c_str()));
}

// A result changes the level file and the settings: a fault at any step
// leaves all of the old progress or all of the new, never stars without
// their coins.
TEST_F(HostileFiles, AResultIsOneChangeWhateverStepFails) {
    struct Fault {
        const char* operation;
        const char* suffix;
        bool winKept;  // the fault struck after the change counted
    };
    const Fault faults[] = {
        {"write", "season0.b.import", false},
        {"write", "season4.b.import", false},
        {"write", "import.pending", false},
        {"rename", "/season0.b", true},
        {"rename", "/season4.b", true},
        // The folder is synced as "dir/" only in the moves, after the marker.
        {"sync", "/", true},
        {"remove", "import.pending", true},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(std::string(fault.operation) + " of " + fault.suffix);
        for (int s = 0; s < SEASON_FILE_COUNT; ++s) fs::remove_all(pathOf("season" + std::to_string(s) + ".b"));
        restart();
        saveTheOldProgress();
        recordAWin(80);
        {
            InjectedFault injected(fault.operation, fault.suffix, EIO);
            EXPECT_FALSE(store().saveData());
        }
        // The files as a kill right now would leave them.
        restart();
        EXPECT_TRUE(fault.winKept ? hasTheWin(80) : hasNoWin());
        EXPECT_FALSE(exists("import.pending"));
        EXPECT_FALSE(exists("season0.b.import"));
        EXPECT_THAT(store().damagedFiles(), IsEmpty());
    }
}

// The memory keeps what could not be written, the next save writes it,
// and the player is told once per run of failures.
TEST_F(HostileFiles, AFailedSaveIsToldOnceAndRetried) {
    std::vector<std::string> told;
    store().setSaveProblemListener([&told](const std::string& problem) { told.push_back(problem); });
    recordAWin(80);
    {
        InjectedFault full("write", ".import", ENOSPC);
        EXPECT_FALSE(store().saveData());
        EXPECT_FALSE(store().saveData());
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_THAT(told[0], HasSubstr("No space left on device"));
    EXPECT_TRUE(store().saveData());
    {
        InjectedFault full("write", "season4.b.import", ENOSPC);
        store().setSound(false);
        EXPECT_FALSE(store().saveData());
    }
    EXPECT_EQ(told.size(), 2u);
    EXPECT_TRUE(store().saveData());
    restart();
    EXPECT_TRUE(hasTheWin(80));
    EXPECT_FALSE(store().getSound());
}

// The notice stands over the running scene for a few seconds, then goes.
TEST_F(HostileFiles, TheNoticeShowsOnTheRunningSceneAndGoes) {
    EXPECT_EQ(showSaveProblemNotice("no scene yet"), nullptr);
    fz::Scene* scene = fz::Scene::create();
    fz::Director::getInstance()->runWithScene(scene);
    runtime.step();
    fz::Node* notice = showSaveProblemNotice("season4.b: No space left on device");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getParent(), scene);
    ASSERT_EQ(notice->getChildren().size(), 1u);
    auto* text = dynamic_cast<fz::Label*>(notice->getChildren().front());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Progress could not be saved: season4.b: No space left on device");
    runtime.advance(5.0f);
    EXPECT_TRUE(scene->getChildren().empty());
    fz::Director::getInstance()->end();
}

// A folder planted where a moved file goes stops the move: the marker stays,
// and the next start clears the way and finishes the change.
TEST_F(HostileFiles, ABlockedMoveIsFinishedByTheNextStart) {
    saveTheOldProgress();
    recordAWin(80);
    fs::create_directories(pathOf("season4.b.import/inside"));
    EXPECT_FALSE(store().saveData());
    fs::remove_all(pathOf("season4.b.import"));
    EXPECT_THAT(logLines.back(), HasSubstr("season4.b"));
    restart();
    EXPECT_TRUE(hasNoWin());

    // After the marker: the move of season0.b meets a folder.
    logLines.clear();
    recordAWin(80);
    {
        InjectedFault fault("rename", "/season0.b", EISDIR);
        EXPECT_FALSE(store().saveData());
    }
    EXPECT_TRUE(exists("import.pending"));
    restart();
    EXPECT_TRUE(hasTheWin(80));
    EXPECT_FALSE(exists("import.pending"));
}

// Temporaries of killed writes go at the start of a program that holds the
// folder's lock; others' files and a locked folder are left alone.
TEST_F(HostileFiles, StrayTemporariesGoOnlyUnderTheLock) {
    const char* ours[] = {"season4.b.Ab12Cd", "season0.b.import.x9Y8z7", "import.pending.QQQQQQ", "12.b.abcdef"};
    const char* theirs[] = {"notes.txt.abcdef", "season4.b.toolong7", "season4.b.ab", "season9.b.abcdef"};
    for (const char* name : ours) writeFile(name, "left by a kill");
    for (const char* name : theirs) writeFile(name, "someone's");
    store();
    for (const char* name : ours) EXPECT_TRUE(exists(name)) << "removed without the lock: " << name;
    restart();
    std::string problem;
    ASSERT_TRUE(fz::FileUtils::getInstance().lockWritableDirectory(problem)) << problem;
    store();
    for (const char* name : ours) EXPECT_FALSE(exists(name)) << name;
    for (const char* name : theirs) EXPECT_TRUE(exists(name)) << name;
    EXPECT_EQ(linesWith("removed 4 temporary"), 1u);
}

// A levelsout that is a link must not let keeping a damaged override aside
// touch the folder it points to.
TEST_F(HostileFiles, ALinkedLevelsFolderIsNotWrittenThrough) {
    const std::string elsewhere = pathOf("elsewhere");
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere + "/1.b", std::ios::binary) << "damaged, not scrambled";
    std::ofstream(elsewhere + "/1.b.damaged", std::ios::binary) << "an older one";
    fs::create_directory_symlink(elsewhere, pathOf("levelsout"));
    loadLevelToPlay(0);
    EXPECT_EQ(readFile("elsewhere/1.b"), "damaged, not scrambled");
    EXPECT_EQ(readFile("elsewhere/1.b.damaged"), "an older one");
    EXPECT_EQ(linesWith("could not be kept aside"), 1u);
}

// Every start of the game, the one straight into a level included, plays
// with the switches the player left.
TEST_F(HostileFiles, AStartStraightIntoALevelLoadsTheSwitches) {
    store().setSound(false);
    store().setMusic(false);
    ASSERT_TRUE(store().saveData());
    restart();
    isSound = true;
    isMusic = true;
    launchOptions().playLevel = 2;
    runRequestedStartScene();
    launchOptions().playLevel = -1;
    EXPECT_FALSE(isSound);
    EXPECT_FALSE(isMusic);
    fz::Director::getInstance()->end();
}

}  // namespace
