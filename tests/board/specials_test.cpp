// Blasts, poison spreading and the bonus bullets of a won level.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "board/board_scene.h"
#include "fz/label.h"

namespace {

using boardtest::BoardScene;
using boardtest::Cells;
using boardtest::cellsOf;
using boardtest::randFor;
using ::testing::ElementsAreArray;

// Exercises the special effects of the board by calling BubbleManager directly on a hand-built
// layer: blasts by bomb, lightning and fire, the bubbles that poison spreads, and the bullets
// fired from leftover shots. A test sets up board cells and the visible rows, makes the call, then
// compares the emptied or occupied cells with lists built by rowSpan and joined. Random draws come
// from a scripted queue where the outcome depends on them, so the script must follow the order in
// which the code draws. Animations and delayed results move only when runtime.advance or step is
// called, so checks placed before and after it see different moments of the same effect.
Cells rowSpan(int row, int first, int last) {
    Cells cells;
    for (int col = first; col <= last; ++col) cells.emplace_back(row, col);
    return cells;
}

// Keeps the order of the parts and drops no duplicates, so an expected list can state the exact
// order in which a function visits its cells.
Cells joined(std::initializer_list<Cells> parts) {
    Cells all;
    for (const Cells& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Sorts a copy by row, then column, for comparisons where the order of cells doesn't matter.
Cells sorted(Cells cells) {
    std::sort(cells.begin(), cells.end());
    return cells;
}

class Specials : public BoardScene {
protected:
    // Returns the cells in the order getAllAround delivers them, which the ring tests compare as
    // well as the cells themselves.
    Cells allAround(int row, int col, int radius) {
        RowCol centre(row, col);
        return cellsOf(BubbleManager::getAllAround(&centre, radius));
    }

    // The cells of rows `first`..`last` that are empty.
    Cells emptyCellsIn(int first, int last) {
        // The scan goes row by row from column 0, so the result is already sorted and can be
        // compared with an ordered list directly.
        Cells cells;
        for (int row = first; row <= last; ++row)
            for (int col = 0; col < BOARD_COLS; ++col)
                if (!layer->board[row][col]) cells.emplace_back(row, col);
        return cells;
    }

    // Puts a shot into layer->shootBubble without firing it. The lightning animation takes its
    // height from this bubble, and the fire animation takes its whole position.
    Bubble* flyingShotAt(float x, float y) {
        layer->shootBubble = Bubble::create(BUBBLE_COLOR_1);
        layer->shootBubble->setPosition(x, y);
        layer->bar->addChild(layer->shootBubble);
        return layer->shootBubble;
    }
};

TEST_F(Specials, TheRingOfRadiusTwoCoversTheHoneycombAroundOddAndEvenCentres) {
    layer->highestRow = 0;
    layer->lowestRow = 20;
    // The order is the centre's own row, then the rows upwards, then the rows downwards. Odd rows
    // sit half a cell to the right, so from (5, 5) the span in row 4 is columns 4..7, while from
    // (4, 5) the span in row 3 is 3..6.
    EXPECT_THAT(allAround(5, 5, 2), ElementsAreArray(joined({rowSpan(5, 3, 7), rowSpan(4, 4, 7), rowSpan(3, 4, 6),
                                                              rowSpan(6, 4, 7), rowSpan(7, 4, 6)})));
    EXPECT_THAT(allAround(4, 5, 2), ElementsAreArray(joined({rowSpan(4, 3, 7), rowSpan(3, 3, 6), rowSpan(2, 4, 6),
                                                              rowSpan(5, 3, 6), rowSpan(6, 4, 6)})));
    // In a corner the spans are cut at the walls and the top, which leaves 3 + 2 + 2 = 7 cells.
    EXPECT_THAT(allAround(0, 0, 2), ElementsAreArray(joined({rowSpan(0, 0, 2), rowSpan(1, 0, 1), rowSpan(2, 0, 1)})));
}

TEST_F(Specials, TheRingStaysInsideTheVisibleRows) {
    layer->highestRow = 4;
    layer->lowestRow = 6;
    // Compared with the full ring around (5, 5), rows 3 and 7 are missing because the window is
    // 4..6.
    EXPECT_THAT(allAround(5, 5, 2), ElementsAreArray(joined({rowSpan(5, 3, 7), rowSpan(4, 4, 7), rowSpan(6, 4, 7)})));
    // A centre above the window keeps only the rows that reach into it.
    EXPECT_THAT(allAround(3, 5, 2), ElementsAreArray(joined({rowSpan(4, 4, 7), rowSpan(5, 4, 6)})));
}

TEST_F(Specials, ABombBurstsEverythingWithinTwoStepsStonesOutright) {
    fillRows(0, 3, BUBBLE_COLOR_2);
    // The bubble from fillRows has to leave both the node tree and the board array before the
    // stone takes its cell.
    layer->board[1][1]->removeFromParent();
    layer->board[1][1] = nullptr;
    Bubble* stone = put(1, 1, BUBBLE_STONE_1);
    Watched watched(stone);
    int score = layer->getScore();

    RowCol centre(0, 0);
    EXPECT_TRUE(BubbleManager::bombBubble(&centre));
    // Poison must be off after a blast; PoisonedGroup shows that a burst in that state spreads
    // nothing.
    EXPECT_FALSE(layer->poisonEnabled);
    EXPECT_THAT(sorted(emptyCellsIn(0, 3)),
                ElementsAreArray(sorted(joined({rowSpan(0, 0, 2), rowSpan(1, 0, 1), rowSpan(2, 0, 1)}))));
    EXPECT_FALSE(layer->stoneList.contains(stone));
    // Seven cells are cleared, the stone's among them, for 70 points in total.
    EXPECT_EQ(layer->getScore(), score + 70);
    EXPECT_EQ(runtime.audio().countEffects("audio/bomb.ogg"), 1u);

    // The board cells are empty right after the call, but the stone's node is only checked once
    // its burst has had time to run.
    runtime.advance(0.15f);
    EXPECT_FALSE(watched.onBoard());
    EXPECT_EQ(burstSounds(), 0u);  // blasts burst quietly
}

TEST_F(Specials, ABlastOverEmptyCellsReportsNothing) {
    // Brings row 3 inside the visible rows, so the false results come from the empty cells and not
    // from the window.
    layer->lowestRow = 5;
    RowCol cell(3, 3);
    EXPECT_FALSE(BubbleManager::bombBubble(&cell));
    EXPECT_FALSE(BubbleManager::explodeSameRowBubble(&cell));
    EXPECT_FALSE(BubbleManager::explodeSameColBubble(&cell));
}

TEST_F(Specials, LightningClearsTheWholeRowOnly) {
    fillRows(2, 4, BUBBLE_COLOR_6);
    flyingShotAt(300, -200);
    RowCol cell(3, 7);
    EXPECT_TRUE(BubbleManager::explodeSameRowBubble(&cell));
    // Rows 2 and 4 are filled too, so a blast that reached a neighbouring row would add cells to
    // this list.
    EXPECT_THAT(emptyCellsIn(2, 4), ElementsAreArray(rowSpan(3, 0, 10)));
    EXPECT_EQ(runtime.audio().countEffects("audio/lightning.mp3"), 1u);
}

// A shot cell and the cells it clears, listed by row and then column to match emptyCellsIn.
struct FireCase {
    int row, col;
    Cells cleared;
};

// The band is one cell wide in rows of the shot's parity and two cells wide in the others. From
// (7, 4) it takes column 4 in rows 7, 5 and 3, and columns 4 and 5 in rows 6 and 4.
TEST_F(Specials, FireClearsTheBandAboveTheShotUpToTheTopVisibleRow) {
    fillRows(2, 8, BUBBLE_COLOR_1);
    // Row 2 is filled but now lies above the window, so it must survive; emptyCellsIn(2, 8) would
    // show any hole in it.
    layer->highestRow = 3;
    const FireCase cases[] = {
        {7, 4, {{3, 4}, {4, 4}, {4, 5}, {5, 4}, {6, 4}, {6, 5}, {7, 4}}},
        {6, 5, {{3, 4}, {3, 5}, {4, 5}, {5, 4}, {5, 5}, {6, 5}}},
        // The band never looks past the walls.
        {7, 10, {{3, 10}, {4, 10}, {5, 10}, {6, 10}, {7, 10}}},
        {6, 0, {{3, 0}, {4, 0}, {5, 0}, {6, 0}}},
    };
    for (const FireCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        RowCol cell(c.row, c.col);
        EXPECT_TRUE(BubbleManager::explodeSameColBubble(&cell));
        Cells cleared = emptyCellsIn(2, 8);
        EXPECT_EQ(cleared, c.cleared);
        // Fills the holes again so that the next case starts from full rows; otherwise its list
        // would include the cells cleared here.
        for (auto refill : cleared) put(refill.first, refill.second, BUBBLE_COLOR_1);
    }
}

// The three blasts share one signature, so a plain function pointer lets a single loop run them
// all.
struct BlastEffectCase {
    const char* name;
    bool (*blast)(RowCol*);
    fz::Vec2 position, anchor;
};

// The board is empty here, so the animation plays even when a blast bursts nothing. The bomb's
// sits on the cell, the lightning's at x 360 on the shot's height, and the fire's is anchored at
// its bottom edge so that it rises from the shot.
TEST_F(Specials, EachBlastPlaysItsAnimationOnceInTheBoardAndRemovesIt) {
    flyingShotAt(200, -300);
    RowCol cell(2, 2);
    const BlastEffectCase cases[] = {
        {"bomb", BubbleManager::bombBubble, BubbleManager::getPostionByRowCol(&cell), fz::Vec2(0.5f, 0.5f)},
        {"lightning", BubbleManager::explodeSameRowBubble, fz::Vec2(360, -300), fz::Vec2(0.5f, 0.5f)},
        {"fire", BubbleManager::explodeSameColBubble, fz::Vec2(200, -300), fz::Vec2(0.5f, 0.0f)},
    };
    for (const BlastEffectCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t children = layer->bar->getChildrenCount();
        c.blast(&cell);
        // Must hold before back() is read, since only then is the last child the new effect.
        ASSERT_EQ(layer->bar->getChildrenCount(), children + 1);
        fz::Node* effect = layer->bar->getChildren().back();
        EXPECT_EQ(effect->getPosition(), c.position);
        EXPECT_EQ(effect->getAnchorPoint(), c.anchor);
        runtime.advance(0.5f);
        EXPECT_EQ(layer->bar->getChildrenCount(), children);
    }
}

// The scan starts at the drawn column and moves on until it meets a column with a bubble, then
// returns a free cell beside that bubble. With draw 0 it passes columns 0..4, meets (3, 5) and
// returns (3, 4).
TEST_F(Specials, AFreeCellIsTheFirstEmptyNeighbourFromARandomColumnOn) {
    put(3, 5, BUBBLE_COLOR_1);
    put(3, 10, BUBBLE_COLOR_1);
    layer->highestRow = 0;
    struct {
        int random;
        std::pair<int, int> cell;
    } cases[] = {
        {0, {3, 4}},                      // columns 0..4 are empty, column 5 gives its left
        {randFor(0.99), {3, 9}},          // column 10 first
        {2147483647, {3, 9}},             // rounds up to 11, which means column 10
    };
    for (const auto& c : cases) {
        fz::Random::script({c.random});
        RowCol* cell = BubbleManager::getRandomLinkedRowCol();
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(std::make_pair(cell->row, cell->col), c.cell);
        // The caller owns the returned object and has to release it, as the next line does.
        EXPECT_EQ(cell->getReferenceCount(), 1u);
        cell->release();
    }
}

// With no bubble in any column there is nothing to attach to, and the result is null rather than
// some default cell.
TEST_F(Specials, AnEmptyBoardHasNoFreeCell) {
    fz::Random::script({0});
    EXPECT_EQ(BubbleManager::getRandomLinkedRowCol(), nullptr);
}

// Rows 0..2 full: every free cell is one of row 3, below its finder.
TEST_F(Specials, PoisonSendsThreeNewBubblesFlyingIntoFreeCells) {
    fillRows(0, 2, BUBBLE_COLOR_2);
    layer->highestRow = 0;
    RowCol from(1, 5);
    const fz::Vec2 origin = BubbleManager::getPostionByRowCol(&from);
    // Per new bubble: the start column, then its colour.
    fz::Random::script({0, randFor(0.0), randFor(0.5), randFor(3.5 / 7), 0, randFor(6.5 / 7)});
    BubbleManager::generateBubble(&from, BUBBLE_COLOR_2);

    // Draws of 0, 0.5 and 0 give start columns 0, 5 and 0. The third bubble lands in (3, 1)
    // because the first already holds (3, 0), so a cell is taken at once and not on landing.
    EXPECT_EQ(emptyCellsIn(3, 3), joined({rowSpan(3, 2, 4), rowSpan(3, 6, 10)}));
    const std::pair<int, BUBBLE_TYPE> made[] = {{0, BUBBLE_COLOR_1}, {5, BUBBLE_COLOR_4}, {1, BUBBLE_COLOR_7}};
    for (const auto& m : made) {
        Bubble* bubble = layer->board[3][m.first];
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->getBType(), m.second);
        EXPECT_EQ(bubble->getParent(), layer->bar);
        EXPECT_EQ(bubble->getRowCol()->row, 3);
        EXPECT_EQ(bubble->getRowCol()->col, m.first);
        // Each new bubble is already entered in its board cell while its node still waits, small,
        // at the poisoned cell.
        EXPECT_EQ(bubble->getPosition(), origin);
        EXPECT_FLOAT_EQ(bubble->getScale(), 0.2f);
    }
    EXPECT_EQ(layer->lowestRow, 3);

    // Just over a second completes the flight, after which node position and board cell agree.
    runtime.advance(1.05f);
    Bubble* landed = layer->board[3][5];
    EXPECT_EQ(landed->getPosition(), BubbleManager::getPostionByRowCol(landed->getRowCol()));
    EXPECT_FLOAT_EQ(landed->getScale(), 1.0f);
}

// Row 0 full; a group of colour 3 below it whose middle bubble is poisoned.
class PoisonedGroup : public Specials {
protected:
    // Row 0 holds 11 bubbles and the group of three bursts, so 11 remain without poison. With it,
    // three new bubbles bring the count to 14.
    std::size_t bubblesAfterBurstWithPoison(bool poisonOn) {
        fillRows(0, 0, BUBBLE_COLOR_2);
        put(1, 0, BUBBLE_COLOR_3);
        put(1, 1, BUBBLE_COLOR_3, false, true);
        put(1, 2, BUBBLE_COLOR_3);
        layer->poisonEnabled = poisonOn;
        RowColList group = BubbleManager::getLinkedSameTypeBubble(layer->board[1][0]->getRowCol(), BUBBLE_COLOR_3);
        BubbleManager::explodeBubbleList(group, BUBBLE_COLOR_3);
        runtime.advance(0.1f);
        return occupiedCells().size();
    }
};

TEST_F(PoisonedGroup, BurstFromAPlainShotItSpreadsThreeBubbles) { EXPECT_EQ(bubblesAfterBurstWithPoison(true), 14u); }

TEST_F(PoisonedGroup, BurstWhilePoisonIsOffItSpreadsNothing) { EXPECT_EQ(bubblesAfterBurstWithPoison(false), 11u); }

// Of 12 bubbles the poisoned one and four of row 0 burst, which leaves 7; three spread bubbles
// would make it 10.
TEST_F(Specials, APoisonedBubbleCaughtInABlastSpreadsNothing) {
    fillRows(0, 0, BUBBLE_COLOR_2);
    put(1, 5, BUBBLE_COLOR_3, false, true);
    RowCol centre(1, 5);
    BubbleManager::bombBubble(&centre);
    runtime.advance(0.2f);
    EXPECT_EQ(occupiedCells().size(), 11u - 4u);  // row 0 columns 4..7 were in reach
}

TEST_F(Specials, WithNoShotLeftTheResultFollowsOneSecondAfterTheFalls) {
    layer->shotCount = 0;
    BubbleManager::shootAllBulletList();
    EXPECT_EQ(layer->bulletCount, 0);
    // The two steps stop at 0.95 and 1.05 seconds, on either side of the one-second delay.
    runtime.advance(0.95f);
    EXPECT_EQ(layer->state, GAME_AIMING);
    runtime.advance(0.1f);
    EXPECT_EQ(layer->state, GAME_PASSED);
}

// One action per leftover shot would never end for a level that leaves
// billions: a bounded number fly, the rest score at once, the sum unchanged.
TEST_F(Specials, ManyLeftoverShotsFlyABoundedNumberAndScoreTheRestAtOnce) {
    // Each shot is worth 30: of 60 shots 50 fly and 10 score at once, 1800 together. The second
    // case would go far beyond an int, so its score must stop at the largest value.
    const std::pair<int, int> cases[] = {{60, 60 * 30}, {2147483647, 2147483647}};
    for (const auto& [shots, score] : cases) {
        SCOPED_TRACE(shots);
        layer->setScore(0);
        layer->shotCount = shots;
        BubbleManager::shootAllBulletList();
        EXPECT_EQ(layer->bulletCount, 50);
        // Fifty starts 0.2 seconds apart take about ten seconds, and the extra two let the last
        // bullet land.
        runtime.advance(50 * 0.2f + 2.0f);
        EXPECT_EQ(layer->bulletCount, 0);
        EXPECT_EQ(layer->getScore(), score);
        runtime.advance(1.0f);
        EXPECT_EQ(layer->state, GAME_PASSED);
        // Resets the state, as the next round's check would otherwise pass on this round's result.
        layer->state = GAME_AIMING;
    }
}

TEST_F(Specials, LeftoverShotsFlyAsBulletsAFifthOfASecondApart) {
    layer->shotCount = 5;
    layer->shotLabel->setString("5");
    // Per bullet: its colour, its side, its distance.
    fz::Random::script({0, randFor(0.75), randFor(0.5), 0, randFor(0.25), randFor(0.0), 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const int score = layer->getScore();
    const fz::Vec2 mouth = layer->bar->convertToNodeSpace(fz::Vec2(360, 1280 * 0.5f - 427));
    BubbleManager::shootAllBulletList();
    EXPECT_EQ(layer->bulletCount, 5);

    std::vector<std::string> labels;
    // One frame releases the first bullet, which is then the last child of the bar. It also shifts
    // the label readings slightly past each 0.2-second mark, so none falls exactly on a launch.
    runtime.step();
    Watched first(static_cast<Bubble*>(layer->bar->getChildren().back()));
    EXPECT_EQ(first.bubble->getPosition(), mouth);
    for (int i = 0; i < 5; ++i) {
        labels.push_back(layer->shotLabel->getString());
        runtime.advance(0.2f);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"4", "3", "2", "1", "0"}));

    runtime.advance(1.25f);  // the last bullet lands 0.8 + 1.35 s after the call
    EXPECT_EQ(layer->bulletCount, 0);
    EXPECT_FALSE(first.onBoard());
    // The first bullet drew side 0.75 and distance 0.5, which takes it 183 to the left of the
    // mouth at the same height.
    EXPECT_EQ(first.bubble->getPosition(), fz::Vec2(mouth.x - 183, mouth.y));
    EXPECT_EQ(layer->getScore(), score + 150);
    EXPECT_EQ(runtime.audio().countEffects("audio/shoot.ogg"), 5u);
    EXPECT_EQ(burstSounds(), 5u);
    // About 2.25 seconds have passed and the last bullet landed at 2.15, so the result is still
    // due one second after that landing.
    EXPECT_EQ(layer->state, GAME_AIMING);
    runtime.advance(1.0f);
    EXPECT_EQ(layer->state, GAME_PASSED);
}

}  // namespace
