// The pause menu, the help picture and the level tips, driven by touches on
// the packaged levels and assets, as a player meets them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/bubble_manager.h"
#include "board/row_col.h"
#include "fz/button.h"
#include "fz/director.h"
#include "fz/headless.h"
#include "fz/label.h"
#include "fz/sprite.h"
#include "globals.h"
#include "play/play_layer.h"
#include "props/pop_manager.h"
#include "props/shopping_scene.h"
#include "save/data_manager.h"
#include "shell/level_second_scene.h"
#include "shell/start_scene.h"
#include "shell/texture_key.h"

namespace {

using fz::headless::AudioCall;

constexpr float kFrame = 1.0f / 60.0f;

// Shared set-up for tests that play real levels on the headless runtime. A test opens a level with
// play() or playUntilAiming(), sends touches through the runtime, and finds a pop-up as a colour
// layer that is a direct child of the running scene. Buttons are looked up by their position
// inside their own parent and then tapped at the matching world point. Time moves only when a test
// steps or advances the runtime, so the timing checks can be exact to a few frames.
class Popups : public ::testing::Test {
protected:
    // The sound, music and booster switches are globals that outlive a test, so they get known
    // values here; otherwise one test's taps on the switches would decide how the next one starts.
    Popups() {
        DataManager::resetForTests();
        applyTextureKey(readTextureKeySetting());
        fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("LevelList/LevelList_pic.plist");
        fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bg/playbg.plist");
        isSound = true;
        isMusic = true;
        addBubbleNumber = false;
        showArrow = false;
        doubleCoins = false;
        hasPreLoadPlayScence = false;
    }
    // This body runs before the members are destroyed, so the director ends its scenes while the
    // runtime is still there. The saved data is reset again so that nothing a test stored reaches
    // the next one.
    ~Popups() override {
        fz::Director::getInstance()->end();
        DataManager::resetForTests();
    }

    fz::Scene* scene() const { return fz::Director::getInstance()->getRunningScene(); }

    // Opens the packaged level `number` (counted from 1) and runs its first frame.
    PlayLayer* play(int number) {
        // The global index counts from 0, so level 4 is stored as 3. The scene replacement takes
        // effect with the next frame, hence the step before the layer is handed back. Tests that
        // count frames therefore start at 1, not 0.
        current_game_level = number - 1;
        fz::Director::getInstance()->replaceScene(PlayLayer::createScene());
        runtime.step();
        return playLayer;
    }

    // Waits until the cannon accepts a shot, for at most 600 frames, which is ten seconds at 60
    // frames a second. The check is an EXPECT because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    PlayLayer* playUntilAiming(int number) {
        PlayLayer* layer = play(number);
        for (int frame = 0; frame < 600 && layer->state != GAME_AIMING; ++frame) runtime.step();
        EXPECT_EQ(layer->state, GAME_AIMING);
        return layer;
    }

    // The pop-ups' overlays, bottom first.
    std::vector<fz::LayerColor*> overlays() const {
        // Only direct children of the scene count. The tips named "swapTip" and "longPressTip"
        // hang on the play layer instead, so they never show up here and tests look them up by
        // name.
        std::vector<fz::LayerColor*> found;
        for (fz::Node* child : scene()->getChildren())
            if (auto* overlay = dynamic_cast<fz::LayerColor*>(child)) found.push_back(overlay);
        return found;
    }

    // A node's position is relative to its parent, so the parent does the conversion. The node
    // must be attached to one.
    static fz::Vec2 worldOf(const fz::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }

    // Depth-first search that returns the first match. The position is compared with the button's
    // own local position, so for a nested button it is relative to that button's direct parent and
    // not to the node the search started from.
    static fz::Button* buttonAt(const fz::Node* parent, fz::Vec2 position) {
        for (fz::Node* child : parent->getChildren()) {
            auto* button = dynamic_cast<fz::Button*>(child);
            if (button && button->getPosition() == position) return button;
            if (fz::Button* inner = buttonAt(child, position)) return inner;
        }
        return nullptr;
    }

    // A failed ASSERT leaves only this helper; the calling test goes on and fails at its next
    // check.
    void tapButton(const fz::Node* parent, fz::Vec2 position) {
        fz::Button* button = buttonAt(parent, position);
        ASSERT_NE(button, nullptr) << "no button at " << position.x << ", " << position.y;
        runtime.tap(worldOf(button));
    }

