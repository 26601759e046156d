/*
 * Drives a level to its end in a headless runtime and checks what the result screen shows, stores
 * and pays, and where its buttons lead. The tests set the shots left and the score on the play
 * layer, call showGameOver and step frames until a GameOver layer turns up in the running scene.
 * The stars, coins, scores and best level it records are then read back from the DataManager
 * singleton. Level number and coin doubling are globals, so tests set them before the screen is
 * built. The Shake action behind the star pop is also tested alone, with scripted random numbers.
 */
#include <gtest/gtest.h>

#include <string>

#include "fz/button.h"
#include "fz/director.h"
#include "fz/label.h"
#include "fz/particle.h"
#include "fz/random.h"
#include "fz/sprite.h"
#include "play/game_over.h"
#include "play/level_result.h"
#include "props/shopping_scene.h"
#include "shell/level_second_scene.h"
#include "shell/texture_key.h"
#include "shot_scene.h"

namespace {

using shot_test::BoardText;
using shot_test::ShotScene;

// Upper end of the values fed to the scripted random source. In the Shake test a draw of 0 gives
// the full positive offset and this value the full negative one.
constexpr int kRandMax = 2147483647;

// Every test starts from a play with 40 shots, one bubble on the board and 100 coins, so a payout
// can be checked as 100 plus the reward.
class Result : public ShotScene {
protected:
    void SetUp() override {
        applyTextureKey(readTextureKeySetting());
        fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("LevelList/LevelList_pic.plist");
        open(40, BoardText().put(0, 5, BUBBLE_COLOR_2, true));
        store()->setMyCoins(100);
        doubleCoins = false;
    }
    // doubleCoins is a global that outlives the fixture. It is cleared here as well as in SetUp so
    // that a doubled case can't change the payout in another test.
    void TearDown() override { doubleCoins = false; }

    static DataManager* store() { return DataManager::getInstance(); }

    // Ends the level with `left` of the 40 shots left and `score` points,
    // and lets the result screen appear.
    GameOver* finish(GameState result, int left, int score) {
        // Both values must be in place before showGameOver, because stars come from the shots left
        // and coins from stars and score. With 40 shots, 30 left gives 3 stars, 15 gives 2 and 5
        // gives 1.
        layer->shotCount = left;
        layer->setScore(score);
        layer->showGameOver(result);
        GameOver* shown = nullptr;
        // The screen comes half a second after the call, and 40 frames leave room for that.
        // Stepping singly returns the screen in the frame that builds it, before its coin count
        // has moved. The result is null if no screen appears in time.
        for (int frame = 0; frame < 40 && !shown; ++frame) {
            runtime.step();
            shown = resultLayer();
        }
        // Drops the win or failure music, so sound counts made after finish() cover only what the
        // screen plays later. Tests of the music itself therefore call showGameOver directly.
        runtime.audio().clear();
        return shown;
    }

    // Looks only at direct children of the running scene and returns the first match. An older
    // screen left in place would be found instead of a new one, so dismiss() has to come between
    // two calls of finish().
    GameOver* resultLayer() const {
        for (fz::Node* child : fz::Director::getInstance()->getRunningScene()->getChildren())
            if (auto* result = dynamic_cast<GameOver*>(child)) return result;
        return nullptr;
    }

    // The panel hangs in the grey shade, which is a sibling of the GameOver layer and not its
    // child. Removing the layer alone would leave the shade and its buttons on screen.
    static fz::Node* shadeOf(GameOver* result) { return result->panel->getParent(); }

    // Takes a result screen away so the next one can be shown over the same play.
    static void dismiss(GameOver* result) {
        // The shade goes first because it is reached through the result's panel, and the result
        // may be gone once it has left its parent.
        shadeOf(result)->removeFromParent();
        result->removeFromParent();
    }

    static fz::Node* star(GameOver* result, int i) {
        return result->panel->getChildByName("star_" + std::to_string(i));
    }

