// A board cell: row 0 is the top row, rows grow downwards; 11 columns.
#pragma once

#include "fz/ref.h"

class RowCol : public fz::Ref {
public:
    // Unlike every other create, the result is NOT autoreleased: the caller
    // holds the only reference and either hands it on (Bubble::setRowCol
    // adopts it) or releases it. Lists take a reference of their own.
    static RowCol* create(int row, int col);
    // For a cell that is only looked at for a moment (e.g. a position
    // lookup) and never stored.
    RowCol(int r, int c) : row(r), col(c) {}

    bool operator==(const RowCol& other) const;
    // A null cell equals no cell.
    bool operator==(const RowCol* other) const;
    bool operator!=(const RowCol& other) const;
    bool operator!=(const RowCol* other) const;

    // Never changed after creation; the rules make new cells instead.
    int row;
    int col;
};
