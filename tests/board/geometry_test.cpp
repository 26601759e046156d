// Cells and the mapping between cells and positions in the board node.
#include <gtest/gtest.h>

#include <vector>

#include "board/bubble_manager.h"
#include "board/row_col.h"
#include "fz/ref.h"

namespace {

// getRowColByPostion hands out an owned cell; tests take its values and drop it.
struct Cell {
    int row;
    int col;
};

Cell cellAt(fz::Vec2 position) {
    RowCol* cell = BubbleManager::getRowColByPostion(position);
    Cell result{cell->row, cell->col};
    cell->release();
    return result;
}

fz::Vec2 centreOf(int row, int col) {
    RowCol cell(row, col);
    return BubbleManager::getPostionByRowCol(&cell);
}

}  // namespace

TEST(RowCol, CreateHandsTheOnlyReferenceToTheCallerOutsideThePool) {
    RowCol* cell = RowCol::create(4, 7);
    EXPECT_EQ(cell->row, 4);
    EXPECT_EQ(cell->col, 7);
    EXPECT_EQ(cell->getReferenceCount(), 1u);
    EXPECT_FALSE(fz::AutoreleasePool::current().contains(cell));
    long live = fz::Ref::liveObjectCount();
    cell->release();
    EXPECT_EQ(fz::Ref::liveObjectCount(), live - 1);
}

TEST(RowCol, ComparesRowAndColumnByValueAndByPointer) {
    struct Case {
        int row, col;
        bool equal;
    };
    const std::vector<Case> cases = {{3, 5, true}, {3, 6, false}, {4, 5, false}, {5, 3, false}};
    RowCol base(3, 5);
    for (const Case& c : cases) {
        RowCol other(c.row, c.col);
        EXPECT_EQ(base == other, c.equal) << c.row << "," << c.col;
        EXPECT_EQ(base == &other, c.equal) << c.row << "," << c.col;
        EXPECT_EQ(base != other, !c.equal) << c.row << "," << c.col;
        EXPECT_EQ(base != &other, !c.equal) << c.row << "," << c.col;
    }
    const RowCol* none = nullptr;
    EXPECT_FALSE(base == none);
    EXPECT_TRUE(base != none);
}

// Rows 3 and 10 come out one float step off when the sum is worked in single
// precision; the other rows here agree either way.
TEST(BoardGeometry, CellCentresToSinglePrecision) {
    struct Case {
        int row, col;
        float x, y;
    };
    const std::vector<Case> cases = {
        {0, 0, 30.5f, -30.5f},         {1, 0, 61.0f, -83.327545f},   {1, 10, 671.0f, -83.327545f},
        {2, 3, 213.5f, -136.15509f},   {99, 10, 671.0f, -5260.4268f}, {98, 0, 30.5f, -5207.5991f},
        {3, 0, 61.0f, -188.982635f},   {10, 5, 335.5f, -558.775452f},
    };
    for (const Case& c : cases) {
        fz::Vec2 p = centreOf(c.row, c.col);
        EXPECT_EQ(p.x, c.x) << "cell " << c.row << "," << c.col;
        EXPECT_EQ(p.y, c.y) << "cell " << c.row << "," << c.col;
    }
}

TEST(BoardGeometry, EveryCellCentreMapsBackToItsCell) {
    for (int row = 0; row < 100; ++row) {
        for (int col = 0; col < 11; ++col) {
            Cell back = cellAt(centreOf(row, col));
            ASSERT_EQ(back.row, row) << "cell " << row << "," << col;
            ASSERT_EQ(back.col, col) << "cell " << row << "," << col;
        }
    }
}

// Within 20 units of a centre (less than half the row pitch and half the
// bubble) every direction stays in the cell.
TEST(BoardGeometry, PointsNearACentreStayInItsCell) {
    const std::vector<fz::Vec2> offsets = {{20, 0}, {-20, 0}, {0, 20}, {0, -20}, {14, 14}, {-14, -14}};
    const std::vector<Cell> cells = {{0, 0}, {0, 10}, {1, 0}, {1, 10}, {50, 5}, {99, 0}, {99, 10}};
    for (const Cell& cell : cells) {
        for (const fz::Vec2& offset : offsets) {
            Cell back = cellAt(centreOf(cell.row, cell.col) + offset);
            EXPECT_EQ(back.row, cell.row) << cell.row << "," << cell.col << " + " << offset.x << "," << offset.y;
            EXPECT_EQ(back.col, cell.col) << cell.row << "," << cell.col << " + " << offset.x << "," << offset.y;
        }
    }
}

// Truncation toward zero keeps points a little outside the board on the edge
// cells; further out the cell is off the board and isValidPos rejects it.
TEST(BoardGeometry, PositionsOutsideTheBoard) {
    struct Case {
        fz::Vec2 position;
        int row, col;
        bool valid;
    };
    const std::vector<Case> cases = {
        {{10, 5}, 0, 0, true},         // above the top edge
        {{-40, -30.5f}, 0, 0, true},   // left of the board
        {{30.5f, 100}, -1, 1, false},  // row -1 is odd: the shift counts as -30.5
        {{701, -30.5f}, 0, 11, false}, // right of the board
    };
    for (const Case& c : cases) {
        Cell cell = cellAt(c.position);
        EXPECT_EQ(cell.row, c.row) << c.position.x << "," << c.position.y;
        EXPECT_EQ(cell.col, c.col) << c.position.x << "," << c.position.y;
        EXPECT_EQ(BubbleManager::isValidPos(cell.row, cell.col), c.valid) << c.position.x << "," << c.position.y;
    }
}

TEST(BoardGeometry, ValidPositionsAreRowsZeroTo99AndColumnsZeroTo10) {
    struct Case {
        int row, col;
        bool valid;
    };
    const std::vector<Case> cases = {{0, 0, true},    {99, 10, true},  {99, 0, true},   {0, 10, true},
                                     {100, 0, false}, {0, 11, false},  {-1, 5, false},  {5, -1, false},
                                     {10, 99, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(BubbleManager::isValidPos(c.row, c.col), c.valid) << c.row << "," << c.col;
    }
}
