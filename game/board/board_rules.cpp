// The board rules over plain cell values; see board_rules.h.
#include "board/board_rules.h"

#include <algorithm>
#include <cstring>

#include "board/bubble_manager.h"
#include "board/row_col.h"

namespace board {

namespace {

bool isBorderKind(int kind) { return isStone(kind) || kind == BUBBLE_LEAF; }

// Stones and leaves beside `cell` that no search has reached yet.
void collectBorder(const KindGrid& kinds, Cell cell, CellList& border, Marks& reached) {
    for (const Cell& next : neighboursOf(cell.row, cell.col)) {
        if (reached[next.row][next.col] || kinds[next.row][next.col] == BUBBLE_NONE) continue;
        if (!isBorderKind(kinds[next.row][next.col])) continue;
        border.push(next);
        // Marking at once lists a stone that touches several burst bubbles only once; a second
        // entry would make applyBorder push its cell to the burst list twice.
        reached[next.row][next.col] = true;
    }
}

// Bursts every occupied cell of `area`; true when any was occupied.
bool burstArea(KindGrid& kinds, const CellList& area, CellList& burst) {
    bool any = false;
    for (const Cell& cell : area) {
        // Areas may reach off the grid or over empty cells. Since a cell is emptied as it is
        // pushed, one that an earlier burst took is not listed again.
        if (!onGrid(cell.row, cell.col) || kinds[cell.row][cell.col] == BUBBLE_NONE) continue;
        kinds[cell.row][cell.col] = BUBBLE_NONE;
        burst.push(cell);
        any = true;
    }
    return any;
}

// A group or every bubble of a kind bursts, with what borders it.
bool burstWithBorder(KindGrid& kinds, const CellList& cells, const CellList& border, int kind, bool coarse,
                     CellList& burst) {
    const bool any = burstArea(kinds, cells, burst);
    if (!coarse) applyBorder(kinds, border, kind, burst);
    return any;
}

bool burstAllOfKind(KindGrid& kinds, int kind, const Window& window, bool coarse, CellList& burst) {
    // Scratch kept per thread rather than on the stack: it still holds the previous call's
    // contents, so it has to be cleared before use. findAllOfKind clears `reached`.
    static thread_local Marks reached;
    static thread_local CellList found;
    static thread_local CellList border;
    found.clear();
    border.clear();
    findAllOfKind(kinds, kind, window, found, border, reached);
    return burstWithBorder(kinds, found, border, kind, coarse, burst);
}

bool burstBlast(KindGrid& kinds, int blastKind, Cell at, const Window& window, CellList& burst) {
    static thread_local CellList area;
    area.clear();
    // Any kind but lightning and bomb counts as fire here; ruleForShot only leads here with one of
    // those three.
    if (blastKind == BUBBLE_LIGHTING)
        rowArea(at.row, area);
    else if (blastKind == BUBBLE_BOMB)
        ringArea(at, kBombRadius, window, area);
    else
        fireArea(at, window.highestRow, area);
    return burstArea(kinds, area, burst);
}

// The shot takes its cell and bursts with its group of three or more.
bool stickAndMatch(KindGrid& kinds, Cell cell, int kind, Cell groupStart, bool coarse, int lastRow,
                   ShotResult& result) {
    if (!onGrid(cell.row, cell.col)) return false;
    // The shot is written before the search so that it counts as a member. `lastRow` must
    // therefore cover the landing row already: marks below it are not cleared, and a stale one
    // could hide the shot from its own group.
    kinds[cell.row][cell.col] = static_cast<std::uint8_t>(kind);
    static thread_local Marks reached;
    static thread_local CellList border;
    border.clear();
    // A colourful shot starts from the bubble it hit, not from its own cell, so it joins the group
    // only as a neighbour found on the way. With the shot beside a lone bubble of that colour the
    // group is 2 and sticks; one more makes 3 and bursts.
    findGroup(kinds, groupStart, kind, result.group, border, reached, lastRow + 1);
    if (result.group.size() < 3) {
        result.stuck = true;
        return false;
    }
    return burstWithBorder(kinds, result.group, border, kind, coarse, result.burst);
}

bool settleOnBoard(KindGrid& kinds, const ShotOnBoard& shot, Cell hit, int hitKind, ShotResult& result) {
    switch (result.rule) {
        case ShotRule::HIT_LIGHTNING:
        case ShotRule::HIT_BOMB:
        case ShotRule::HIT_FIRE:
        case ShotRule::HIT_SUPER: {
            // In these cases the shot is never written to the grid; only what the hit bubble sets
            // off changes the board.
            const bool any = result.rule == ShotRule::HIT_SUPER
                                 ? burstAllOfKind(kinds, shot.shot, shot.window, shot.coarse, result.burst)
                                 : burstBlast(kinds, hitKind, hit, shot.window, result.burst);
            // The hit bubble goes with the shot, whatever the blast took.
            static thread_local CellList hitCell;
            hitCell.clear();
            hitCell.push(hit);
            // If the blast has already emptied the hit cell, burstArea skips it, so it is not
            // reported twice.
            if (!shot.coarse || result.rule == ShotRule::HIT_SUPER) burstArea(kinds, hitCell, result.burst);
            // A coarse settling answers true even when nothing burst, which makes settleShot look
            // for loose bubbles in any case.
            return any || shot.coarse;
        }
        case ShotRule::BLAST_SHOT:
            return burstBlast(kinds, shot.shot, shot.landing, shot.window, result.burst);
        case ShotRule::SUPER_SHOT:
            return hitKind >= BUBBLE_COLOR_1 && hitKind <= BUBBLE_TRANSPARENT &&
                   burstAllOfKind(kinds, hitKind, shot.window, shot.coarse, result.burst);
        case ShotRule::COLOURFUL_SHOT:
            // The colour test comes first, so a shot that hit something without a colour leaves
            // the grid untouched and `stuck` false.
            return isColour(hitKind) && stickAndMatch(kinds, shot.landing, hitKind, hit, shot.coarse, shot.lastRow, result);
        case ShotRule::PLAIN_SHOT:
            return stickAndMatch(kinds, shot.landing, shot.shot, shot.landing, shot.coarse, shot.lastRow, result);
    }
    return false;
}

void dropUnlinked(KindGrid& kinds, int lastRow, CellList& dropped) {
    static thread_local Marks linked;
    static thread_local CellList stones;
    // findStones appends, so the list left from the last call has to be emptied first.
    stones.clear();
    findStones(kinds, lastRow, stones);
    // Every stone up to `lastRow` is an anchor and gets marked, so stones never drop, and neither
    // does a bubble that hangs on one.
    findLinked(kinds, stones, linked, lastRow + 1);
    findUnlinked(kinds, linked, lastRow, dropped);
    for (const Cell& cell : dropped) kinds[cell.row][cell.col] = BUBBLE_NONE;
}

}  // namespace

// Rows lie one after another in memory, so the first `rows` rows are one block. `rows` must not
// exceed kRows, or the write runs past the array.
void clearMarks(Marks& marks, int rows) { std::memset(marks, 0, sizeof marks[0] * static_cast<std::size_t>(rows)); }

void findGroup(const KindGrid& kinds, Cell start, int kind, CellList& group, CellList& border, Marks& reached,
               int rows) {
    clearMarks(reached, rows);
    group.clear();
    border.clear();
    // The start is listed whatever its cell holds, so a group is never empty and a size of 1 does
    // not prove a match.
    group.push(start);
    // A cell off the grid holds nothing to match (and has no mark to set).
    if (!onGrid(start.row, start.col)) return;
    reached[start.row][start.col] = true;
    // Every cell found in one pass is expanded before those of the next.
    for (int i = 0; i < group.size(); ++i) {
        const Cell cell = group[i];
        // Only the start can fail this test, as the cells added below are all of `kind`. The group
        // then stays at 1 with no border.
        if (kinds[cell.row][cell.col] != kind) continue;
        for (const Cell& next : neighboursOf(cell.row, cell.col)) {
            const int there = kinds[next.row][next.col];
            // Marks below the cleared rows may be left from an earlier search. They do no harm as
            // long as those rows are empty: such a neighbour is skipped either way.
            if (reached[next.row][next.col] || there == BUBBLE_NONE) continue;
            if (there == kind) {
                group.push(next);
                reached[next.row][next.col] = true;
            } else if (isBorderKind(there)) {
                border.push(next);
                reached[next.row][next.col] = true;
            }
        }
    }
}

void findAllOfKind(const KindGrid& kinds, int kind, const Window& window, CellList& found, CellList& border,
                   Marks& reached) {
    clearMarks(reached);
    found.clear();
    border.clear();
    const int top = std::max(window.highestRow, 0);
    // The window is clamped to the grid, and going upwards from the lowest row sets the order in
    // which the bubbles burst.
    for (int row = std::min(window.lowestRow, kRows - 1); row >= top; --row)
        for (int col = 0; col < kCols; ++col)
            if (kinds[row][col] == kind) {
                found.push(row, col);
                reached[row][col] = true;
            }
    // Runs only after every match is marked, so a match cannot also land in the border. The border
    // is not held to the window: a stone just outside it still counts.
    for (const Cell& cell : found) collectBorder(kinds, cell, border, reached);
}

void applyBorder(KindGrid& kinds, const CellList& border, int kind, CellList& burst) {
    // Each stone moves one stage however many members touch it: the stage is
    // the one it had when the group was found.
    std::uint8_t before[kRows * kCols + 1];
    // Without this copy a stone of stage 1 would become stage 2 in the first pass, stage 3 in the
    // second and burst in the third, all from a single group.
    for (int i = 0; i < border.size(); ++i) before[i] = kinds[border[i].row][border[i].col];
    for (int i = 0; i < border.size(); ++i)
        if (before[i] == BUBBLE_STONE_1) kinds[border[i].row][border[i].col] = BUBBLE_STONE_2;
    for (int i = 0; i < border.size(); ++i)
        if (before[i] == BUBBLE_STONE_2) kinds[border[i].row][border[i].col] = BUBBLE_STONE_3;
    for (int i = 0; i < border.size(); ++i)
        if (before[i] == BUBBLE_STONE_3) {
            kinds[border[i].row][border[i].col] = BUBBLE_NONE;
            burst.push(border[i]);
        }
    for (int i = 0; i < border.size(); ++i)
        if (before[i] == BUBBLE_LEAF) kinds[border[i].row][border[i].col] = static_cast<std::uint8_t>(kind);
}

void findLinked(const KindGrid& kinds, const CellList& stones, Marks& linked, int rows) {
    clearMarks(linked, rows);
    static thread_local CellList work;
    work.clear();
    for (int col = 0; col < kCols; ++col)
        if (kinds[0][col] != BUBBLE_NONE) {
            work.push(0, col);
            linked[0][col] = true;
        }
    // Stones hold up what hangs on them, wherever they are.
    for (const Cell& stone : stones)
        if (!linked[stone.row][stone.col]) {
            work.push(stone);
            linked[stone.row][stone.col] = true;
        }
    // `work` grows while it is walked. A cell is marked as it is pushed, so it enters once and the
    // loop ends when no occupied neighbour is left.
    for (int i = 0; i < work.size(); ++i)
        for (const Cell& next : neighboursOf(work[i].row, work[i].col)) {
            if (linked[next.row][next.col] || kinds[next.row][next.col] == BUBBLE_NONE) continue;
            work.push(next);
            linked[next.row][next.col] = true;
        }
}

void findStones(const KindGrid& kinds, int lastRow, CellList& stones) {
    // Unlike findUnlinked this does not clamp, so `lastRow` must be below kRows.
    for (int row = 0; row <= lastRow; ++row)
        for (int col = 0; col < kCols; ++col)
            if (isStone(kinds[row][col])) stones.push(row, col);
}

void findUnlinked(const KindGrid& kinds, const Marks& linked, int lastRow, CellList& unlinked) {
    for (int row = std::min(lastRow, kRows - 1); row >= 0; --row)
        for (int col = 0; col < kCols; ++col)
            if (kinds[row][col] != BUBBLE_NONE && !linked[row][col]) unlinked.push(row, col);
}

void rowArea(int row, CellList& area) {
    for (int col = 0; col < kCols; ++col) area.push(row, col);
}

void fireArea(Cell cell, int highestRow, CellList& area) {
    const int r = cell.row;
    const int c = cell.col;
    for (int row = r; row >= highestRow && row >= 0; --row) {
        // The difference is zero or negative going up, so an odd one leaves -1; comparing with 0
        // catches it where comparing with 1 would not. From (5, 3) the band is (5, 3), then (4, 4)
        // and (4, 3), then (3, 3).
        if ((row - r) % 2 != 0) {
            if (r % 2 != 0 && c <= kCols - 2) area.push(row, c + 1);
            if (r % 2 == 0 && c >= 1) area.push(row, c - 1);
        }
        area.push(row, c);
    }
}

void ringArea(Cell centre, int radius, const Window& window, CellList& area) {
    const int r = centre.row;
    const int c = centre.col;
    const bool oddCentre = r % 2 != 0;
    // Rows of the other parity lose their half cell on the side away from
    // the shift; the parity is always the centre's.
    auto addRow = [&](int row, int distance) {
        const int k = distance + 1;
        // With radius 2 the centre's row spans c-2..c+2. One row away an odd centre gives c-1..c+2
        // and an even one c-2..c+1; two rows away both give c-1..c+1. That is 5 + 2 * 4 + 2 * 3 =
        // 19 cells before clipping.
        const int first = c - radius + (oddCentre ? k / 2 : (k - 1) / 2);
        const int last = c + radius - (oddCentre ? (k - 1) / 2 : k / 2);
        for (int col = first; col <= last; ++col)
            if (onGrid(row, col)) area.push(row, col);
    };
    for (int d = 0; d <= radius; ++d) {
        if (r - d < window.highestRow) break;
        addRow(r - d, d);
    }
    for (int d = 1; d <= radius; ++d) {
        if (r + d > window.lowestRow) break;
        addRow(r + d, d);
    }
}

void glassOnPath(const KindGrid& kinds, const fz::Vec2* points, int count, CellList& glass) {
    static thread_local KindGrid left;
    // Glass is struck from a copy, so a bubble near several points is listed once while the
    // caller's grid stays unchanged. The copy has to be renewed on every call.
    std::memcpy(left, kinds, sizeof left);
    auto burstGlass = [&](int row, int col) {
        if (!onGrid(row, col) || left[row][col] != BUBBLE_TRANSPARENT) return;
        left[row][col] = BUBBLE_NONE;
        glass.push(row, col);
    };
    for (int i = 0; i < count; ++i) {
        int row = 0;
        int col = 0;
        BubbleManager::cellIndexOfPosition(points[i], row, col);
        // The flight ends at the last point, so the glass around it is left alone.
        if (i + 1 < count && onGrid(row, col))
            for (const Cell& next : neighboursOf(row, col)) {
                if (left[next.row][next.col] != BUBBLE_TRANSPARENT) continue;
                RowCol centre(next.row, next.col);
                if (BubbleManager::getPostionByRowCol(&centre).distance(points[i]) <= kGlassReach)
                    burstGlass(next.row, next.col);
            }
        burstGlass(row, col);
    }
}

ShotRule ruleForShot(int hitKind, int shotKind) {
    // The hit bubble is asked first and wins over the shot: a lightning shot that runs into a bomb
    // acts as HIT_BOMB, not as BLAST_SHOT.
    switch (hitKind) {
        case BUBBLE_LIGHTING: return ShotRule::HIT_LIGHTNING;
        case BUBBLE_SUPER: return ShotRule::HIT_SUPER;
        case BUBBLE_BOMB: return ShotRule::HIT_BOMB;
        case BUBBLE_FIRE: return ShotRule::HIT_FIRE;
        default: break;
    }
    switch (shotKind) {
        case BUBBLE_LIGHTING:
        case BUBBLE_BOMB:
        case BUBBLE_FIRE: return ShotRule::BLAST_SHOT;
        case BUBBLE_SUPER: return ShotRule::SUPER_SHOT;
        case BUBBLE_COLORFUL: return ShotRule::COLOURFUL_SHOT;
        default: return ShotRule::PLAIN_SHOT;
    }
}

void settleShot(KindGrid& kinds, const ShotOnBoard& shot, ShotResult& result) {
    // The caller may reuse one result for many shots, so nothing of the last one may remain.
    result.burst.clear();
    result.dropped.clear();
    result.group.clear();
    result.stuck = false;
    bool glassBurst = false;
    if (shot.glass) {
        // Glass goes before the hit is read: a hit cell whose glass has just burst counts as empty
        // when the rule is chosen.
        burstArea(kinds, *shot.glass, result.burst);
        glassBurst = !shot.glass->empty();
    }
    Cell hit = shot.hit;
    // A shot that ends in a special's cell sets that special off, whatever
    // bubble the path met first.
    if (onGrid(shot.landing.row, shot.landing.col) && isSpecialTarget(kinds[shot.landing.row][shot.landing.col]))
        hit = shot.landing;
    const int hitKind = hit.row >= 0 && onGrid(hit.row, hit.col) ? kinds[hit.row][hit.col] : static_cast<int>(BUBBLE_NONE);
    result.rule = ruleForShot(hitKind, shot.shot);
    // settleOnBoard has to stay on the left of the ||; with glassBurst first, a shot that broke
    // glass would never be settled. After broken glass even a shot that has just stuck can be
    // among the dropped.
    if (settleOnBoard(kinds, shot, hit, hitKind, result) || glassBurst) dropUnlinked(kinds, shot.lastRow, result.dropped);
}

}  // namespace board