    // Pauses as a player does, through the button on the play layer, and requires exactly one
    // overlay. It cannot be used on top of another pop-up, since the count would then be 2.
    void pause() {
        runtime.tap(worldOf(buttonAt(playLayer, fz::Vec2(674.5f, 50))));
        ASSERT_EQ(overlays().size(), 1u);
    }

    // A shot up and to the left, off the candies of the tests' levels.
    void shootUp() {
        // Pressing aims and releasing fires. Both happen at one point, so the shot's direction is
        // the same in each test that uses it.
        runtime.touchDown(fz::Vec2(150, 800));
        runtime.touchUp(fz::Vec2(150, 800));
    }

    // The count runs from the last audio().clear(), so a test either clears first, expects the
    // total since the start, or compares with a count taken earlier.
    std::size_t clicks() { return runtime.audio().countEffects("menu_click.wav"); }

    // As a member it is built before the constructor's body and destroyed after the destructor's
    // body, so the director and the frame cache are used only while it exists.
    fz::headless::Runtime runtime;
    // These must stay above the positions below: members are initialised in order of declaration,
    // and the positions are computed from cx and cy.
    const float cx = 360, cy = 640, h = 1280;
    // Positions inside the pause overlay on a 720 by 1280 screen. Resume comes out at y 855,
    // restart at 725 and menu at 595; the row of sound, music and help lies at y 470 with x 240,
    // 360 and 480.
    const fz::Vec2 resume{cx, cy + 215}, restart{cx, cy + 85}, menu{cx, cy - 45};
    const fz::Vec2 sound{cx - 120, cy - 170}, music{cx, cy - 170}, help{cx + 120, cy - 170};
    // Unlike the ones above, these are measured inside the panel that carries the close button,
    // because that panel is the button's parent.
    const fz::Vec2 panelClose{510, 350}, helpClose{595, 1040};
};

// ---- tips by level ----

TEST_F(Popups, CandyTipOpensOnLevelOneAfterAFifthOfASecondAndOnEveryReplay) {
    // The second pass opens the level again in the same run, which would fail if the tip were
    // remembered as already seen.
    for (int visit = 0; visit < 2; ++visit) {
        play(1);
        int frame = 1;
        while (overlays().empty() && frame < 30) {
            runtime.step();
            ++frame;
        }
        // A fifth of a second is 12 frames. One frame more is allowed because the summed frame
        // times may fall just short of 0.2 at the twelfth.
        EXPECT_GE(frame, 12) << "visit " << visit;
        EXPECT_LE(frame, 13) << "visit " << visit;
        ASSERT_EQ(overlays().size(), 1u) << "visit " << visit;
        fz::LayerColor* overlay = overlays().front();
        // A tip leaves the board undimmed, while the pause menu's overlay has opacity 64. The
        // layer is there to hold the panel and catch touches.
        EXPECT_EQ(overlay->getOpacity(), 0);
        ASSERT_EQ(overlay->getChildrenCount(), 1u);
        // Entering from beyond the left edge.
        EXPECT_LT(overlay->getChildren().front()->getPositionX(), -300) << "visit " << visit;
    }
}

TEST_F(Popups, LevelsWithoutATipOpenNothing) {
    // One second is five times the delay after which a tip opens. The two named tips are checked
    // apart because they are not overlays.
    for (int number : {3, 17}) {
        PlayLayer* layer = play(number);
        runtime.advance(1.0f);
        EXPECT_TRUE(overlays().empty()) << "level " << number;
        EXPECT_EQ(layer->getChildByName("swapTip"), nullptr) << "level " << number;
        EXPECT_EQ(layer->getChildByName("longPressTip"), nullptr) << "level " << number;
    }
}

