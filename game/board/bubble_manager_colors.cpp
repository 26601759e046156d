#include <iterator>

#include "board/bubble_manager.h"
#include "fz/random.h"
#include "globals.h"
#include "play/play_layer.h"

namespace {


void addColoursOfRows(std::set<BUBBLE_TYPE>& colours, int firstRow, int lastRow) {
    for (int row = firstRow; row <= lastRow; ++row)
        for (int col = 0; col < BOARD_COLS; ++col) {
            Bubble* bubble = playLayer->board[row][col];
            if (bubble && bubble->isColor) colours.insert(bubble->getBType());
        }
}

}  // namespace

std::set<BUBBLE_TYPE> BubbleManager::getCandidateBubbleType() {
    std::set<BUBBLE_TYPE> colours;
    // The rows the player can see come first: offering a colour that only
    // survives far above the window would leave the shot nothing to match.
    addColoursOfRows(colours, playLayer->highestRow, playLayer->lowestRow);
    if (colours.empty()) addColoursOfRows(colours, 0, playLayer->highestRow - 1);
    return colours;
}

BUBBLE_TYPE BubbleManager::getRandomBubbleType(std::set<BUBBLE_TYPE>& candidates) {
    int count = static_cast<int>(candidates.size());
    float unit = static_cast<float>(fz::Random::next()) * board::kRandomScale;
    // Float rounding lets k reach count at the top of the range; the modulo
    // folds that back onto the smallest member.
    int k = static_cast<int>(static_cast<float>(count) * unit);
    auto member = candidates.begin();
    std::advance(member, k % count);
    return *member;
}