    // Collects labels in child order, which the tests index: level number, previous score, this
    // play's score, coins. Adding a label to the panel or reordering them shifts these indexes.
    static std::vector<std::string> panelTexts(GameOver* result) {
        std::vector<std::string> texts;
        for (fz::Node* child : result->panel->getChildren())
            if (auto* label = dynamic_cast<fz::Label*>(child)) texts.push_back(label->getString());
        return texts;
    }

    // Buttons are children of the shade, not of the panel, so the panel is not searched.
    static std::vector<fz::Button*> buttons(GameOver* result) {
        std::vector<fz::Button*> found;
        for (fz::Node* child : shadeOf(result)->getChildren())
            if (auto* button = dynamic_cast<fz::Button*>(child)) found.push_back(button);
        return found;
    }

    std::size_t effects(const std::string& suffix) { return runtime.audio().countEffects(suffix); }
};

TEST_F(Result, AppearsHalfASecondAfterTheLevelEndsAboveAGreyShadeThatTakesEveryTouch) {
    layer->showGameOver(GAME_FAILED);
    runtime.advance(0.45f);
    EXPECT_EQ(resultLayer(), nullptr);
    // 0.45 + 0.06 = 0.51 s, just past the half second.
    runtime.advance(0.06f);
    GameOver* result = resultLayer();
    ASSERT_NE(result, nullptr);

    auto* shade = dynamic_cast<fz::LayerColor*>(shadeOf(result));
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->getParent(), layer->getParent());
    EXPECT_EQ(shade->getColor(), fz::Color3B(100, 100, 100));
    EXPECT_EQ(shade->getOpacity(), 100);
    EXPECT_EQ(result->panel->getPosition(), fz::Vec2(360, 640 + 91.5f));

    // A touch on the play area goes nowhere: the aiming dots stay hidden.
    layer->state = GAME_AIMING;
    runtime.touchDown(fz::Vec2(360, 700));
    runtime.touchMove(fz::Vec2(300, 800));
    // With the state forced to aiming, hidden dots mean that the shade took the touch, not that
    // the level was over. The unchanged 40 shots below show that lifting the finger fired nothing.
    for (fz::Sprite* dot : layer->dotList) EXPECT_FALSE(dot->isVisible());
    runtime.touchUp(fz::Vec2(300, 800));
    EXPECT_EQ(layer->shotCount, 40);
}