// Each element the first levels bring is explained where it first appears,
// in a panel that waits for its close button.
TEST_F(Popups, TheLevelThatBringsAnElementExplainsItInAPanel) {
    // Level 15 is left out because its tip has two stages and a test of its own. The waits follow
    // the tip's timing: 0.25 s passes the opening at 0.2 s, the next half second covers the slide
    // in, and the last one the slide out.
    for (int number : {4, 5, 6, 7, 8, 9, 10, 11, 12, 16}) {
        play(number);
        runtime.advance(0.25f);
        ASSERT_EQ(overlays().size(), 1u) << "level " << number;
        fz::Node* panel = overlays().front()->getChildren().front();
        runtime.advance(0.5f);
        EXPECT_EQ(panel->getPosition(), fz::Vec2(360, h / 2)) << "level " << number;
        tapButton(panel, panelClose);
        runtime.advance(0.5f);
        EXPECT_TRUE(overlays().empty()) << "level " << number;
    }
}

TEST_F(Popups, OnLevelOneTheAimingTipFollowsTheCandyPanel) {
    // The aiming tip must not overlap the candy panel, so it is looked for before the panel
    // closes, after it has gone, and once more when its two seconds are over. The last wait is 2.1
    // s to leave a small margin.
    PlayLayer* layer = play(1);
    runtime.advance(0.25f);
    EXPECT_EQ(layer->getChildByName("longPressTip"), nullptr);
    runtime.advance(0.5f);
    tapButton(overlays().front()->getChildren().front(), panelClose);
    runtime.advance(0.5f);
    EXPECT_TRUE(overlays().empty());
    EXPECT_NE(layer->getChildByName("longPressTip"), nullptr);
    runtime.advance(2.1f);
    EXPECT_EQ(layer->getChildByName("longPressTip"), nullptr);
}

TEST_F(Popups, CandyPanelSlidesInAndItsCloseButtonSlidesItOutAndEndsTheTip) {
    play(1);
    // At 0.25 s the panel is still sliding in. The tap beside it must neither close it nor stop
    // the slide, so its final position is checked afterwards.
    runtime.advance(0.25f);
    fz::Node* panel = overlays().front()->getChildren().front();
    runtime.tap(fz::Vec2(360, 200));  // beside the panel: swallowed, nothing happens
    runtime.advance(0.5f);
    EXPECT_EQ(panel->getPosition(), fz::Vec2(360, h / 2));
    EXPECT_EQ(overlays().size(), 1u);
    EXPECT_EQ(clicks(), 0u);

    tapButton(panel, panelClose);
    EXPECT_EQ(clicks(), 1u);
    // The click sounds at once, but the overlay stays until the panel has left. It is still there
    // 0.3 s after the tap, now right of the middle, and gone by 0.45 s. Removing the overlay at
    // the tap would cut the slide short.
    runtime.advance(0.3f);
    EXPECT_EQ(overlays().size(), 1u);
    EXPECT_GT(panel->getPositionX(), 360);
    runtime.advance(0.15f);
    EXPECT_TRUE(overlays().empty());
}

TEST_F(Popups, SwapTipBobsBesideTheCannonWhilePlayGoesOnAndLeavesAfterSevenSeconds) {
    PlayLayer* layer = play(2);
    // Starts at 1 for the frame that play() ran. stepTo() takes a frame number counted from the
    // level's start and runs the difference, so its targets must never go backwards.
    int frames = 1;
    auto stepTo = [&](int frame) {
        runtime.step(frame - frames);
        frames = frame;
    };
    stepTo(13);  // the tip opens 0.2 s in
    fz::Node* tip = layer->getChildByName("swapTip");
    ASSERT_NE(tip, nullptr);
    // The resting place is taken from the cannon, so the test still holds if the cannon moves. The
    // height gets a tolerance of a whole unit because the bob may already have begun when it is
    // read.
    const fz::Vec2 rest(layer->cannon->getPositionX() - 55, layer->cannon->getPositionY() + 100);
    EXPECT_NEAR(tip->getPositionX(), rest.x, 0.01f);
    EXPECT_NEAR(tip->getPositionY(), rest.y, 1.0f);
    EXPECT_TRUE(overlays().empty());
    // Frame 12 is the opening at 0.2 s, and 48 frames more are 0.8 s, when the tip stands about
    // 30.5 above its rest.
    stepTo(12 + 48);  // top of the first bob
    EXPECT_NEAR(tip->getPositionY(), rest.y + 30.5f, 1.0f);

    while (layer->state != GAME_AIMING && frames < 400) stepTo(frames + 1);
    ASSERT_EQ(layer->state, GAME_AIMING);
    int shots = layer->shotCount;
    shootUp();
    EXPECT_EQ(layer->state, GAME_SHOOTING);
    EXPECT_EQ(layer->shotCount, shots - 1);

    // 432 frames are 7.2 s, so the end is due at frame 444. Looking at 441 and at 447 brackets it
    // with three frames on either side. The same pointer shows that the tip was not replaced in
    // between.
    stepTo(12 + 432 - 3);  // 7.2 s after it opened
    EXPECT_EQ(layer->getChildByName("swapTip"), tip);
    EXPECT_NEAR(tip->getPositionY(), rest.y, 1.0f);
    stepTo(12 + 432 + 3);
    EXPECT_EQ(layer->getChildByName("swapTip"), nullptr);
}

