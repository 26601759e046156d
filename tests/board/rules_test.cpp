// Neighbourhood, group search, what a burst does to stones and leaves beside
// it, linking to the ceiling and falling.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "board/board_scene.h"

namespace {

using boardtest::BoardScene;
using boardtest::Cells;
using boardtest::cellsOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct AroundCase {
    int row, col;
    Cells expected;
};

TEST(GetAround, ListsGridNeighboursLeftRightThenDiagonalsInScreenOrder) {
    // The order is left, right, up-left, down-right, up-right, down-left, with cells off the grid
    // left out. Odd rows are shifted right, so (5,5) has (4,5) and (4,6) above it, while (4,5) has
    // (3,4) and (3,5). A start off the grid has no neighbours at all, even where a valid cell lies
    // next to it, as (99,0) does to (100,0).
    const AroundCase cases[] = {
        {0, 0, {{0, 1}, {1, 0}}},
        {1, 10, {{1, 9}, {0, 10}, {2, 10}}},
        {5, 5, {{5, 4}, {5, 6}, {4, 5}, {6, 6}, {4, 6}, {6, 5}}},
        {4, 5, {{4, 4}, {4, 6}, {3, 4}, {5, 5}, {3, 5}, {5, 4}}},
        {99, 0, {{99, 1}, {98, 0}, {98, 1}}},
        {100, 0, {}},
        {0, -1, {}},
    };
    for (const AroundCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        RowCol cell(c.row, c.col);
        EXPECT_EQ(cellsOf(BubbleManager::getAround(&cell)), c.expected);
    }
}

TEST(GetAround, TheListIsTheOnlyOwnerOfTheCellsItMakes) {
    long before = fz::Ref::liveObjectCount();
    {
        RowCol cell(5, 5);
        RowColList around = BubbleManager::getAround(&cell);
        // With one reference per cell, held by the list, the cells die with it at the end of the
        // block. A reference left over would show in the live count.
        EXPECT_EQ(around[0]->getReferenceCount(), 1u);
    }
    EXPECT_EQ(fz::Ref::liveObjectCount(), before);
}

// A group of colour 5 around a shot at (1, 4), with every kind of border:
//   row 0:  rubber(0,2) 5(0,3) 5(0,4) 5(0,5) leaf(0,6)
//   row 1:  stone3(1,3) shot 5(1,4) stone1(1,5)
// The stage-1 stone touches the shot and (0,5); the stage-3 stone touches
// the shot, (0,3) and (0,4).
class GroupBurst : public BoardScene {
protected:
    GroupBurst() {
        put(0, 2, BUBBLE_RUBBER);
        put(0, 3, BUBBLE_COLOR_5);
        put(0, 4, BUBBLE_COLOR_5);
        put(0, 5, BUBBLE_COLOR_5);
        leaf = put(0, 6, BUBBLE_LEAF);
        stage3 = put(1, 3, BUBBLE_STONE_3);
        stage1 = put(1, 5, BUBBLE_STONE_1);
        shot = put(1, 4, BUBBLE_COLOR_5);
    }
    // These are plain pointers that own nothing. Once a bubble has burst, a test may compare its
    // address but must not look inside it, unless a Watched was made first.
    Bubble* leaf;
    Bubble* stage3;
    Bubble* stage1;
    Bubble* shot;
};

TEST_F(GroupBurst, FindsTheShotThenNearerThenFartherAndEachBorderOnce) {
    RowColList group = BubbleManager::getLinkedSameTypeBubble(shot->getRowCol(), BUBBLE_COLOR_5);
    // The search spreads outwards from the shot in the order of getAround. It meets (0,4) and then
    // (0,5) beside the shot, and (0,3) only through (0,4). Bursts follow this order, so it decides
    // what pops first.
    EXPECT_THAT(cellsOf(group), ElementsAre(std::make_pair(1, 4), std::make_pair(0, 4), std::make_pair(0, 5),
                                            std::make_pair(0, 3)));
    EXPECT_THAT(cellsOf(layer->stone1List), ElementsAre(std::make_pair(1, 5)));
    EXPECT_THAT(cellsOf(layer->stone2List), IsEmpty());
    // This stone touches three cells of the group but is listed once; listed more often, it would
    // be treated more than once by a single burst.
    EXPECT_THAT(cellsOf(layer->stone3List), ElementsAre(std::make_pair(1, 3)));
    EXPECT_THAT(cellsOf(layer->leafList), ElementsAre(std::make_pair(0, 6)));
}

// The shot has colour 5 but the search asks for colour 2. The start is returned without a check of
// its own type, and the search does not spread from it, so the stones beside it are not collected.
TEST_F(GroupBurst, AStartOfAnotherTypeIsItsOwnGroupWithNoBorders) {
    RowColList group = BubbleManager::getLinkedSameTypeBubble(shot->getRowCol(), BUBBLE_COLOR_2);
    EXPECT_THAT(cellsOf(group), ElementsAre(std::make_pair(1, 4)));
    EXPECT_TRUE(layer->stone1List.empty());
    EXPECT_TRUE(layer->stone3List.empty());
    EXPECT_TRUE(layer->leafList.empty());
}

TEST_F(BoardScene, AStartOffTheGridIsAGroupOfItsOwn) {
    // Column 11 is past the last column, so the board has no entry for this cell; it still comes
    // back as the only member.
    RowCol outside(0, 11);
    EXPECT_THAT(cellsOf(BubbleManager::getLinkedSameTypeBubble(&outside, BUBBLE_COLOR_1)),
                ElementsAre(std::make_pair(0, 11)));
}

TEST_F(GroupBurst, ANewSearchForgetsTheBordersOfThePreviousOne) {
    BubbleManager::getLinkedSameTypeBubble(shot->getRowCol(), BUBBLE_COLOR_5);
    // The rubber at (0,2) has no stone or leaf beside it, so this search adds no border. The lists
    // can only be empty because it cleared them first, and they must therefore be used before the
    // next search.
    BubbleManager::getLinkedSameTypeBubble(layer->board[0][2]->getRowCol(), BUBBLE_RUBBER);
    EXPECT_TRUE(layer->stone1List.empty());
    EXPECT_TRUE(layer->leafList.empty());
}

TEST_F(GroupBurst, BurstsInOrderTwoHundredthsApartAndMovesEachBorderOneStage) {
    // All three are watched before the burst, since they are looked at again after they have left
    // the board. (0,3) is the last cell the search finds and so the last to pop.
    Watched first(shot), last(layer->board[0][3]), stone(stage3);
    int score = layer->getScore();
    RowColList group = BubbleManager::getLinkedSameTypeBubble(shot->getRowCol(), BUBBLE_COLOR_5);
    EXPECT_TRUE(BubbleManager::explodeBubbleList(group, BUBBLE_COLOR_5));

    // Cells are free at once; each burst scores at the call.
    for (auto cell : cellsOf(group)) EXPECT_EQ(layer->board[cell.first][cell.second], nullptr);
    // Four bubbles of the group and the stage-3 stone score 10 each; the stone that only changes
    // its stage scores nothing.
    EXPECT_EQ(layer->getScore(), score + 50);
    // The stone touches two bursting cells, (1,4) and (0,5), yet moves a single stage, because the
    // borders are handled once per burst and not once per neighbour.
    EXPECT_EQ(typeAt(1, 5), BUBBLE_STONE_2);
    EXPECT_EQ(typeAt(1, 3), BUBBLE_NONE);
    EXPECT_FALSE(layer->stoneList.contains(stage3));
    EXPECT_TRUE(layer->stoneList.contains(stage1));
    EXPECT_EQ(typeAt(0, 2), BUBBLE_RUBBER);

    runtime.advance(0.03f, 0.005f);
    EXPECT_FALSE(first.onBoard());
    EXPECT_TRUE(last.onBoard());
    runtime.advance(0.06f, 0.005f);
    EXPECT_FALSE(last.onBoard());
    EXPECT_EQ(burstSounds(), 4u);
    // The stage-3 stone goes 0.2 s after the call, without a sound.
    EXPECT_TRUE(stone.onBoard());
    // This brings the clock to 0.21 s, just past the stone's delay of 0.2 s.
    runtime.advance(0.12f, 0.005f);
    EXPECT_FALSE(stone.onBoard());
    EXPECT_EQ(burstSounds(), 4u);
}

TEST_F(GroupBurst, ALeafTakesTheGroupColourAndJoinsTheNextGroupOfIt) {
    BubbleManager::explodeBubbleList(BubbleManager::getLinkedSameTypeBubble(shot->getRowCol(), BUBBLE_COLOR_5),
                                     BUBBLE_COLOR_5);
    // The leaf is changed in place and remains the same object, so pointers to it stay valid.
    ASSERT_EQ(layer->board[0][6], leaf);
    EXPECT_EQ(leaf->getBType(), BUBBLE_COLOR_5);
    EXPECT_TRUE(leaf->isColor);
    EXPECT_EQ(leaf->getTexture()->getKey(), "bubble/bb_5.png");

    Bubble* next = put(0, 7, BUBBLE_COLOR_5);
    put(1, 7, BUBBLE_COLOR_5);
    RowColList group = BubbleManager::getLinkedSameTypeBubble(next->getRowCol(), BUBBLE_COLOR_5);
    // From (0,7) the left neighbour, the former leaf, comes before the one at the lower right,
    // (1,7). The old group has burst, so nothing further is reached through the leaf.
    EXPECT_THAT(cellsOf(group), ElementsAre(std::make_pair(0, 7), std::make_pair(0, 6), std::make_pair(1, 7)));
}

TEST_F(GroupBurst, AStoneNeedsThreeBurstsBesideItToGo) {
    const BUBBLE_TYPE stages[] = {BUBBLE_STONE_2, BUBBLE_STONE_3, BUBBLE_NONE};
    for (BUBBLE_TYPE expected : stages) {
        // A fresh pair of colour 5 beside the stage-1 stone each time.
        put(2, 5, BUBBLE_COLOR_5);
        put(2, 6, BUBBLE_COLOR_5);
        BubbleManager::explodeBubbleList(
            BubbleManager::getLinkedSameTypeBubble(layer->board[2][5]->getRowCol(), BUBBLE_COLOR_5), BUBBLE_COLOR_5);
        EXPECT_EQ(typeAt(1, 5), expected);
    }
    EXPECT_FALSE(layer->stoneList.contains(stage1));
}

TEST_F(GroupBurst, AListOfEmptyCellsBurstsNothing) {
    RowCol empty(5, 5);
    RowColList cells;
    cells.pushBack(&empty);
    EXPECT_FALSE(BubbleManager::explodeBubbleList(cells, BUBBLE_COLOR_5));
    // The cell lives on the stack, so the list gives up its reference while the cell still exists.
    cells.clear();
}

TEST_F(BoardScene, SameTypeSearchLooksOnlyAtVisibleRowsBottomFirst) {
    put(1, 0, BUBBLE_COLOR_4);  // scrolled out of view
    put(1, 3, BUBBLE_LEAF);     // out of view, but next to a visible match
    put(2, 3, BUBBLE_COLOR_4);
    put(2, 4, BUBBLE_STONE_1);
    put(5, 6, BUBBLE_COLOR_4);
    put(5, 7, BUBBLE_COLOR_4);
    // Rows above 2 are now out of view. That leaves out the match at (1,0), but a border is taken
    // from the neighbours of a match wherever it lies, so the leaf at (1,3) is still collected.
    layer->highestRow = 2;
    RowColList found = BubbleManager::getSameTypeBubble(nullptr, BUBBLE_COLOR_4);
    EXPECT_THAT(cellsOf(found), ElementsAre(std::make_pair(5, 6), std::make_pair(5, 7), std::make_pair(2, 3)));
    // The list holds the bubble's own cell and not a copy, so a change to that cell would move the
    // bubble's record as well.
    EXPECT_EQ(found[0], layer->board[5][6]->getRowCol());
    EXPECT_THAT(cellsOf(layer->stone1List), ElementsAre(std::make_pair(2, 4)));
    EXPECT_THAT(cellsOf(layer->leafList), ElementsAre(std::make_pair(1, 3)));
    EXPECT_TRUE(BubbleManager::getSameTypeBubble(nullptr, BUBBLE_COLOR_1).empty());
}

TEST_F(BoardScene, BubblesHangFromRowZeroOrFromAStoneAndTheRestFall) {
    put(0, 0, BUBBLE_COLOR_1);
    put(1, 0, BUBBLE_COLOR_2);  // hangs from (0, 0)
    Bubble* stone = put(4, 5, BUBBLE_STONE_3);
    put(5, 5, BUBBLE_COLOR_1);  // hangs only from the stone
    put(7, 8, BUBBLE_COLOR_3);  // hangs from nothing
    BubbleManager::signLinkedBubble();
    // A mark of true means that nothing holds the cell, so false is the good answer for a bubble.
    // Empty cells keep true as well, so a mark alone does not tell that a bubble is there.
    EXPECT_FALSE(layer->tempBoard[1][0]);
    EXPECT_FALSE(layer->tempBoard[5][5]);
    EXPECT_TRUE(layer->tempBoard[7][8]);
    EXPECT_TRUE(layer->tempBoard[6][5]);  // empty cells stay unmarked

    BubbleManager::fallUnlinkedBubbleList();
    EXPECT_EQ(layer->fallingCount, 1);
    EXPECT_EQ(layer->board[7][8], nullptr);
    EXPECT_NE(layer->board[5][5], nullptr);

    RowColList stoneOnly;
    stoneOnly.pushBack(stone->getRowCol());
    // The type passed is that of the burst and need not match the bubbles in the list: a stone
    // goes even though colour 1 is named.
    EXPECT_TRUE(BubbleManager::explodeBubbleList(stoneOnly, BUBBLE_COLOR_1));
    EXPECT_TRUE(layer->stoneList.empty());
    // The marks were made while the stone was still there, so they have to be worked out again
    // before the fall; with the old ones (5,5) would stay up.
    BubbleManager::signLinkedBubble();
    BubbleManager::fallUnlinkedBubbleList();
    // The first fall is still running: the count holds both.
    EXPECT_EQ(layer->fallingCount, 2);
    EXPECT_EQ(layer->board[5][5], nullptr);
    EXPECT_NE(layer->board[1][0], nullptr);
    runtime.advance(2.0f);
    EXPECT_EQ(layer->fallingCount, 0);
}

// The end of a won level, when nothing is left to fall: the waiting bubble
// goes, the cannon straightens and the bonus bullets start at once.
class WonLevelEnd : public BoardScene {
protected:
    // Three shots are left over, which is the number of bullets expected later. The cannon is
    // turned away from 0 so that its straightening can be seen, and the waiting bubble is watched
    // because the layer will let go of it.
    WonLevelEnd() {
        layer->state = GAME_PASSED;
        layer->shotCount = 3;
        layer->waitBubble = Bubble::create(BUBBLE_COLOR_1);
        layer->addChild(layer->waitBubble);
        layer->cannon->setRotation(35);
        waiting = std::make_unique<Watched>(layer->waitBubble);
    }
    // The state that must hold once the last fall has ended: no bubble falling, no waiting bubble
    // either in the pointer or on the screen, the cannon at 0, and one bullet for each of the 3
    // shots left.
    void expectBulletsStarted() {
        EXPECT_EQ(layer->fallingCount, 0);
        EXPECT_EQ(layer->waitBubble, nullptr);
        EXPECT_FALSE(waiting->onBoard());
        EXPECT_FLOAT_EQ(layer->cannon->getRotation(), 0);
        EXPECT_EQ(layer->bulletCount, 3);
    }
    std::unique_ptr<Watched> waiting;
};

TEST_F(WonLevelEnd, AnEmptyBoardFinishesAtOnceWhenNothingUnlinkedFalls) {
    BubbleManager::signLinkedBubble();
    // With nothing to drop, no landing will come to start the bullets, so the call has to do it
    // itself. No time passes before the check.
    BubbleManager::fallUnlinkedBubbleList();
    expectBulletsStarted();
}

TEST_F(WonLevelEnd, AnEmptyBoardFinishesAtOnceWhenEverythingFalls) {
    BubbleManager::fallAllBubbleList();
    expectBulletsStarted();
}

// A winning shot soon after a drop: the bullets wait for that drop too.
TEST_F(WonLevelEnd, AFallStillRunningFromAnEarlierShotHoldsTheBulletsBack) {
    // While the player is still aiming, the first drop must not count as the end of the level. The
    // state changes to passed only once that bubble is in the air.
    layer->state = GAME_AIMING;
    put(0, 0, BUBBLE_COLOR_1);
    put(3, 3, BUBBLE_COLOR_2);  // hangs from nothing
    BubbleManager::signLinkedBubble();
    BubbleManager::fallUnlinkedBubbleList();
    ASSERT_EQ(layer->fallingCount, 1);

    layer->state = GAME_PASSED;
    BubbleManager::signLinkedBubble();
    // Nothing new comes loose here, but the earlier bubble is still falling, so this call must not
    // start the bullets. fallAllBubbleList then adds the bubble at (0,0), which makes two.
    BubbleManager::fallUnlinkedBubbleList();
    BubbleManager::fallAllBubbleList();
    EXPECT_EQ(layer->fallingCount, 2);
    EXPECT_EQ(layer->bulletCount, 0);
    EXPECT_NE(layer->waitBubble, nullptr);
    runtime.advance(2.0f);
    expectBulletsStarted();
}

TEST_F(WonLevelEnd, TheLastFallHandsOverToTheBullets) {
    put(0, 0, BUBBLE_COLOR_1);
    Bubble* stone = put(2, 4, BUBBLE_STONE_1);
    // This takes down linked bubbles as well: the one in row 0 and the stone that would otherwise
    // hang by itself.
    BubbleManager::fallAllBubbleList();
    EXPECT_EQ(layer->fallingCount, 2);
    EXPECT_TRUE(occupiedCells().empty());
    // A fallen stone holds nothing up any more.
    EXPECT_FALSE(layer->stoneList.contains(stone));
    EXPECT_NE(layer->waitBubble, nullptr);
    EXPECT_EQ(layer->bulletCount, 0);
    // Two seconds are enough for both to land. The landing that brings the count to 0 starts the
    // bullets, with no further call from the test.
    runtime.advance(2.0f);
    expectBulletsStarted();
}

TEST_F(BoardScene, FallingAllAddsToFallsStillRunning) {
    put(0, 0, BUBBLE_COLOR_1);
    put(3, 3, BUBBLE_COLOR_1);
    BubbleManager::signLinkedBubble();
    BubbleManager::fallUnlinkedBubbleList();
    EXPECT_EQ(layer->fallingCount, 1);
    // Only (0,0) is left on the board, so the count becomes 1 + 1. Setting it to the number of new
    // falls would bring it to 0 while a bubble was still in the air.
    BubbleManager::fallAllBubbleList();
    EXPECT_EQ(layer->fallingCount, 2);
    runtime.advance(2.0f);
    EXPECT_EQ(layer->fallingCount, 0);
    EXPECT_EQ(layer->bulletCount, 0);  // not a won level: no bullets
}

}  // namespace
