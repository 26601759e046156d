// Neighbourhood, group matching, linking to the ceiling and falling. The
// board cells are cleared the moment a bubble starts to burst or fall; the
// bubble itself stays a child of bar until its animation ends.
#include "board/bubble_manager.h"

#include "board/row_col.h"
#include "board/won_level.h"
#include "globals.h"
#include "play/play_layer.h"

namespace {

constexpr float kFallDelay = 0.2f;
constexpr float kGroupBurstStep = 0.02f;
constexpr float kStoneBurstDelay = 0.2f;

// Lists hold their own reference; the one create handed us is dropped.
void pushNewCell(RowColList& list, int row, int col) {
    RowCol* cell = RowCol::create(row, col);
    list.pushBack(cell);
    cell->release();
}

Bubble*& cellAt(const RowCol* cell) { return playLayer->board[cell->row][cell->col]; }
bool& markAt(const RowCol* cell) { return playLayer->tempBoard[cell->row][cell->col]; }

bool isStone(BUBBLE_TYPE type) {
    return type == BUBBLE_STONE_1 || type == BUBBLE_STONE_2 || type == BUBBLE_STONE_3;
}

// The border list a non-matching neighbour is collected into, if any.
RowColList* borderListFor(BUBBLE_TYPE type) {
    switch (type) {
        case BUBBLE_STONE_1: return &playLayer->stone1List;
        case BUBBLE_STONE_2: return &playLayer->stone2List;
        case BUBBLE_STONE_3: return &playLayer->stone3List;
        case BUBBLE_LEAF: return &playLayer->leafList;
        default: return nullptr;
    }
}

void clearBorderLists() {
    playLayer->stone1List.clear();
    playLayer->stone2List.clear();
    playLayer->stone3List.clear();
    playLayer->leafList.clear();
}

// Stones and leaves beside a group are marked once, so a stone touched by
// several members still moves only one stage.
void collectIntoBorderList(RowCol* cell, BUBBLE_TYPE type) {
    if (RowColList* list = borderListFor(type)) {
        list->pushBack(cell);
        markAt(cell) = false;
    }
}

// The rows that hold bubbles, bottom first, kept on the grid.
int firstRowFromBottom() { return playLayer->lowestRow < BOARD_ROWS ? playLayer->lowestRow : BOARD_ROWS - 1; }

// A bursting stone no longer holds anything up.
void forgetStone(Bubble* bubble) {
    if (isStone(bubble->getBType())) playLayer->stoneList.eraseObject(bubble);
}

void startFall(Bubble*& cell) {
    Bubble* bubble = cell;
    bubble->showFallEffect(kFallDelay);
    cell = nullptr;
    // A falling stone leaves the board, so it leaves the list of stones too.
    forgetStone(bubble);
    ++playLayer->fallingCount;
}

void finishWonLevelIfNothingFalls() {
    if (playLayer->fallingCount != 0 || playLayer->state != GAME_PASSED) return;
    clearShooterForBullets();
    BubbleManager::shootAllBulletList();
}

}  // namespace

void clearShooterForBullets() {
    // The layer holds no reference of its own: once removed the bubble is
    // gone, so the pointer must not outlive it.
    if (playLayer->waitBubble) {
        playLayer->waitBubble->removeFromParent();
        playLayer->waitBubble = nullptr;
    }
    playLayer->cannon->setRotation(0);
}

RowColList BubbleManager::getAround(RowCol* cell) {
    RowColList around;
    const int r = cell->row;
    const int c = cell->col;
    if (!isValidPos(r, c)) return around;
    // Left, right, upper-left, lower-right, upper-right, lower-left on
    // screen; odd rows sit half a bubble to the right.
    const int even[6][2] = {{r, c - 1}, {r, c + 1}, {r - 1, c - 1}, {r + 1, c}, {r - 1, c}, {r + 1, c - 1}};
    const int odd[6][2] = {{r, c - 1}, {r, c + 1}, {r - 1, c}, {r + 1, c + 1}, {r - 1, c + 1}, {r + 1, c}};
    const auto& candidates = r % 2 == 0 ? even : odd;
    for (const auto& candidate : candidates)
        if (isValidPos(candidate[0], candidate[1])) pushNewCell(around, candidate[0], candidate[1]);
    return around;
}

