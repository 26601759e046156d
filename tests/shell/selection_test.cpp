/*
 * Plays the title, season and level screens through simulated touches on a headless runtime and
 * checks what they show, what they store and which screen follows. Progress lives in the data
 * manager and the open season in the global game_first_level, so a test sets both before it
 * creates a scene. The fixture resets this shared state, and its helpers run a scene for one
 * frame, clear the recorded audio and hand back the screen's layer. Bounces, page snaps, shakes
 * and preloads take time, so tests advance the clock between an action and its result. The last
 * test builds runtimes of its own to compare screen heights.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "fz/director.h"
#include "fz/event.h"
#include "fz/headless.h"
#include "fz/label.h"
#include "fz/sprite.h"
#include "fz/texture.h"
#include "globals.h"
#include "props/shopping_scene.h"
#include "save/data_manager.h"
#include "shell/level_first_scene.h"
#include "shell/level_second_scene.h"
#include "shell/locked_tap.h"
#include "shell/start_scene.h"
#include "shell/texture_key.h"

namespace {

using fz::headless::AudioCall;

// Width of one page. A strip showing page n stands at x = -W * n, so page 2 is at -1440.
const float W = 720;
// Screen coordinates. Season i sits at 360 + W * i on the strip, which puts the button of
// whichever page is showing at x = 360.
const fz::Vec2 seasonButtonSpot{360, 690};
const fz::Vec2 backSpot{90, 1230};

// Compares against the cached frame of that name, so the atlas holding it must be loaded first.
bool shows(fz::Sprite* sprite, const std::string& frame) {
    return sprite->isFrameDisplayed(fz::SpriteFrameCache::getInstance().getSpriteFrameByName(frame));
}

class SelectionTest : public ::testing::Test {
protected:
    SelectionTest() {
        DataManager::resetForTests();
        // The key is applied before the atlas is loaded, so that the load already runs with it.
        applyTextureKey(defaultTextureKey());
        fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("LevelList/LevelList_pic.plist");
        // These are globals that outlive a test. A hasPreLoad left true by an earlier one would
        // keep the preload from running at all.
        hasPreLoad = false;
        isSound = true;
        game_first_level = 0;
        game_second_level = 0;
        current_game_level = 0;
    }
    ~SelectionTest() override { DataManager::resetForTests(); }

    // Levels count from 0 here, while the buttons show the number plus one. Call this before
    // creating a scene.
    void setProgress(int current, int best) {
        DataManager::getInstance()->setCurrentLevel(current);
        DataManager::getInstance()->setBestLevel(best);
    }
    // Runs one frame so that the scene is in place, then drops the recorded audio, so later counts
    // cover only what the test does. The result is null when the layer is not a T.
    template <typename T>
    T* show(fz::Scene* scene) {
        fz::Director::getInstance()->runWithScene(scene);
        runtime.step();
        runtime.audio().clear();
        return running<T>();
    }
    // The season is stored before the scene is created, because the screen opens on the page it
    // names.
    LevelFirstScene* showSeasons(int season) {
        game_first_level = season;
        return show<LevelFirstScene>(LevelFirstScene::createScene());
    }
    LevelSecondScene* showLevels(int season) {
        game_first_level = season;
        return show<LevelSecondScene>(LevelSecondScene::createScene());
    }
    // A screen is the first child of its scene. Null means no scene, an empty scene or a different
    // screen, so tests also use this to ask which screen is up.
    template <typename T>
    T* running() {
        fz::Scene* scene = fz::Director::getInstance()->getRunningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(scene->getChildren().front());
    }
    // Moves in two halves and releases at the full distance. It does not advance the clock, so the
    // page snap is still under way when it returns.
    void drag(const fz::Vec2& from, float dx, int id = 0) {
        runtime.touchDown(from, id);
        runtime.touchMove(fz::Vec2(from.x + dx / 2, from.y), id);
        runtime.touchMove(fz::Vec2(from.x + dx, from.y), id);
        runtime.touchUp(fz::Vec2(from.x + dx, from.y), id);
    }
    // The shop draws from the play atlas, which the season screen preloads.
    void loadPlayAtlas() { fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bg/playbg.plist"); }
    std::size_t clicks() { return runtime.audio().countEffects("menu_click.wav"); }
    // Keeps the order of the requests and any repeats, both of which the preload tests rely on.
    std::vector<std::string> preloads() {
        std::vector<std::string> paths;
        for (const AudioCall& call : runtime.audio().calls())
            if (call.kind == AudioCall::Kind::PRELOAD_EFFECT) paths.push_back(call.path);
        return paths;
    }

    // Built before the constructor body and destroyed after the destructor body, so it exists
    // whenever those touch the shared singletons.
    fz::headless::Runtime runtime;
};

// ---- Season selection ----

TEST_F(SelectionTest, SeasonsUpToTheBestLevelPulseAndTheRestCarryTheLock) {
    // A season has 48 levels, so best level 50 falls in season 50 / 48 = 1 and seasons 0 and 1 are
    // open.
    setProgress(0, 50);
    LevelFirstScene* scene = showSeasons(0);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->seasonButtons.size(), 4u);
    EXPECT_EQ(scene->unlockedSeason, 1);
    // The scale is sampled at this moment of the pulse, when an open button is expected at 1.1.
    // Another delay would meet another scale.
    runtime.advance(1.1f);
    for (int i = 0; i < 4; ++i) {
        fz::Sprite* button = scene->seasonButtons[i];
        const bool unlocked = i <= 1;
        SCOPED_TRACE(i);
        EXPECT_EQ(button->getPosition(), fz::Vec2(360 + W * i, 690));
        EXPECT_TRUE(shows(button, "levelsbutton" + std::to_string(i) + (unlocked ? "_1.png" : "_0.png")));
        // The lock is the only child of a closed button; an open one has none.
        EXPECT_EQ(button->getChildrenCount(), unlocked ? 0u : 1u);
        EXPECT_NEAR(button->getScale(), unlocked ? 1.1f : 1.0f, 0.01f);
    }
    fz::Node* lock = scene->seasonButtons[2]->getChildren().front();
    EXPECT_EQ(lock->getPosition(), fz::Vec2(256, 271));
}

TEST_F(SelectionTest, TapOpensOnlyUnlockedSeasons) {
    struct Case {
        int season;
        bool opens;
    };
    // Every round shows a new scene, which also clears the audio, so the click count starts from
    // zero each time.
    for (Case c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{3, false}}) {
        SCOPED_TRACE(c.season);
        setProgress(0, 50);
        showSeasons(c.season);
        runtime.tap(seasonButtonSpot);
        EXPECT_EQ(clicks(), c.opens ? 1u : 0u);
        runtime.advance(0.1f);
        EXPECT_NE(running<LevelFirstScene>(), nullptr) << "the button bounces before the scene changes";
        // 0.3 seconds after the tap in all: the bounce is over and an open season has changed the
        // screen.
        runtime.advance(0.2f);
        EXPECT_EQ(running<LevelSecondScene>() != nullptr, c.opens);
        EXPECT_EQ(game_first_level, c.season);
    }
}

TEST_F(SelectionTest, SwipesTurnPagesButSnapBackAtTheEnds) {
    struct Case {
        int start;
        float dx;
        int expected;
    };
    // A page turns somewhere between 143 and 145 units, about a fifth of the 720 wide screen.
    // Beyond the first and last page even a long drag ends where it began.
    const Case cases[] = {
        {0, -300, 1}, {2, 300, 1}, {3, -300, 3}, {0, 300, 0}, {1, 10, 1}, {1, -143, 1}, {1, -145, 2}, {1, 5, 1},
    };
    // 191 is the last level of season 3, so no page is locked.
    setProgress(0, 191);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.start << " drag " << c.dx);
        LevelFirstScene* scene = showSeasons(c.start);
        drag(fz::Vec2(360, 300), c.dx);
        // The page number changes on release, but the indicator keeps the starting page until the
        // strip has come to rest.
        EXPECT_EQ(game_first_level, c.expected);
        EXPECT_TRUE(scene->isMoving);
        EXPECT_TRUE(shows(scene->pageIndicator, "levelsfirstpage" + std::to_string(c.start) + ".png"));
        runtime.advance(0.35f);
        EXPECT_FALSE(scene->isMoving);
        EXPECT_EQ(scene->pageStrip->getPosition(), fz::Vec2(-W * c.expected, 0));
        EXPECT_TRUE(shows(scene->pageIndicator, "levelsfirstpage" + std::to_string(c.expected) + ".png"));
        // The drag starts at y = 300, away from the season button, and must not open anything.
        EXPECT_EQ(running<LevelFirstScene>(), scene);
    }
}

TEST_F(SelectionTest, StripFollowsTheFingerHorizontallyOnly) {
    LevelFirstScene* scene = showSeasons(1);
    runtime.touchDown(fz::Vec2(400, 300));
    // The finger goes 50 left and 200 up; the strip moves from -720 to -770 and stays at y = 0.
    runtime.touchMove(fz::Vec2(350, 500));
    EXPECT_EQ(scene->pageStrip->getPosition(), fz::Vec2(-W - 50, 0));
    runtime.touchUp(fz::Vec2(350, 500));
}

TEST_F(SelectionTest, TenUnitDragOnAnUnlockedSeasonNeitherPagesNorOpens) {
    setProgress(0, 191);
    showSeasons(1);
    // Ten units are too far for a tap and too short for a page turn, so the release does nothing
    // even though it ends on an open button.
    drag(seasonButtonSpot, 10);
    runtime.advance(0.5f);
    EXPECT_EQ(clicks(), 0u);
    EXPECT_EQ(game_first_level, 1);
    EXPECT_NE(running<LevelFirstScene>(), nullptr);
}

TEST_F(SelectionTest, SecondFingerAndTouchesDuringTheSnapAreRefused) {
    LevelFirstScene* scene = showSeasons(1);
    runtime.touchDown(fz::Vec2(360, 300), 0);
    runtime.touchDown(fz::Vec2(100, 300), 1);
    // 500 units would be more than enough to turn a page if this finger counted.
    runtime.touchMove(fz::Vec2(600, 300), 1);
    EXPECT_EQ(scene->pageStrip->getPosition(), fz::Vec2(-W, 0)) << "the second finger must not drag";
    runtime.touchUp(fz::Vec2(600, 300), 1);
    EXPECT_EQ(game_first_level, 1);
    runtime.touchUp(fz::Vec2(360, 300), 0);
    // Letting go clears the starting point of the touch.
    EXPECT_EQ(scene->touchStart, fz::Vec2(0, 0));

    drag(fz::Vec2(360, 300), -300);  // still snapping from the release above
    // Once the snap is over, the same drag that was just refused turns the page.
    runtime.advance(0.35f);
    EXPECT_EQ(game_first_level, 1);
    EXPECT_EQ(scene->pageStrip->getPosition(), fz::Vec2(-W, 0));
    drag(fz::Vec2(360, 300), -300);
    EXPECT_EQ(game_first_level, 2);
}

TEST_F(SelectionTest, CancelledTouchSettlesTheStripAndFreesTheNextTouch) {
    LevelFirstScene* scene = showSeasons(1);
    runtime.touchDown(fz::Vec2(360, 300));
    // 260 units to the left would turn the page on a normal release. A cancelled touch has to
    // bring the strip back to page 1 instead.
    runtime.touchMove(fz::Vec2(100, 300));
    fz::Director::getInstance()->getEventDispatcher()->dispatchTouchCancelled(0, fz::Vec2(100, 300));
    runtime.advance(0.35f);
    EXPECT_EQ(scene->pageStrip->getPosition(), fz::Vec2(-W, 0));
    EXPECT_EQ(game_first_level, 1);
    drag(fz::Vec2(360, 300), -300);
    EXPECT_EQ(game_first_level, 2);
}

// The atlas first, then one sound a frame.
TEST_F(SelectionTest, PreloadRunsOnceAShortWhileAfterTheFirstVisitAPieceAFrame) {
    showSeasons(0);
    runtime.advance(0.05f);
    EXPECT_TRUE(preloads().empty());
    EXPECT_FALSE(fz::SpriteFrameCache::getInstance().isAtlasLoaded("bg/playbg.plist"));
    // At 0.15 seconds the atlas is in, but the list of sounds has only begun.
    runtime.advance(0.1f);
    EXPECT_TRUE(fz::SpriteFrameCache::getInstance().isAtlasLoaded("bg/playbg.plist"));
    EXPECT_LT(preloads().size(), 6u) << "a sound a frame, not all at once";
    // The flag goes up only when the last sound has been asked for, so an interrupted preload does
    // not count as done.
    EXPECT_FALSE(hasPreLoad);
    runtime.advance(0.3f);
    const std::vector<std::string> paths = preloads();
    ASSERT_EQ(paths.size(), 17u);
    EXPECT_TRUE(hasPreLoad);
    auto endsWith = [](const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    EXPECT_TRUE(endsWith(paths.front(), "audio/shoot.ogg"));
    // The same sound stands in the list twice, so the total of 17 counts requests and not
    // different files.
    EXPECT_TRUE(endsWith(paths[6], "audio/shoot.ogg"));
    EXPECT_TRUE(endsWith(paths.back(), "audio/outcoin.mp3"));

    // With the flag set, a second visit asks for nothing.
    showSeasons(0);
    runtime.advance(0.5f);
    EXPECT_TRUE(preloads().empty());
}

TEST_F(SelectionTest, APreloadCutShortByLeavingIsFinishedOnTheNextVisit) {
    showSeasons(0);
    runtime.advance(0.15f);
    // Replaces the screen in the middle of its preload. The recorded calls are cleared here, so
    // the 17 or more counted below belong to the second visit: it runs the whole list again and
    // does not resume.
    showSeasons(1);
    runtime.advance(0.5f);
    EXPECT_TRUE(hasPreLoad);
    std::vector<std::string> paths = preloads();
    EXPECT_GE(paths.size(), 17u) << "every sound asked for, some twice";
    EXPECT_TRUE(!paths.empty() && paths.back().find("audio/outcoin.mp3") != std::string::npos);
}

TEST_F(SelectionTest, SeasonBackButtonReturnsToTheTitle) {
    LevelFirstScene* scene = showSeasons(2);
    EXPECT_EQ(scene->backButton->getPosition(), backSpot);
    EXPECT_EQ(scene->backButton->getScale(), 0.5f);
    runtime.tap(backSpot);
    EXPECT_EQ(clicks(), 1u);
    // One frame is enough: the back button changes the scene without the bounce that a season
    // button plays first.
    runtime.step();
    EXPECT_NE(running<StartScene>(), nullptr);
}

TEST_F(SelectionTest, ClicksStaySilentWithSoundOff) {
    setProgress(0, 50);
    showSeasons(0);
    // Switched off after the screen is up, so the setting has to be read at the time of the tap.
    isSound = false;
    runtime.tap(seasonButtonSpot);
    runtime.advance(0.3f);
    EXPECT_NE(running<LevelSecondScene>(), nullptr);
    EXPECT_EQ(clicks(), 0u);
}

// ---- Level selection ----

TEST_F(SelectionTest, LevelGridOpensOnThePageOfTheCurrentOrBestLevel) {
    struct Case {
        int season, current, best, secondLevel, page;
    };
    // game_second_level counts within the season and a page holds 16 levels. Level 70 in season 1
    // gives 70 - 48 = 22 and page 22 / 16 = 1; best level 100 in season 2 gives 100 - 96 = 4 and
    // page 0. The current level wins over the best one, and with neither in the season the grid
    // opens at 0.
    const Case cases[] = {
        {1, 70, 80, 22, 1},   // current level in this season
        {2, 10, 100, 4, 0},   // only the best level is in this season
        {3, 5, 20, 0, 0},     // neither
        {0, 40, 40, 40, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "season " << c.season << " current " << c.current << " best " << c.best);
        setProgress(c.current, c.best);
        LevelSecondScene* scene = showLevels(c.season);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(game_second_level, c.secondLevel);
        EXPECT_EQ(scene->page, c.page);
        EXPECT_EQ(scene->pageStrip->getPosition(), fz::Vec2(-W * c.page, 0));
        EXPECT_TRUE(shows(scene->pageIndicator, "levelssecondpage" + std::to_string(c.page) + ".png"));
    }
}

TEST_F(SelectionTest, GridLayoutAndLocks) {
    setProgress(0, 5);
    LevelSecondScene* scene = showLevels(0);
    ASSERT_EQ(scene->levelButtons.size(), 48u);
    EXPECT_EQ(scene->levelButtons[0]->getPosition(), fz::Vec2(140, 940));
    // Columns are 150 apart and rows 175. Button 15 is row 3, column 3: 140 + 450 = 590 and 940 -
    // 525 = 415.
    EXPECT_EQ(scene->levelButtons[15]->getPosition(), fz::Vec2(590, 415));
    EXPECT_EQ(scene->levelButtons[16]->getPosition(), fz::Vec2(W + 140, 940));
    EXPECT_EQ(scene->levelButtons[47]->getPosition(), fz::Vec2(2 * W + 590, 415));
    // The frame name carries the season and then 1 for open or 0 for locked. The best level itself
    // is open.
    for (int level = 0; level < 48; ++level)
        EXPECT_TRUE(shows(scene->levelButtons[level], level <= 5 ? "levelssecondselbak0_1.png"
                                                                  : "levelssecondselbak0_0.png"))
            << level;
}

// The stars sit 75 below their button on the strip.
fz::Sprite* starsOf(LevelSecondScene* scene, int index) {
    // The stars are children of the strip, not of the button, so position is what ties the two
    // together. A change to the 75 in the layout must be made here too, or nothing is found.
    const fz::Vec2 spot = scene->levelButtons[index]->getPosition() - fz::Vec2(0, 75);
    for (fz::Node* child : scene->pageStrip->getChildren())
        if (child->getPosition() == spot) return dynamic_cast<fz::Sprite*>(child);
    return nullptr;
}

TEST_F(SelectionTest, StarsShowForUnlockedLevelsOnly) {
    setProgress(0, 5);
    DataManager::getInstance()->setLevelStar(3, 2);
    // These three stars are stored but must not show, as level 10 lies past best level 5.
    DataManager::getInstance()->setLevelStar(10, 3);  // beyond the best level
    LevelSecondScene* scene = showLevels(0);
    struct Case {
        int level;
        const char* frame;
    };
    for (Case c : {Case{0, "levelssecondstar0.png"}, Case{3, "levelssecondstar2.png"},
                   Case{10, "levelssecondstar0.png"}}) {
        fz::Sprite* stars = starsOf(scene, c.level);
        ASSERT_NE(stars, nullptr) << c.level;
        EXPECT_TRUE(shows(stars, c.frame)) << c.level;
    }
}

// Digit sprites of a number node: the ones digit is child 0.
std::string digitsShown(fz::Node* number) {
    // Each later child is a higher digit and goes in front: for 97 the 7 is read first and the 9
    // is then put before it.
    std::string digits;
    for (fz::Node* child : number->getChildren()) {
        auto* digit = dynamic_cast<fz::Sprite*>(child);
        // A sprite does not tell its digit, so it is compared with the ten digit frames until one
        // matches.
        for (int d = 0; d < 10; ++d)
            if (digit && shows(digit, "levelssecondnum" + std::to_string(d) + ".png"))
                digits.insert(digits.begin(), static_cast<char>('0' + d));
    }
    return digits;
}

TEST_F(SelectionTest, ButtonsShowTheLevelPlusOne) {
    setProgress(0, 0);
    LevelSecondScene* scene = showLevels(2);
    struct Case {
        int index;
        const char* text;
    };
    // Season 2 begins at level 2 * 48 = 96, so button 0 shows 97 and button 47 shows 143 + 1 =
    // 144.
    for (Case c : {Case{0, "97"}, Case{47, "144"}}) {
        fz::Sprite* button = scene->levelButtons[c.index];
        ASSERT_EQ(button->getChildrenCount(), 1u);
        fz::Node* number = button->getChildren().front();
        EXPECT_EQ(digitsShown(number), c.text);
        EXPECT_EQ(number->getPosition(), fz::Vec2(button->getContentSize().width / 2, 90));
        EXPECT_EQ(number->getScale(), 0.7f);
    }
}

TEST_F(SelectionTest, EveryLevelOfAFarSeasonIsLockedAndIgnoresTaps) {
    // Season 3 covers levels 144 to 191, all far above best level 20.
    setProgress(5, 20);
    LevelSecondScene* scene = showLevels(3);
    for (int i = 0; i < 48; ++i) {
        EXPECT_TRUE(shows(scene->levelButtons[i], "levelssecondselbak3_0.png")) << i;
        EXPECT_TRUE(shows(starsOf(scene, i), "levelssecondstar0.png")) << i;
    }
    runtime.tap(fz::Vec2(140, 940));
    runtime.advance(0.5f);
    EXPECT_EQ(clicks(), 0u);
    EXPECT_EQ(running<LevelSecondScene>(), scene);
    // A refused tap must not change the stored current level either.
    EXPECT_EQ(DataManager::getInstance()->getCurrentLevel(), 5);
}

TEST_F(SelectionTest, TapOnAnUnlockedLevelMakesItCurrentAndOpensTheShop) {
    setProgress(70, 80);
    loadPlayAtlas();
    // Opens on page 1 because the current level is 70. The spot tapped next is then 48 + 16 + 4 +
    // 2 = 70.
    showLevels(1);
    runtime.tap(fz::Vec2(440, 765));  // page 1, row 1, column 2: level 70
    EXPECT_EQ(clicks(), 1u);
    // Partway through the bounce nothing may be chosen yet; the level is set and the shop opened
    // together with its end.
    runtime.advance(0.1f);
    EXPECT_EQ(current_game_level, 0) << "the level is chosen when the bounce ends";
    runtime.advance(0.2f);
    EXPECT_EQ(current_game_level, 70);
    EXPECT_EQ(DataManager::getInstance()->getCurrentLevel(), 70);
    EXPECT_NE(running<ShoppingScene>(), nullptr);
}

// No progress is set, so this runs on a freshly reset store.
TEST_F(SelectionTest, LevelOneIsAlwaysOpen) {
    loadPlayAtlas();
    showLevels(0);
    runtime.tap(fz::Vec2(140, 940));
    runtime.advance(0.3f);
    // This global was 0 before the tap as well, so it is the shop on the next line that proves the
    // level opened.
    EXPECT_EQ(current_game_level, 0);
    EXPECT_NE(running<ShoppingScene>(), nullptr);
}

TEST_F(SelectionTest, LockedLevelIgnoresTheTap) {
    // With best level 5, the level tapped is the first locked one, which pins the edge of the open
    // range.
    setProgress(0, 5);
    showLevels(0);
    runtime.tap(fz::Vec2(440, 765));  // level 6
    runtime.advance(0.5f);
    EXPECT_EQ(clicks(), 0u);
    EXPECT_NE(running<LevelSecondScene>(), nullptr);
}

TEST_F(SelectionTest, LevelPagesSwipeAndSnapBackAtTheEnds) {
    struct Case {
        int best;  // puts the grid on its starting page
        float dx;
        int expected;
    };
    // Best level 0 starts on page 0, 47 on page 47 / 16 = 2 and 20 on page 1.
    const Case cases[] = {{0, -300, 1}, {0, 300, 0}, {47, -300, 2}, {47, 300, 1}, {20, 10, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "best " << c.best << " drag " << c.dx);
        setProgress(c.best, c.best);
        LevelSecondScene* scene = showLevels(0);
        // Starts below the lowest row of buttons, so only the strip can react.
        drag(fz::Vec2(360, 250), c.dx);
        EXPECT_EQ(scene->page, c.expected);
        runtime.advance(0.35f);
        EXPECT_FALSE(scene->isMoving);
        EXPECT_EQ(scene->pageStrip->getPosition(), fz::Vec2(-W * c.expected, 0));
        EXPECT_TRUE(shows(scene->pageIndicator, "levelssecondpage" + std::to_string(c.expected) + ".png"));
    }
}

TEST_F(SelectionTest, LevelBackButtonReturnsToTheSeasons) {
    showLevels(2);
    runtime.tap(backSpot);
    EXPECT_EQ(clicks(), 1u);
    runtime.step();
    EXPECT_NE(running<LevelFirstScene>(), nullptr);
    // The season is kept on the way back, so the season screen opens on the page the player came
    // from.
    EXPECT_EQ(game_first_level, 2);
}

// The back key goes back one screen, as each screen's back button does, and
// ends the game on the title.
TEST_F(SelectionTest, BackKeyGoesBackOneScreenAndQuitsOnTheTitle) {
    showLevels(1);
    runtime.pressBack();
    runtime.step();
    ASSERT_NE(running<LevelFirstScene>(), nullptr);
    runtime.pressBack();
    runtime.step();
    ASSERT_NE(running<StartScene>(), nullptr);
    // The two earlier presses only changed screens; a request to quit may come from the title
    // alone.
    EXPECT_EQ(runtime.quitRequests(), 0);
    runtime.pressBack();
    EXPECT_EQ(runtime.quitRequests(), 1);

    // The shop is shown directly here, without the season screen that would have preloaded its
    // atlas.
    loadPlayAtlas();
    show<ShoppingScene>(ShoppingScene::createScene());
    runtime.pressBack();
    runtime.step();
    EXPECT_NE(running<LevelSecondScene>(), nullptr);
}

// An import may store any integer; the screens must still lead somewhere
// and leave the stored values as they were.
TEST_F(SelectionTest, ImportedValuesBeyondTheGameShowInRangeAndStayStored) {
    struct Case {
        int current, best, stars;
    };
    // The last level is 191, so 999 is too high. -5 and -50 differ under integer division by 48,
    // which gives 0 for the first and -1 for the second, so both are tried. The INT_MIN and
    // INT_MAX pairs also put current and best at opposite ends.
    const Case cases[] = {{999, 999, 999}, {-5, -5, -5}, {-50, -50, 4}, {INT_MAX, INT_MIN, INT_MIN}, {INT_MIN, INT_MAX, INT_MAX}};
    loadPlayAtlas();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "current " << c.current << " best " << c.best << " stars " << c.stars);
        setProgress(c.current, c.best);
        DataManager::getInstance()->setLevelStar(0, c.stars);
        show<StartScene>(StartScene::createScene());
        // Asserted rather than expected, since the value goes into the next screen and into a
        // frame name.
        ASSERT_GE(game_first_level, 0);
        ASSERT_LT(game_first_level, SEASON_COUNT);
        LevelFirstScene* seasons = showSeasons(game_first_level);
        EXPECT_TRUE(shows(seasons->pageIndicator, "levelsfirstpage" + std::to_string(game_first_level) + ".png"));
        EXPECT_GE(seasons->unlockedSeason, 0) << "the first season is always open";

        LevelSecondScene* levels = showLevels(0);
        // There are frames for 0 to 3 stars, so 999 shows as 3 and -5 as 0.
        const int shownStars = std::min(std::max(c.stars, 0), 3);
        EXPECT_TRUE(shows(starsOf(levels, 0), "levelssecondstar" + std::to_string(shownStars) + ".png"));
        EXPECT_TRUE(shows(levels->pageIndicator, "levelssecondpage" + std::to_string(levels->page) + ".png"));
        // Bringing a value into range is for display only and must not be written back.
        EXPECT_EQ(DataManager::getInstance()->getCurrentLevel(), c.current);
        EXPECT_EQ(DataManager::getInstance()->getBestLevel(), c.best);
        EXPECT_EQ(DataManager::getInstance()->getLevelStar(0), c.stars);
        // Comes after the checks on stored values, because opening a level stores a new current
        // level.
        runtime.tap(fz::Vec2(140, 940));
        runtime.advance(0.3f);
        EXPECT_NE(running<ShoppingScene>(), nullptr) << "level 1 opens";
    }
}

// ---- What a locked season or level answers ----

fz::Label* labelNamed(fz::Node* node, const std::string& name) {
    for (fz::Node* child : node->getChildren()) {
        if (auto* label = dynamic_cast<fz::Label*>(child); label && label->getName() == name) return label;
        if (fz::Label* inner = labelNamed(child, name)) return inner;
    }
    return nullptr;
}

// The hint's text, or "" while none shows.
std::string hintOn(fz::Node* screen) {
    // The text is the first child of the hint node, which is found by name directly under the
    // screen.
    fz::Node* hint = screen->getChildByName(LOCKED_HINT_NAME);
    if (!hint || hint->getChildren().empty()) return "";
    auto* line = dynamic_cast<fz::Label*>(hint->getChildren().front());
    return line ? line->getString() : "";
}

TEST_F(SelectionTest, ALockedTapShakesTheButtonAndSaysWhatOpensIt) {
    struct Case {
        bool season;
        int shown;
        fz::Vec2 spot;
        const char* hint;
    };
    // The hint names the level just before the locked one, in the numbers the player sees. Season
    // 2 begins with shown level 97, so it asks for 96. The spot at 440, 765 is 48 + 4 + 2 = 54,
    // shown as 55, so it asks for 54.
    const Case cases[] = {{true, 2, seasonButtonSpot, "Win level 96 to unlock"},
                          {true, 3, seasonButtonSpot, "Win level 144 to unlock"},
                          {false, 1, fz::Vec2(440, 765), "Win level 54 to unlock"},   // level 55
                          {false, 1, fz::Vec2(590, 415), "Win level 63 to unlock"}};  // level 64
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        // Best level 52 opens season 1 but leaves its levels from 53 on locked, so both kinds of
        // refusal can be tried with one setting.
        setProgress(0, 52);
        // The cast gives both branches a common type; the two scene pointers do not convert to
        // each other.
        fz::Layer* screen = c.season ? static_cast<fz::Layer*>(showSeasons(c.shown)) : showLevels(c.shown);
        fz::Sprite* button = nullptr;
        if (auto* seasons = dynamic_cast<LevelFirstScene*>(screen)) button = seasons->seasonButtons[c.shown];
        // Level buttons are placed in strip coordinates, so the tap spot is converted before the
        // boxes are searched.
        if (auto* levels = dynamic_cast<LevelSecondScene*>(screen))
            for (fz::Sprite* b : levels->levelButtons)
                if (b->getBoundingBox().containsPoint(levels->pageStrip->convertToNodeSpace(c.spot))) button = b;
        ASSERT_NE(button, nullptr);
        const fz::Vec2 home = button->getPosition();

        runtime.tap(c.spot);
        // Three frames in, the button is in the middle of its shake and away from its resting
        // place.
        runtime.step(3);
        EXPECT_NE(button->getPosition(), home) << "it shakes";
        EXPECT_EQ(hintOn(screen), c.hint);
        EXPECT_EQ(runtime.audio().countEffects("clickless.mp3"), 1u);
        EXPECT_EQ(clicks(), 0u);
        runtime.tap(c.spot);  // again, mid-shake: one hint, and the button goes home
        runtime.advance(0.5f);
        // A second shake begun off centre must not take that displaced position as home, or the
        // button would drift with each tap.
        EXPECT_EQ(button->getPosition(), home);
        std::size_t hints = 0;
        // The comparison adds 1 for each child with the hint's name, so a hint stacked by the
        // second tap would be counted.
        for (fz::Node* child : screen->getChildren()) hints += child->getName() == LOCKED_HINT_NAME;
        EXPECT_EQ(hints, 1u);
        runtime.advance(2.0f);
        EXPECT_EQ(hintOn(screen), "") << "the hint goes after a moment";
        EXPECT_EQ(running<fz::Layer>(), screen) << "nothing opens";
    }
}

TEST_F(SelectionTest, EachSeasonCardCountsTheStarsWonInItsOpenLevels) {
    // Best level 50 counts all of season 0 and levels 48 to 50 of season 1. That gives 2 + 3 = 5
    // for the first and 1 for the second, without the three stars of level 51. Each total is 48 *
    // 3 = 144.
    setProgress(0, 50);
    DataManager::getInstance()->setLevelStar(3, 2);
    DataManager::getInstance()->setLevelStar(47, 3);
    DataManager::getInstance()->setLevelStar(49, 1);
    DataManager::getInstance()->setLevelStar(51, 3);  // beyond the best level
    LevelFirstScene* scene = showSeasons(0);
    std::vector<std::string> counts;
    // Strip children without such a label are skipped, and the counts come out in the order of the
    // cards.
    for (fz::Node* child : scene->pageStrip->getChildren())
        if (fz::Label* count = labelNamed(child, "seasonStars")) counts.push_back(count->getString());
    EXPECT_EQ(counts, (std::vector<std::string>{"5 / 144", "1 / 144", "0 / 144", "0 / 144"}));
}

// A tall screen spreads the grid over its height; 720 x 1280 keeps the
// layout the tests above check.
TEST(LevelGridOnATallScreen, SpreadsTheRowsOverTheHeight) {
    // Builds and tears down a whole runtime per call, because the frame size is an option given at
    // construction. It repeats the setup the fixture would otherwise do.
    auto layoutAt = [](float height) {
        fz::headless::Runtime::Options options;
        options.frameSize = fz::Size(720, height);
        fz::headless::Runtime runtime(options);
        DataManager::resetForTests();
        applyTextureKey(defaultTextureKey());
        fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("LevelList/LevelList_pic.plist");
        game_first_level = 0;
        fz::Director::getInstance()->runWithScene(LevelSecondScene::createScene());
        runtime.step();
        auto* scene = dynamic_cast<LevelSecondScene*>(fz::Director::getInstance()->getRunningScene()->getChildren().front());
        std::vector<float> rows;
        // With four buttons to a row, 4 * r is the first button of row r on the first page.
        for (int r = 0; r < 4; ++r) rows.push_back(scene->levelButtons[4 * r]->getPosition().y);
        rows.push_back(scene->pageIndicator->getPosition().y);
        // Ends the director and resets the data while this runtime still exists, so the next call
        // starts afresh.
        fz::Director::getInstance()->end();
        DataManager::resetForTests();
        return rows;
    };
    const std::vector<float> usual = layoutAt(1280), tall = layoutAt(1560);
    EXPECT_EQ(usual, (std::vector<float>{940, 765, 590, 415, 240}));
    const float usualGap = usual[0] - usual[1], tallGap = tall[0] - tall[1];
    // The usual gap is 175, so the tall one must exceed 201.25.
    EXPECT_GT(tallGap, usualGap * 1.15f);
    // The rows must stay evenly spaced; the comparison leaves room for float rounding.
    for (int r = 1; r < 4; ++r) EXPECT_FLOAT_EQ(tall[r - 1] - tall[r], tallGap);
    EXPECT_LT(tall[4], 260) << "the page dots sit low, not a quarter up the screen";
    EXPECT_GT(tall[4], 150);
    // The limit is 250 units below the top edge, that is y = 1310.
    EXPECT_LT(tall[0], 1560 - 250) << "the top row stays under the title";
}

}  // namespace