// 15 of 40 shots left gives 2 stars; 1800 points give 2 × 18 coins.
TEST_F(Result, AWinCountsTheCoinsUpThenPopsTheEarnedStarsWithTheirSounds) {
    layer->shotCount = 15;
    layer->setScore(1800);
    layer->showGameOver(GAME_PASSED);
    GameOver* result = nullptr;
    // The loop also stops at the first sound. Had the music started in a frame before the screen
    // existed, result would still be null and the assertion below would fail, so the two must
    // arrive together.
    while (!result && runtime.audio().calls().empty()) {
        runtime.step();
        result = resultLayer();
    }
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(effects("win_music.mp3"), 1u);
    EXPECT_EQ(effects("failed_music.mp3"), 0u);
    EXPECT_EQ(result->starNum, 2);
    EXPECT_EQ(result->rewardCoins, 36);
    EXPECT_EQ(result->scoreLabel->getString(), "1800");
    EXPECT_NE(result->panel->getChildByName("star_0"), nullptr);

    // The frame that builds the screen shows 0; the count starts the frame
    // after and climbs one coin per frame.
    EXPECT_EQ(result->rewardLabel->getString(), "0");
    for (int frame = 1; frame <= 36; ++frame) {
        runtime.step();
        ASSERT_EQ(result->rewardLabel->getString(), std::to_string(frame)) << "frame " << frame;
    }
    // Five extra frames check that the count stops at 36 and that a pause separates it from the
    // first star.
    runtime.step(5);
    EXPECT_EQ(result->rewardLabel->getString(), "36");
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(star(result, i)->isVisible());

    runtime.advance(0.1f);
    EXPECT_TRUE(star(result, 0)->isVisible());
    EXPECT_EQ(effects("star_1.mp3"), 1u);
    EXPECT_FALSE(star(result, 1)->isVisible());

    runtime.advance(0.6f);
    EXPECT_TRUE(star(result, 1)->isVisible());
    EXPECT_EQ(effects("star_2.mp3"), 1u);

    // The second star followed the first within 0.6 s, so two more seconds would be ample for a
    // third if it were coming. By then both pops have also settled back to scale 1.
    runtime.advance(2.0f);
    EXPECT_FALSE(star(result, 2)->isVisible());
    EXPECT_EQ(effects("star_3.mp3"), 0u);
    for (int i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(star(result, i)->getScale(), 1.0f);
}

TEST_F(Result, ALossShowsTheFailedBannerNoCoinsNoStarsAndNoNextButton) {
    layer->shotCount = 0;
    layer->setScore(500);
    layer->showGameOver(GAME_FAILED);
    runtime.advance(0.5f);
    EXPECT_EQ(effects("failed_music.mp3"), 1u);
    EXPECT_EQ(effects("win_music.mp3"), 0u);
    GameOver* result = resultLayer();
    ASSERT_NE(result, nullptr);

    // Long enough for a coin count and all three pops to have run, had the loss started them.
    runtime.advance(3.0f);
    EXPECT_EQ(result->rewardLabel->getString(), "0");
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(star(result, i)->isVisible());
    EXPECT_EQ(effects("star_1.mp3"), 0u);

    std::vector<fz::Button*> shown = buttons(result);
    ASSERT_EQ(shown.size(), 2u);
    // The two buttons sit w - 20 to the left and right of the centre. The middle place at x 360,
    // where a win puts the next button, stays empty.
    const float w = result->replayButton->getContentSize().width;
    const float y = 640 - result->panel->getContentSize().height / 2;
    EXPECT_EQ(result->replayButton->getPosition(), fz::Vec2(360 - (w - 20), y));
    EXPECT_EQ(result->menuButton->getPosition(), fz::Vec2(360 + (w - 20), y));
    for (fz::Button* button : shown) EXPECT_NE(button->getPositionX(), 360);
}

// Levels count from 0 in the code and from 1 on the panel, so level 6 reads "7". The first result
// of a play replaces the stored score even when it is lower, here 2500 by 1200.
TEST_F(Result, ThePanelShowsTheLevelThePreviouslyStoredScoreAndThisPlaysScore) {
    current_game_level = 6;
    store()->setLevelScore(6, 2500);
    GameOver* result = finish(GAME_PASSED, 30, 1200);
    std::vector<std::string> texts = panelTexts(result);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "7");
    EXPECT_EQ(texts[1], "2500");  // read before this play's lower score replaces it
    EXPECT_EQ(texts[2], "1200");
    EXPECT_EQ(texts[3], result->rewardLabel->getString());
    EXPECT_EQ(store()->getLevelScore(6), 1200);
}

// The "Last time" row of a level never scored before shows a dash, not a 0
// that reads like a score.
TEST_F(Result, TheLastTimeRowOfAFirstScoreShowsADash) {
    current_game_level = 8;
    GameOver* result = finish(GAME_PASSED, 30, 1200);
    std::vector<std::string> texts = panelTexts(result);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1], "-");
}

// One win: the stars stored before it, the shots left that decide the new stars, and the stars and
// coins expected after it. Any stars stored before make the win a replay.
struct RecordCase {
    const char* name;
    int oldStars;
    int left;  // of 40 shots
    bool doubled;
    int storedStars;
    int coins;
};

