// A light copy of the play board for predicting shots: kinds, candies and
// where each bubble sits, without sprites. The path tracer of the game runs
// over it unchanged, and the outcome of a shot comes from the game's own
// board rules over plain values (board/board_rules.h), without animations
// or score.
#pragma once

#include <cstdint>

#include "board/board_facts.h"
#include "board/board_rules.h"
#include "fz/types.h"

class PlayLayer;

namespace bot {

using board::kCols;
using board::kRows;

struct CellState {
    std::uint8_t type = BUBBLE_NONE;
    bool candy = false;
    fz::Vec2 at;
};

// What one shot would do.
struct ShotOutcome {
    int candiesFreed = 0;
    int burst = 0;
    int dropped = 0;
    int lowestRow = 0;    // after the shot
    int coloursLeft = 0;  // distinct colours still on the board
    int sameNeighbours = 0;  // of a shot that only sticks
    int candyNeighbours = 0;  // of those, the ones that carry a candy
    bool stuck = false;      // the shot stayed on the board
    board::ShotRule rule = board::ShotRule::PLAIN_SHOT;
};

class BoardModel {
public:
    // Reads the live board of `layer`; nothing is written.
    void copyFrom(const PlayLayer& layer);

    // ---- the board as the game's path tracer sees it ----
    int lowestRow() const { return lowestRow_; }
    bool blocks(int row, int col, fz::Vec2& at) const {
        const CellState& cell = cells_[row][col];
        if (cell.type == BUBBLE_NONE || cell.type == BUBBLE_TRANSPARENT) return false;
        at = cell.at;
        return true;
    }
    BUBBLE_TYPE typeAt(int row, int col) const { return static_cast<BUBBLE_TYPE>(cells_[row][col].type); }
    int candiesLeft() const { return candies_; }

    // A shot of `shot` that comes to rest in (row, col) after running into
    // (hitRow, hitCol), or into the top when hitRow < 0; coarse as the
    // planner scores it (board::ShotOnBoard::coarse), or as the game settles.
    ShotOutcome predict(BUBBLE_TYPE shot, int row, int col, int hitRow, int hitCol, bool coarse) const;
    // The same, after a flight along `points` that bursts the glass it passes.
    ShotOutcome predictFlight(BUBBLE_TYPE shot, const fz::Vec2* points, int count, int hitRow, int hitCol) const;

private:
    ShotOutcome settle(BUBBLE_TYPE shot, int row, int col, int hitRow, int hitCol, bool coarse,
                       const board::CellList* glass) const;

    CellState cells_[kRows][kCols];
    std::uint8_t kinds_[kRows][kCols] = {};
    bool candyAt_[kRows][kCols] = {};
    int lowestRow_ = 0;
    int highestRow_ = 0;
    int candies_ = 0;
};

}  // namespace bot
