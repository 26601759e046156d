#include "board_holding.h"

#include <algorithm>

namespace {

bool holds(int row, int code) { return code != 0 && (row == 0 || code == 24 || code == 31 || code == 32); }

// One depth-first search from a root joined to every holding cell finds all
// cut cells at once: a child subtree that cannot reach above its parent
// without passing through it falls when the parent goes.
class CutSearch {
public:
    explicit CutSearch(const BoardRows& rows)
        : rows_(rows), count_(static_cast<int>(rows.size()) * kHoldingCols), order_(count_, 0), low_(count_, 0),
          size_(count_, 0), drop_(count_, 0) {}

    HoldingFigure run() {
        HoldingFigure figure;
        for (int cell = 0; cell < count_; ++cell)
            if (code(cell)) ++figure.bubbles;
        // The root's children: every holding cell not reached yet.
        for (int cell = 0; cell < count_; ++cell)
            if (holds(cell / kHoldingCols, code(cell)) && !order_[cell]) visit(cell);
        for (int cell = 0; cell < count_; ++cell)
            if (drop_[cell] > figure.worstDrop) {
                figure.worstDrop = drop_[cell];
                figure.worstRow = cell / kHoldingCols;
                figure.worstCol = cell % kHoldingCols;
            }
        return figure;
    }

private:
    int code(int cell) const { return rows_[cell / kHoldingCols][cell % kHoldingCols]; }

    std::vector<int> neighbours(int cell) const {
        int r = cell / kHoldingCols, c = cell % kHoldingCols;
        int shift = (r % 2 == 0) ? -1 : 0;
        const int around[6][2] = {{r, c - 1},         {r, c + 1},         {r - 1, c + shift},
                                  {r - 1, c + shift + 1}, {r + 1, c + shift}, {r + 1, c + shift + 1}};
        std::vector<int> cells;
        for (const auto& n : around)
            if (n[0] >= 0 && n[0] < static_cast<int>(rows_.size()) && n[1] >= 0 && n[1] < kHoldingCols &&
                rows_[n[0]][n[1]])
                cells.push_back(n[0] * kHoldingCols + n[1]);
        return cells;
    }

    // A holding cell hangs straight from the root as well: that edge gives
    // it the root's order, 0.
    void visit(int cell) {
        order_[cell] = low_[cell] = ++clock_;
        size_[cell] = 1;
        if (holds(cell / kHoldingCols, code(cell))) low_[cell] = 0;
        for (int next : neighbours(cell)) {
            if (order_[next]) {
                low_[cell] = std::min(low_[cell], order_[next]);
                continue;
            }
            visit(next);
            size_[cell] += size_[next];
            low_[cell] = std::min(low_[cell], low_[next]);
            if (low_[next] >= order_[cell]) drop_[cell] += size_[next];
        }
    }

    const BoardRows& rows_;
    int count_;
    int clock_ = 0;
    std::vector<int> order_, low_, size_, drop_;
};

}  // namespace

HoldingFigure measureHolding(const BoardRows& rows) { return CutSearch(rows).run(); }