// 1234 points: 12 coins per star.
TEST_F(Result, AWinRaisesTheStarsOnlyAndPaysAFifthOnReplays) {
    // A first win with 3 stars pays 3 × 12 = 36, or 72 doubled. Replays pay a fifth, rounded down:
    // 36 / 5 = 7, 72 / 5 = 14, one star 12 / 5 = 2, two stars 24 / 5 = 4. The worse replay keeps
    // its 3 stored stars, while the better one raises 1 to 2.
    const RecordCase cases[] = {
        {"first win", 0, 30, false, 3, 36},
        {"first win, double coins", 0, 30, true, 3, 72},
        {"won again", 3, 30, false, 3, 7},
        {"won again, double coins", 3, 30, true, 3, 14},
        {"won again, worse", 3, 5, false, 3, 2},
        {"won again, better", 1, 15, false, 2, 4},
    };
    int level = 10;
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh level each time, so the play layer's savedScore plays no part.
        current_game_level = ++level;
        store()->setLevelStar(level, c.oldStars);
        store()->setMyCoins(100);
        doubleCoins = c.doubled;
        GameOver* result = finish(GAME_PASSED, c.left, 1234);
        EXPECT_EQ(result->rewardCoins, c.coins);
        EXPECT_EQ(store()->getLevelStar(level), c.storedStars);
        EXPECT_EQ(store()->getMyCoins(), 100 + c.coins);
        dismiss(result);
    }
}

// Level 191 is the last index. Winning 190 still unlocks 191 and offers a next button, but winning
// 191 leaves the best at 191 and shows only replay and menu. Winning level 0 with a best of 20
// keeps 20.
TEST_F(Result, AWinUnlocksTheNextLevelButNeverLowersTheBest) {
    const struct {
        int level, best, bestAfter;
        std::size_t buttons;
    } cases[] = {
        {0, 0, 1, 3},
        {0, 20, 20, 3},
        {190, 190, 191, 3},
        {191, 100, 191, 2},
        {191, 191, 191, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        current_game_level = c.level;
        store()->setBestLevel(c.best);
        GameOver* result = finish(GAME_PASSED, 30, 100);
        EXPECT_EQ(store()->getBestLevel(), c.bestAfter);
        EXPECT_EQ(buttons(result).size(), c.buttons);
        dismiss(result);
    }
}

TEST_F(Result, ALossPaysNothingButStoresAScoreAboveZero) {
    const int level = current_game_level;
    store()->setLevelStar(level, 2);
    store()->setBestLevel(level);
    store()->setLevelScore(level, 900);
    // A score of 0 leaves the stored 900 alone, while the 400 of the next result replaces it
    // although it is lower.
    dismiss(finish(GAME_FAILED, 0, 0));
    EXPECT_EQ(store()->getLevelScore(level), 900);
    dismiss(finish(GAME_FAILED, 0, 400));
    EXPECT_EQ(store()->getLevelScore(level), 400);
    EXPECT_EQ(store()->getLevelStar(level), 2);
    EXPECT_EQ(store()->getMyCoins(), 100);
    EXPECT_EQ(store()->getBestLevel(), level);
    // A second result of the same play stores only a higher score.
    finish(GAME_FAILED, 0, 300);
    EXPECT_EQ(store()->getLevelScore(level), 400);
}

class ResultButtons : public Result {
protected:
    void SetUp() override {
        // The base SetUp opens the play that finish() ends, so it has to run first. The win with
        // 30 shots left then gives a screen with all three buttons and an empty sound log.
        Result::SetUp();
        result = finish(GAME_PASSED, 30, 1000);
    }

    // Finds the next button by elimination, as the one that is neither replay nor menu. Returns
    // null when the screen has only those two.
    fz::Button* nextButton() const {
        for (fz::Button* button : buttons(result))
            if (button != result->replayButton && button != result->menuButton) return button;
        return nullptr;
    }

    // The scene the player ends on, once any slide-in has finished.
    template <typename LayerType>
    LayerType* arrivedAt() {
        // During a slide-in the running scene is the transition itself. Only after it ends are the
        // target scene's layers direct children of the running scene, where the search can find
        // them.
        runtime.advance(0.3f);
        fz::Scene* scene = fz::Director::getInstance()->getRunningScene();
        for (fz::Node* child : scene->getChildren())
            if (auto* found = dynamic_cast<LayerType*>(child)) return found;
        return nullptr;
    }

    GameOver* result = nullptr;
};

TEST_F(ResultButtons, ReplayGoesThroughTheShopToTheSameLevel) {
    current_game_level = 0;
    runtime.tap(result->replayButton->getPosition());
    EXPECT_EQ(effects("menu_click.wav"), 1u);
    EXPECT_EQ(layer->bar->getChildrenCount(), 0u);
    // The tap empties the board at once, but the scene change shows only after the next frame,
    // first as the slide transition.
    runtime.step();
    EXPECT_NE(dynamic_cast<fz::TransitionSlideInL*>(fz::Director::getInstance()->getRunningScene()), nullptr);
    EXPECT_NE(arrivedAt<ShoppingScene>(), nullptr);
    EXPECT_EQ(current_game_level, 0);
}

TEST_F(ResultButtons, NextAdvancesTheLevelAndStoresItAsTheCurrentOne) {
    const int level = current_game_level;
    store()->setCurrentLevel(level);
    fz::Button* next = nextButton();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getPositionX(), 360);
    runtime.tap(next->getPosition());
    EXPECT_EQ(current_game_level, level + 1);
    EXPECT_EQ(store()->getCurrentLevel(), level + 1);
    // A second tap while the shop slides in does not skip another level.
    runtime.step();
    runtime.tap(fz::Vec2(360, next->getPositionY()));
    EXPECT_EQ(current_game_level, level + 1);
    EXPECT_NE(arrivedAt<ShoppingScene>(), nullptr);
}

