// The level text, read into a plain description of the board. The play
// scene turns the description into bubbles; fizzlepop-tool and the fuzzer
// use it as it is. Reading never fails: what cannot be taken at its word is
// repaired, and each repair is listed so it can be logged or reported.
#pragma once

#include <string>
#include <vector>

#include "board/bubble.h"

constexpr int LEVEL_ROWS = board::kRows;
constexpr int LEVEL_COLS = board::kCols;
constexpr int LEVEL_MAX_CODE = board::kCodeLast;
// A level text longer than this is damaged: no level comes near it.
constexpr std::size_t LEVEL_TEXT_LIMIT = 1024 * 1024;

// One thing in the text that was not used as written. row / col are board
// indices counted from 0, or -1 where the repair concerns no cell.
struct LevelRepair {
    int row = -1;
    int col = -1;
    std::string what;
    // Repairs of one kind are logged together (see summarizeRepairs).
    std::string kind;
};

struct LevelDescription {
    // True when the text is a JSON object with an integer "s".
    bool hasShots = false;
    int shots = 0;
    // False when the text was not a JSON object and was read as a bare board.
    bool isObject = false;
    // Board text empty: there is nothing to place (and no colour is drawn).
    bool boardEmpty = true;
    // Cell codes 1..33 as written; 0 for an empty cell.
    int codes[LEVEL_ROWS][LEVEL_COLS] = {};
    // Lowest row holding a code (0 for an empty board).
    int lowestRow = 0;
    // Cells with codes 8..14.
    int candies = 0;
    std::vector<LevelRepair> repairs;
    // Why the text cannot be played at all (too long, a broken JSON object,
    // bytes that are no board); empty when it was read.
    std::string damage;
};

// What one cell code puts on the board, for a colour shift 0..5.
struct CellContent {
    BUBBLE_TYPE type = BUBBLE_NONE;
    bool candy = false;
    bool poison = false;
};

LevelDescription readLevelText(const std::string& text);

// Code 1..33; colour codes k are turned round the seven colours by shift + 1
// steps, so a file names colour slots, never the colours themselves.
CellContent cellContentForCode(int code, int shift);

// The shift of one load, from one random number 0 .. 2^31 - 1.
int colourShiftFromRandom(int random);

// Cell codes are read the way C's atoi reads them (leading white space, a
// sign, digits), except that huge values saturate instead of overflowing.
int readCellCode(const std::string& token);

// "<where>: row R, column C: <what>", the one line a repair is described as.
std::string describeRepair(const std::string& where, const LevelRepair& repair);

// One line per kind of repair, in the order the kinds first occur: the
// first repair of the kind, with the count when there are more.
std::vector<std::string> summarizeRepairs(const std::string& where, const std::vector<LevelRepair>& repairs);
