// How well a board holds together: how much of it falls when one bubble
// goes. A tall board that one lucky shot empties is over before its height
// has been played, so the pack keeps that share small.
#pragma once

#include <array>
#include <vector>

constexpr int kHoldingCols = 11;
using BoardRows = std::vector<std::array<int, kHoldingCols>>;  // cell codes, row 0 at the top

// Boards of this many rows or more must hold together.
constexpr int kTallBoardRows = 20;

struct HoldingFigure {
    int bubbles = 0;    // occupied cells
    int worstDrop = 0;  // the most bubbles one removal leaves hanging from nothing
    int worstRow = -1, worstCol = -1;
    // At most a third of the board falls with any one bubble.
    bool holdsTogether() const { return worstDrop * 3 <= bubbles; }
};

// Row 0 and stones (first to third stage) hold what touches them; every
// occupied cell, stones included, is tried as the one removed.
HoldingFigure measureHolding(const BoardRows& rows);
