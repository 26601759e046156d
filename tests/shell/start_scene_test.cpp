/*
 * Runs the title screen inside the headless runtime and checks what a player could see, hear or
 * find saved. The fixture shows the title through the director, feeds taps at fixed design points,
 * then compares global switches, recorded audio calls, the scene's children and the season files
 * on disk. The data store and the globals outlive a single test, so the fixture resets the store
 * on both sides of it. A title handed to the director becomes the running scene with the next
 * frame, hence the step before the taps.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "fz/button.h"
#include "fz/director.h"
#include "fz/headless.h"
#include "globals.h"
#include "save/data_manager.h"
#include "shell/start_scene.h"
#include "shell/texture_key.h"

namespace {

using fz::headless::AudioCall;

class TitleTest : public ::testing::Test {
protected:
    // The runtime member is built before this body runs, so the reset and the texture key already
    // find it in place.
    TitleTest() {
        DataManager::resetForTests();
        applyTextureKey(defaultTextureKey());
    }
    // A destructor body runs before the members go, so the store is reset while the runtime still
    // exists.
    ~TitleTest() override { DataManager::resetForTests(); }

    // The title as the director will show it from the next frame on.
    StartScene* showTitle() {
        // Cleared before the scene is created, so the counts cover what this title plays and
        // nothing from an earlier one.
        runtime.audio().clear();
        fz::Scene* scene = StartScene::createScene();
        fz::Director::getInstance()->runWithScene(scene);
        return dynamic_cast<StartScene*>(scene->getChildren().front());
    }
    StartScene* runningTitle() {
        fz::Scene* scene = fz::Director::getInstance()->getRunningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<StartScene*>(scene->getChildren().front());
    }
    // Replacing the title destroys its layer, which saves the store.
    void leaveTitle() {
        fz::Director::getInstance()->replaceScene(fz::Scene::create());
        runtime.step();
    }
    std::vector<fz::Button*> buttons(StartScene* title) {
        std::vector<fz::Button*> found;
        for (fz::Node* child : title->getChildren()) {
            if (auto* button = dynamic_cast<fz::Button*>(child)) found.push_back(button);
        }
        return found;
    }
    std::size_t count(AudioCall::Kind kind) {
        std::size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const AudioCall& call : runtime.audio().calls()) n += call.kind == kind;
        return n;
    }
    std::size_t clicks() { return runtime.audio().countEffects("menu_click.wav"); }
    bool seasonFileExists(int s) {
        return std::ifstream(runtime.writablePath() + "season" + std::to_string(s) + ".b").good();
    }

    fz::headless::Runtime runtime;
    // Tap targets in design points; the first test ties them to the real button positions, so a
    // moved button fails there too.
    const fz::Vec2 sound{240, 490}, music{360, 490}, help{480, 490}, start{360, 690};
};

TEST_F(TitleTest, FirstRunLayoutAndStartButtonAfterTheFirstFrame) {
    StartScene* title = showTitle();
    ASSERT_NE(title, nullptr);
    std::vector<fz::Button*> all = buttons(title);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0]->getPosition(), sound);
    EXPECT_EQ(all[1]->getPosition(), music);
    EXPECT_EQ(all[2]->getPosition(), help);
    EXPECT_EQ(all[3], title->startButton);
    EXPECT_EQ(title->startButton->getPosition(), start);
    EXPECT_FALSE(title->startButton->isVisible());
    EXPECT_TRUE(isSound);
    EXPECT_TRUE(isMusic);
    EXPECT_EQ(game_first_level, 0);
    EXPECT_EQ(visibleSize, fz::Size(720, 1280));
    ASSERT_EQ(count(AudioCall::Kind::PLAY_MUSIC), 1u);
    EXPECT_TRUE(runtime.audio().calls().front().loop);

    runtime.step();
    EXPECT_TRUE(title->startButton->isVisible());
    EXPECT_TRUE(fz::SpriteFrameCache::getInstance().isAtlasLoaded("LevelList/LevelList_pic.plist"));
}

TEST_F(TitleTest, ReadsTheCurrentLevelAndItsSeason) {
    DataManager::getInstance()->setCurrentLevel(100);
    showTitle();
    EXPECT_EQ(current_game_level, 100);
    // Season indexes start at 0: a first run gives 0, level 100 gives 2.
    EXPECT_EQ(game_first_level, 2);
}

TEST_F(TitleTest, SoundToggleClicksOnlyWhenSwitchingOff) {
    showTitle();
    runtime.step();
    runtime.tap(sound);
    EXPECT_FALSE(isSound);
    EXPECT_EQ(clicks(), 1u);
    EXPECT_FALSE(DataManager::getInstance()->getSound());
    runtime.tap(sound);
    EXPECT_TRUE(isSound);
    // Still one click after two taps: switching the sound back on adds none.
    EXPECT_EQ(clicks(), 1u);
    EXPECT_TRUE(DataManager::getInstance()->getSound());
}

TEST_F(TitleTest, MusicToggleStopsAndRestartsTheMusic) {
    showTitle();
    runtime.step();
    runtime.tap(music);
    EXPECT_FALSE(isMusic);
    EXPECT_EQ(count(AudioCall::Kind::STOP_MUSIC), 1u);
    EXPECT_EQ(clicks(), 1u);
    runtime.tap(music);
    EXPECT_TRUE(isMusic);
    // One start came with the title itself, the second from switching the music back on.
    EXPECT_EQ(count(AudioCall::Kind::PLAY_MUSIC), 2u);
    EXPECT_EQ(clicks(), 2u);
}

TEST_F(TitleTest, SwitchesSurviveTheNextLaunch) {
    showTitle();
    runtime.step();
    runtime.tap(music);
    runtime.tap(sound);
    // Written at the toggle: a game killed on the title keeps it too.
    EXPECT_TRUE(seasonFileExists(4));
    leaveTitle();

    DataManager::resetForTests();
    // Both globals are forced to true so that the false values below can come from nothing but the
    // saved store.
    isSound = isMusic = true;
    showTitle();
    EXPECT_FALSE(isSound);
    EXPECT_FALSE(isMusic);
    // showTitle cleared the record, so zero means the relaunched title never started its music.
    EXPECT_EQ(count(AudioCall::Kind::PLAY_MUSIC), 0u);
}

TEST_F(TitleTest, LeavingWithoutChangesWritesNoSaveFile) {
    showTitle();
    runtime.step();
    leaveTitle();
    for (int s = 0; s < 5; ++s) EXPECT_FALSE(seasonFileExists(s)) << s;
}

TEST_F(TitleTest, TouchThatEndsOutsideTheButtonDoesNothing) {
    showTitle();
    runtime.step();
    runtime.touchDown(sound);
    runtime.touchMove(fz::Vec2(240, 900));
    runtime.touchUp(fz::Vec2(240, 900));
    EXPECT_TRUE(isSound);
    EXPECT_EQ(clicks(), 0u);
    // The flags stay clear as well, so a cancelled touch leaves nothing to save.
    for (bool dirty : DataManager::getInstance()->seasonDirty) EXPECT_FALSE(dirty);
}

TEST_F(TitleTest, StartLeadsToTheSeasonSelection) {
    StartScene* title = showTitle();
    runtime.step();
    EXPECT_EQ(runningTitle(), title);
    runtime.tap(start);
    EXPECT_EQ(clicks(), 1u);
    runtime.step();
    // The running scene's first child is no longer a title; the next check rules out that there is
    // simply no scene.
    EXPECT_EQ(runningTitle(), nullptr);
    EXPECT_NE(fz::Director::getInstance()->getRunningScene(), nullptr);
}

TEST_F(TitleTest, HelpOpensOverTheTitleAndKeepsTheSwitchesFromTouches) {
    StartScene* title = showTitle();
    runtime.step();
    fz::Node* scene = title->getParent();
    // The help is counted as a child of the scene, beside the title layer, so the title's own
    // children would not show it.
    std::size_t before = scene->getChildrenCount();
    runtime.tap(help);
    EXPECT_EQ(clicks(), 1u);
    EXPECT_EQ(scene->getChildrenCount(), before + 1);
    runtime.tap(sound);  // swallowed by the help; only its close button ends it
    runtime.step();
    EXPECT_TRUE(isSound);
    EXPECT_EQ(scene->getChildrenCount(), before + 1);
}

}  // namespace