TEST_F(Popups, LongPressTipShowsFingerAndWordsForTwoSeconds) {
    PlayLayer* layer = play(20);
    // With the frame run by play() this makes 13, just past the opening. The tip is then looked
    // for after 1.9 s and after 2.05 s, on either side of its two seconds.
    runtime.step(12);
    fz::Node* words = layer->getChildByName("longPressTip");
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->getPosition(), fz::Vec2(410, h / 2));
    EXPECT_TRUE(overlays().empty());
    runtime.advance(1.9f);
    EXPECT_NE(layer->getChildByName("longPressTip"), nullptr);
    runtime.advance(0.15f);
    EXPECT_EQ(layer->getChildByName("longPressTip"), nullptr);
}

TEST_F(Popups, YellowStoneTipStandsBesideTheLowestRowOfTheBoard) {
    PlayLayer* layer = playUntilAiming(3);
    // Called directly on level 3, which opens no tip of its own, so the one overlay found must
    // come from this call.
    PopManager::yellowStoneTip();
    ASSERT_EQ(overlays().size(), 1u);
    RowCol cell(layer->lowestRow, 2);
    // Cell positions are relative to the bar that carries the bubbles, so they are converted to
    // world points before being compared with the picture. The picture is expected 183 to the
    // right of column 2 and 91.5 below it.
    fz::Vec2 p = layer->bar->convertToWorldSpace(BubbleManager::getPostionByRowCol(&cell));
    fz::Node* picture = overlays().front()->getChildren().front();
    EXPECT_FLOAT_EQ(picture->getPositionX(), p.x + 183);
    EXPECT_FLOAT_EQ(picture->getPositionY(), p.y - 91.5f);
}

TEST_F(Popups, YellowStoneAnyTapMovesToTheNamedPanelWhichOnlyItsCloseButtonEnds) {
    play(15);
    runtime.advance(0.25f);
    ASSERT_EQ(overlays().size(), 1u);
    fz::LayerColor* first = overlays().front();
    runtime.tap(fz::Vec2(100, 100));
    // The count is 1 both before and after the tap, since one overlay takes the other's place.
    // Only comparing the pointers tells the two stages apart.
    ASSERT_EQ(overlays().size(), 1u);
    fz::LayerColor* second = overlays().front();
    EXPECT_NE(second, first);
    fz::Node* panel = second->getChildren().front();
    auto* name = dynamic_cast<fz::Label*>(panel->getChildren().back());
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), "yellow stone");
    EXPECT_EQ(name->getPosition(), fz::Vec2(250, 250));

    // The panel is left to settle first. The three taps include the middle of the screen, where
    // the panel itself stands, and the wait after them is long enough for a slide out to have
    // finished had one begun.
    runtime.advance(0.5f);
    for (fz::Vec2 elsewhere : {fz::Vec2(100, 100), fz::Vec2(360, 640), fz::Vec2(700, 1200)}) runtime.tap(elsewhere);
    runtime.advance(0.5f);
    ASSERT_EQ(overlays().size(), 1u);
    EXPECT_EQ(overlays().front(), second);
    EXPECT_EQ(clicks(), 0u);

    tapButton(panel, panelClose);
    runtime.advance(0.45f);
    EXPECT_TRUE(overlays().empty());
    EXPECT_EQ(clicks(), 1u);
}

// ---- pause menu ----

