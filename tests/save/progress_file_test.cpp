/*
 * Takes a store's progress through its exported JSON text and back, and checks that edited texts
 * are refused. Each test fills or exports the store from StoreTest, then imports, reads or
 * describes it through the functions under test. The round trip ends by saving and restarting, so
 * the final values come from files rather than memory.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "save/progress_file.h"
#include "store_fixture.h"

namespace {

using ::testing::HasSubstr;

// Levels 0 and 191 are the two ends of the 192 levels. Music stays untouched, so the round trip
// also covers a setting left at its default.
void fillSomeProgress(DataManager& store) {
    store.setLevelStar(0, 3);
    store.setLevelScore(0, 12345);
    store.setLevelStar(191, 1);
    store.setLevelScore(191, 7);
    store.setMyCoins(250);
    store.setCurrentLevel(60);
    store.setBestLevel(61);
    store.setSound(false);
}

TEST_F(StoreTest, ExportedProgressImportsIntoAnotherSaveFolder) {
    fillSomeProgress(store());
    const std::string exported = exportProgress(store());
    EXPECT_THAT(exported, HasSubstr("\"version\": 1"));

    restart();
    // Leftover season files must go before the next store() call, or the import would start from
    // the exported progress and prove nothing.
    for (const std::string& name : seasonFilesPresent()) std::remove(pathOf(name).c_str());
    std::string error;
    ASSERT_TRUE(importProgress(store(), exported, error)) << error;
    ASSERT_TRUE(store().saveData());
    EXPECT_EQ(seasonFilesPresent().size(), 5u);

    restart();
    EXPECT_EQ(store().getLevelStar(0), 3);
    EXPECT_EQ(store().getLevelScore(0), 12345);
    EXPECT_EQ(store().getLevelStar(191), 1);
    EXPECT_EQ(store().getLevelScore(191), 7);
    EXPECT_EQ(store().getMyCoins(), 250);
    EXPECT_EQ(store().getCurrentLevel(), 60);
    EXPECT_EQ(store().getBestLevel(), 61);
    EXPECT_FALSE(store().getSound());
    EXPECT_TRUE(store().getMusic());
    // Comparing the whole text also covers the levels not checked one by one above.
    EXPECT_EQ(exportProgress(store()), exported);
}

// One edit to a good export: the first occurrence of `from` becomes `to`, and the error must
// contain `reason`. Removing the first level entry leaves 191, hence "192 levels"; 2147483648 is
// one past the largest 32-bit integer.
struct BadImport {
    std::string from;
    std::string to;
    const char* reason;
};

TEST_F(StoreTest, InvalidImportChangesNothing) {
    const std::string good = exportProgress(store());
    const BadImport cases[] = {
        {"\"version\": 1", "\"version\": 2", "\"version\""},
        {"{\"stars\": 0, \"score\": 0},", "{\"stars\": 1.5, \"score\": 0},", "level 1 \"stars\""},
        {"{\"stars\": 0, \"score\": 0},", "", "192 levels"},
        {"{\"stars\": 0, \"score\": 0},", "{\"stars\": 0, \"score\": 2147483648},", "level 1 \"score\""},
        {"\"coins\": 0", "\"coins\": \"0\"", "\"coins\""},
        {"\"best_level\": 0", "\"best_level\": -2147483649", "\"best_level\""},
        {"\"music\": true", "\"music\": 1", "\"music\""},
        {"\"music\": true\n}", "\"music\": true\n", "not valid JSON"},
    };
    for (const BadImport& bad : cases) {
        SCOPED_TRACE(bad.to);
        std::string text = good;
        std::size_t at = text.find(bad.from);
        // Stops if the export's layout no longer contains the text, since replace() at npos would
        // throw.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, bad.from.size(), bad.to);
        std::string error;
        EXPECT_FALSE(importProgress(store(), text, error));
        EXPECT_THAT(error, HasSubstr(bad.reason));
        for (bool dirty : store().seasonDirty) EXPECT_FALSE(dirty);
    }
}

// Coins are scrambled inside the season JSON, where 1000 reads "MwATMA==", so finding the plain
// number shows it was decoded.
TEST_F(StoreTest, SaveDocumentsAreShownWithCoinsDecoded) {
    store().setMyCoins(1000);
    std::string shown = describeSaveDocuments(store());
    EXPECT_THAT(shown, HasSubstr("\"coins\": 1000"));
    EXPECT_THAT(shown, HasSubstr("\"season3.b\": ["));
}

}  // namespace