TEST_F(ResultButtons, MenuLeavesOnThePressForTheLevelsSeasonPage) {
    current_game_level = 53;
    // The click sound and the emptied board are checked before the finger lifts, which shows that
    // the press alone triggers the button. The count still being 1 after touchUp shows that it
    // doesn't act twice.
    runtime.touchDown(result->menuButton->getPosition());
    EXPECT_EQ(effects("menu_click.wav"), 1u);
    // The level list then opens on the page of this season it chooses itself.
    EXPECT_EQ(game_first_level, 1);
    EXPECT_EQ(layer->bar->getChildrenCount(), 0u);
    runtime.touchUp(result->menuButton->getPosition());
    EXPECT_EQ(effects("menu_click.wav"), 1u);
    EXPECT_NE(arrivedAt<LevelSecondScene>(), nullptr);
}

TEST_F(ResultButtons, LeavingInTheMiddleOfAStarShakeIsHarmless) {
    runtime.advance(0.6f + 0.1f + 0.45f);  // coins, pause, the first pop
    ASSERT_TRUE(star(result, 0)->isVisible());
    runtime.touchDown(result->menuButton->getPosition());
    runtime.touchUp(result->menuButton->getPosition());
    EXPECT_NE(arrivedAt<LevelSecondScene>(), nullptr);
    // Runs on after the scene change, so that anything the interrupted pop or shake had left
    // behind would get its turn while the test is still watching.
    runtime.advance(1.0f);
}

