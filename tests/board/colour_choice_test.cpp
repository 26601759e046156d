/*
 * Checks which colours may be offered for the next bubble and how one of them is drawn. The tests
 * put bubbles on a board, set the range of visible rows on the layer and then ask BubbleManager,
 * which reads both from that shared layer. Candidates come back as an ordered set without
 * duplicates, and the draw turns one scripted random number into a position in such a set.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "board/bubble_manager.h"
#include "board_scene.h"
#include "fz/random.h"

namespace {

using boardtest::BoardScene;
using boardtest::randFor;
using Colours = std::set<BUBBLE_TYPE>;

class ColourChoice : public BoardScene {
protected:
    ColourChoice() : BoardScene(false) {}
    // Both ends belong to the window. The highest row on screen has the smaller number, so
    // normally highest <= lowest.
    void window(int highest, int lowest) {
        layer->highestRow = highest;
        layer->lowestRow = lowest;
    }
};

TEST_F(ColourChoice, OffersTheVisibleColoursOnlyOnce) {
    put(0, 0, BUBBLE_COLOR_5);
    put(0, 1, BUBBLE_COLOR_2);
    put(1, 4, BUBBLE_COLOR_5);
    put(1, 5, BUBBLE_STONE_1);
    put(1, 6, BUBBLE_COLOR_6, true);  // a candy rides on a colour bubble, which counts
    window(0, 1);
    EXPECT_EQ(BubbleManager::getCandidateBubbleType(), (Colours{BUBBLE_COLOR_2, BUBBLE_COLOR_5, BUBBLE_COLOR_6}));
}

TEST_F(ColourChoice, FallsBackToTheRowsAboveOnlyWhenTheWindowHasNoColour) {
    put(0, 3, BUBBLE_COLOR_6);
    put(1, 3, BUBBLE_COLOR_1);
    int col = 0;
    // Fills row 2 with kinds that are not colours, so the window over rows 2 and 3 has nothing to
    // offer until a colour is put into row 3. From then on rows 0 and 1 no longer count.
    for (BUBBLE_TYPE kind : {BUBBLE_STONE_1, BUBBLE_BOMB, BUBBLE_CANDY, BUBBLE_LEAF, BUBBLE_TRANSPARENT})
        put(2, col++, kind);
    window(2, 3);
    EXPECT_EQ(BubbleManager::getCandidateBubbleType(), (Colours{BUBBLE_COLOR_1, BUBBLE_COLOR_6}));

    put(3, 7, BUBBLE_COLOR_4);
    EXPECT_EQ(BubbleManager::getCandidateBubbleType(), (Colours{BUBBLE_COLOR_4}));

    // A window turned upside down sees nothing of its own.
    window(3, 2);
    EXPECT_EQ(BubbleManager::getCandidateBubbleType(), (Colours{BUBBLE_COLOR_1, BUBBLE_COLOR_6}));
}

TEST_F(ColourChoice, ALeafTurnedIntoAColourCountsAsThatColour) {
    Bubble* leaf = put(0, 0, BUBBLE_LEAF);
    window(0, 0);
    EXPECT_TRUE(BubbleManager::getCandidateBubbleType().empty());
    leaf->changeTo(BUBBLE_COLOR_3);
    EXPECT_EQ(BubbleManager::getCandidateBubbleType(), (Colours{BUBBLE_COLOR_3}));
}

TEST_F(ColourChoice, ABoardWithoutColoursOffersNothing) {
    put(0, 0, BUBBLE_STONE_2);
    // Row 0 lies above the window and row 4 on its last row, so neither the window nor the
    // fallback finds a colour, and the result is an empty set.
    put(4, 0, BUBBLE_FIRE);
    window(2, 4);
    EXPECT_TRUE(BubbleManager::getCandidateBubbleType().empty());
}

TEST_F(ColourChoice, TheDrawCountsFromTheSmallestAndFoldsTheTopOfTheRangeBack) {
    struct Case {
        Colours colours;
        int random;
        BUBBLE_TYPE drawn;
    };
    const Colours two{BUBBLE_COLOR_2, BUBBLE_COLOR_5};
    const Colours three{BUBBLE_COLOR_1, BUBBLE_COLOR_4, BUBBLE_COLOR_6};
    // The index is the fraction times the size of the set, truncated. With two colours 0.49 gives
    // 0.98 and so index 0, while 0.5 gives 1. With three, 0.34 gives 1.02 and 0.67 gives 2.01, so
    // indexes 1 and 2.
    const Case cases[] = {
        {two, randFor(0.49), BUBBLE_COLOR_2},   {two, randFor(0.5), BUBBLE_COLOR_5},
        {three, 0, BUBBLE_COLOR_1},             {three, randFor(0.34), BUBBLE_COLOR_4},
        {three, randFor(0.67), BUBBLE_COLOR_6},
        {three, 2147483647, BUBBLE_COLOR_1},  // k rounds up to 3, and 3 mod 3 is 0
        {Colours{BUBBLE_COLOR_7}, 2147483647, BUBBLE_COLOR_7},
    };
    for (const Case& c : cases) {
        // The cases are const, so the draw gets a copy of its own.
        Colours colours = c.colours;
        fz::Random::script({c.random});
        EXPECT_EQ(BubbleManager::getRandomBubbleType(colours), c.drawn) << c.random;
        EXPECT_EQ(fz::Random::scriptedLeft(), 0u);
    }
}

}  // namespace
