/*
 * Runs the whole play scene without a screen and checks what a level file turns into. A test
 * writes an encoded level into the save folder, scripts the random draw for the colour shift,
 * starts PlayLayer::createScene() and then inspects the layer through the global playLayer. The
 * level is chosen by the global current_game_level, an index from 0, while file names and log
 * lines count from 1. These globals, the DataManager and the log sink outlive a test, so the
 * fixture sets them up before each one and puts back the sink afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fz/animation.h"
#include "fz/director.h"
#include "fz/file_utils.h"
#include "fz/headless.h"
#include "fz/label.h"
#include "fz/log.h"
#include "fz/random.h"
#include "fz/texture.h"
#include "board/bubble_pictures.h"
#include "globals.h"
#include "play/play_layer.h"
#include "save/data_manager.h"
#include "shell/level_second_scene.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const char* const kEmptyRow = "0,0,0,0,0,0,0,0,0,0,0";

// A play scene over level files written into the writable directory, which
// the game searches before the packaged levels. The art may be missing: the
// sprites are then empty, and only positions are looked at.
class PlayScene : public ::testing::Test {
protected:
    // The runtime is built in the initialiser list, before the body touches the DataManager or the
    // random script. The globals are then set by hand, as an earlier test may have left a booster
    // on or the effects marked as preloaded.
    explicit PlayScene(fz::Size frame = fz::Size(720, 1280), bool packagedLevels = true)
        : runtime(optionsFor(frame, packagedLevels)) {
        DataManager::resetForTests();
        fz::Random::clearScript();
        current_game_level = 0;
        addBubbleNumber = false;
        hasPreLoadPlayScence = false;
        previousSink_ = fz::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    // The order counts: ending the director closes the scene, which still writes the store, so the
    // DataManager is reset only after that. The old sink returns last, because the current one
    // holds `this`.
    ~PlayScene() override {
        fz::Director::getInstance()->end();
        fz::Random::clearScript();
        DataManager::resetForTests();
        fz::setLogSink(previousSink_);
    }

    // Static because it runs while `runtime`, the first member, is still being made.
    static fz::headless::Runtime::Options optionsFor(fz::Size frame, bool packagedLevels) {
        fz::headless::Runtime::Options options;
        options.frameSize = frame;
        if (!packagedLevels) options.resourceRoot = emptyDirectory();
        return options;
    }

    // A resource root with nothing in it: no art and no packaged level.
    static std::string emptyDirectory() {
        std::filesystem::path dir = std::filesystem::temp_directory_path() / "fizzlepop-test-no-resources";
        std::filesystem::create_directories(dir);
        return dir.string();
    }

    // Level index 4 lands in levelsout/5.b. The text is encoded as the game expects it; a failed
    // write is reported here but does not stop the calling test.
    void writeLevel(int levelIndex, const std::string& text) {
        std::string dir = runtime.writablePath() + "levelsout/";
        fz::FileUtils::getInstance().createDirectory(dir);
        std::string path = dir + std::to_string(levelIndex + 1) + ".b";
        ASSERT_TRUE(fz::FileUtils::getInstance().writeStringToFile(DataManager::encodeData(text.c_str()), path));
    }

    // Loads `board` as level index 0 with the colour shift of `random`.
    PlayLayer* play(const std::string& text, int random = 0) {
        writeLevel(0, text);
        // The file and the draw must both be in place before the scene is created and run, as
        // loading the level uses them.
        fz::Random::script({random});
        fz::Director::getInstance()->runWithScene(PlayLayer::createScene());
        return playLayer;
    }

    // The board goes into a JSON string, so callers write the row breaks as "\\n" and not as real
    // line feeds.
    static std::string level(int shots, const std::string& board) {
        return "{\"s\":" + std::to_string(shots) + ",\"e\":\"" + board + "\"}";
    }

    // The lines the level loading logged (the art may be missing too).
    std::vector<std::string> levelLines() const {
        std::vector<std::string> lines;
        // rfind with position 0 tests for a prefix, so a line that merely mentions a level further
        // on is left out.
        for (const std::string& line : logLines)
            if (line.rfind("level ", 0) == 0) lines.push_back(line);
        return lines;
    }

    fz::headless::Runtime runtime;
    std::vector<std::string> logLines;

private:
    fz::LogSink previousSink_;
};

// The null check returns from this helper only, which saves the reads below it; the calling test
// goes on with its other checks.
void expectAt(const fz::Node* node, float x, float y) {
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(node->getPositionX(), x);
    EXPECT_FLOAT_EQ(node->getPositionY(), y);
}

TEST_F(PlayScene, LaysTheSceneOutForA1280HighScreen) {
    PlayLayer* layer = play(level(30, "1,0,0,0,0,0,0,0,0,0,0"));
    ASSERT_NE(layer, nullptr);
    expectAt(layer->cannon, 360, 213);
    expectAt(layer->waiter, 604, 182.5f);
    expectAt(layer->shotLabel->getParent(), 482, 197.75f);  // the shot counter background
    expectAt(layer->bar, 369.25f, 1190);
    expectAt(layer->candyLabel->getParent(), 360, 1235);    // the header
    EXPECT_FLOAT_EQ(layer->barTopY, 1190);
    EXPECT_EQ(layer->bar->getAnchorPoint(), fz::Vec2(0.5f, 0.0f));
    EXPECT_FLOAT_EQ(layer->shotLabel->getParent()->getScale(), 0.7f);
    expectAt(layer->scoreLabel, 386, 48);
    expectAt(layer->candyLabel, 570, 48);
    expectAt(layer->starBar, 120, 47);
    EXPECT_FLOAT_EQ(layer->starBar->getScaleX(), 160);
    // Parked off the screen: 1080 is half a screen width past the right edge at 720.
    expectAt(layer->addBubbleProp, 1080, 1280);
    EXPECT_EQ(layer->state, GAME_OPENING);
    EXPECT_TRUE(layer->isScheduled("increamentScore"));
    EXPECT_TRUE(layer->isScheduled("moveBarToSuitablePostion"));
    EXPECT_TRUE(layer->isBarMoving);
    EXPECT_EQ(layer->score, "MA==");
    EXPECT_EQ(layer->pathIndex, -1);
    EXPECT_TRUE(layer->poisonEnabled);
}

TEST_F(PlayScene, StandsTheSixPropsInKeyOrderAlongTheBar) {
    PlayLayer* layer = play(level(30, "1"));
    std::vector<int> types;
    std::vector<float> xs;
    for (Prop* prop : layer->propList) {
        types.push_back(prop->getPType());
        xs.push_back(prop->getPositionX());
    }
    // ElementsAre fixes the number and the order together, so a seventh prop or a swapped pair
    // fails. The one in slot i stands at 100 * (i + 1).
    EXPECT_THAT(types, ElementsAre(PROP_COLORFUL, PROP_SHIELD, PROP_BOMB, PROP_LIGHTING, PROP_FIRE, PROP_SUPER));
    EXPECT_THAT(xs, ElementsAre(100, 200, 300, 400, 500, 600));
}

TEST_F(PlayScene, HangsSixtyHiddenAimingDotsOnTheBoard) {
    PlayLayer* layer = play(level(30, "1"));
    ASSERT_EQ(layer->dotList.size(), 60u);
    for (std::size_t i = 0; i < layer->dotList.size(); ++i) {
        fz::Sprite* dot = layer->dotList[i];
        // As children of the bar, the dots share the board's coordinates and move along when it
        // scrolls.
        EXPECT_EQ(dot->getParent(), layer->bar);
        EXPECT_FALSE(dot->isVisible());
        EXPECT_FLOAT_EQ(dot->getScale(), i % 2 == 0 ? 0.6f : 0.3f);
    }
}

class TallPlayScene : public PlayScene {
protected:
    TallPlayScene() : PlayScene(fz::Size(720, 1600)) {}
};

// The screen is 320 higher than in the test above. Things hung from the top move by all of it, the
// bar from 1190 to 1510, while things placed from the centre move by half, the cannon from 213 to
// 373.
TEST_F(TallPlayScene, KeepsDistancesFromTheTopAndFromTheCentre) {
    PlayLayer* layer = play(level(30, "1"));
    expectAt(layer->bar, 369.25f, 1510);
    expectAt(layer->candyLabel->getParent(), 360, 1555);
    expectAt(layer->cannon, 360, 373);
    expectAt(layer->waiter, 604, 342.5f);
    expectAt(layer->shotLabel->getParent(), 482, 357.75f);
}

// Row 0 and row 15 hold a bubble and the fourteen rows between are empty, so it is the lowest
// filled row that decides. The bar's target is about 150.91 above its rest height of 1190, which
// lifts the low rows further up the screen.
TEST_F(PlayScene, ATallBoardOpensTowardsItsLowestRow) {
    std::string board = "1";
    for (int row = 1; row < 15; ++row) board += "\\n0";
    board += "\\n1";
    PlayLayer* layer = play(level(30, board));
    EXPECT_EQ(layer->lowestRow, 15);
    EXPECT_NEAR(layer->barTargetY, 1340.91f, 0.01f);
}

TEST_F(PlayScene, AShortBoardOpensAtRest) {
    PlayLayer* layer = play(level(30, "1\\n0\\n0\\n1"));
    EXPECT_EQ(layer->lowestRow, 3);
    // A lowest row of 3 needs no lifting, and the bar does not go below its rest height either.
    EXPECT_FLOAT_EQ(layer->barTargetY, 1190);
    EXPECT_EQ(layer->highestRow, 0);
}

TEST_F(PlayScene, LoadsShotsCellsAndCountersOfALevel) {
    PlayLayer* layer = play(level(30, "1,0,0,0,0,0,0,0,0,0,0"));
    EXPECT_EQ(layer->shotCount, 30);
    EXPECT_EQ(layer->shotTotal, 30);
    EXPECT_EQ(layer->shotLabel->getString(), "30");
    ASSERT_NE(layer->board[0][0], nullptr);
    EXPECT_TRUE(layer->board[0][0]->isColor);
    EXPECT_EQ(layer->board[0][0]->getParent(), layer->bar);
    EXPECT_EQ(layer->board[0][0]->getRowCol()->row, 0);
    // Cells hang under the bar, so their y is negative in its space; the first one is centred 30.5
    // in from the left and 30.5 down.
    expectAt(layer->board[0][0], 30.5f, -30.5f);
    EXPECT_EQ(layer->board[0][1], nullptr);
    EXPECT_EQ(layer->lowestRow, 0);
    EXPECT_EQ(layer->candyTotal, 0);
    EXPECT_EQ(layer->candyLabel->getString(), "0/0");
}

TEST_F(PlayScene, TheShopBoosterAddsEightShots) {
    // Must be set before play(), since the shots are worked out while the level loads. The bonus
    // goes into the total as well: 30 + 8 = 38 for both.
    addBubbleNumber = true;
    PlayLayer* layer = play(level(30, "1"));
    EXPECT_EQ(layer->shotCount, 38);
    EXPECT_EQ(layer->shotTotal, 38);
    EXPECT_EQ(layer->shotLabel->getString(), "38");
}

// One draw for the whole board: a second scripted value must not matter.
TEST_F(PlayScene, TurnsEveryColourByOneShiftPerLoad) {
    // Codes 1 to 7 are the seven plain colours; 8 and 15 are the first of them again with a candy
    // and with poison, so all three must come out alike.
    const std::string board = "1,2,3,4,5,6,7,8,15,0,0";
    const std::pair<int, std::vector<int>> shifts[] = {
        {0, {2, 3, 4, 5, 6, 7, 1}},
        {1073741824, {7, 1, 2, 3, 4, 5, 6}},  // shift 5
    };
    for (const auto& shift : shifts) {
        PlayLayer* layer = play(level(30, board), shift.first);
        fz::Random::script({0, 1073741824});
        std::vector<int> colours;
        for (int col = 0; col < 7; ++col) colours.push_back(layer->board[0][col]->getBType());
        EXPECT_EQ(colours, shift.second);
        EXPECT_EQ(layer->board[0][7]->getBType(), layer->board[0][0]->getBType());
        EXPECT_EQ(layer->board[0][8]->getBType(), layer->board[0][0]->getBType());
        EXPECT_NE(layer->board[0][8]->poison, nullptr);
        // The scene is closed before the next round, which starts a new one with another draw.
        fz::Director::getInstance()->end();
        fz::Random::clearScript();
    }
}

TEST_F(PlayScene, CountsCandiesAndKeepsStonesInTheirList) {
    // Code 9 is a colour with a candy. In the second row 24, 31 and 32 are the stones, 28 is the
    // bomb and 22 the transparent bubble, so the stone list must skip two specials.
    PlayLayer* layer = play(level(30, "9,0,9,0,9,0,0,0,0,0,0\\n24,28,31,32,0,0,0,0,0,0,22"));
    EXPECT_EQ(layer->candyCount, 3);
    EXPECT_EQ(layer->candyTotal, 3);
    EXPECT_EQ(layer->candyLabel->getString(), "0/3");
    ASSERT_NE(layer->board[0][2]->candy, nullptr);
    EXPECT_EQ(layer->board[0][2]->candy->getBType(), BUBBLE_CANDY);
    EXPECT_EQ(layer->board[1][1]->getBType(), BUBBLE_BOMB);
    EXPECT_EQ(layer->board[1][10]->getBType(), BUBBLE_TRANSPARENT);
    ASSERT_EQ(layer->stoneList.size(), 3u);
    EXPECT_EQ(layer->stoneList[0], layer->board[1][0]);
    EXPECT_EQ(layer->stoneList[2]->getBType(), BUBBLE_STONE_3);
}

TEST_F(PlayScene, EmptyRowsBelowTheBoardDoNotLowerIt) {
    PlayLayer* layer = play(level(30, std::string("1\\n1\\n") + kEmptyRow + "\\n"));
    EXPECT_EQ(layer->lowestRow, 1);
}

// Levels 1 and 2 are packaged; a damaged copy in the save folder must not
// leave the player on an empty board with nothing to end it.
TEST_F(PlayScene, ADamagedLevelOverrideIsKeptAsideAndThePackagedLevelPlayed) {
    const std::string good = DataManager::encodeData(level(30, "9,9,9").c_str());
    std::string flipped = good;
    // Flips a single bit of the first encoded character and leaves the length as it was.
    flipped[0] = static_cast<char>(flipped[0] ^ 0x04);
    const std::pair<const char*, std::string> damages[] = {
        {"does not unscramble", "not a level!"},
        {"truncated", good.substr(0, good.size() - 7)},
        {"bit-flipped", flipped},
        {"empty", ""},
        {"deeply nested", DataManager::encodeData(("{\"s\":" + std::string(300000, '[')).c_str())},
        {"over 1 MB", DataManager::encodeData(("{\"s\":30,\"e\":\"" + std::string(1024 * 1024, '0') + "\"}").c_str())},
    };
    const std::string dir = runtime.writablePath() + "levelsout/";
    fz::FileUtils::getInstance().createDirectory(dir);
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.first);
        // Level index 1 is file 2.b. The stream is a temporary, closed at the end of this
        // statement, so the bytes are on disk before the scene looks for them.
        std::ofstream(dir + "2.b", std::ios::binary) << damage.second;
        logLines.clear();
        current_game_level = 1;
        fz::Random::script({0});
        fz::Director::getInstance()->replaceScene(PlayLayer::createScene());
        ASSERT_NE(playLayer, nullptr);
        // Shots and candies above 0 show that the packaged level was loaded, since an empty board
        // would have neither.
        EXPECT_GT(playLayer->shotCount, 0);
        EXPECT_GT(playLayer->candyTotal, 0);
        // The damaged file is moved out of the way under a new name, so it cannot be picked up
        // again at the next load. Each round expects its own bytes there, so a later copy must
        // replace an earlier one.
        EXPECT_FALSE(fz::FileUtils::getInstance().isFileExist(dir + "2.b"));
        std::ifstream kept(dir + "2.b.damaged", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), damage.second);
        std::vector<std::string> lines = levelLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], HasSubstr("level 2: levelsout/2.b in the save folder"));
        EXPECT_THAT(lines[0], HasSubstr("kept it as levelsout/2.b.damaged"));
        runtime.step();
    }
}

// Every level of the game is packaged, so this runtime has no packaged level.
class PlaySceneWithoutPackagedLevels : public PlayScene {
protected:
    PlaySceneWithoutPackagedLevels() : PlayScene(fz::Size(720, 1280), false) {}
};

TEST_F(PlaySceneWithoutPackagedLevels, WithNoPlayableLevelTheGameGoesBackToTheLevelSelection) {
    // Index 190 is level 191 in the log.
    current_game_level = 190;  // neither written here nor packaged
    fz::Director::getInstance()->runWithScene(PlayLayer::createScene());
    // Gives the change to the level selection two frames to happen before the running scene is
    // read.
    runtime.step(2);
    fz::Scene* running = fz::Director::getInstance()->getRunningScene();
    ASSERT_NE(running, nullptr);
    ASSERT_FALSE(running->getChildren().empty());
    EXPECT_NE(dynamic_cast<LevelSecondScene*>(running->getChildren().front()), nullptr);
    ASSERT_EQ(levelLines().size(), 1u);
    EXPECT_THAT(levelLines()[0], HasSubstr("level 191: no playable level file"));
}

// A flood of the same fault is one line with its count and its first cell.
TEST_F(PlayScene, RepairsAreLoggedOnceForEachKind) {
    std::string board = "1";
    std::string badRow = "40,40,40,40,40,40,40,40,40,40,40";
    // Row 0 is good and rows 1 to 100 are bad, which makes 101 rows. Row 100 is past the limit and
    // is dropped whole, so the bad codes that count are 99 rows * 11 = 1089.
    for (int row = 1; row < 101; ++row) board += "\\n" + badRow;
    play("{\"s\":-5,\"e\":\"" + board + "\"}");
    std::vector<std::string> lines = levelLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_THAT(lines[0], HasSubstr("\"s\" is -5; read as 0"));
    EXPECT_THAT(lines[1], HasSubstr("row 1, column 0: code \"40\""));
    EXPECT_THAT(lines[1], HasSubstr("1089 repairs of this kind"));
    EXPECT_THAT(lines[2], HasSubstr("row 100: 1 rows from here on ignored"));
}

// Nothing fires without a shot: the level offers shots, as a spent one does.
// Level 3 shows no tip, so the one overlay is the offer.
TEST_F(PlayScene, ALevelWithoutShotsFiresNothingAndOffersShots) {
    current_game_level = 2;
    // The first is a plain count of 0, the second is mended to 0 while reading; both must end the
    // same way.
    for (const char* shots : {"0", "-2147483648"}) {
        SCOPED_TRACE(shots);
        writeLevel(2, std::string("{\"s\":") + shots + ",\"e\":\"9,9,9\"}");
        fz::Random::script({0});
        fz::Director::getInstance()->replaceScene(PlayLayer::createScene());
        runtime.step();
        PlayLayer* layer = playLayer;
        EXPECT_EQ(layer->shotCount, 0);
        // Two seconds let the opening run its course, so the empty cannon below is a settled state
        // and not one still waiting for its bubble.
        runtime.advance(2.0f);
        EXPECT_EQ(layer->readyBubble, nullptr);
        std::size_t overlays = 0;
        // Counts the colour layers that stand beside the play layer in the scene; each match adds
        // 1.
        for (fz::Node* child : layer->getParent()->getChildren())
            overlays += dynamic_cast<fz::LayerColor*>(child) != nullptr;
        EXPECT_EQ(overlays, 1u);
        // A tap well above the cannon, where a loaded one would aim and fire. It must neither
        // start a shot nor push the count below 0.
        runtime.touchDown(fz::Vec2(360, 900));
        runtime.touchUp(fz::Vec2(360, 900));
        EXPECT_EQ(layer->shotCount, 0);
        EXPECT_NE(layer->state, GAME_SHOOTING);
    }
}

TEST_F(PlayScene, ADamagedLevelLoadsWhatItCanAndLogsEachRepair) {
    current_game_level = 4;
    // Three faults in one level: the shots are a string, column 1 holds 40, and there is a twelfth
    // code. The good cells around them must survive, up to column 10, the last one.
    writeLevel(4, "{\"s\":\"many\",\"e\":\"1,40,1,1,1,1,1,1,1,1,1,1\"}");
    fz::Random::script({0});
    fz::Director::getInstance()->runWithScene(PlayLayer::createScene());
    PlayLayer* layer = playLayer;
    EXPECT_EQ(layer->shotCount, 0);
    EXPECT_EQ(layer->board[0][1], nullptr);
    EXPECT_NE(layer->board[0][10], nullptr);
    std::vector<std::string> repairs;
    // Searches the whole line, unlike levelLines(), which takes only lines that begin with "level
    // ".
    for (const std::string& line : logLines)
        if (line.find("level 5: ") != std::string::npos) repairs.push_back(line);
    ASSERT_EQ(repairs.size(), 3u);
    EXPECT_THAT(repairs[0], HasSubstr("level 5: \"s\""));
    EXPECT_THAT(repairs[1], HasSubstr("level 5: row 0, column 1: code \"40\""));
    EXPECT_THAT(repairs[2], HasSubstr("level 5: row 0, column 11"));
}

TEST_F(PlayScene, PreloadsTheEffectsAPartAFrameFromAFifthOfASecond) {
    play(level(30, "1"));
    // At 0.1 s the preload has not begun. At 0.25 s the first picture is in the cache but the flag
    // is still off, which shows the work is spread over frames; at 1.25 s everything must be
    // there.
    runtime.advance(0.1f);
    EXPECT_FALSE(hasPreLoadPlayScence);
    runtime.advance(0.15f);
    EXPECT_NE(fz::TextureCache::getInstance().getTextureForKey(bubbleParticleImageNames[0]), nullptr);
    EXPECT_FALSE(hasPreLoadPlayScence) << "loaded all in one frame";
    runtime.advance(1.0f);
    EXPECT_TRUE(hasPreLoadPlayScence);
    for (const char* name : {"lightning_animation", "fire_animation", "normalEffect", "bomb_effect"})
        EXPECT_NE(fz::AnimationCache::getInstance().getAnimation(name), nullptr) << name;
}

TEST_F(PlayScene, ReachesTheLevelThroughTheGlobals) {
    // Only the index is set here, and writeLevel names its file 51.b. The test never assigns
    // game_first_level and game_second_level, so running the scene has to leave them at 1 and 2.
    current_game_level = 50;
    writeLevel(50, level(10, "1"));
    fz::Random::script({0});
    fz::Director::getInstance()->runWithScene(PlayLayer::createScene());
    ASSERT_NE(playLayer, nullptr);
    EXPECT_EQ(game_first_level, 1);
    EXPECT_EQ(game_second_level, 2);
    EXPECT_EQ(playLayer->shotCount, 10);
    EXPECT_FLOAT_EQ(visibleSize.height, 1280);
}

TEST_F(PlayScene, LeavingTheSceneWritesTheStore) {
    play(level(30, "1"));
    // Changes the store in memory; the file is looked for only after end() has closed the scene.
    // The fixture's destructor calls end() once more, so a repeated call has to be harmless.
    DataManager::getInstance()->setLevelStar(0, 2);
    fz::Director::getInstance()->end();
    EXPECT_TRUE(fz::FileUtils::getInstance().isFileExist(runtime.writablePath() + "season0.b"));
}

}  // namespace
