// The facts of the board that the game, the bot, the level generator and the
// tests all rely on: its size, the bubble kinds and how they group, the
// honeycomb neighbours, the level file's cell codes and the random scale.
// Plain values only: nothing here knows a sprite or a scene.
#pragma once

namespace board {

constexpr int kRows = 100;
constexpr int kCols = 11;

// 2^-31 as a float: turns a draw of fz::Random::next() into 0..1, reaching 1
// at the very top of its range (float rounding).
constexpr float kRandomScale = 4.656613e-10f;

}  // namespace board

// The value also indexes the picture tables of board/bubble_pictures.h.
enum BUBBLE_TYPE {
    BUBBLE_NONE = 0,
    BUBBLE_COLOR_1 = 1,
    BUBBLE_COLOR_2 = 2,
    BUBBLE_COLOR_3 = 3,
    BUBBLE_COLOR_4 = 4,
    BUBBLE_COLOR_5 = 5,
    BUBBLE_COLOR_6 = 6,
    BUBBLE_COLOR_7 = 7,
    BUBBLE_TRANSPARENT = 8,
    BUBBLE_RUBBER = 9,
    BUBBLE_STONE_1 = 10,
    BUBBLE_LIGHTING = 11,
    BUBBLE_LEAF = 12,
    BUBBLE_SUPER = 13,
    BUBBLE_BOMB = 14,
    BUBBLE_FIRE = 15,
    BUBBLE_COLORFUL = 16,
    BUBBLE_STONE_2 = 17,
    BUBBLE_STONE_3 = 18,
    BUBBLE_CANDY = 19,
};

namespace board {

constexpr bool isColour(int kind) { return kind >= BUBBLE_COLOR_1 && kind <= BUBBLE_COLOR_7; }
constexpr bool isStone(int kind) { return kind == BUBBLE_STONE_1 || kind == BUBBLE_STONE_2 || kind == BUBBLE_STONE_3; }
// Bubbles that act when a shot hits them instead of letting it stick.
constexpr bool isSpecialTarget(int kind) {
    return kind == BUBBLE_LIGHTING || kind == BUBBLE_SUPER || kind == BUBBLE_BOMB || kind == BUBBLE_FIRE;
}

// ---- cell codes of the level text ----
// 1..7 colour slots, 8..14 the same with a candy, 15..21 with poison, and
// 22..33 the other kinds (code = kind + kCodeKindOffset).
constexpr int kCodeFirstCandy = 8;
constexpr int kCodeFirstPoison = 15;
constexpr int kCodeFirstKind = 22;
constexpr int kCodeKindOffset = 14;
// The largest code; 33 is a bare candy marker that no editor writes.
constexpr int kCodeLast = 33;
constexpr int codeOfKind(BUBBLE_TYPE kind) { return kind + kCodeKindOffset; }

// ---- the honeycomb ----
struct Cell {
    int row = 0;
    int col = 0;
};

constexpr bool onGrid(int row, int col, int rows = kRows) { return row >= 0 && row < rows && col >= 0 && col < kCols; }

// The neighbours of a cell that lie on a grid of `rows` rows, in the order
// every rule walks them: left, right, upper-left, lower-right, upper-right,
// lower-left on screen. Odd rows sit half a bubble to the right.
struct Neighbours {
    Cell cells[6];
    int count = 0;
    const Cell* begin() const { return cells; }
    const Cell* end() const { return cells + count; }
};

inline Neighbours neighboursOf(int r, int c, int rows = kRows) {
    const int left = r % 2 == 0 ? c - 1 : c;  // the left one of the cells above and below
    const Cell candidates[6] = {{r, c - 1}, {r, c + 1}, {r - 1, left}, {r + 1, left + 1}, {r - 1, left + 1}, {r + 1, left}};
    Neighbours around;
    for (const Cell& cell : candidates)
        if (onGrid(cell.row, cell.col, rows)) around.cells[around.count++] = cell;
    return around;
}

}  // namespace board
