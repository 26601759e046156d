#include "board_model.h"

#include <algorithm>
#include <cstring>

#include "board/board_rules.h"
#include "board/bubble.h"
#include "board/bubble_manager.h"
#include "play/play_layer.h"

namespace bot {

namespace {

// The scratch of one prediction: the board it changes and what the rules
// say the shot did to it.
struct Scratch {
    board::KindGrid kinds;
    int rowsInUse = 0;  // rows below these are empty
    board::ShotResult result;
};

// Candies on `cells` before the shot, but for the one in `taken`: the shot's
// own cell carries no candy once the shot has taken it.
int candiesAmong(const bool (&candy)[kRows][kCols], const board::CellList& cells, board::Cell taken) {
    int count = 0;
    for (const board::Cell& cell : cells)
        if (candy[cell.row][cell.col] && (cell.row != taken.row || cell.col != taken.col)) ++count;
    return count;
}

}  // namespace

void BoardModel::copyFrom(const PlayLayer& layer) {
    lowestRow_ = std::min(layer.lowestRow, kRows - 1);
    highestRow_ = layer.highestRow;
    candies_ = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            const Bubble* bubble = layer.board[r][c];
            CellState& cell = cells_[r][c];
            if (!bubble) {
                cell = CellState();
            } else {
                cell.type = static_cast<std::uint8_t>(bubble->getBType());
                cell.candy = bubble->candy != nullptr;
                cell.at = bubble->getPosition();
            }
            kinds_[r][c] = cell.type;
            candyAt_[r][c] = cell.candy;
            if (cell.candy) ++candies_;
        }
}

ShotOutcome BoardModel::predict(BUBBLE_TYPE shot, int row, int col, int hitRow, int hitCol, bool coarse) const {
    return settle(shot, row, col, hitRow, hitCol, coarse, nullptr);
}

ShotOutcome BoardModel::predictFlight(BUBBLE_TYPE shot, const fz::Vec2* points, int count, int hitRow,
                                      int hitCol) const {
    static thread_local board::CellList glass;
    glass.clear();
    board::glassOnPath(kinds_, points, count, glass);
    int row = 0;
    int col = 0;
    BubbleManager::cellIndexOfPosition(points[count - 1], row, col);
    return settle(shot, row, col, hitRow, hitCol, false, &glass);
}

ShotOutcome BoardModel::settle(BUBBLE_TYPE shot, int row, int col, int hitRow, int hitCol, bool coarse,
                               const board::CellList* glass) const {
    static thread_local Scratch s;
    board::ShotOnBoard onBoard;
    onBoard.shot = shot;
    onBoard.landing = {row, col};
    onBoard.hit = {hitRow, hitCol};
    onBoard.window = {highestRow_, lowestRow_};
    onBoard.coarse = coarse;
    onBoard.glass = glass;
    // The shot may add a row below the lowest; nothing lies further down.
    onBoard.lastRow = std::min(std::max(lowestRow_, row) + 1, kRows - 1);
    // Only the rows a shot can change are copied; the copy below them stays empty.
    const int rows = onBoard.lastRow + 1;
    std::memcpy(s.kinds, kinds_, sizeof s.kinds[0] * static_cast<std::size_t>(rows));
    if (s.rowsInUse > rows) std::memset(s.kinds[rows], 0, sizeof s.kinds[0] * static_cast<std::size_t>(s.rowsInUse - rows));
    s.rowsInUse = rows;
    board::settleShot(s.kinds, onBoard, s.result);

    ShotOutcome outcome;
    const board::ShotResult& result = s.result;
    outcome.rule = result.rule;
    outcome.burst = result.burst.size();
    outcome.dropped = result.dropped.size();
    const bool shotSticks = result.rule == board::ShotRule::PLAIN_SHOT || result.rule == board::ShotRule::COLOURFUL_SHOT;
    const board::Cell taken = shotSticks ? board::Cell{row, col} : board::Cell{-1, -1};
    outcome.candiesFreed = candiesAmong(candyAt_, result.burst, taken) + candiesAmong(candyAt_, result.dropped, taken);
    outcome.stuck = result.stuck;
    if (result.stuck) {
        outcome.sameNeighbours = result.group.size() - 1;
        for (int i = 1; i < result.group.size(); ++i)
            outcome.candyNeighbours += candyAt_[result.group[i].row][result.group[i].col] ? 1 : 0;
    }

    int lowest = 0;
    bool colours[8] = {};
    for (int r = 0; r <= onBoard.lastRow; ++r)
        for (int c = 0; c < kCols; ++c) {
            const int kind = s.kinds[r][c];
            if (kind == BUBBLE_NONE) continue;
            lowest = r;
            if (board::isColour(kind)) colours[kind] = true;
        }
    outcome.lowestRow = lowest;
    outcome.coloursLeft = static_cast<int>(std::count(colours, colours + 8, true));
    return outcome;
}

}  // namespace bot
