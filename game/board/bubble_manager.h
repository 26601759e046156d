// Operations on the board of the current play layer. There is no state here:
// the board lives in PlayLayer and is reached through the global playLayer.
// The rules themselves are written once over plain values (board_rules.h);
// these run them on the live board and play the results as animations.
#pragma once

#include <set>

#include "board/bubble.h"
#include "fz/ref_list.h"
#include "fz/types.h"

class RowCol;

// Cells as the rules return them: ordered, one reference held per cell.
using RowColList = fz::RefList<RowCol>;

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
    // The same cell as plain numbers, for searches that must not allocate.
    static void cellIndexOfPosition(const fz::Vec2& position, int& row, int& col);
    // Row first.
    static bool isValidPos(int row, int col);

    // ---- neighbourhood, matching and falling ----
    static RowColList getAround(RowCol* cell);
    static RowColList getLinkedSameTypeBubble(RowCol* start, BUBBLE_TYPE type);
    static RowColList getSameTypeBubble(RowCol* cell, BUBBLE_TYPE type);
    static void resetTempBoard();
    static void resetTempBoard1();
    static void signLinkedBubble();
    static void fallUnlinkedBubbleList();
    static void fallAllBubbleList();
    static bool explodeBubbleList(RowColList cells, BUBBLE_TYPE type);

    // ---- special bubbles and the end of a won level ----
    static RowColList getAllAround(RowCol* centre, int radius);
    static bool bombBubble(RowCol* centre);
    static bool explodeSameRowBubble(RowCol* cell);
    static bool explodeSameColBubble(RowCol* cell);
    static RowCol* getRandomLinkedRowCol();
    static void generateBubble(RowCol* from, BUBBLE_TYPE type);
    static void shootAllBulletList();
    static void shootOneBullet(int n);

    // ---- shooter colour choice ----
    static std::set<BUBBLE_TYPE> getCandidateBubbleType();
    static BUBBLE_TYPE getRandomBubbleType(std::set<BUBBLE_TYPE>& candidates);
};
