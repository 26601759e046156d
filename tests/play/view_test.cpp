// What the player sees of a tall board after each shot: the board settles
// so that its lowest row is at its place (or the board rests at the top),
// and every candy left is either on screen or counted by the marker at the
// top edge.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "play/hidden_candy_marker.h"
#include "shot_scene.h"

namespace {

using shot_test::BoardText;
using shot_test::centreOf;
using shot_test::ShotScene;

// On the 1280 high screen of the fixture: bar rests at 1190, the lowest row
// belongs at 518 and the board scrolls up once it is below 457.
constexpr float kRestY = 1190.0f;
constexpr float kLowestRowPlace = 518.0f;
constexpr float kGrowthLimit = 457.0f;
// A candy whose centre is above this is out of sight under the header.
constexpr float kHiddenAbove = kRestY - 15.25f;
// Long enough for any scroll and any fall of these boards to end.
constexpr float kSettleSeconds = 4.0f;

struct Shot {
    BUBBLE_TYPE type;
    int row, col;
    // The bubble it was aimed at; {-1, -1} for none.
    int hitRow = -1, hitCol = -1;
};

struct Case {
    const char* name;
    BoardText board;
    std::vector<Shot> shots;
};

// Rows 0..3 full, with candies at the top, and one bubble wide tail below
// them down to `bottom` in column 5. Each pair of colour 2 in the tail is
// where a shot beside it cuts the tail: everything below the pair falls.
BoardText hangingTail(int bottom, std::vector<int> pairTops, std::vector<int> tailCandies) {
    BoardText board;
    for (int row = 0; row <= 3; ++row)
        for (int col = 0; col < 11; ++col) board.put(row, col, BUBBLE_COLOR_4, row == 0 && (col == 1 || col == 9));
    board.put(1, 5, BUBBLE_COLOR_4, true);
    for (int row = 4; row <= bottom; ++row) board.put(row, 5, BUBBLE_COLOR_3);
    for (int top : pairTops) board.put(top, 5, BUBBLE_COLOR_2).put(top + 1, 5, BUBBLE_COLOR_2);
    for (int row : tailCandies) board.put(row, 5, BUBBLE_COLOR_3, true);
    return board;
}

// The cut beside the pair at `top`: a colour 2 shot into the cell left of it.
Shot cutAt(int top) { return {BUBBLE_COLOR_2, top, 4, top, 5}; }

// A full board of `rows` rows in stripes of four colours, candies in the top
// row and halfway down.
BoardText fullBoard(int rows) {
    BoardText board;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < 11; ++col) {
            auto colour = static_cast<BUBBLE_TYPE>(BUBBLE_COLOR_3 + (row / 2) % 4);
            bool candy = (row == 0 && col % 4 == 1) || (row == rows / 2 && col == 5);
            board.put(row, col, colour, candy);
        }
    return board;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> cases() {
    return {
        // Cuts of 3, 5, 6 and 6 rows: each leaves the lowest row inside the
        // old comfort band, where the board used to stay up.
        {"tail cut bit by bit", hangingTail(25, {23, 18, 12, 6}, {9, 15}),
         {cutAt(23), cutAt(18), cutAt(12), cutAt(6)}},
        // One cut of 16 rows and a short board at the end.
        {"tail cut at once", hangingTail(22, {5}, {20}), {cutAt(5)}},
        // The board grows down: two bubbles that match nothing below the
        // tail, then a cut.
        {"tail grown, then cut", hangingTail(14, {8}, {}),
         {{BUBBLE_COLOR_6, 15, 5, 14, 5}, {BUBBLE_COLOR_7, 16, 5, 15, 5}, {BUBBLE_COLOR_5, 17, 5, 16, 5},
          cutAt(8)}},
        // A full tall board: shots that stick below it scroll it up as ever.
        {"full board grown", fullBoard(20),
         {{BUBBLE_COLOR_1, 20, 3, 19, 3}, {BUBBLE_COLOR_1, 21, 3, 20, 3}, {BUBBLE_COLOR_2, 22, 3, 21, 3}}},
    };
}

class TallBoardView : public ShotScene {
protected:
    float screenY(const fz::Vec2& inBar) const { return layer->bar->convertToWorldSpace(inBar).y; }

    void expectGoalInView(const std::string& where) {
        SCOPED_TRACE(where);
        ASSERT_FALSE(layer->isBarMoving);
        float lowest = screenY(centreOf(layer->lowestRow, 0));
        float barY = layer->bar->getPositionY();
        EXPECT_GE(barY, kRestY - 0.01f);
        // Lifted, the board keeps its lowest row at its place, never higher.
        if (barY > kRestY + 0.01f) EXPECT_LE(lowest, kLowestRowPlace + 0.5f) << "bar at " << barY;
        EXPECT_GE(lowest, kGrowthLimit - 0.5f);

        int hidden = 0;
        for (int row = 0; row < BOARD_ROWS; ++row)
            for (int col = 0; col < BOARD_COLS; ++col) {
                Bubble* bubble = layer->board[row][col];
                if (!bubble || !bubble->candy) continue;
                float y = screenY(bubble->getPosition());
                if (y > kHiddenAbove)
                    ++hidden;
                else
                    EXPECT_GE(y, kGrowthLimit - 0.5f) << "candy at " << row << "," << col;
            }
        ASSERT_NE(layer->hiddenCandyMarker, nullptr);
        EXPECT_EQ(layer->hiddenCandyMarker->shownCount(), hidden);
        EXPECT_EQ(layer->hiddenCandyMarker->isVisible(), hidden > 0);
    }
};

class TallBoardShots : public TallBoardView, public ::testing::WithParamInterface<Case> {};

TEST_P(TallBoardShots, AfterEveryShotEachCandyLeftIsOnScreenOrCounted) {
    const Case& c = GetParam();
    open(60, c.board, kSettleSeconds);
    ASSERT_EQ(layer->state, GAME_AIMING);
    expectGoalInView("opening");
    for (std::size_t k = 0; k < c.shots.size(); ++k) {
        const Shot& shot = c.shots[k];
        settle(shot.type, shot.row, shot.col, {shot.hitRow, shot.hitCol});
        ASSERT_EQ(layer->state, GAME_AIMING) << "shot " << k;
        runtime.advance(kSettleSeconds);
        expectGoalInView("after shot " + std::to_string(k + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, TallBoardShots, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// The opening of a tall board already hides its top row's candies, and a
// cut brings the board down so far that they show again.
TEST_F(TallBoardView, TheMarkerCountsTheCandiesAboveAndGoesWhenTheyShow) {
    open(60, hangingTail(22, {5}, {}), kSettleSeconds);
    EXPECT_EQ(layer->hiddenCandyMarker->shownCount(), 3);
    settle(BUBBLE_COLOR_2, 5, 4, {5, 5});
    runtime.advance(kSettleSeconds);
    EXPECT_FLOAT_EQ(layer->bar->getPositionY(), kRestY);
    EXPECT_EQ(layer->hiddenCandyMarker->shownCount(), 0);
    EXPECT_FALSE(layer->hiddenCandyMarker->isVisible());
}

}  // namespace
