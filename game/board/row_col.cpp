/*
 * Creates cells on the heap and compares them by row and column, so separate objects for the same
 * cell are equal.
 */
#include "board/row_col.h"

RowCol* RowCol::create(int row, int col) { return new RowCol(row, col); }

bool RowCol::operator==(const RowCol& other) const { return row == other.row && col == other.col; }

bool RowCol::operator==(const RowCol* other) const { return other && *this == *other; }

bool RowCol::operator!=(const RowCol& other) const { return !(*this == other); }

bool RowCol::operator!=(const RowCol* other) const { return !(*this == other); }
