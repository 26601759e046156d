// Which bubbles of a board hang from nothing: the search the editor and
// `level check` share.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "board/hanging.h"

namespace {

// A board drawn as rows of letters: '.' empty, 'o' a colour bubble, 'S' a stone.
std::vector<BoardCell> floatingIn(const std::vector<std::string>& rows) {
    return floatingCells([&rows](int row, int col) {
        if (row >= static_cast<int>(rows.size()) || col >= static_cast<int>(rows[row].size())) return BUBBLE_NONE;
        switch (rows[row][col]) {
            case 'o': return BUBBLE_COLOR_1;
            case 'S': return BUBBLE_STONE_2;
            default: return BUBBLE_NONE;
        }
    });
}

TEST(Hanging, OnlyBubblesWithoutAChainToTheTopOrAStoneFloat) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::vector<BoardCell> floating;
    };
    // Odd rows sit half a bubble to the right: (1, c) touches (0, c) and (0, c + 1).
    const std::vector<Case> cases = {
        {"an empty board", {}, {}},
        {"the top row alone", {"ooooooooooo"}, {}},
        {"a chain down from the top", {"....o......", "....o......", ".....o....."}, {}},
        {"a gap under the top row", {"....o......", "...........", "....o......"}, {{2, 4}}},
        {"an odd row touches only its own two above", {"o..........", "..o........"}, {{1, 2}}},
        {"a stone holds what touches it", {"...........", "...........", "....S......", "....o......"}, {}},
        {"bubbles hang on through each other", {"o..........", "o..........", "o..........", "o.......o.."},
         {{3, 8}}},
        {"several, top first", {"...........", "..o.....o..", "...o......."}, {{1, 2}, {1, 8}, {2, 3}}},
    };
    for (const Case& c : cases) EXPECT_EQ(floatingIn(c.rows), c.floating) << c.what;
}

TEST(Hanging, TheLastRowsAndColumnsAreSearchedToo) {
    std::vector<std::string> rows(100, "...........");
    for (int row = 0; row < 100; ++row) rows[row][10] = 'o';
    EXPECT_TRUE(floatingIn(rows).empty());
    rows[50][10] = '.';
    EXPECT_EQ(floatingIn(rows).size(), 49u);
    EXPECT_EQ(floatingIn(rows).front(), (BoardCell{51, 10}));
}

}  // namespace
