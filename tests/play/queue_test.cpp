#include <gtest/gtest.h>

#include <vector>

#include "fz/random.h"
#include "play/play_layer.h"
#include "shooter_scene.h"

namespace {

using shootertest::codeOf;
using shootertest::randFor;
using shootertest::ShooterScene;

const fz::Vec2 kReadyPlace(360, 213);
const fz::Vec2 kWaitingPlace(604, 182.5f);

void expectResting(const Bubble* bubble, const fz::Vec2& place, float scale) {
    ASSERT_NE(bubble, nullptr);
    EXPECT_FLOAT_EQ(bubble->getPositionX(), place.x);
    EXPECT_FLOAT_EQ(bubble->getPositionY(), place.y);
    EXPECT_FLOAT_EQ(bubble->getScale(), scale);
}

// What the shot does to the queue: the ready bubble leaves, one shot is
// spent, and after the flight the waiting bubble comes up.
void shootAndAdvance(PlayLayer* layer, int shotsLeft) {
    layer->shootReadyBubbleToBar();
    layer->shotCount = shotsLeft;
    layer->moveWaitToReady();
}

using Queue = ShooterScene;

TEST_F(Queue, StartsWithTheSmallestColourAndDrawsTheNext) {
    open(30, codeOf(BUBBLE_COLOR_5) + "," + codeOf(BUBBLE_COLOR_2), {0, randFor(0.75)});
    ASSERT_NE(layer->waitBubble, nullptr);
    EXPECT_EQ(layer->waitBubble->getBType(), BUBBLE_COLOR_2);
    expectResting(layer->waitBubble, kWaitingPlace, 0.8f);
    EXPECT_EQ(layer->readyBubble, nullptr);  // still on its way up
    EXPECT_EQ(fz::Random::scriptedLeft(), 0u);

    runtime.advance(0.12f);
    ASSERT_NE(layer->readyBubble, nullptr);
    EXPECT_EQ(layer->readyBubble->getBType(), BUBBLE_COLOR_2);
    EXPECT_EQ(layer->readyBubble->getParent(), layer);
    expectResting(layer->readyBubble, kReadyPlace, 1.0f);
    ASSERT_NE(layer->waitBubble, nullptr);
    EXPECT_EQ(layer->waitBubble->getBType(), BUBBLE_COLOR_5);
    EXPECT_EQ(layer->waitBubble->getParent(), layer);
    expectResting(layer->waitBubble, kWaitingPlace, 0.8f);
}

TEST_F(Queue, ABoardWithoutColoursGetsNoBubble) {
    open(30, std::to_string(24));  // a stone only
    runtime.advance(0.2f);
    EXPECT_EQ(layer->waitBubble, nullptr);
    EXPECT_EQ(layer->readyBubble, nullptr);
}

TEST_F(Queue, TheLastShotHasNothingWaitingBehindIt) {
    openForAiming(1, "1");
    EXPECT_EQ(layer->waitBubble, nullptr);

    struct Case {
        int shotsLeft;
        bool waiting;
    };
    for (Case c : {Case{2, true}, Case{1, false}}) {
        openForAiming(30, "1");
        Bubble* rising = layer->waitBubble;
        shootAndAdvance(layer, c.shotsLeft);
        runtime.advance(0.12f);
        EXPECT_EQ(layer->readyBubble, rising) << c.shotsLeft;
        EXPECT_EQ(layer->waitBubble != nullptr, c.waiting) << c.shotsLeft;
    }
}

TEST_F(Queue, AVanishedColourTurnsIntoTheSmallestLeftWhileASpecialKeepsItsKind) {
    openForAiming(30, codeOf(BUBBLE_COLOR_5) + "," + codeOf(BUBBLE_COLOR_2));
    struct Case {
        BUBBLE_TYPE waiting;
        BUBBLE_TYPE arrives;
    };
    for (Case c : {Case{BUBBLE_COLOR_7, BUBBLE_COLOR_2}, Case{BUBBLE_COLOR_5, BUBBLE_COLOR_5},
                   Case{BUBBLE_BOMB, BUBBLE_BOMB}}) {
        ASSERT_NE(layer->waitBubble, nullptr);
        layer->waitBubble->changeTo(c.waiting);
        shootAndAdvance(layer, 30);
        runtime.advance(0.12f);
        ASSERT_NE(layer->readyBubble, nullptr);
        EXPECT_EQ(layer->readyBubble->getBType(), c.arrives) << c.waiting;
    }
}

TEST_F(Queue, AShotMovesTheReadyBubbleIntoTheBoardWithItsShield) {
    openForAiming(30, "1");
    Bubble* ready = layer->readyBubble;
    ready->retain();
    ready->changeTo(BUBBLE_FIRE);
    ready->addShield();
    fz::Vec2 start = shotStart();

    layer->shootReadyBubbleToBar();
    EXPECT_EQ(layer->readyBubble, nullptr);
    EXPECT_EQ(ready->getParent(), nullptr);
    ready->release();
    ASSERT_NE(layer->shootBubble, nullptr);
    EXPECT_EQ(layer->shootBubble->getParent(), layer->bar);
    EXPECT_EQ(layer->shootBubble->getBType(), BUBBLE_FIRE);
    EXPECT_NE(layer->shootBubble->shield, nullptr);
    EXPECT_EQ(layer->shootBubble->getPosition(), start);
}

TEST_F(Queue, SwapExchangesAtOnceAndIgnoresASwapWhileOneRuns) {
    openForAiming(30, codeOf(BUBBLE_COLOR_5) + "," + codeOf(BUBBLE_COLOR_2), {0, randFor(0.75)});
    Bubble* ready = layer->readyBubble;
    Bubble* waiting = layer->waitBubble;

    layer->swapeBubble();
    EXPECT_EQ(layer->readyBubble, waiting);
    EXPECT_EQ(layer->waitBubble, ready);
    EXPECT_EQ(layer->swapCount, 2);
    layer->swapeBubble();  // refused: the first is still running
    EXPECT_EQ(layer->readyBubble, waiting);
    EXPECT_EQ(runtime.audio().countEffects("audio/changebubble.mp3"), 1u);

    runtime.advance(0.22f);
    EXPECT_EQ(layer->swapCount, 0);
    expectResting(layer->readyBubble, kReadyPlace, 1.0f);
    expectResting(layer->waitBubble, kWaitingPlace, 0.8f);

    layer->swapeBubble();  // allowed again
    EXPECT_EQ(layer->readyBubble, ready);
}

TEST_F(Queue, SwappingWithoutAWaitingBubbleDoesNothing) {
    openForAiming(1, "1");
    Bubble* ready = layer->readyBubble;
    layer->swapeBubble();
    EXPECT_EQ(layer->readyBubble, ready);
    EXPECT_EQ(layer->swapCount, 0);
    EXPECT_EQ(runtime.audio().countEffects("audio/changebubble.mp3"), 0u);
}

// The fired bubble leaves before its swap ends; the swap count must still
// come back to 0 or no swap would work for the rest of the level.
TEST_F(Queue, FiringDuringASwapStillEndsTheSwap) {
    openForAiming(30, "1");
    layer->swapeBubble();
    layer->shootReadyBubbleToBar();
    runtime.advance(0.3f);
    EXPECT_EQ(layer->swapCount, 0);
}

// ---- scrolling, on a 1280 high screen: bar rests at 1190 ----

class Scroll : public ShooterScene {
protected:
    void SetUp() override {
        openForAiming(30, "1\\n0\\n0\\n1");
        ASSERT_FLOAT_EQ(layer->bar->getPositionY(), 1190);
    }
};

TEST_F(Scroll, ALowRowScrollsTheBoardUpAfterAPause) {
    layer->lowestRow = 15;  // screen y 367.09, below the comfort band
    layer->moveBarToRightPostion();
    EXPECT_TRUE(layer->isBarMoving);
    runtime.advance(0.19f);
    EXPECT_FLOAT_EQ(layer->bar->getPositionY(), 1190);
    runtime.advance(0.39f);  // 0.58 s: 150.91 / 366 = 0.41 s of movement not yet over
    EXPECT_TRUE(layer->isBarMoving);
    EXPECT_GT(layer->bar->getPositionY(), 1190);
    EXPECT_LT(layer->bar->getPositionY(), 1340.9f);
    runtime.advance(0.05f);
    EXPECT_FALSE(layer->isBarMoving);
    EXPECT_NEAR(layer->bar->getPositionY(), 1340.91f, 0.01f);
    EXPECT_EQ(layer->highestRow, 2);

    // Emptied bottom rows bring it down again, but never below its rest.
    layer->lowestRow = 3;
    layer->moveBarToRightPostion();
    runtime.advance(0.7f);
    EXPECT_FLOAT_EQ(layer->bar->getPositionY(), 1190);
    EXPECT_EQ(layer->highestRow, 0);
}

// Lifted to 1340.91 (row 15 at its place, 518): a lowest row that rises
// above its place brings the board down at once, to put it back there; one
// that sinks a little below stays until the board grows past 457.
TEST_F(Scroll, ALiftedBoardComesDownAsSoonAsItsLowestRowRisesAboveItsPlace) {
    struct Case {
        int lowest;
        float barAfter;
    };
    for (Case c : {Case{14, 1288.08f}, Case{12, 1190}, Case{16, 1340.91f}, Case{15, 1340.91f}}) {
        layer->bar->setPositionY(1340.91f);
        layer->lowestRow = c.lowest;
        layer->moveBarToRightPostion();
        runtime.advance(1.0f);
        EXPECT_FALSE(layer->isBarMoving) << c.lowest;
        EXPECT_NEAR(layer->bar->getPositionY(), c.barAfter, 0.01f) << c.lowest;
    }
}

TEST_F(Scroll, ARowInTheBandOrAShortBoardStaysPut) {
    for (int lowest : {3, 5, 8, 13}) {
        layer->lowestRow = lowest;
        layer->moveBarToRightPostion();
        EXPECT_FALSE(layer->isBarMoving) << lowest;
        EXPECT_EQ(layer->bar->getNumberOfRunningActions(), 0u) << lowest;
    }
}

// ---- the opening ----

class Opening : public ShooterScene {
protected:
    // Rows 0 and 15: the board opens up to 1340.91.
    void SetUp() override {
        std::string board = "1";
        for (int row = 1; row < 15; ++row) board += "\\n0";
        open(30, board + "\\n1");
    }
    std::vector<float> stepsOfBar(int frames) {
        std::vector<float> steps;
        for (int i = 0; i < frames; ++i) {
            float before = layer->bar->getPositionY();
            runtime.step();
            steps.push_back(layer->bar->getPositionY() - before);
        }
        return steps;
    }
};

TEST_F(Opening, SlidesTenPerTickAndThirtyWhileAFingerIsDown) {
    runtime.step();  // the first tick may fall on either side of a frame
    for (float step : stepsOfBar(4)) EXPECT_FLOAT_EQ(step, 10);
    runtime.touchDown(fz::Vec2(360, 700));
    EXPECT_TRUE(layer->isIntroTouch);
    EXPECT_EQ(visibleDots(), 0u);
    for (float step : stepsOfBar(2)) EXPECT_FLOAT_EQ(step, 30);
}

TEST_F(Opening, AimingOpensHalfASecondAfterTheBoardArrives) {
    int frames = 0;
    while (layer->isBarMoving && frames < 100) {
        runtime.step();
        ++frames;
    }
    ASSERT_FALSE(layer->isBarMoving);
    EXPECT_NEAR(layer->bar->getPositionY(), 1340.91f, 0.01f);
    EXPECT_FALSE(layer->isScheduled("moveBarToSuitablePostion"));
    EXPECT_EQ(layer->highestRow, 2);
    runtime.advance(0.45f);
    EXPECT_EQ(layer->state, GAME_OPENING);
    EXPECT_TRUE(touchBegan(fz::Vec2(360, 900)));  // taken, but only to hurry the opening
    EXPECT_TRUE(layer->isIntroTouch);
    EXPECT_TRUE(layer->pathList.empty());
    runtime.advance(0.1f);
    EXPECT_EQ(layer->state, GAME_AIMING);
}

}  // namespace
