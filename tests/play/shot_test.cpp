/*
 * Follows a shot from the touch that fires it, along its path, to the cell where it sticks, bursts
 * or sets something off. Firing sends touches through the runtime, Flight writes the path itself
 * and calls update by hand, and Settling uses settle to put a shot at its resting place and run
 * the collision at once, except where the aimed path matters. The results are read from board, the
 * shot's own cell, the combo and score, and the layer's state. A test must open a level before it
 * touches layer, and those that open several end the director in between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fz/label.h"
#include "play/my_point.h"
#include "shot_scene.h"

namespace {

using shot_test::BoardText;
using shot_test::centreOf;
using shot_test::ShotScene;

// Straight up from the cannon, well above the lowest allowed aim.
const fz::Vec2 kAimUp(360, 900);

// A candy that no test shot reaches keeps the level from being won.
BoardText withKeptCandy() { return BoardText().put(0, 10, BUBBLE_COLOR_4, true); }

// ---- firing ----

class Firing : public ShotScene {};

TEST_F(Firing, SpendsAShotAndFliesOnePathPointPerFrame) {
    // Neighbours in the row differ in colour, so a coloured shot landing under them makes a pair
    // at most and stays on the board, where its cell can be checked at the end.
    open(40, withKeptCandy().put(0, 4, BUBBLE_COLOR_2).put(0, 5, BUBBLE_COLOR_3).put(0, 6, BUBBLE_COLOR_2));
    ASSERT_NE(layer->readyBubble, nullptr);
    runtime.touchDown(kAimUp);
    // The points are copied as values before the release, so the expected positions do not depend
    // on what firing and landing do to pathList.
    std::vector<fz::Vec2> path;
    for (MyPoint* point : layer->pathList) path.push_back(point->point);
    ASSERT_GT(path.size(), 3u);
    runtime.touchUp(kAimUp);

    EXPECT_EQ(layer->shotCount, 39);
    EXPECT_EQ(layer->shotLabel->getString(), "39");
    EXPECT_EQ(layer->state, GAME_SHOOTING);
    // Releasing only launches the shot. The first path point is taken on the next frame.
    EXPECT_EQ(layer->pathIndex, 0);
    EXPECT_EQ(layer->readyBubble, nullptr);
    ASSERT_NE(layer->shootBubble, nullptr);
    // The shot now belongs to the board node, so its position can be compared directly with the
    // path points, which are in the same space.
    EXPECT_EQ(layer->shootBubble->getParent(), layer->bar);
    // With 39 of 40 shots left the star value is 2/3 + 19/20/3 = 0.983, which makes the meter
    // about 157.3 wide.
    EXPECT_FLOAT_EQ(layer->starBar->getScaleX(), 160 * layer->getStarValue());
    EXPECT_LT(layer->starBar->getScaleX(), 160);
    EXPECT_EQ(runtime.audio().countEffects("shoot.ogg"), 1u);
    for (fz::Sprite* dot : layer->dotList) EXPECT_FALSE(dot->isVisible());

    // The last point is left out because reaching it settles the shot. With four points, three
    // frames fly and leave pathIndex at 1, 2 and 3, and the fourth frame lands.
    for (std::size_t k = 0; k + 1 < path.size(); ++k) {
        runtime.step();
        ASSERT_EQ(layer->state, GAME_SHOOTING) << "frame " << k;
        EXPECT_EQ(layer->shootBubble->getPosition(), path[k]);
        EXPECT_EQ(layer->pathIndex, static_cast<int>(k) + 1);
    }
    Bubble* shot = layer->shootBubble;
    runtime.step();
    EXPECT_EQ(layer->state, GAME_AIMING);
    // On landing the shot is moved from the last path point to the exact centre of its cell.
    EXPECT_EQ(shot->getPosition(), centreOf(shot->getRowCol()->row, shot->getRowCol()->col));
    // The landing frame does not advance the index, so it still names the last point and stays
    // inside the path.
    EXPECT_EQ(layer->pathIndex, static_cast<int>(path.size()) - 1);
}

TEST_F(Firing, TheShotCounterTurnsRedBelowTen) {
    const struct {
        int shots;
        // The colour follows the count after the shot: 11 shots leave 10 and stay white, 10 leave
        // 9 and turn red.
        fz::Color3B colour;
    } cases[] = {{11, fz::Color3B(255, 255, 255)}, {10, fz::Color3B(255, 0, 0)}};
    for (const auto& c : cases) {
        open(c.shots, withKeptCandy().put(0, 0, BUBBLE_COLOR_2));
        runtime.touchDown(kAimUp);
        runtime.touchUp(kAimUp);
        EXPECT_EQ(layer->shotCount, c.shots - 1);
        EXPECT_EQ(layer->shotLabel->getColor(), c.colour) << c.shots << " shots";
        fz::Director::getInstance()->end();
    }
}

TEST_F(Firing, AnAimTooLowFiresNothingAndCostsNoShot) {
    open(40, withKeptCandy());
    // Under 91.5 above the cannon, and away from it (which would swap).
    fz::Vec2 low(150, 260);
    runtime.touchDown(low);
    // Ruling out a swap shows that the path is empty because of the low aim, and not because the
    // touch meant something else.
    EXPECT_FALSE(layer->isSwapTouch);
    runtime.touchUp(low);
    EXPECT_TRUE(layer->pathList.empty());
    EXPECT_EQ(layer->shotCount, 40);
    EXPECT_NE(layer->readyBubble, nullptr);
    EXPECT_EQ(layer->state, GAME_AIMING);
    EXPECT_EQ(runtime.audio().countEffects("shoot.ogg"), 0u);
}

// The aim was taken; what happens meanwhile decides whether releasing fires.
TEST_F(Firing, ReleasesAreIgnoredWhileTheSceneIsBusyOrOver) {
    open(40, withKeptCandy());
    // The entries change one field each, so a failure names the condition that let the shot
    // through. The lambdas capture nothing, which lets them convert to plain function pointers.
    const struct {
        const char* what;
        void (*apply)(PlayLayer*);
    } cases[] = {
        {"board scrolling", [](PlayLayer* l) { l->isBarMoving = true; }},
        {"push running", [](PlayLayer* l) { l->collisionEffectCount = 1; }},
        {"shot flying", [](PlayLayer* l) { l->state = GAME_SHOOTING; }},
        {"level won", [](PlayLayer* l) { l->state = GAME_PASSED; }},
        {"level lost", [](PlayLayer* l) { l->state = GAME_FAILED; }},
        {"opening touch", [](PlayLayer* l) { l->isIntroTouch = true; }},
    };
    for (const auto& c : cases) {
        runtime.touchDown(kAimUp);
        ASSERT_FALSE(layer->pathList.empty());
        // The condition is set after the touch has produced a path. Set earlier, it might stop the
        // aim itself, and the release would then have nothing to fire.
        c.apply(layer);
        runtime.touchUp(kAimUp);
        EXPECT_EQ(layer->shotCount, 40) << c.what;
        EXPECT_NE(layer->readyBubble, nullptr) << c.what;
        // The release clears this flag itself, so the reset below covers just the other three
        // fields.
        EXPECT_FALSE(layer->isIntroTouch) << c.what;
        layer->isBarMoving = false;
        layer->collisionEffectCount = 0;
        layer->state = GAME_AIMING;
    }
}

// ---- flight past transparent bubbles ----

class Flight : public ShotScene {
protected:
    // A shot in flight along `points`, at its first point.
    void flyAlong(const std::vector<fz::Vec2>& points) {
        // The old path has to go first, because update follows pathList from index 0 and would
        // otherwise fly the earlier points.
        layer->pathList.clear();
        for (const fz::Vec2& p : points) layer->pathList.pushBack(MyPoint::create(p, POINT_NORMAL));
        layer->shootBubble = Bubble::create(BUBBLE_COLOR_5);
        layer->bar->addChild(layer->shootBubble);
        // The state is set by hand since no touch fired this shot. The next update takes the first
        // point, so a path of one point lands at once.
        layer->state = GAME_SHOOTING;
        layer->pathIndex = 0;
    }
};

TEST_F(Flight, BurstsATransparentBubbleWithinReachInclusive) {
    const struct {
        float offset;
        // The two offsets enclose the limit: 45.75 still counts as a touch and 45.8 does not.
        bool bursts;
    } cases[] = {{45.75f, true}, {45.8f, false}};
    for (const auto& c : cases) {
        open(40, withKeptCandy().put(2, 5, BUBBLE_TRANSPARENT));
        fz::Vec2 glass = centreOf(2, 5);
        // Beside it, in the neighbouring cell (2, 4).
        flyAlong({glass - fz::Vec2(c.offset, 0), centreOf(0, 0)});
        // One direct call handles one path point. The second point keeps the shot in flight, so
        // the burst is seen apart from any landing.
        layer->update(0);
        EXPECT_EQ(at(2, 5) == nullptr, c.bursts) << c.offset;
        EXPECT_EQ(layer->transparentHit, c.bursts) << c.offset;
        EXPECT_EQ(layer->pathIndex, 1);
        EXPECT_EQ(layer->state, GAME_SHOOTING);
        // The sound is counted after a short wait, so it need not start in the same call that
        // clears the cell.
        runtime.advance(0.1f);
        EXPECT_EQ(runtime.audio().countEffects("disapperr.ogg"), c.bursts ? 1u : 0u) << c.offset;
        fz::Director::getInstance()->end();
    }
}

TEST_F(Flight, AShotEndingInATransparentBubbleTakesItsCell) {
    open(40, withKeptCandy().put(0, 5, BUBBLE_TRANSPARENT));
    // A single point makes the burst and the landing fall in one update. The glass has to leave
    // its cell before the shot takes it, or the cell would count as occupied.
    flyAlong({centreOf(0, 5)});
    Bubble* shot = layer->shootBubble;
    layer->update(0);
    EXPECT_EQ(at(0, 5), shot);
    EXPECT_TRUE(layer->transparentHit);
    EXPECT_EQ(layer->state, GAME_AIMING);
}

// Once a transparent bubble burst, quiet shots also drop what hangs loose.
TEST_F(Flight, ATransparentHitMakesLaterQuietShotsDropLooseBubbles) {
    for (bool transparentHit : {false, true}) {
        // The bubble at (3, 5) touches nothing and is loose from the start. It stays there until
        // something looks for loose bubbles, which makes it a probe for that search.
        open(40, withKeptCandy().put(0, 0, BUBBLE_COLOR_2).put(3, 5, BUBBLE_COLOR_6));
        layer->transparentHit = transparentHit;
        // A shot of colour 5 beside colour 2 forms no group, so without the flag nothing on the
        // board is removed.
        settle(BUBBLE_COLOR_5, 1, 0, {0, 0});
        EXPECT_EQ(at(1, 0), layer->shootBubble);
        EXPECT_EQ(at(3, 5) == nullptr, transparentHit) << transparentHit;
        fz::Director::getInstance()->end();
    }
}

// A quiet shot that bursts nothing can still empty the bottom rows (glass it
// flew through, loose bubbles dropped after glass burst): the lowest row
// follows, so scrolling and the row check see the board that is there.
TEST_F(Flight, AQuietShotThatEmptiesTheBottomRowsBringsTheLowestRowUp) {
    open(40, withKeptCandy().put(0, 0, BUBBLE_COLOR_2).put(3, 5, BUBBLE_COLOR_6).put(4, 8, BUBBLE_TRANSPARENT));
    ASSERT_EQ(layer->lowestRow, 4);
    // The first point bursts the glass at (4, 8), the second passes through an empty cell, and the
    // third lands at (1, 0). That landing drops (3, 5), so the lowest row goes from 4 to 1, the
    // row of the shot itself.
    flyAlong({centreOf(4, 8), centreOf(3, 8), centreOf(1, 0)});
    layer->update(0);
    layer->update(0);
    layer->update(0);
    EXPECT_EQ(at(4, 8), nullptr);
    EXPECT_EQ(at(3, 5), nullptr) << "loose once glass burst";
    EXPECT_EQ(layer->lowestRow, 1);
}

// ---- settling ----

class Settling : public ShotScene {};

TEST_F(Settling, AShotBesideOneOfItsColourSticksAndPushesItsNeighbours) {
    open(40, withKeptCandy().put(0, 4, BUBBLE_COLOR_2).put(0, 5, BUBBLE_STONE_1).put(0, 6, BUBBLE_COLOR_3));
    // The combo starts above zero so that its reset by a shot that bursts nothing can be seen.
    layer->comboCount = 3;
    // The shot and (0, 4) are two of a colour, one short of the three that burst.
    settle(BUBBLE_COLOR_2, 1, 4, {0, 4});
    Bubble* shot = layer->shootBubble;
    EXPECT_EQ(at(1, 4), shot);
    EXPECT_EQ(shot->getRowCol()->row, 1);
    EXPECT_EQ(shot->getRowCol()->col, 4);
    EXPECT_EQ(shot->getPosition(), centreOf(1, 4));
    EXPECT_NE(at(0, 4), nullptr);
    EXPECT_EQ(layer->comboCount, 0);
    // The colour neighbour and the shot itself; the stone does not move.
    EXPECT_EQ(layer->collisionEffectCount, 2);
    EXPECT_EQ(runtime.audio().countEffects("bubblehit_music.ogg"), 1u);
    EXPECT_EQ(layer->lowestRow, 1);
    EXPECT_EQ(layer->state, GAME_AIMING);
    // The count has to return to zero when the push ends, because a release is ignored while it is
    // above zero.
    runtime.advance(0.25f);
    EXPECT_EQ(layer->collisionEffectCount, 0);
}

TEST_F(Settling, AGroupOfThreeBurstsAndWhatHungFromItFalls) {
    // The bubble at (1, 5) has a colour of its own and is held by the group, so it has to fall
    // rather than burst.
    open(40, withKeptCandy().put(0, 4, BUBBLE_COLOR_2).put(0, 5, BUBBLE_COLOR_2).put(1, 5, BUBBLE_COLOR_6));
    layer->comboCount = 2;
    int score = layer->getScore();
    settle(BUBBLE_COLOR_2, 1, 4, {0, 4});
    for (auto cell : {std::make_pair(0, 4), std::make_pair(0, 5), std::make_pair(1, 4), std::make_pair(1, 5)})
        EXPECT_EQ(at(cell.first, cell.second), nullptr) << cell.first << "," << cell.second;
    EXPECT_EQ(layer->fallingCount, 1);
    EXPECT_EQ(layer->comboCount, 3);
    // Three burst bubbles pay ten each. The falling one has left the board already but has added
    // nothing to the score yet.
    EXPECT_EQ(layer->getScore(), score + 30);
    EXPECT_EQ(layer->lowestRow, 0);
    EXPECT_EQ(layer->collisionEffectCount, 0);
    EXPECT_EQ(layer->state, GAME_AIMING);
}

TEST_F(Settling, AShotIntoABombSetsItOffAndDoesNotStick) {
    // The bubble two columns from the bomb is within the blast and the one three columns away is
    // not. Both are in row 0, so neither can go merely by coming loose.
    open(40, withKeptCandy().put(0, 5, BUBBLE_BOMB).put(0, 3, BUBBLE_COLOR_2).put(0, 8, BUBBLE_COLOR_3));
    settle(BUBBLE_COLOR_5, 1, 5, {0, 5});
    EXPECT_EQ(at(1, 5), nullptr);
    EXPECT_EQ(at(0, 5), nullptr);
    EXPECT_EQ(at(0, 3), nullptr);
    EXPECT_NE(at(0, 8), nullptr);
    // A shot that sets off a special bubble is given no cell, which is how these tests tell a
    // spent shot from one that stuck.
    EXPECT_EQ(layer->shootBubble->getRowCol(), nullptr);
    EXPECT_EQ(layer->comboCount, 1);
    EXPECT_EQ(layer->collisionEffectCount, 0);
    runtime.advance(0.2f);
    EXPECT_EQ(layer->collidedRowCol->row, 0);  // still readable after the bomb went
}

// The aimed path may end inside a special bubble's cell while the stop test
// picked a neighbour as the bubble hit; the special must act, not be buried
// under the shot as a bubble nothing can reach.
TEST_F(Settling, AShotEndingInASpecialsCellSetsThatSpecialOff) {
    const struct {
        BUBBLE_TYPE special;
        const char* sound;
    } cases[] = {{BUBBLE_BOMB, "bomb.ogg"}, {BUBBLE_LIGHTING, "lightning.mp3"}, {BUBBLE_FIRE, "fire.mp3"}};
    for (const auto& c : cases) {
        open(40, withKeptCandy().put(2, 5, c.special).put(2, 4, BUBBLE_COLOR_2).put(1, 4, BUBBLE_COLOR_3)
                     .put(0, 4, BUBBLE_COLOR_3));
        const fz::Vec2 touch(318, 1090);
        runtime.touchDown(touch);
        ASSERT_FALSE(layer->pathList.empty());
        // The path's end is turned back into a cell to confirm the setup. If aiming changes and
        // the path ends elsewhere, the test stops here instead of passing without covering the
        // case.
        RowCol* end = BubbleManager::getRowColByPostion(layer->pathList.back()->point);
        EXPECT_EQ(std::make_pair(end->row, end->col), std::make_pair(2, 5)) << "the path no longer ends there";
        // The cell returned by the lookup is released by hand once its row and column have been
        // read.
        end->release();
        ASSERT_NE(layer->collidedRowCol, nullptr);
        // The bubble recorded as hit is (2, 4) while the path ends in (2, 5), so the special has
        // to be found from where the shot stops.
        EXPECT_EQ(std::make_pair(layer->collidedRowCol->row, layer->collidedRowCol->col), std::make_pair(2, 4));
        runtime.touchUp(touch);
        Bubble* shot = layer->shootBubble;
        // The frame limit keeps the test from hanging if the shot should fail to land.
        for (int frame = 0; frame < 120 && layer->state == GAME_SHOOTING; ++frame) runtime.step();

        EXPECT_EQ(runtime.audio().countEffects(c.sound), 1u) << c.sound;
        EXPECT_EQ(at(2, 5), nullptr) << c.sound;
        EXPECT_EQ(shot->getRowCol(), nullptr) << c.sound;
        // The wait lets effects and falling bubbles leave the board node first, since a bubble
        // still falling there would have no cell either.
        runtime.advance(3.0f);
        // Every bubble left in the board node is one the board knows.
        for (fz::Node* child : layer->bar->getChildren()) {
            auto* bubble = dynamic_cast<Bubble*>(child);
            if (!bubble) continue;
            RowCol* cell = bubble->getRowCol();
            ASSERT_NE(cell, nullptr) << c.sound << ": a bubble in no cell, type " << bubble->getBType();
            // Board and bubble must name each other. A bubble covered by another would still know
            // its cell, but the cell would hold the other one.
            EXPECT_EQ(at(cell->row, cell->col), bubble) << c.sound;
        }
        fz::Director::getInstance()->end();
    }
}

// A bubble may appear in the landing cell while the shot flies (a poisoned
// bubble's offspring): the shot takes the nearest free neighbour instead,
// or bursts when there is none, and never covers that bubble.
TEST_F(Settling, AShotNeverSettlesOverABubbleInItsCell) {
    for (bool neighboursFull : {false, true}) {
        BoardText board = withKeptCandy().put(0, 4, BUBBLE_COLOR_2).put(1, 4, BUBBLE_COLOR_3);
        // Every neighbour of (1, 4) but (0, 4).
        if (neighboursFull)
            for (auto cell : {std::make_pair(1, 3), std::make_pair(1, 5), std::make_pair(2, 5), std::make_pair(0, 5),
                              std::make_pair(2, 4)})
                board.put(cell.first, cell.second, BUBBLE_COLOR_1);
        open(40, board);
        // The pointer is kept so the check can tell this very bubble from a different one in the
        // same cell.
        Bubble* occupant = at(1, 4);
        // No bubble on this board has colour 5, so no group can burst and the outcome depends on
        // free cells alone.
        settle(BUBBLE_COLOR_5, 1, 4, {0, 4});
        Bubble* shot = layer->shootBubble;
        // A shot that finds no cell bursts and leaves the board node during the wait below, and it
        // must still be readable after that.
        shot->retain();
        EXPECT_EQ(at(1, 4), occupant) << neighboursFull;
        if (neighboursFull) {
            EXPECT_EQ(shot->getRowCol(), nullptr);
            runtime.advance(1.0f);
            EXPECT_EQ(shot->getParent(), nullptr);
        } else {
            RowCol* cell = shot->getRowCol();
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(at(cell->row, cell->col), shot);
            EXPECT_EQ(shot->getPosition(), centreOf(cell->row, cell->col));
            RowCol occupied(1, 4);
            // The six cells around (1, 4) are asked from the same function the game code offers,
            // so the row offset of the grid is not worked out again here.
            RowColList around = BubbleManager::getAround(&occupied);
            EXPECT_TRUE(std::any_of(around.begin(), around.end(), [cell](RowCol* n) {
                return n->row == cell->row && n->col == cell->col;
            })) << "settled in (" << cell->row << ", " << cell->col << ")";
        }
        shot->release();
        fz::Director::getInstance()->end();
    }
}

// A special shot that finds nothing neither breaks nor builds the combo, and
// a running combo pays out again.
TEST_F(Settling, ABombShotAtAnEmptyTopKeepsTheCombo) {
    const struct {
        int combo;
        int bonus;
    } cases[] = {{2, 0}, {5, 50}};
    for (const auto& c : cases) {
        open(40, withKeptCandy().put(0, 0, BUBBLE_COLOR_2));
        layer->comboCount = c.combo;
        int score = layer->getScore();
        std::size_t children = layer->bar->getChildrenCount();
        // With no bubble given as hit, settle treats the path as having reached the top of the
        // board.
        settle(BUBBLE_BOMB, 0, 5);
        EXPECT_EQ(layer->comboCount, c.combo);
        EXPECT_EQ(layer->getScore(), score + 10 + c.bonus) << "the shot's own burst and the bonus";
        EXPECT_EQ(at(0, 5), nullptr);
        EXPECT_NE(at(0, 0), nullptr);
        EXPECT_EQ(runtime.audio().countEffects("combo.mp3"), c.bonus ? 1u : 0u);
        // The shot itself, plus the blast picture, plus the two combo texts.
        EXPECT_EQ(layer->bar->getChildrenCount(), children + 2 + (c.bonus ? 2 : 0)) << c.combo;
        fz::Director::getInstance()->end();
    }
}

TEST_F(Settling, ASuperShotBurstsEveryBubbleOfTheColourItHits) {
    // The three bubbles of colour 2 are kept apart by empty cells, so a plain group search from
    // the one that was hit would miss the other two.
    open(40, withKeptCandy().put(0, 0, BUBBLE_COLOR_2).put(0, 2, BUBBLE_COLOR_2).put(0, 4, BUBBLE_COLOR_2)
                 .put(0, 6, BUBBLE_COLOR_3));
    settle(BUBBLE_SUPER, 1, 0, {0, 0});
    EXPECT_EQ(at(0, 0), nullptr);
    EXPECT_EQ(at(0, 2), nullptr);
    EXPECT_EQ(at(0, 4), nullptr);
    EXPECT_NE(at(0, 6), nullptr);
    EXPECT_EQ(at(1, 0), nullptr);
    EXPECT_FALSE(layer->poisonEnabled);
    EXPECT_EQ(layer->comboCount, 1);
}

TEST_F(Settling, ASuperShotHittingASuperBubbleBurstsTheShotsColour) {
    open(40, withKeptCandy().put(0, 3, BUBBLE_SUPER).put(0, 0, BUBBLE_COLOR_5).put(0, 6, BUBBLE_COLOR_3));
    // Here the super bubble is the target, so the colour to clear comes from the shot. The bubble
    // at (0, 0) goes although it touches neither of them.
    settle(BUBBLE_COLOR_5, 1, 3, {0, 3});
    EXPECT_EQ(at(0, 0), nullptr);
    EXPECT_EQ(at(0, 3), nullptr);
    EXPECT_EQ(at(1, 3), nullptr);
    EXPECT_NE(at(0, 6), nullptr);
    EXPECT_EQ(layer->comboCount, 1);
}

TEST_F(Settling, AColourfulShotTakesTheColourItHits) {
    open(40, withKeptCandy().put(0, 4, BUBBLE_COLOR_6).put(0, 5, BUBBLE_COLOR_6).put(0, 7, BUBBLE_COLOR_3));
    settle(BUBBLE_COLORFUL, 1, 4, {0, 4});
    // The shot takes over the type first and then counts as an ordinary bubble of colour 6, which
    // makes three with the two above it.
    EXPECT_EQ(layer->shootBubble->getBType(), BUBBLE_COLOR_6);
    EXPECT_EQ(at(0, 4), nullptr);
    EXPECT_EQ(at(0, 5), nullptr);
    EXPECT_EQ(at(1, 4), nullptr);
    EXPECT_NE(at(0, 7), nullptr);
    EXPECT_EQ(layer->comboCount, 1);
}

TEST_F(Settling, SpecialShotsWithNothingToActOnOnlyBurstThemselves) {
    const struct {
        const char* what;
        BUBBLE_TYPE shot;
        int hitCol;
    } cases[] = {
        {"super at the top", BUBBLE_SUPER, -1},
        {"colourful at the top", BUBBLE_COLORFUL, -1},
        {"colourful into a stone", BUBBLE_COLORFUL, 4},
        {"super into a stone", BUBBLE_SUPER, 4},
    };
    for (const auto& c : cases) {
        open(40, withKeptCandy().put(0, 4, BUBBLE_STONE_1).put(0, 6, BUBBLE_COLOR_2));
        // The combo starts at 3 so that both a reset to 0 and a step to 4 would show.
        layer->comboCount = 3;
        // Under the stone, or at the top beside nothing of interest.
        int row = c.hitCol < 0 ? 0 : 1;
        int col = c.hitCol < 0 ? 5 : 4;
        // A negative row alone tells settle that nothing was hit. The column is then not read.
        settle(c.shot, row, col, {c.hitCol < 0 ? -1 : 0, c.hitCol});
        EXPECT_EQ(at(row, col), nullptr) << c.what;
        EXPECT_NE(at(0, 4), nullptr) << c.what;
        EXPECT_EQ(at(0, 4)->getBType(), BUBBLE_STONE_1) << c.what;
        // In the top cases this bubble is right beside the landing cell and still stays, so the
        // colour is taken from the bubble hit and not from a neighbour.
        EXPECT_NE(at(0, 6), nullptr) << c.what;
        EXPECT_EQ(layer->comboCount, 3) << c.what;
        EXPECT_EQ(layer->collisionEffectCount, 0) << c.what;
        fz::Director::getInstance()->end();
    }
}

TEST_F(Settling, TheFifthBurstingShotInARowPaysFiftyAndTheSixthSixty) {
    open(40, withKeptCandy().put(0, 0, BUBBLE_COLOR_2).put(0, 1, BUBBLE_COLOR_2).put(0, 6, BUBBLE_COLOR_3)
                 .put(0, 7, BUBBLE_COLOR_3));
    // Starting at 4 makes the next two bursting shots the fifth and sixth. They add 30 + 50 = 80
    // and 30 + 60 = 90.
    layer->comboCount = 4;
    const struct {
        BUBBLE_TYPE colour;
        int col;
        int combo;
        int bonus;
    } shots[] = {{BUBBLE_COLOR_2, 0, 5, 50}, {BUBBLE_COLOR_3, 6, 6, 60}};
    for (const auto& s : shots) {
        int score = layer->getScore();
        // The shot completes a group of three with the bubble above it and that one's right
        // neighbour. The two pairs are far enough apart for the first burst to leave the second
        // intact.
        settle(s.colour, 1, s.col, {0, s.col});
        EXPECT_EQ(layer->comboCount, s.combo);
        EXPECT_EQ(layer->getScore(), score + 30 + s.bonus);
        // The combo banner is the last label added to the board.
        fz::Label* banner = nullptr;
        for (fz::Node* child : layer->bar->getChildren())
            if (auto* label = dynamic_cast<fz::Label*>(child)) banner = label;
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->getString(), "COMBO x " + std::to_string(s.combo) + "\n");
        // The banner is a child of the board but is meant for a fixed place on the screen, so the
        // screen point is converted into the board's space.
        EXPECT_EQ(banner->getPosition(), layer->bar->convertToNodeSpace(fz::Vec2(360, 426.5f)));
    }
    EXPECT_EQ(runtime.audio().countEffects("combo.mp3"), 2u);
}

// A column of alternating colours hangs from row 0 down to row 90.
BoardText boardDownToRow90() {
    BoardText board = withKeptCandy();
    // Alternating colours leave no two equal neighbours in the column, so it stays whole while it
    // holds the lowest row at 90.
    for (int row = 0; row <= 90; ++row) board.put(row, 0, row % 2 ? BUBBLE_COLOR_3 : BUBBLE_COLOR_2);
    // This pair gives the shot something to burst at the top, well away from the column.
    board.put(0, 5, BUBBLE_COLOR_4).put(0, 6, BUBBLE_COLOR_4);
    return board;
}

TEST_F(Settling, ABoardDownToRow90LosesOneSecondAfterTheShot) {
    // A board this deep gets ten seconds to open instead of the usual one, and the next line
    // confirms that it can be aimed at.
    open(40, boardDownToRow90(), 10.0f);
    ASSERT_EQ(layer->state, GAME_AIMING);
    settle(BUBBLE_COLOR_4, 1, 5, {0, 5});
    EXPECT_EQ(at(0, 5), nullptr);
    EXPECT_EQ(layer->lowestRow, 90);
    EXPECT_EQ(layer->state, GAME_AIMING);
    EXPECT_FALSE(layer->isBarMoving);
    // The checks at 0.95 s and 1.05 s enclose the one second delay. The result screen follows half
    // a second after the state changes, which the later 0.6 s covers.
    runtime.advance(0.95f);
    EXPECT_EQ(layer->state, GAME_AIMING);
    runtime.advance(0.1f);
    EXPECT_EQ(layer->state, GAME_FAILED);
    runtime.advance(0.6f);
    EXPECT_EQ(shownResultStars(), 0);
    EXPECT_EQ(layer->state, GAME_FAILED);
}

// Spending the last shot while the lost result is pending ends the level at
// once (the buy-shots pop-up closed without buying); the pending result must
// not show a second result.
TEST_F(Settling, APendingLossDoesNotEndALevelThatAlreadyEnded) {
    open(40, boardDownToRow90(), 10.0f);
    settle(BUBBLE_COLOR_4, 1, 5, {0, 5});
    layer->showGameOver(GAME_FAILED);
    // The screen of the direct call is due after 0.5 s, and one from the pending loss would come
    // by 1.5 s, so two seconds are enough to catch a second.
    runtime.advance(2.0f);
    EXPECT_EQ(resultLayers().size(), 1u);
}

TEST_F(Settling, TheLastCandyWinsAtOnce) {
    // The candy is part of the pair the shot completes. The two bubbles at column 8 belong to no
    // group, and one hangs from the top row, so they fall only because the level is won.
    open(40, BoardText().put(0, 4, BUBBLE_COLOR_2, true).put(0, 5, BUBBLE_COLOR_2).put(0, 8, BUBBLE_COLOR_3)
                 .put(1, 8, BUBBLE_COLOR_5));
    float barY = layer->bar->getPositionY();
    settle(BUBBLE_COLOR_2, 1, 4, {0, 4});
    EXPECT_EQ(layer->candyCount, 0);
    EXPECT_EQ(layer->state, GAME_PASSED);
    EXPECT_EQ(layer->comboCount, 1);
    EXPECT_EQ(at(0, 8), nullptr);
    EXPECT_EQ(at(1, 8), nullptr);
    EXPECT_EQ(layer->fallingCount, 2);
    // A won board is not scrolled even though its rows have emptied. The position is compared
    // again after half a second to catch a scroll that starts late.
    EXPECT_FALSE(layer->isBarMoving);
    runtime.advance(0.5f);
    EXPECT_FLOAT_EQ(layer->bar->getPositionY(), barY);
    // Falls, forty bonus bullets 0.2 s apart, then the result.
    runtime.advance(15.0f);
    // settle spends no shot, so 40 of 40 are left when the level is won, which is worth three
    // stars.
    EXPECT_EQ(shownResultStars(), 3);
}

TEST_F(Settling, TheLowestRowRisesOnlyToTheLastOccupiedRow) {
    open(40, withKeptCandy().put(4, 3, BUBBLE_COLOR_2));
    EXPECT_EQ(layer->lowestRow, 4);
    // The cell is cleared directly, with no burst, so the new lowest row can come only from the
    // call below. The candy in row 0 is then the last bubble left.
    layer->board[4][3] = nullptr;
    layer->adjustRemoveBubble();
    EXPECT_EQ(layer->lowestRow, 0);
    layer->board[0][10] = nullptr;
    // Six matches no row used on this board, so finding it unchanged shows that the search wrote
    // nothing.
    layer->lowestRow = 6;
    layer->adjustRemoveBubble();
    EXPECT_EQ(layer->lowestRow, 6) << "an empty board keeps its lowest row";
}

}  // namespace

namespace {

// Column 5 filled down to the board's last row, in colours that make no group.
BoardText columnDownToTheLastRow(bool neighbourFree) {
    BoardText board = withKeptCandy();
    for (int row = 0; row < BOARD_ROWS; ++row) board.put(row, 5, row % 2 == 0 ? BUBBLE_COLOR_2 : BUBBLE_COLOR_3);
    // Row 99 is odd: its lower neighbours would be in row 100, its side ones stay.
    if (!neighbourFree) board.put(99, 4, BUBBLE_COLOR_6).put(99, 6, BUBBLE_COLOR_6).put(98, 6, BUBBLE_COLOR_6);
    // This replaces the column's own bubble. Both cells above (99, 5) and both beside it are now
    // filled, which leaves no free neighbour on the board.
    if (!neighbourFree) board.put(98, 5, BUBBLE_COLOR_6);
    return board;
}

}  // namespace

// A shot coming to rest below the last row takes the nearest free cell of
// the board, or bursts when there is none; it never goes past row 99.
TEST_F(Settling, AShotBelowTheLastRowStaysOnTheBoard) {
    for (bool neighbourFree : {true, false}) {
        SCOPED_TRACE(neighbourFree ? "a free neighbour" : "no free neighbour");
        open(40, columnDownToTheLastRow(neighbourFree), 10.0f);
        Bubble* lastInColumn = at(BOARD_ROWS - 1, 5);
        ASSERT_NE(lastInColumn, nullptr);
        // The resting place is one row past the end of the board, where board has no entry, so the
        // shot must be moved or burst before its cell is stored.
        settle(BUBBLE_COLOR_5, BOARD_ROWS, 5, {BOARD_ROWS - 1, 5});
        Bubble* shot = layer->shootBubble;
        // The shot must not make room for itself by replacing the bubble it hit.
        EXPECT_EQ(at(BOARD_ROWS - 1, 5), lastInColumn);
        if (neighbourFree) {
            ASSERT_NE(shot->getRowCol(), nullptr);
            EXPECT_LT(shot->getRowCol()->row, BOARD_ROWS);
            EXPECT_EQ(at(shot->getRowCol()->row, shot->getRowCol()->col), shot);
        } else {
            EXPECT_EQ(shot->getRowCol(), nullptr) << "the shot should have burst";
        }
        fz::Director::getInstance()->end();
    }
}
