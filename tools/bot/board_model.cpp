#include "board_model.h"

#include <algorithm>
#include <cstring>

#include "board/bubble_manager.h"
#include "board/row_col.h"
#include "play/play_layer.h"

namespace bot {

namespace {

constexpr int kBombRadius = 2;

bool isStone(int type) { return type == BUBBLE_STONE_1 || type == BUBBLE_STONE_2 || type == BUBBLE_STONE_3; }
bool isColour(int type) { return type >= BUBBLE_COLOR_1 && type <= BUBBLE_COLOR_7; }
bool onGrid(int row, int col) { return row >= 0 && row < kRows && col >= 0 && col < kCols; }

// Left, right, upper-left, lower-right, upper-right, lower-left, as the
// board rules walk them; odd rows sit half a bubble to the right.
int neighbours(int r, int c, int out[6][2]) {
    const int even[6][2] = {{r, c - 1}, {r, c + 1}, {r - 1, c - 1}, {r + 1, c}, {r - 1, c}, {r + 1, c - 1}};
    const int odd[6][2] = {{r, c - 1}, {r, c + 1}, {r - 1, c}, {r + 1, c + 1}, {r - 1, c + 1}, {r + 1, c}};
    const auto& candidates = r % 2 == 0 ? even : odd;
    int n = 0;
    for (const auto& cell : candidates)
        if (onGrid(cell[0], cell[1])) {
            out[n][0] = cell[0];
            out[n][1] = cell[1];
            ++n;
        }
    return n;
}

// The scratch board one prediction works on.
struct Scratch {
    std::uint8_t type[kRows][kCols];
    bool candy[kRows][kCols];
    int lowest;
    ShotOutcome outcome;

    void burst(int r, int c) {
        if (!onGrid(r, c) || type[r][c] == BUBBLE_NONE) return;
        if (candy[r][c]) ++outcome.candiesFreed;
        ++outcome.burst;
        type[r][c] = BUBBLE_NONE;
        candy[r][c] = false;
    }

    // Whatever hangs neither from row 0 nor from a stone falls.
    void dropUnlinked() {
        static thread_local bool linked[kRows][kCols];
        static thread_local int queue[kRows * kCols][2];
        std::memset(linked, 0, sizeof linked);
        int head = 0;
        int tail = 0;
        for (int r = 0; r <= lowest; ++r)
            for (int c = 0; c < kCols; ++c)
                if (type[r][c] != BUBBLE_NONE && (r == 0 || isStone(type[r][c]))) {
                    linked[r][c] = true;
                    queue[tail][0] = r;
                    queue[tail++][1] = c;
                }
        while (head < tail) {
            int around[6][2];
            int n = neighbours(queue[head][0], queue[head][1], around);
            ++head;
            for (int i = 0; i < n; ++i) {
                int r = around[i][0];
                int c = around[i][1];
                if (linked[r][c] || type[r][c] == BUBBLE_NONE) continue;
                linked[r][c] = true;
                queue[tail][0] = r;
                queue[tail++][1] = c;
            }
        }
        for (int r = 0; r <= lowest; ++r)
            for (int c = 0; c < kCols; ++c)
                if (type[r][c] != BUBBLE_NONE && !linked[r][c]) {
                    if (candy[r][c]) ++outcome.candiesFreed;
                    ++outcome.dropped;
                    type[r][c] = BUBBLE_NONE;
                    candy[r][c] = false;
                }
    }

    // The group of `colour` reached from (row, col); three or more burst.
    bool burstGroup(int row, int col, int colour) {
        static thread_local bool seen[kRows][kCols];
        static thread_local int group[kRows * kCols][2];
        std::memset(seen, 0, sizeof seen);
        int size = 0;
        seen[row][col] = true;
        group[size][0] = row;
        group[size++][1] = col;
        for (int i = 0; i < size; ++i) {
            int around[6][2];
            int n = neighbours(group[i][0], group[i][1], around);
            for (int k = 0; k < n; ++k) {
                int r = around[k][0];
                int c = around[k][1];
                if (seen[r][c] || type[r][c] != colour) continue;
                seen[r][c] = true;
                group[size][0] = r;
                group[size++][1] = c;
            }
        }
        if (size < 3) {
            outcome.sameNeighbours = size - 1;
            for (int i = 1; i < size; ++i) outcome.candyNeighbours += candy[group[i][0]][group[i][1]] ? 1 : 0;
            return false;
        }
        for (int i = 0; i < size; ++i) burst(group[i][0], group[i][1]);
        return true;
    }