TEST_F(Popups, PauseMenuLaysOutItsButtonsOverADimmedBoard) {
    // Starting with music off shows that the music button keeps its place in that state as well.
    isMusic = false;
    playUntilAiming(3);
    pause();
    fz::LayerColor* overlay = overlays().front();
    EXPECT_EQ(overlay->getOpacity(), 64);
    EXPECT_EQ(overlay->getColor(), fz::Color3B(100, 100, 100));
    EXPECT_EQ(overlay->getContentSize(), fz::Size(720, 1280));
    std::vector<fz::Vec2> positions;
    // ElementsAre checks number and order too. The panel has to come first, at (360, 700), or it
    // would be drawn over the buttons.
    for (fz::Node* child : overlay->getChildren()) positions.push_back(child->getPosition());
    const fz::Vec2 panel{cx, cy + 60};
    EXPECT_THAT(positions, ::testing::ElementsAre(panel, resume, restart, menu, sound, music, help));
}

// The cannon turns about its middle, so its muzzle never rises above its
// upright top: the whole menu stands above that and below the header.
TEST(PauseMenuLayout, KeepsClearOfTheCannonAtEveryScreenHeight) {
    for (float height : {1280.0f, 1560.0f}) {
        // A plain TEST is used because the screen height differs in each pass and is fixed when
        // the runtime is built. The runtime lives for one pass, and the director is ended before
        // it goes.
        fz::headless::Runtime::Options options;
        options.frameSize = fz::Size(720, height);
        fz::headless::Runtime runtime(options);
        DataManager::resetForTests();
        applyTextureKey(readTextureKeySetting());
        fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("LevelList/LevelList_pic.plist");
        fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bg/playbg.plist");
        current_game_level = 2;
        // Set before the scene is built, so that nothing in it is measured by the height of the
        // previous pass.
        visibleSize = fz::Director::getInstance()->getVisibleSize();
        fz::Director::getInstance()->replaceScene(PlayLayer::createScene());
        runtime.step();
        PopManager::pauseGame();
        fz::Node* overlay = fz::Director::getInstance()->getRunningScene()->getChildren().back();
        const fz::Rect cannon = playLayer->cannon->getBoundingBox();
        // Without this count an overlay with no children would pass, since the loop below would
        // check nothing.
        ASSERT_EQ(overlay->getChildrenCount(), 7u);
        for (fz::Node* child : overlay->getChildren()) {
            // Both bounds are strict. The header takes the top 90, so the menu must end below 1190
            // on the 1280 screen and below 1470 on the 1560 one.
            EXPECT_GT(child->getBoundingBox().getMinY(), cannon.getMaxY()) << "height " << height;
            EXPECT_LT(child->getBoundingBox().getMaxY(), height - 90) << "height " << height;
        }
        fz::Director::getInstance()->end();
        DataManager::resetForTests();
    }
}

// The back key pauses the play, resumes from the pause menu, and on a tip
// closes the tip and nothing else.
TEST_F(Popups, BackKeyPausesResumesAndClosesATip) {
    playUntilAiming(3);
    runtime.pressBack();
    ASSERT_EQ(overlays().size(), 1u);
    // The same key now closes the menu, and the aiming state must come back unchanged.
    runtime.pressBack();
    runtime.step();
    EXPECT_TRUE(overlays().empty());
    EXPECT_EQ(playLayer->state, GAME_AIMING);

    play(1);
    for (int frame = 0; frame < 30 && overlays().empty(); ++frame) runtime.step();
    ASSERT_EQ(overlays().size(), 1u);
    runtime.advance(0.6f);  // the tip has slid in
    runtime.pressBack();
    runtime.advance(0.6f);
    EXPECT_TRUE(overlays().empty()) << "the tip stays open";
    // Counts over the whole test: none of the three presses may ask to quit.
    EXPECT_EQ(runtime.quitRequests(), 0);
}

// Leaving through the pause menu between the decision and the result screen
// would skip recording the result.
TEST_F(Popups, OnceTheLevelIsDecidedThePauseButtonDoesNothing) {
    PlayLayer* layer = playUntilAiming(3);
    // Decides the level directly, without playing it to the end. The pause button is still found
    // in the tree afterwards, so it is its reaction that is tested and not its absence.
    layer->showGameOver(GAME_FAILED);
    std::size_t before = clicks();
    runtime.tap(worldOf(buttonAt(playLayer, fz::Vec2(674.5f, 50))));
    EXPECT_TRUE(overlays().empty());
    EXPECT_EQ(clicks(), before);
}

