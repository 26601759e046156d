/*
 * Drives the save store through set, save, restart and read-back rounds on real files in a
 * writable folder, then looks at both the files and the values read back. Four season files hold
 * 48 level records each, and a fifth file holds the settings; setters raise a per-file dirty flag,
 * and a save writes the flagged files. The store loads at the first `store()` call after
 * `restart()`, so a test plants its files between those two calls. Later tests cover damaged
 * files, failed writes and the separate one-file-per-level texts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>

#include "fz/file_utils.h"
#include "rapidjson/document.h"
#include "store_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Reports no parse error itself: a failed parse leaves the document null, so a caller has to check
// the type before indexing into it.
rapidjson::Document parse(const std::string& json) {
    rapidjson::Document doc;
    doc.Parse(json.c_str());
    return doc;
}

TEST_F(StoreTest, FirstRunReadsDefaultsAndWritesNothing) {
    EXPECT_EQ(store().getMyCoins(), 0);
    EXPECT_EQ(store().getCurrentLevel(), 0);
    EXPECT_EQ(store().getBestLevel(), 0);
    EXPECT_TRUE(store().getSound());
    EXPECT_TRUE(store().getMusic());
    for (int level = 0; level < 192; ++level) {
        ASSERT_EQ(store().getLevelStar(level), 0);
        ASSERT_EQ(store().getLevelScore(level), 0);
    }
    // With no flag raised, a save has nothing to write and still counts as a success.
    EXPECT_TRUE(store().saveData());
    EXPECT_THAT(seasonFilesPresent(), IsEmpty());
    EXPECT_THAT(logLines, IsEmpty());
}

// The expected home of a level: file is level / 48 and record is level % 48. Level 50 gives file
// 1, record 2; level 191 gives file 3, record 47. Levels 47 and 48 sit on either side of a file
// boundary.
struct LevelPlace {
    int level;
    int file;
    int record;
};

TEST_F(StoreTest, LevelWritesTouchOnlyTheirOwnFileAndRecord) {
    for (LevelPlace place : {LevelPlace{50, 1, 2}, LevelPlace{47, 0, 47}, LevelPlace{48, 1, 0}, LevelPlace{191, 3, 47}}) {
        SCOPED_TRACE(place.level);
        restart();
        // Clears what the previous place saved. This has to come before the first `store()` call
        // of the round, or its levels would be loaded and show up as extra changed records.
        for (const std::string& name : seasonFilesPresent()) std::remove(pathOf(name).c_str());
        store().setLevelStar(place.level, 3);
        store().setLevelScore(place.level, 4567);
        // The loop includes the settings file, so a level change must not flag that one either.
        for (int s = 0; s < SEASON_FILE_COUNT; ++s) EXPECT_EQ(store().seasonDirty[s], s == place.file);
        ASSERT_TRUE(store().saveData());
        EXPECT_THAT(seasonFilesPresent(), ElementsAre("season" + std::to_string(place.file) + ".b"));

        rapidjson::Document doc = parse(plainSeason(place.file));
        ASSERT_TRUE(doc.IsArray());
        // Stops here on a wrong count, because indexing a RapidJSON array past its end is an
        // assertion failure.
        ASSERT_EQ(doc.Size(), 48u);
        for (int r = 0; r < 48; ++r) {
            bool changed = r == place.record;
            EXPECT_EQ(doc[r]["st"].GetInt(), changed ? 3 : 0);
            EXPECT_EQ(doc[r]["sc"].GetInt(), changed ? 4567 : 0);
        }
        restart();
        EXPECT_EQ(store().getLevelStar(place.level), 3);
        EXPECT_EQ(store().getLevelScore(place.level), 4567);
    }
}

TEST_F(StoreTest, SettingTheSameValueStillWritesTheFileInItsExactForm) {
    store().setSound(true);
    // The setter flags the file without comparing values: sound is already on by default, yet the
    // file becomes due for writing.
    EXPECT_TRUE(store().seasonDirty[SETTINGS_FILE]);
    ASSERT_TRUE(store().saveData());
    EXPECT_EQ(plainSeason(SETTINGS_FILE), FRESH_SETTINGS);
    // One line of scrambled text, nothing after it.
    EXPECT_EQ(readFile("season4.b"), DataManager::encodeData(FRESH_SETTINGS));
}

TEST_F(StoreTest, SwitchesAndLevelsSurviveARestart) {
    store().setSound(false);
    store().setMusic(false);
    store().setCurrentLevel(100);
    store().setBestLevel(120);
    ASSERT_TRUE(store().saveData());
    restart();
    EXPECT_FALSE(store().getSound());
    EXPECT_FALSE(store().getMusic());
    EXPECT_EQ(store().getCurrentLevel(), 100);
    EXPECT_EQ(store().getBestLevel(), 120);
}

TEST_F(StoreTest, CoinsAreScrambledInsideTheSettings) {
    store().setMyCoins(1000);
    ASSERT_TRUE(store().saveData());
    // The coins stay scrambled after the file as a whole has been unscrambled, so they carry a
    // second layer of their own.
    rapidjson::Document settings = parse(plainSeason(SETTINGS_FILE));
    EXPECT_STREQ(settings["coins"].GetString(), "MwATMA==");
    restart();
    EXPECT_EQ(store().getMyCoins(), 1000);

    store().setMyCoins(20);
    store().addCoins(-30);
    // 20 - 30 gives -10: a balance may go below zero and is not cut off there.
    EXPECT_EQ(store().getMyCoins(), -10);
    // An imported balance at the ends of an int saturates instead of wrapping.
    store().setMyCoins(INT_MAX);
    store().addCoins(1000);
    EXPECT_EQ(store().getMyCoins(), INT_MAX);
    store().setMyCoins(INT_MIN);
    store().addCoins(-30);
    EXPECT_EQ(store().getMyCoins(), INT_MIN);
}

// A save never clears the flags, so a file once changed is written again.
TEST_F(StoreTest, ChangedFilesAreWrittenAgainAtEverySave) {
    store().setBestLevel(5);
    ASSERT_TRUE(store().saveData());
    // No setter runs between the two saves, so only a flag left standing by the first one can
    // bring the file back.
    std::remove(pathOf("season4.b").c_str());
    ASSERT_TRUE(store().saveData());
    EXPECT_TRUE(exists("season4.b"));
}

TEST_F(StoreTest, LevelIndexOutsideTheGameReadsZeroAndChangesNothing) {
    // The first index below the range, the first above it (4 * 48 = 192), and one far beyond.
    for (int level : {-1, 192, 100000}) {
        store().setLevelStar(level, 3);
        store().setLevelScore(level, 99);
        EXPECT_EQ(store().getLevelStar(level), 0);
        EXPECT_EQ(store().getLevelScore(level), 0);
    }
    for (bool dirty : store().seasonDirty) EXPECT_FALSE(dirty);
    // Level 191 would hold the 3 stars if a too large index were clamped to the last level.
    EXPECT_EQ(store().getLevelStar(191), 0);
}

// One planted file. `why` is text the log line must contain; when it has no characters, the loop
// expects the file to load normally.
struct Damage {
    const char* file;
    std::string content;
    const char* why;
};

TEST_F(StoreTest, DamagedFileIsKeptAsideAndItsDefaultsUsed) {
    // 47 valid records, each with a trailing comma, so a case adds just the last one. The count is
    // then right at 48, and only the flaw in that last record can make the file damaged.
    std::string records47;
    for (int r = 0; r < 47; ++r) records47 += "{\"st\":1,\"sc\":1},";
    const Damage damages[] = {
        {"season1.b", "this is not scrambled!", "does not unscramble"},
        {"season0.b", DataManager::encodeData("[{\"st\":1,"), "is not valid JSON"},
        {"season2.b", DataManager::encodeData(("[" + records47 + "{\"st\":1,\"sc\":1}]").c_str()), ""},
        {"season2.b", DataManager::encodeData(("[" + records47 + "{\"st\":1}]").c_str()), "unexpected layout"},
        {"season3.b", DataManager::encodeData(("[" + records47 + "{\"st\":\"3\",\"sc\":1}]").c_str()), "unexpected"},
        {"season4.b", DataManager::encodeData("{\"coins\":\"MA==\",\"current_level\":3,\"best_level\":3,\"sound\":false}"),
         "unexpected layout"},
        {"season4.b", DataManager::encodeData("{\"coins\":5,\"current_level\":3,\"best_level\":3,\"sound\":false,"
                                             "\"music\":false}"),
         "unexpected layout"},
        {"season4.b", DataManager::encodeData("[]"), "unexpected layout"},
        // Deep enough to exhaust the stack of a recursive parser.
        {"season0.b", DataManager::encodeData(std::string(300000, '[').c_str()), "is not valid JSON"},
        {"season1.b", std::string(1024 * 1024 + 1, 'A'), "over 1 MB"},
    };
    for (const Damage& damage : damages) {
        // Some contents run to hundreds of thousands of characters, so the trace shows only the
        // start.
        SCOPED_TRACE(damage.content.substr(0, 80));
        restart();
        logLines.clear();
        // An earlier kept-aside copy is already in the way; the new damaged content has to replace
        // it.
        writeFile(std::string(damage.file) + ".damaged", "an older damaged file");
        writeFile(damage.file, damage.content);
        // Called for its effect: this loads the files and moves the damaged one aside.
        store();
        if (*damage.why == '\0') {
            // 48 good records: a sound file, nothing happens to it.
            EXPECT_TRUE(exists(damage.file));
            // Level 143, the last record of season2.b, shows that the file was read to its end.
            EXPECT_EQ(store().getLevelStar(2 * 48 + 47), 1);
            EXPECT_THAT(logLines, IsEmpty());
            // Skips the clean-up below and leaves season2.b in place. The next case writes the
            // same file over it; with another file next, these stars would break the all-zero
            // check.
            continue;
        }
        EXPECT_FALSE(exists(damage.file));
        EXPECT_EQ(readFile(std::string(damage.file) + ".damaged"), damage.content);
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_THAT(logLines[0], HasSubstr(damage.file));
        EXPECT_THAT(logLines[0], HasSubstr(damage.why));
        // Falling back to defaults is not a change, so it raises no flag.
        for (bool dirty : store().seasonDirty) EXPECT_FALSE(dirty);
        EXPECT_EQ(store().getCurrentLevel(), 0);
        EXPECT_TRUE(store().getMusic());
        EXPECT_EQ(store().getMyCoins(), 0);
        for (int level = 0; level < 192; ++level) ASSERT_EQ(store().getLevelStar(level), 0);
        // Unchanged defaults are not written over anything.
        EXPECT_TRUE(store().saveData());
        EXPECT_FALSE(exists(damage.file));
        std::remove(pathOf(std::string(damage.file) + ".damaged").c_str());
        std::remove(pathOf(damage.file).c_str());
    }
}

// `fizzlepop-tool encode ... > season4.b` ends the file with a line feed.
TEST_F(StoreTest, WhiteSpaceAroundTheScrambledTextIsIgnored) {
    std::string settings =
        "{\"coins\":\"MwATMA==\",\"current_level\":5,\"best_level\":6,\"sound\":true,\"music\":true}";
    std::string records = "[{\"st\":2,\"sc\":9}";
    for (int r = 1; r < 48; ++r) records += ",{\"st\":0,\"sc\":0}";
    writeFile("season4.b", DataManager::encodeData(settings.c_str()) + "\n");
    writeFile("season0.b", " \r\n" + DataManager::encodeData((records + "]").c_str()) + "\t\n");
    EXPECT_EQ(store().getMyCoins(), 1000);
    EXPECT_EQ(store().getBestLevel(), 6);
    EXPECT_EQ(store().getLevelStar(0), 2);
    EXPECT_THAT(logLines, IsEmpty());
    EXPECT_TRUE(exists("season4.b"));
    EXPECT_TRUE(exists("season0.b"));
}

// Writing beyond a file-size limit of zero fails the way a full disk does.
class FileSizeLimit {
public:
    // Ignoring SIGXFSZ matters because its default action ends the process; ignored, the write
    // returns an error instead. Only the soft limit drops to zero, since an unprivileged process
    // can raise that again up to the untouched hard limit.
    FileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    // The limit goes back first, so the signal is still ignored until writing is possible again.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(StoreTest, FailedWriteKeepsTheOldFileAndRetriesNextTime) {
    store().setMyCoins(5);
    ASSERT_TRUE(store().saveData());
    const std::string before = readFile("season4.b");

    store().setMyCoins(7);
    // Declared outside the block so that the result is checked after the process-wide limit has
    // been lifted.
    bool saved = true;
    {
        FileSizeLimit full;
        saved = store().saveData();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(readFile("season4.b"), before);
    // The flag survives the failure, which lets the later save write the 7 without another setter
    // call.
    EXPECT_TRUE(store().seasonDirty[SETTINGS_FILE]);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_THAT(logLines[0], HasSubstr("season4.b"));

    ASSERT_TRUE(store().saveData());
    restart();
    EXPECT_EQ(store().getMyCoins(), 7);
}

TEST_F(StoreTest, SeasonFileBlockedByADirectoryFailsWithoutLosingTheChange) {
    store().setMusic(false);
    // Comes after `setMusic`, which has already loaded the store. A directory present at load time
    // would be treated as a damaged file and moved aside instead of blocking the save.
    mkdir(pathOf("season4.b").c_str(), 0755);
    EXPECT_FALSE(store().saveData());
    EXPECT_TRUE(store().seasonDirty[SETTINGS_FILE]);
    rmdir(pathOf("season4.b").c_str());
    ASSERT_TRUE(store().saveData());
    restart();
    EXPECT_FALSE(store().getMusic());
}

TEST_F(StoreTest, LevelTextsAreWrittenUnderTheirNumber) {
    const char* text = "{\"s\":30,\"e\":\"1,0,0\"}";
    // Level indexes start at 0 and file names at 1, so 0 goes to 1.b and 191 to 192.b. The text is
    // written at once, without `saveData`, and no season file appears.
    store().saveLevelData(0, text);
    store().saveLevelData(191, text);
    EXPECT_EQ(DataManager::decodeData(readFile("1.b")), text);
    EXPECT_EQ(DataManager::decodeData(readFile("192.b")), text);
    EXPECT_THAT(seasonFilesPresent(), IsEmpty());

    // Level 4 belongs in 5.b, so a directory of that name makes this write fail.
    mkdir(pathOf("5.b").c_str(), 0755);
    store().saveLevelData(4, text);
    EXPECT_THAT(logLines, ElementsAre("save file error."));
}

TEST_F(StoreTest, LevelFileInTheWritableDirectoryIsRead) {
    mkdir(pathOf("levelsout").c_str(), 0755);
    const char* text = "{\"s\":12,\"e\":\"\"}";
    writeFile("levelsout/3.b", DataManager::encodeData(text));
    // Index 2 reads 3.b, the same shift by one as when writing.
    EXPECT_EQ(store().getLevelData(2), text);
    EXPECT_EQ(store().getLevelData(200), "");  // beyond the pack: no file anywhere
}

TEST_F(StoreTest, ReadingLevelsDoesNotGrowTheSearchPaths) {
    for (int i = 0; i < 5; ++i) store().getLevelData(i);
    // Loads again on top of the five reads, so a path added on each call would show up as a count
    // above 1.
    store().loadData();
    const std::vector<std::string>& paths = fz::FileUtils::getInstance().getSearchPaths();
    // `front()` on an empty vector is undefined, so the test has to stop here first.
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), runtime.writablePath());
    EXPECT_EQ(std::count(paths.begin(), paths.end(), runtime.writablePath()), 1);
}

}  // namespace
