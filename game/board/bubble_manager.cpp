#include "board/bubble_manager.h"

#include "board/row_col.h"

namespace {

constexpr double kRadius = 30.5;
constexpr double kDiameter = 61.0;
// Slightly below sqrt(3)/2; both directions of the mapping must use the same
// value or cell centres would not map back to their cells.
constexpr double kSin60 = 0.8660252948527859;
constexpr double kRowPitch = kDiameter * kSin60;
using board::kCols;
using board::kRows;

// C++'s % already keeps the sign of the dividend: odd negative rows give -1.
int rowShift(int row) { return row % 2; }

}  // namespace

fz::Vec2 BubbleManager::getPostionByRowCol(const RowCol* cell) {
    double x = kRadius + 2 * cell->col * kRadius + rowShift(cell->row) * kRadius;
    double y = -(kRadius + 2 * cell->row * kRadius * kSin60);
    return fz::Vec2(static_cast<float>(x), static_cast<float>(y));
}

RowCol* BubbleManager::getRowColByPostion(const fz::Vec2& position) {
    int row = 0;
    int col = 0;
    cellIndexOfPosition(position, row, col);
    return RowCol::create(row, col);
}

void BubbleManager::cellIndexOfPosition(const fz::Vec2& position, int& row, int& col) {
    // Casting to int truncates toward zero, so a point up to about one cell
    // beyond the top or left edge still lands in row or column 0.
    row = static_cast<int>((-static_cast<double>(position.y) - kRadius) / kRowPitch + 0.5);
    col = static_cast<int>((position.x - rowShift(row) * kRadius - kRadius) / kDiameter + 0.5);
}

bool BubbleManager::isValidPos(int row, int col) { return row >= 0 && row < kRows && col >= 0 && col < kCols; }