    void burstRow(int row) {
        for (int c = 0; c < kCols; ++c) burst(row, c);
    }

    void burstColumnUp(int row, int col, int top) {
        for (int r = row; r >= top && r >= 0; --r) {
            if ((r - row) % 2 != 0) {
                if (row % 2 != 0 && col <= 9) burst(r, col + 1);
                if (row % 2 == 0 && col >= 1) burst(r, col - 1);
            }
            burst(r, col);
        }
    }
};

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
                continue;
            }
            cell.type = static_cast<std::uint8_t>(bubble->getBType());
            cell.candy = bubble->candy != nullptr;
            cell.at = bubble->getPosition();
            if (cell.candy) ++candies_;
        }
}

ShotOutcome BoardModel::predict(BUBBLE_TYPE shot, int row, int col, int hitRow, int hitCol) const {
    Scratch s;
    const int last = std::min(std::max(lowestRow_, row) + 1, kRows - 1);
    for (int r = 0; r <= last; ++r)
        for (int c = 0; c < kCols; ++c) {
            s.type[r][c] = cells_[r][c].type;
            s.candy[r][c] = cells_[r][c].candy;
        }
    for (int r = last + 1; r < kRows; ++r) {
        std::memset(s.type[r], 0, sizeof s.type[r]);
        std::memset(s.candy[r], 0, sizeof s.candy[r]);
    }
    s.lowest = last;
    s.outcome = ShotOutcome();

    // A shot that ends in a special's cell sets that special off, whatever
    // bubble the path met first.
    if (onGrid(row, col) && (s.type[row][col] == BUBBLE_LIGHTING || s.type[row][col] == BUBBLE_BOMB ||
                             s.type[row][col] == BUBBLE_FIRE)) {
        hitRow = row;
        hitCol = col;
    }
    const int hitType = hitRow >= 0 && onGrid(hitRow, hitCol) ? static_cast<int>(s.type[hitRow][hitCol]) : 0;
    bool burst = false;
    if (hitType == BUBBLE_LIGHTING) {
        s.burstRow(hitRow);
        burst = true;
    } else if (hitType == BUBBLE_FIRE) {
        s.burstColumnUp(hitRow, hitCol, highestRow_);
        burst = true;
    } else if (hitType == BUBBLE_BOMB) {
        // The blast's own cells (the game works them out from the live
        // board's window, which the copy shares).
        RowCol centre(hitRow, hitCol);
        for (RowCol* cell : BubbleManager::getAllAround(&centre, kBombRadius)) s.burst(cell->row, cell->col);
        burst = true;
    } else if (hitType == BUBBLE_SUPER) {
        for (int r = std::max(highestRow_, 0); r <= s.lowest; ++r)
            for (int c = 0; c < kCols; ++c)
                if (s.type[r][c] == shot) s.burst(r, c);
        s.burst(hitRow, hitCol);
        burst = true;
    } else if (onGrid(row, col)) {
        if (s.type[row][col] == BUBBLE_TRANSPARENT) s.type[row][col] = BUBBLE_NONE;
        s.type[row][col] = static_cast<std::uint8_t>(shot);
        s.candy[row][col] = false;
        burst = isColour(shot) && s.burstGroup(row, col, shot);
        s.outcome.stuck = !burst;
    }
    if (burst) s.dropUnlinked();

    int lowest = 0;
    bool colours[8] = {};
    for (int r = 0; r <= s.lowest; ++r)
        for (int c = 0; c < kCols; ++c) {
            int type = s.type[r][c];
            if (type == BUBBLE_NONE) continue;
            lowest = r;
            if (isColour(type)) colours[type] = true;
        }
    s.outcome.lowestRow = lowest;
    s.outcome.coloursLeft = static_cast<int>(std::count(colours, colours + 8, true));
    return s.outcome;
}

}  // namespace bot