RowColList BubbleManager::getLinkedSameTypeBubble(RowCol* start, BUBBLE_TYPE type) {
    resetTempBoard();
    clearBorderLists();
    RowColList group;
    group.pushBack(start);
    // A cell off the grid holds nothing to match (and has no mark to set).
    if (!isValidPos(start->row, start->col)) return group;
    markAt(start) = false;

    // Breadth first: cells found in one pass are expanded in the next, which
    // fixes the burst order (shot, nearer, farther).
    std::size_t expanded = 0;
    while (expanded < group.size()) {
        const std::size_t passEnd = group.size();
        for (std::size_t i = expanded; i < passEnd; ++i) {
            RowCol* cell = group[i];
            Bubble* bubble = cellAt(cell);
            if (!bubble || bubble->getBType() != type) continue;
            for (RowCol* next : getAround(cell)) {
                Bubble* neighbour = cellAt(next);
                if (!markAt(next) || !neighbour) continue;
                if (neighbour->getBType() == type) {
                    group.pushBack(next);
                    markAt(next) = false;
                } else {
                    collectIntoBorderList(next, neighbour->getBType());
                }
            }
        }
        expanded = passEnd;
    }
    return group;
}

RowColList BubbleManager::getSameTypeBubble(RowCol*, BUBBLE_TYPE type) {
    resetTempBoard();
    clearBorderLists();
    RowColList found;
    const int top = playLayer->highestRow < 0 ? 0 : playLayer->highestRow;
    for (int row = firstRowFromBottom(); row >= top; --row)
        for (int col = 0; col < BOARD_COLS; ++col) {
            Bubble* bubble = playLayer->board[row][col];
            if (!bubble || bubble->getBType() != type) continue;
            found.pushBack(bubble->getRowCol());
            playLayer->tempBoard[row][col] = false;
        }
    for (RowCol* cell : found)
        for (RowCol* next : getAround(cell)) {
            Bubble* neighbour = cellAt(next);
            if (markAt(next) && neighbour) collectIntoBorderList(next, neighbour->getBType());
        }
    return found;
}

void BubbleManager::resetTempBoard() {
    for (auto& row : playLayer->tempBoard)
        for (bool& mark : row) mark = true;
}

void BubbleManager::resetTempBoard1() {
    for (auto& row : playLayer->tempBoard1)
        for (bool& mark : row) mark = true;
}

void BubbleManager::signLinkedBubble() {
    resetTempBoard();
    resetTempBoard1();
    RowColList linked;
    for (Bubble* bubble : playLayer->board[0]) {
        if (!bubble) continue;
        markAt(bubble->getRowCol()) = false;
        linked.pushBack(bubble->getRowCol());
    }
    // Stones hold up what hangs on them, wherever they are.
    for (Bubble* stone : playLayer->stoneList) {
        linked.pushBack(stone->getRowCol());
        markAt(stone->getRowCol()) = false;
    }

    std::size_t passStart = 0;
    while (passStart < linked.size()) {
        const std::size_t passEnd = linked.size();
        for (std::size_t i = passStart; i < passEnd; ++i) {
            RowCol* cell = linked[i];
            bool& unexpanded = playLayer->tempBoard1[cell->row][cell->col];
            if (!unexpanded) continue;
            unexpanded = false;
            for (RowCol* next : getAround(cell)) {
                if (!cellAt(next) || !markAt(next)) continue;
                linked.pushBack(next);
                markAt(next) = false;
            }
        }
        passStart = passEnd;
    }
}

void BubbleManager::fallUnlinkedBubbleList() {
    // Not reset: falls of an earlier shot may still be running, and each
    // fall's end counts itself off.
    for (int row = firstRowFromBottom(); row >= 0; --row)
        for (int col = 0; col < BOARD_COLS; ++col)
            if (playLayer->board[row][col] && playLayer->tempBoard[row][col]) startFall(playLayer->board[row][col]);
    finishWonLevelIfNothingFalls();
}

void BubbleManager::fallAllBubbleList() {
    for (int row = firstRowFromBottom(); row >= 0; --row)
        for (int col = 0; col < BOARD_COLS; ++col)
            if (playLayer->board[row][col]) startFall(playLayer->board[row][col]);
    finishWonLevelIfNothingFalls();
}

bool BubbleManager::explodeBubbleList(RowColList cells, BUBBLE_TYPE type) {
    int burst = 0;
    for (RowCol* cell : cells) {
        Bubble*& slot = cellAt(cell);
        if (!slot) continue;
        ++burst;
        Bubble* bubble = slot;
        forgetStone(bubble);
        bubble->explodeBubble(burst * kGroupBurstStep, true);
        slot = nullptr;
    }
    for (RowCol* cell : playLayer->stone1List)
        if (Bubble* stone = cellAt(cell)) stone->changeTo(BUBBLE_STONE_2);
    for (RowCol* cell : playLayer->stone2List)
        if (Bubble* stone = cellAt(cell)) stone->changeTo(BUBBLE_STONE_3);
    for (RowCol* cell : playLayer->stone3List) {
        Bubble*& slot = cellAt(cell);
        if (!slot) continue;
        Bubble* stone = slot;
        forgetStone(stone);
        stone->explodeBubble(kStoneBurstDelay, false);
        slot = nullptr;
    }
    for (RowCol* cell : playLayer->leafList)
        if (Bubble* leaf = cellAt(cell)) leaf->changeTo(type);
    return burst > 0;
}
