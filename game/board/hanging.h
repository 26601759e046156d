// Which bubbles of a board hang from nothing. In play a bubble stays up while
// a chain of neighbours links it to the top row or to a stone; one that
// starts without such a chain would float in mid-air. The editor flags such
// bubbles and `fizzlepop-tool level check` reports them.
#pragma once

#include <functional>
#include <vector>

#include "board/bubble.h"

struct BoardCell {
    int row;
    int col;
    bool operator==(const BoardCell& other) const { return row == other.row && col == other.col; }
};

// The kind in a cell of a 100 x 11 board, BUBBLE_NONE for an empty one.
using KindAt = std::function<BUBBLE_TYPE(int row, int col)>;

// The occupied cells that no chain links to row 0 or to a stone, top row
// first, left to right.
std::vector<BoardCell> floatingCells(const KindAt& kindAt);