// The menu may already be open when the level is decided (a shot in flight
// wins): its ways out wait for the result screen.
TEST_F(Popups, AMenuOpenWhenTheLevelIsDecidedCannotLeaveIt) {
    PlayLayer* layer = playUntilAiming(3);
    // The menu has to be opened first, because the pause button no longer reacts once the level is
    // decided.
    pause();
    fz::LayerColor* pauseOverlay = overlays().front();
    layer->showGameOver(GAME_FAILED);
    for (fz::Vec2 way : {restart, menu}) {
        tapButton(pauseOverlay, way);
        // A scene change takes effect with the next frame, so two frames would let one show. The
        // first child of the scene would then no longer be the play layer.
        runtime.step(2);
        EXPECT_EQ(scene()->getChildren().front(), layer);
    }
}

TEST_F(Popups, WhilePausedTheBoardIgnoresTouchesAndAShotInFlightKeepsFlying) {
    PlayLayer* layer = playUntilAiming(3);
    int shots = layer->shotCount;
    shootUp();
    ASSERT_EQ(layer->state, GAME_SHOOTING);
    // The index grows as the bubble moves along its path. A larger value three frames later shows
    // that the overlay stops touches but not the shot.
    int reached = layer->pathIndex;
    pause();
    runtime.step(3);
    EXPECT_GT(layer->pathIndex, reached);
    for (int frame = 0; frame < 600 && layer->state != GAME_AIMING; ++frame) runtime.step();
    ASSERT_EQ(layer->state, GAME_AIMING);

    shootUp();
    runtime.step();
    EXPECT_EQ(layer->state, GAME_AIMING);
    // Only the first shot was spent. The hidden dots show that the touch did not even start to
    // aim.
    EXPECT_EQ(layer->shotCount, shots - 1);
    for (fz::Sprite* dot : layer->dotList) EXPECT_FALSE(dot->isVisible());
    // The pause button itself lies under the overlay too.
    runtime.tap(worldOf(buttonAt(layer, fz::Vec2(674.5f, 50))));
    // A second menu on top of the first would make this 2.
    EXPECT_EQ(overlays().size(), 1u);
}

TEST_F(Popups, SwitchesSetInThePauseMenuOutliveResume) {
    PlayLayer* layer = playUntilAiming(3);
    pause();
    fz::LayerColor* overlay = overlays().front();
    // Drops the sounds made by opening the level and the pause menu, so the click count below
    // covers only the two switches.
    runtime.audio().clear();
    tapButton(overlay, sound);
    tapButton(overlay, music);
    EXPECT_FALSE(isSound);
    EXPECT_FALSE(isMusic);
    EXPECT_FALSE(DataManager::getInstance()->getSound());
    EXPECT_FALSE(DataManager::getInstance()->getMusic());
    // Switching sound off still clicks; the music button then stays silent.
    EXPECT_EQ(clicks(), 1u);
    EXPECT_FALSE(runtime.audio().isMusicPlaying());

    // Resume must remove exactly one child of the scene, the overlay, and keep the same play layer
    // instead of building a new one.
    std::size_t sceneChildren = scene()->getChildrenCount();
    tapButton(overlay, resume);
    runtime.step();
    EXPECT_TRUE(overlays().empty());
    EXPECT_EQ(scene()->getChildrenCount(), sceneChildren - 1);
    EXPECT_EQ(playLayer, layer);
    EXPECT_FALSE(isSound);
    EXPECT_FALSE(isMusic);

    // The board takes touches again once the overlay is gone.
    int shots = layer->shotCount;
    shootUp();
    EXPECT_EQ(layer->shotCount, shots - 1);
}

TEST_F(Popups, MusicSwitchedBackOnInThePauseMenuRestartsTheTune) {
    // Set before the level opens, so the tap on the music button has to start the tune and is not
    // merely undoing a pause.
    isMusic = false;
    playUntilAiming(3);
    pause();
    runtime.audio().clear();
    tapButton(overlays().front(), music);
    EXPECT_TRUE(isMusic);
    EXPECT_TRUE(DataManager::getInstance()->getMusic());
    // back() on an empty list is undefined, so the test stops here if nothing was played.
    ASSERT_FALSE(runtime.audio().calls().empty());
    const AudioCall& last = runtime.audio().calls().back();
    EXPECT_EQ(last.kind, AudioCall::Kind::PLAY_MUSIC);
    EXPECT_TRUE(last.loop);
    EXPECT_EQ(clicks(), 1u);
}

