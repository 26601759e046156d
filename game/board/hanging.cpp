/*
 * A flood fill over the whole grid. Bubbles that hold themselves up are marked and queued first,
 * the marks then spread through occupied neighbours, and a last sweep collects the occupied cells
 * left unmarked.
 */
#include "board/hanging.h"

#include "board/bubble_manager.h"
#include "board/row_col.h"

namespace {

constexpr int kRows = 100;
constexpr int kCols = 11;

bool isStoneKind(BUBBLE_TYPE type) {
    return type == BUBBLE_STONE_1 || type == BUBBLE_STONE_2 || type == BUBBLE_STONE_3;
}

}  // namespace

// The same search the play scene runs after a burst: from the top row and
// every stone, through occupied neighbours.
std::vector<BoardCell> floatingCells(const KindAt& kindAt) {
    bool held[kRows][kCols] = {};
    std::vector<BoardCell> frontier;
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col) {
            BUBBLE_TYPE kind = kindAt(row, col);
            // Row 0 seeds with any kind, lower rows with stones alone.
            if (kind == BUBBLE_NONE || (row > 0 && !isStoneKind(kind))) continue;
            held[row][col] = true;
            frontier.push_back({row, col});
        }
    while (!frontier.empty()) {
        BoardCell cell = frontier.back();
        frontier.pop_back();
        // A stack cell will do, as getAround just reads it.
        RowCol at(cell.row, cell.col);
        for (RowCol* next : BubbleManager::getAround(&at)) {
            if (held[next->row][next->col] || kindAt(next->row, next->col) == BUBBLE_NONE) continue;
            // Marked when queued, so no cell enters the frontier twice and the loop ends.
            held[next->row][next->col] = true;
            frontier.push_back({next->row, next->col});
        }
    }
    std::vector<BoardCell> floating;
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col)
            if (!held[row][col] && kindAt(row, col) != BUBBLE_NONE) floating.push_back({row, col});
    return floating;
}
