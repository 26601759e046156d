#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fz/sprite.h"
#include "play/play_layer.h"
#include "shooter_scene.h"

namespace {

using shootertest::ShooterScene;

// A 1280 high screen at rest: the shot starts at (350.75, -977) in the
// board's space, and a bubble at (0, 0) keeps a colour in the queue without
// standing near any path tried here.
class Aim : public ShooterScene {
protected:
    void SetUp() override { openForAiming(30, "1"); }

    void take(int row, int col) {
        layer->board[row][col]->removeFromParent();
        layer->board[row][col] = nullptr;
    }
    // Aims by touching the screen at `at`; true when the touch was taken.
    bool aimAt(const fz::Vec2& at) { return touchBegan(at); }

    const MyPoint* last() const { return layer->pathList.back(); }
    Prop* prop(PROP_TYPE type) const {
        for (Prop* p : layer->propList)
            if (p->getPType() == type) return p;
        return nullptr;
    }
    std::size_t propSounds() { return runtime.audio().countEffects("audio/props.mp3"); }
};

const fz::Vec2 kStraightUp(360, 900);

TEST_F(Aim, StraightUpStepsTwentyFourAtATimeUntilTheTop) {
    ASSERT_EQ(shotStart(), fz::Vec2(350.75f, -977));
    EXPECT_TRUE(aimAt(kStraightUp));
    ASSERT_EQ(layer->pathList.size(), 40u);
    for (std::size_t i = 0; i < layer->pathList.size(); ++i) {
        const MyPoint* p = layer->pathList[i];
        EXPECT_FLOAT_EQ(p->point.x, 350.75f);
        EXPECT_FLOAT_EQ(p->point.y, -977 + 24.0f * (i + 1));
        EXPECT_EQ(p->type, POINT_NORMAL);
    }
    EXPECT_GT(last()->point.y, -25);  // the first point past the top line
    EXPECT_EQ(layer->collidedRowCol, nullptr);
    EXPECT_EQ(layer->shootVector, fz::Vec2(0, 1));
}

TEST_F(Aim, StraightUpStopsAtTheFirstBubbleWithinFifty) {
    Bubble* target = put(3, 5, BUBBLE_COLOR_4);  // centre x 366, 15.25 off the line
    aimAt(kStraightUp);
    ASSERT_EQ(layer->pathList.size(), 31u);
    EXPECT_LT(last()->point.distance(target->getPosition()), 50);
    EXPECT_GE(layer->pathList[29]->point.distance(target->getPosition()), 50);
    ASSERT_NE(layer->collidedRowCol, nullptr);
    EXPECT_EQ(*layer->collidedRowCol, RowCol(3, 5));
}

TEST_F(Aim, AWallCutsTheStepAndMirrorsTheRest) {
    aimAt(fz::Vec2(0, 400));
    fz::Vec2 direction = (layer->bar->convertToNodeSpace(fz::Vec2(0, 400)) - shotStart()).normalized();
    std::size_t border = 0;
    while (border < layer->pathList.size() && layer->pathList[border]->type != POINT_BORDER) ++border;
    ASSERT_EQ(border, 15u);
    for (std::size_t i = 0; i < border; ++i) EXPECT_GE(layer->pathList[i]->point.x, 30.5f);
    const fz::Vec2 before = layer->pathList[border - 1]->point;
    const fz::Vec2 cut = layer->pathList[border]->point;
    EXPECT_FLOAT_EQ(cut.x, 31.5f);
    EXPECT_FLOAT_EQ(cut.y, before.y + direction.y * (31.5f - before.x) / direction.x);
    EXPECT_NEAR(layer->pathList[border + 1]->point.x, 31.5f - 24 * direction.x, 1e-3);

    // The short display stops at the bounce: dots on points 0, 3, ..., 15.
    ASSERT_EQ(visibleDots(), 6u);
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(layer->dotList[k]->getPosition(), layer->pathList[3 * k]->point);
}

// Every step rounds as written, one operation at a time: a compiler that fuses
// a step's multiply and add (on arm64 it may) shifts each point by a hair,
// and this aim, whose 25th point comes within 49.9998 of the bubble, would
// stop one step later on the phone than on the desktop.
TEST_F(Aim, ANearMissStopsAtTheSamePointOnEveryMachine) {
    put(7, 1, BUBBLE_COLOR_2);
    aimAt(fz::Vec2(161.62890625f, 848));
    ASSERT_EQ(layer->pathList.size(), 25u);
    EXPECT_EQ(layer->pathList[23]->point, fz::Vec2(0x1.65fdd6p+7f, -0x1.ab34p+8f));
    EXPECT_EQ(last()->point, fz::Vec2(0x1.57adcp+7f, -0x1.944b8p+8f));
    ASSERT_NE(layer->collidedRowCol, nullptr);
    EXPECT_EQ(*layer->collidedRowCol, RowCol(7, 1));
}

TEST_F(Aim, TheEndIsTrimmedOutOfPlainBubblesButNotOutOfOnesTheShotTakesOver) {
    struct Case {
        int row, col;
        BUBBLE_TYPE type;
        std::size_t points;
    };
    // (2, 5) catches the path with its 34th point, which lies inside its cell.
    const Case cases[] = {
        {2, 5, BUBBLE_COLOR_3, 33}, {2, 5, BUBBLE_STONE_1, 33}, {2, 5, BUBBLE_BOMB, 34},
        {2, 5, BUBBLE_LIGHTING, 34}, {2, 5, BUBBLE_FIRE, 34},
        {0, 5, BUBBLE_TRANSPARENT, 40},  // passed through; the top ends the path in its cell
    };
    for (const Case& c : cases) {
        put(c.row, c.col, c.type);
        aimAt(kStraightUp);
        EXPECT_EQ(layer->pathList.size(), c.points) << c.type;
        take(c.row, c.col);
    }
}

TEST_F(Aim, ATransparentBubbleDoesNotStopThePathButTheOneBehindDoes) {
    put(5, 5, BUBBLE_TRANSPARENT);
    put(3, 5, BUBBLE_COLOR_2);
    aimAt(kStraightUp);
    EXPECT_EQ(layer->pathList.size(), 31u);
    ASSERT_NE(layer->collidedRowCol, nullptr);
    EXPECT_EQ(*layer->collidedRowCol, RowCol(3, 5));
}

// The cell belongs to the board bubble; a burst frees the bubble while the
// layer still points at the cell.
TEST_F(Aim, TheTargetCellOutlivesItsBubble) {
    put(3, 5, BUBBLE_COLOR_2);
    aimAt(kStraightUp);
    take(3, 5);
    runtime.step();
    ASSERT_NE(layer->collidedRowCol, nullptr);
    EXPECT_EQ(layer->collidedRowCol->row, 3);
    touchMoved(fz::Vec2(361, 900));
    EXPECT_EQ(layer->collidedRowCol, nullptr);
    EXPECT_EQ(layer->pathList.size(), 40u);
}

TEST_F(Aim, TheShortDisplayShowsEightDotsAndTheLongOneDotsFromTheEnd) {
    Bubble* target = put(3, 5, BUBBLE_COLOR_2);
    aimAt(fz::Vec2(360, 1000));
    ASSERT_EQ(layer->pathList.size(), 31u);
    ASSERT_EQ(visibleDots(), 8u);
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(layer->dotList[k]->getPosition(), layer->pathList[3 * k]->point);
    EXPECT_FLOAT_EQ(target->getScale(), 1.0f);

    showArrow = true;
    aimAt(kStraightUp);
    ASSERT_EQ(visibleDots(), 11u);  // points 30, 27, ..., 0
    for (std::size_t k = 0; k < 11; ++k)
        EXPECT_EQ(layer->dotList[k]->getPosition(), layer->pathList[30 - 3 * k]->point);
    EXPECT_FLOAT_EQ(target->getScale(), 1.1f);

    aimAt(fz::Vec2(0, 400));  // a new aim takes the highlight away
    EXPECT_FLOAT_EQ(target->getScale(), 1.0f);
}

TEST_F(Aim, TheLongDisplayShowsNothingBeyondTheSixtiethDot) {
    showArrow = true;
    aimAt(kStraightUp);
    layer->pathList.clear();
    for (int i = 0; i < 200; ++i) layer->pathList.pushBack(MyPoint::create(fz::Vec2(100, -900 + i), POINT_NORMAL));
    layer->drawPath(touch);
    EXPECT_EQ(visibleDots(), 60u);
    EXPECT_EQ(layer->dotList[0]->getPosition(), layer->pathList[198]->point);
    EXPECT_EQ(layer->dotList[59]->getPosition(), layer->pathList[21]->point);
}

TEST_F(Aim, TheCannonTurnsTowardsTheFingerOnlyWhenThereIsAPath) {
    aimAt(fz::Vec2(560, 413));
    EXPECT_NEAR(layer->cannon->getRotation(), 45.0f, 1e-4);
    aimAt(fz::Vec2(160, 413));
    EXPECT_NEAR(layer->cannon->getRotation(), -45.0f, 1e-4);

    // 91.5 above the ready bubble is the lowest aim.
    aimAt(fz::Vec2(300, 304.5f));
    EXPECT_FALSE(layer->pathList.empty());
    const float angle = layer->cannon->getRotation();
    EXPECT_TRUE(aimAt(fz::Vec2(100, 304.4f)));
    EXPECT_TRUE(layer->pathList.empty());
    EXPECT_EQ(visibleDots(), 0u);
    EXPECT_FLOAT_EQ(layer->cannon->getRotation(), angle);
}

TEST_F(Aim, MovingTheFingerReAims) {
    aimAt(kStraightUp);
    touchMoved(fz::Vec2(560, 413));
    EXPECT_NEAR(layer->cannon->getRotation(), 45.0f, 1e-4);
    EXPECT_GT(layer->pathList[0]->point.x, 350.75f);
}

TEST_F(Aim, TouchesNearTheCannonOrTheHolderStartASwap) {
    for (fz::Vec2 at : {fz::Vec2(360, 213), fz::Vec2(360, 273), fz::Vec2(644, 182.5f)}) {
        EXPECT_TRUE(aimAt(at));
        EXPECT_TRUE(layer->isSwapTouch);
        touchMoved(kStraightUp);
        EXPECT_TRUE(layer->pathList.empty());
    }
    EXPECT_TRUE(aimAt(fz::Vec2(360, 304.5f)));  // 91.5 from the cannon: an aim
    EXPECT_FALSE(layer->isSwapTouch);
    EXPECT_FALSE(layer->pathList.empty());
}

TEST_F(Aim, WithoutAWaitingBubbleTheCannonIsJustAPlaceToAimFrom) {
    openForAiming(1, "1");
    EXPECT_TRUE(aimAt(fz::Vec2(360, 213)));
    EXPECT_FALSE(layer->isSwapTouch);
    EXPECT_TRUE(layer->pathList.empty());  // too low
}

TEST_F(Aim, TouchesAreRefusedWhileTheBoardIsBusy) {
    struct Case {
        const char* what;
        void (*make)(PlayLayer*);
    };
    const Case cases[] = {
        {"shooting", [](PlayLayer* l) { l->state = GAME_SHOOTING; }},
        {"lost", [](PlayLayer* l) { l->state = GAME_FAILED; }},
        {"scrolling", [](PlayLayer* l) { l->isBarMoving = true; }},
        {"hit effect", [](PlayLayer* l) { l->collisionEffectCount = 1; }},
        {"empty cannon", [](PlayLayer* l) { l->readyBubble = nullptr; }},
    };
    for (const Case& c : cases) {
        Bubble* ready = layer->readyBubble;
        c.make(layer);
        EXPECT_FALSE(aimAt(kStraightUp)) << c.what;
        EXPECT_TRUE(layer->pathList.empty()) << c.what;
        layer->state = GAME_AIMING;
        layer->isBarMoving = false;
        layer->collisionEffectCount = 0;
        layer->readyBubble = ready;
    }
}

TEST_F(Aim, APropWithoutStockNeitherActsNorAims) {
    Prop* bomb = prop(PROP_BOMB);
    BUBBLE_TYPE before = layer->readyBubble->getBType();
    EXPECT_FALSE(aimAt(bomb->getPosition()));
    EXPECT_EQ(layer->readyBubble->getBType(), before);
    EXPECT_EQ(bomb->getNumber(), 0);
    EXPECT_EQ(propSounds(), 0u);
    EXPECT_TRUE(layer->pathList.empty());
}

TEST_F(Aim, EachPropTurnsTheCannonBubbleAndSpendsOne) {
    const std::pair<PROP_TYPE, BUBBLE_TYPE> cases[] = {
        {PROP_COLORFUL, BUBBLE_COLORFUL}, {PROP_BOMB, BUBBLE_BOMB}, {PROP_LIGHTING, BUBBLE_LIGHTING},
        {PROP_FIRE, BUBBLE_FIRE},         {PROP_SUPER, BUBBLE_SUPER},
    };
    for (const auto& c : cases) {
        layer->readyBubble->changeTo(BUBBLE_COLOR_3);
        Prop* p = prop(c.first);
        p->addNumber(2);
        // Within 45.75 of the button, off its centre.
        EXPECT_FALSE(aimAt(p->getPosition() + fz::Vec2(30, 30)));
        EXPECT_EQ(layer->readyBubble->getBType(), c.second) << c.first;
        EXPECT_EQ(p->getNumber(), 1) << c.first;
    }
    EXPECT_EQ(propSounds(), 5u);
}

TEST_F(Aim, ASecondShieldOrABombOnASpecialDoesNothingAndKeepsTheStock) {
    Prop* fire = prop(PROP_FIRE);
    Prop* bomb = prop(PROP_BOMB);
    Prop* shield = prop(PROP_SHIELD);
    for (Prop* p : {fire, bomb, shield}) p->addNumber(2);

    aimAt(fire->getPosition());
    aimAt(bomb->getPosition());
    EXPECT_EQ(layer->readyBubble->getBType(), BUBBLE_FIRE);
    EXPECT_EQ(bomb->getNumber(), 2);

    aimAt(shield->getPosition());
    EXPECT_NE(layer->readyBubble->shield, nullptr);
    aimAt(shield->getPosition());
    EXPECT_EQ(shield->getNumber(), 1);
    EXPECT_EQ(propSounds(), 2u);  // the fire and the first shield
}

}  // namespace