TEST_F(Popups, HelpOverThePauseMenuClosesBackToIt) {
    playUntilAiming(3);
    pause();
    fz::LayerColor* pauseOverlay = overlays().front();
    tapButton(pauseOverlay, help);
    ASSERT_EQ(overlays().size(), 2u);
    fz::Node* panel = overlays().back()->getChildren().front();
    runtime.advance(0.45f);
    EXPECT_FLOAT_EQ(panel->getScale(), 1.0f);
    // The tap lands where the resume button lies, but the help on top takes it, so both overlays
    // remain.
    tapButton(pauseOverlay, resume);  // under the help: nothing
    EXPECT_EQ(overlays().size(), 2u);

    tapButton(panel, helpClose);
    runtime.advance(0.35f);
    ASSERT_EQ(overlays().size(), 1u);
    EXPECT_EQ(overlays().front(), pauseOverlay);
    // Resume works at once after the help has closed, with no frame in between, so the help's
    // overlay no longer holds touches back.
    tapButton(pauseOverlay, resume);
    EXPECT_TRUE(overlays().empty());
}

TEST_F(Popups, RestartWithAShotInFlightClearsTheBoardAndSlidesToTheShop) {
    PlayLayer* layer = playUntilAiming(3);
    shootUp();
    ASSERT_EQ(layer->state, GAME_SHOOTING);
    pause();
    runtime.audio().clear();
    tapButton(overlays().front(), restart);
    EXPECT_EQ(clicks(), 1u);
    // The board is emptied by the tap itself, before the next frame and while the shot is still in
    // flight.
    EXPECT_EQ(layer->bar->getChildrenCount(), 0u);
    runtime.step();
    // During the slide the running scene is the transition. The shop becomes the running scene
    // only when it is over, so half a second passes before its children are read.
    EXPECT_NE(dynamic_cast<fz::TransitionSlideInL*>(scene()), nullptr);
    runtime.advance(0.5f);
    ASSERT_EQ(scene()->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<ShoppingScene*>(scene()->getChildren().front()), nullptr);
}

TEST_F(Popups, MenuLeadsStraightToTheLevelSelection) {
    playUntilAiming(3);
    pause();
    tapButton(overlays().front(), menu);
    runtime.step();
    // One frame is enough here because this way out has no transition.
    ASSERT_EQ(scene()->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<LevelSecondScene*>(scene()->getChildren().front()), nullptr);
}

// ---- help from the title ----

TEST_F(Popups, TitleHelpZoomsInAndItsCloseButtonZoomsItOut) {
    fz::Director::getInstance()->replaceScene(StartScene::createScene());
    runtime.step();
    runtime.audio().clear();
    runtime.tap(fz::Vec2(cx + 120, cy - 150));
    ASSERT_EQ(overlays().size(), 1u);
    EXPECT_EQ(clicks(), 1u);
    fz::Node* panel = overlays().front()->getChildren().front();
    EXPECT_EQ(panel->getPosition(), fz::Vec2(360, h / 2));
    // Read right after the tap, so this is the scale the zoom starts from. It has reached full
    // size by 0.45 s.
    EXPECT_FLOAT_EQ(panel->getScale(), 0.1f);
    runtime.advance(0.45f);
    EXPECT_FLOAT_EQ(panel->getScale(), 1.0f);

    bool soundBefore = isSound;
    runtime.tap(fz::Vec2(cx - 120, cy - 150));  // the sound switch under the help
    EXPECT_EQ(isSound, soundBefore);
    EXPECT_EQ(overlays().size(), 1u);

    tapButton(panel, helpClose);
    EXPECT_EQ(clicks(), 2u);
    // The overlay outlives the tap while the panel shrinks: it is still there at 0.2 s and gone by
    // 0.35 s.
    runtime.advance(0.2f);
    EXPECT_EQ(overlays().size(), 1u);
    EXPECT_LT(panel->getScale(), 1.0f);
    runtime.advance(0.15f);
    EXPECT_TRUE(overlays().empty());
}

}  // namespace
