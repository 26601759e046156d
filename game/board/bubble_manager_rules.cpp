// Neighbourhood, group matching, linking to the ceiling and falling. The
// board cells are cleared the moment a bubble starts to burst or fall; the
// bubble itself stays a child of bar until its animation ends.
#include "board/bubble_manager.h"

#include "board/board_rules.h"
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

// The border list a stone or leaf beside a group is collected into.
RowColList& borderListFor(int kind) {
    switch (kind) {
        case BUBBLE_STONE_1: return playLayer->stone1List;
        case BUBBLE_STONE_2: return playLayer->stone2List;
        case BUBBLE_STONE_3: return playLayer->stone3List;
        default: return playLayer->leafList;
    }
}

void clearBorderLists() {
    playLayer->stone1List.clear();
    playLayer->stone2List.clear();
    playLayer->stone3List.clear();
    playLayer->leafList.clear();
}

// The kinds of the live board, for the rules over plain values.
const board::KindGrid& kindsOfBoard() {
    static board::KindGrid kinds;
    for (int row = 0; row < BOARD_ROWS; ++row)
        for (int col = 0; col < BOARD_COLS; ++col) {
            const Bubble* bubble = playLayer->board[row][col];
            kinds[row][col] = static_cast<std::uint8_t>(bubble ? bubble->getBType() : BUBBLE_NONE);
        }
    return kinds;
}

// A search's result as the play layer keeps it: the border lists filled and
// tempBoard false wherever the search reached.
void keepSearch(const board::CellList& border, const board::Marks& reached) {
    clearBorderLists();
    for (const board::Cell& cell : border)
        pushNewCell(borderListFor(playLayer->board[cell.row][cell.col]->getBType()), cell.row, cell.col);
    for (int row = 0; row < BOARD_ROWS; ++row)
        for (int col = 0; col < BOARD_COLS; ++col) playLayer->tempBoard[row][col] = !reached[row][col];
}

// The rows that hold bubbles, bottom first, kept on the grid.
int firstRowFromBottom() { return playLayer->lowestRow < BOARD_ROWS ? playLayer->lowestRow : BOARD_ROWS - 1; }

// A bursting stone no longer holds anything up.
void forgetStone(Bubble* bubble) {
    if (board::isStone(bubble->getBType())) playLayer->stoneList.eraseObject(bubble);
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
    if (!isValidPos(cell->row, cell->col)) return around;
    for (const board::Cell& next : board::neighboursOf(cell->row, cell->col)) pushNewCell(around, next.row, next.col);
    return around;
}

RowColList BubbleManager::getLinkedSameTypeBubble(RowCol* start, BUBBLE_TYPE type) {
    static board::CellList group;
    static board::CellList border;
    static board::Marks reached;
    board::findGroup(kindsOfBoard(), {start->row, start->col}, type, group, border, reached);
    keepSearch(border, reached);
    RowColList cells;
    cells.pushBack(start);
    for (int i = 1; i < group.size(); ++i) pushNewCell(cells, group[i].row, group[i].col);
    return cells;
}

RowColList BubbleManager::getSameTypeBubble(RowCol*, BUBBLE_TYPE type) {
    static board::CellList found;
    static board::CellList border;
    static board::Marks reached;
    board::findAllOfKind(kindsOfBoard(), type, {playLayer->highestRow, playLayer->lowestRow}, found, border, reached);
    keepSearch(border, reached);
    RowColList cells;
    for (const board::Cell& cell : found) cells.pushBack(playLayer->board[cell.row][cell.col]->getRowCol());
    return cells;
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
    static board::CellList stones;
    static board::Marks linked;
    stones.clear();
    for (Bubble* stone : playLayer->stoneList) stones.push(stone->getRowCol()->row, stone->getRowCol()->col);
    board::findLinked(kindsOfBoard(), stones, linked);
    // Every linked cell was also expanded once.
    for (int row = 0; row < BOARD_ROWS; ++row)
        for (int col = 0; col < BOARD_COLS; ++col) {
            playLayer->tempBoard[row][col] = !linked[row][col];
            playLayer->tempBoard1[row][col] = !linked[row][col];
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
