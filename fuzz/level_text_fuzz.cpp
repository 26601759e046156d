// Arbitrary bytes through the level loader. Whatever a level file holds,
// reading it must not crash, and what it yields must fit the board: codes
// 1..33 inside 100 x 11 cells, the lowest row and the candy count agreeing
// with the codes.
//
// The first byte picks the form: even, the rest is the level text itself
// (mostly a bare board, since random bytes are rarely JSON); odd, the rest
// becomes the board string of a well-formed level object, so the splitter
// and the code reader get the bytes inside a real level.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "play/level_text.h"
#include "fz/log.h"

namespace {

// Escaped by hand: only the level text itself goes through the JSON reader.
std::string levelObjectAround(const std::string& board) {
    std::string text = "{\"s\":30,\"e\":\"";
    for (char c : board) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (u < 0x20) {
            text += fz::stringFormat("\\u%04x", u);
        } else {
            text += c;
        }
    }
    return text + "\"}";
}

void checkFitsTheBoard(const LevelDescription& level) {
    int lowest = 0;
    int candies = 0;
    for (int row = 0; row < LEVEL_ROWS; ++row)
        for (int col = 0; col < LEVEL_COLS; ++col) {
            int code = level.codes[row][col];
            if (code < 0 || code > LEVEL_MAX_CODE) std::abort();
            if (code == 0) continue;
            if (row > lowest) lowest = row;
            if (code >= 8 && code <= 14) ++candies;
            CellContent content = cellContentForCode(code, 5);
            if (content.type <= BUBBLE_NONE || content.type > BUBBLE_CANDY) std::abort();
        }
    if (lowest != level.lowestRow || candies != level.candies) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string text = (data[0] & 1) ? levelObjectAround(rest) : rest;
    checkFitsTheBoard(readLevelText(text));
    return 0;
}
