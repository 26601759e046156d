/*
 * Checks that a texture key is parsed strictly, that it is taken from the environment before the
 * settings file, and that launching and backgrounding the app leave the display, the scene and the
 * saved data as expected. The settings tests share a fixture that points a headless runtime at a
 * temporary resource directory and records log lines, so a test can tell a chosen key from a
 * silent fallback. The launch tests build their own runtime before the app delegate and reset the
 * data manager around their work, because it is shared by the whole process.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fz/director.h"
#include "fz/file_utils.h"
#include "fz/headless.h"
#include "fz/log.h"
#include "fz/texture.h"
#include "fz/view.h"
#include "save/data_manager.h"
#include "shell/app_delegate.h"
#include "shell/start_scene.h"
#include "shell/texture_key.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Copies the four words into a vector so that one EXPECT_EQ compares the whole key and prints it
// on failure.
std::vector<uint32_t> parts(const TextureKey& key) { return {key.part[0], key.part[1], key.part[2], key.part[3]}; }

const std::vector<uint32_t> DEFAULT_PARTS = {0x46697A7A, 0x6C65706F, 0x70427562, 0x626C6521};
// Shares no word with the default key, so a result shows at once which of the two was used.
const std::vector<uint32_t> OTHER_PARTS = {0x01234567, 0x89ABCDEF, 0xDEADBEEF, 0x00000001};

TEST(TextureKey, ParsesBothWrittenForms) {
    TextureKey key{};
    ASSERT_TRUE(parseTextureKey("0123456789abcdefDEADBEEF00000001", key));
    EXPECT_EQ(parts(key), OTHER_PARTS);
    // Cleared so that the second parse cannot pass on words left by the first.
    key = {};
    ASSERT_TRUE(parseTextureKey(" 01234567, 89ABCDEF ,deadbeef,00000001\n", key));
    EXPECT_EQ(parts(key), OTHER_PARTS);
}

TEST(TextureKey, RejectsMalformedKeysAndKeepsTheOldValue) {
    // In order: empty, 31 digits, 33 digits, a non-hex last digit, three parts, an empty fourth
    // part, a short fourth part, and a 0x prefix. The last one has eight characters in each part,
    // so a length check alone would let it through.
    for (const char* bad : {"", "0123456789abcdefDEADBEEF0000000", "0123456789abcdefDEADBEEF000000001",
                            "0123456789abcdefDEADBEEF0000000g", "01234567,89ABCDEF,DEADBEEF",
                            "01234567,89ABCDEF,DEADBEEF,", "01234567,89ABCDEF,DEADBEEF,1", "0x234567,89ABCDEF,DEADBEEF,00000001"}) {
        TextureKey key = defaultTextureKey();
        EXPECT_FALSE(parseTextureKey(bad, key)) << bad;
        EXPECT_EQ(parts(key), DEFAULT_PARTS) << bad;
    }
}

// Settings come from the environment first, then res/settings.ini.
class TextureKeySetting : public ::testing::Test {
protected:
    // Members are built in declaration order, so root_ must stay declared before runtime_:
    // options() reads it.
    TextureKeySetting() : root_(makeRoot()), runtime_(options()) {
        unsetenv("FIZZLEPOP_TEXTURE_KEY");
        // The sink captures this fixture, so the destructor has to put the previous one back
        // before the object is gone.
        previousSink_ = fz::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    ~TextureKeySetting() override {
        unsetenv("FIZZLEPOP_TEXTURE_KEY");
        fz::setLogSink(previousSink_);
        // A directory can be removed only when empty, hence file, then res, then root. Without a
        // settings file the first call merely fails.
        std::remove((root_ + "/res/settings.ini").c_str());
        std::remove((root_ + "/res").c_str());
        std::remove(root_.c_str());
    }
    void writeSettings(const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the cache is purged.
        std::ofstream(root_ + "/res/settings.ini") << text;
        fz::FileUtils::getInstance().purgeCachedEntries();
    }

    std::vector<std::string> logLines;

private:
    static std::string makeRoot() {
        // mkdtemp replaces the X characters in place and therefore needs a writable buffer.
        std::string pattern = std::filesystem::temp_directory_path().string() + "/fizzlepop-key-XXXXXX";
        std::string root = mkdtemp(pattern.data());
        mkdir((root + "/res").c_str(), 0755);
        return root;
    }
    fz::headless::Runtime::Options options() const {
        fz::headless::Runtime::Options o;
        o.resourceRoot = root_;
        return o;
    }
    std::string root_;
    fz::headless::Runtime runtime_;
    fz::LogSink previousSink_;
};

TEST_F(TextureKeySetting, DefaultWithoutAnySetting) {
    EXPECT_EQ(parts(readTextureKeySetting()), DEFAULT_PARTS);
    EXPECT_THAT(logLines, IsEmpty());
}

TEST_F(TextureKeySetting, SettingsFileThenEnvironment) {
    writeSettings("# packed with the artists' key\nother = 1\ntexture_key = 01234567,89ABCDEF,DEADBEEF,00000001\n");
    EXPECT_EQ(parts(readTextureKeySetting()), OTHER_PARTS);
    // The environment spells the default key while the file holds the other one. The empty log
    // below shows that the value was accepted and not replaced after a parse failure.
    setenv("FIZZLEPOP_TEXTURE_KEY", "46697A7A6C65706F70427562626C6521", 1);
    EXPECT_EQ(parts(readTextureKeySetting()), DEFAULT_PARTS);
    EXPECT_THAT(logLines, IsEmpty());
}

TEST_F(TextureKeySetting, MalformedSettingLogsOnceAndUsesTheDefault) {
    writeSettings("texture_key = 01234567,89ABCDEF,DEADBEEF,00000001\n");
    // The file still holds a valid key, yet a malformed environment value leads to the default and
    // does not fall through to the file.
    setenv("FIZZLEPOP_TEXTURE_KEY", "not a key", 1);
    EXPECT_EQ(parts(readTextureKeySetting()), DEFAULT_PARTS);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_THAT(logLines[0], HasSubstr("FIZZLEPOP_TEXTURE_KEY"));

    unsetenv("FIZZLEPOP_TEXTURE_KEY");
    writeSettings("texture_key = 0123\n");
    EXPECT_EQ(parts(readTextureKeySetting()), DEFAULT_PARTS);
    // The lines add up within a test: one from the environment value, one from the file.
    EXPECT_EQ(logLines.size(), 2u);
}

TEST(Launch, HandlerSetsUpTheDisplayAndShowsTheTitle) {
    fz::headless::Runtime runtime;
    DataManager::resetForTests();
    // Must be set before launch, which reads it, and is removed afterwards so that later tests do
    // not inherit it.
    setenv("FIZZLEPOP_TEXTURE_KEY", "0123456789abcdefDEADBEEF00000001", 1);
    AppDelegate app;
    app.initContextAttributes();
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    unsetenv("FIZZLEPOP_TEXTURE_KEY");

    const fz::ContextAttributes& attributes = fz::DisplayView::getContextAttributes();
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_THAT((std::vector<int>{attributes.red, attributes.green, attributes.blue, attributes.alpha,
                                  attributes.depth, attributes.stencil}),
                ElementsAre(8, 8, 8, 8, 24, 8));
    fz::Director* director = fz::Director::getInstance();
    EXPECT_EQ(director->getVisibleSize(), fz::Size(720, 1280));
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    const uint32_t* key = fz::TextureCache::getInstance().getDecryptKey();
    EXPECT_THAT(std::vector<uint32_t>(key, key + 4), ElementsAreArray(OTHER_PARTS));
    const std::vector<std::string>& paths = fz::FileUtils::getInstance().getSearchPaths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "res/"), 1);

    // The title is looked up after one frame has run.
    runtime.step();
    fz::Scene* scene = director->getRunningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(scene->getChildren().empty());
    EXPECT_NE(dynamic_cast<StartScene*>(scene->getChildren().front()), nullptr);

    app.applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    app.applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
    DataManager::resetForTests();
}

// A phone may end a game in the background without running a destructor.
TEST(Launch, GoingToTheBackgroundWritesWhatChanged) {
    fz::headless::Runtime runtime;
    DataManager::resetForTests();
    AppDelegate app;
    DataManager::getInstance()->setCurrentLevel(7);
    app.applicationDidEnterBackground();
    // Stands in for the process ending: the 7 read next has to come from what entering the
    // background stored.
    DataManager::resetForTests();
    EXPECT_EQ(DataManager::getInstance()->getCurrentLevel(), 7);
    app.applicationWillEnterForeground();
    DataManager::resetForTests();
}

}  // namespace
