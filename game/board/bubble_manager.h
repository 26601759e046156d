// Operations on the board of the current play layer. There is no state here:
// the board lives in PlayLayer and is reached through the global playLayer.
#pragma once

#include "fz/types.h"

class RowCol;

class BubbleManager {
public:
    BubbleManager() = delete;

    // Geometry of the honeycomb in the space of the scrolling board node:
    // cell (0, 0) is centred at (30.5, -30.5), odd rows are shifted right by
    // half a bubble, and rows grow downwards into negative y.
    static fz::Vec2 getPostionByRowCol(const RowCol* cell);
    // The cell whose centre is nearest, as a new RowCol the caller owns. It
    // can lie off the board (row -1, column 11 ...): test with isValidPos
    // before indexing the board.
    static RowCol* getRowColByPostion(const fz::Vec2& position);
    // Row first.
    static bool isValidPos(int row, int col);

    // The board rules (neighbours, matching, falling, special bubbles and the
    // shooter colour choice) join this class as they are built.
};