TEST_F(Result, AStarPopShakesTheShadeAndSparklesAtTheStar) {
    GameOver* result = finish(GAME_PASSED, 5, 100);  // one star, one coin
    fz::Node* shade = shadeOf(result);
    // Two frames are enough to finish counting a single coin, so the waits below start from the
    // end of the count.
    runtime.step(2);
    runtime.advance(0.1f + 0.15f + 0.4f);  // the pause, the wait, the pop
    bool moved = false;
    bool sparkled = false;
    // Shake and sparkle are short-lived, and the shade ends back at its origin, so each frame is
    // sampled and a hit is remembered. One check at a fixed time could miss both.
    for (int frame = 0; frame < 20; ++frame) {
        runtime.step();
        moved = moved || shade->getPosition() != fz::Vec2(0, 0);
        for (fz::Node* child : result->panel->getChildren())
            if (dynamic_cast<fz::ParticleSystem*>(child)) {
                sparkled = true;
                EXPECT_EQ(child->getPosition(), star(result, 0)->getPosition());
                EXPECT_EQ(child->getLocalZOrder(), 10);
            }
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(sparkled);
    EXPECT_EQ(shade->getPosition(), fz::Vec2(0, 0));
}

// The offset is strength × progress × a factor from 1 down to -1. Halfway at strength 20, the
// draws 0 and kRandMax move the node by +10 and -10, from (100, 200) to (110, 190).
TEST(Shake, GrowsTowardsARandomOffsetAndPutsTheTargetBackWhenItEnds) {
    fz::headless::Runtime runtime;
    fz::Node* node = fz::Node::create();
    node->retain();
    node->setPosition(100, 200);
    Shake* shake = Shake::create(0.2f, 20);
    ASSERT_NE(shake, nullptr);
    EXPECT_EQ(shake->clone(), nullptr);
    EXPECT_EQ(shake->reverse(), nullptr);
    // Neither the action nor the node has an owner here, as the test calls update() itself instead
    // of running the action on a scene. It holds its own references and releases them after
    // stop(), which still needs the node.
    shake->retain();
    shake->startWithTarget(node);
    fz::Random::script({0, kRandMax});
    shake->update(0.5f);
    EXPECT_NEAR(node->getPositionX(), 110, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 190, 1e-3);
    shake->stop();
    EXPECT_EQ(node->getPosition(), fz::Vec2(100, 200));
    shake->release();

    Shake* uneven = Shake::createWithStrength(0.2f, 0, 8);
    uneven->retain();
    uneven->startWithTarget(node);
    // The first draw goes to x even though its strength is 0 and x stays at 100. The second, 0,
    // gives y its full +8, so y ends at 208.
    fz::Random::script({kRandMax / 3, 0});
    uneven->update(1.0f);
    EXPECT_EQ(node->getPositionX(), 100);
    EXPECT_NEAR(node->getPositionY(), 208, 1e-3);
    uneven->stop();
    uneven->release();
    node->release();
    // The script belongs to the shared random source, so it is cleared to keep leftover values out
    // of later tests.
    fz::Random::clearScript();
}

TEST(Shake, RunOnANodeEndsExactlyWhereItStarted) {
    fz::headless::Runtime runtime;
    fz::Scene* scene = fz::Scene::create();
    fz::Node* node = fz::Node::create();
    node->setPosition(37.5f, -12.25f);
    scene->addChild(node);
    fz::Director::getInstance()->runWithScene(scene);
    node->runAction(Shake::create(0.2f, 20));
    // Six frames fall inside the 0.2 s shake, so the node must be off its place. The exact
    // comparison after the end rules out a small drift left by added and subtracted offsets.
    runtime.step(6);
    EXPECT_NE(node->getPosition(), fz::Vec2(37.5f, -12.25f));
    runtime.advance(0.2f);
    EXPECT_EQ(node->getPosition(), fz::Vec2(37.5f, -12.25f));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The line scripted runs end with: the live play until its result screen
// opens, then what that screen recorded.
TEST_F(Result, TheSummaryLineFollowsThePlayUntilTheResultScreenRecordsIt) {
    // Forgets any result recorded earlier, so that the summary reads from the live play.
    clearLevelResult();
    layer->setScore(120);
    EXPECT_EQ(describeLevelResult(lastLevelResult()), "level 3 unfinished stars 0 score 120 shots-left 40 candies 0/1");
    layer->state = GAME_PASSED;  // won, the bonus bullets still to fly
    EXPECT_FALSE(lastLevelResult().finished);
    layer->candyCount = 0;
    // candyCount holds the candies still to collect, so setting it to 0 turns 0/1 into 1/1. From
    // here the line comes from the recorded result: 30 of 40 shots left give the 3 stars.
    ASSERT_NE(finish(GAME_PASSED, 30, 1230), nullptr);
    EXPECT_EQ(describeLevelResult(lastLevelResult()), "level 3 won stars 3 score 1230 shots-left 30 candies 1/1");
}

}  // namespace
