// An import replaces all five season files as one change, and an export
// always imports back; reading commands open the store read-only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "save/progress_file.h"
#include "store_fixture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The store's files after an import of `coins` coins and 3 stars on level 0.
void importProgressWith(DataManager& store, int coins) {
    store.setMyCoins(coins);
    store.setLevelStar(0, 3);
    std::string text = exportProgress(store);
    std::string error;
    ASSERT_TRUE(importProgress(store, text, error)) << error;
}

class ImportTest : public StoreTest {
protected:
    ~ImportTest() override { DataManager::setReadOnly(false); }
    // The files of an old progress (10 coins) and, staged beside them, the
    // files an import of 99 coins was writing when it was killed.
    void stageImportOverOldProgress() {
        store().setMyCoins(10);
        ASSERT_TRUE(store().saveData());
        for (int s = 0; s < SEASON_FILE_COUNT; ++s) oldFiles.push_back(readFile(season(s)));
        restart();
        importProgressWith(store(), 99);
        ASSERT_TRUE(store().saveData());
        for (int s = 0; s < SEASON_FILE_COUNT; ++s) newFiles.push_back(readFile(season(s)));
        for (int s = 0; s < SEASON_FILE_COUNT; ++s) {
            writeFile(season(s) + ".import", newFiles[s]);
            writeFile(season(s), oldFiles[s]);
        }
        restart();
    }
    static std::string season(int s) { return "season" + std::to_string(s) + ".b"; }
    std::string allNames() const {
        std::string names;
        for (int s = 0; s < SEASON_FILE_COUNT; ++s) names += season(s) + "\n";
        return names;
    }
    std::vector<std::string> oldFiles;
    std::vector<std::string> newFiles;
};

TEST_F(ImportTest, WritesAllFilesAndLeavesNothingStaged) {
    importProgressWith(store(), 40);
    ASSERT_TRUE(store().saveData());
    EXPECT_EQ(seasonFilesPresent().size(), 5u);
    EXPECT_FALSE(exists("import.pending"));
    for (int s = 0; s < SEASON_FILE_COUNT; ++s) EXPECT_FALSE(exists(season(s) + ".import"));
    restart();
    EXPECT_EQ(store().getMyCoins(), 40);
    EXPECT_EQ(store().getLevelStar(0), 3);
}

// The moments a kill can interrupt an import at, as the files stand then.
TEST_F(ImportTest, AKilledImportLeavesTheOldProgressOrTheNewOneNeverAMix) {
    stageImportOverOldProgress();
    struct Moment {
        const char* when;
        int movedAlready;  // season files already moved into place
        bool marker;
        int coins;
    };
    const Moment moments[] = {
        {"staged, no marker yet", 0, false, 10},
        {"marker written", 0, true, 99},
        {"two files moved", 2, true, 99},
        {"all moved, marker not yet removed", 5, true, 99},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.when);
        for (int s = 0; s < SEASON_FILE_COUNT; ++s) {
            bool moved = s < moment.movedAlready;
            writeFile(season(s), moved ? newFiles[s] : oldFiles[s]);
            if (moved) std::remove(pathOf(season(s) + ".import").c_str());
            else writeFile(season(s) + ".import", newFiles[s]);
        }
        if (moment.marker) writeFile("import.pending", allNames());
        else std::remove(pathOf("import.pending").c_str());

        restart();
        EXPECT_EQ(store().getMyCoins(), moment.coins);
        EXPECT_EQ(store().getLevelStar(0), moment.coins == 99 ? 3 : 0);
        EXPECT_FALSE(exists("import.pending"));
        for (int s = 0; s < SEASON_FILE_COUNT; ++s) {
            EXPECT_EQ(readFile(season(s)), moment.coins == 99 ? newFiles[s] : oldFiles[s]) << s;
            EXPECT_FALSE(exists(season(s) + ".import"));
        }
    }
}

TEST_F(ImportTest, AMarkerNamesOnlyFilesOfTheFolder) {
    writeFile("season4.b.import", "planted");
    writeFile("import.pending", "../season4.b\n/etc/passwd\n.hidden\n");
    store();
    EXPECT_FALSE(exists("import.pending"));
    EXPECT_FALSE(exists("season4.b"));
}

// Reading commands see what the next start of the game will see, and move
// nothing on the way.
TEST_F(ImportTest, AReadOnlyStoreReadsAnUnfinishedImportWithoutFinishingIt) {
    stageImportOverOldProgress();
    writeFile("import.pending", allNames());
    DataManager::setReadOnly(true);
    EXPECT_EQ(store().getMyCoins(), 99);
    EXPECT_FALSE(store().saveData());
    DataManager::setReadOnly(false);
    EXPECT_TRUE(exists("import.pending"));
    for (int s = 0; s < SEASON_FILE_COUNT; ++s) EXPECT_EQ(readFile(season(s)), oldFiles[s]);
}

TEST_F(ImportTest, AReadOnlyStoreReportsADamagedFileAndLeavesItWhereItIs) {
    writeFile("season2.b", "not scrambled!");
    DataManager::setReadOnly(true);
    EXPECT_EQ(store().damagedFiles(), std::vector<std::string>{"season2.b"});
    DataManager::setReadOnly(false);
    EXPECT_EQ(readFile("season2.b"), "not scrambled!");
    EXPECT_FALSE(exists("season2.b.damaged"));
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_THAT(logLines[0], HasSubstr("left it where it is"));
}

// The store holds whatever 32-bit value its files say; what it exports must
// come back in.
TEST_F(ImportTest, AnExportOfAnyStoredValueImportsBack) {
    store().setMyCoins(-500);
    store().setLevelStar(0, 999);
    store().setLevelScore(1, -7);
    store().setCurrentLevel(-1);
    store().setBestLevel(2147483647);
    const std::string exported = exportProgress(store());
    restart();
    for (const std::string& name : seasonFilesPresent()) std::remove(pathOf(name).c_str());
    std::string error;
    ASSERT_TRUE(importProgress(store(), exported, error)) << error;
    EXPECT_EQ(exportProgress(store()), exported);
    EXPECT_EQ(store().getMyCoins(), -500);
    EXPECT_EQ(store().getLevelStar(0), 999);
}

TEST_F(ImportTest, DeepOrHugeImportTextsAreRefusedWithoutCrashing) {
    std::string error;
    EXPECT_FALSE(importProgress(store(), std::string(300000, '['), error));
    EXPECT_THAT(error, HasSubstr("not valid JSON"));
    EXPECT_FALSE(importProgress(store(), "{" + std::string(1024 * 1024, ' ') + "}", error));
    EXPECT_THAT(error, HasSubstr("1 MB"));
    for (bool dirty : store().seasonDirty) EXPECT_FALSE(dirty);
}

}  // namespace
