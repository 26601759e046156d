// The board rules over plain cell values: which bubbles form a group, which
// stones and leaves border it, what still hangs from row 0 or a stone, what
// the blasts cover and what a settled shot bursts and drops. They know no
// sprite and no scene: BubbleManager runs them on the play layer's board and
// plays their results as animations, the bot runs them on its copy.
#pragma once

#include <cstdint>

#include "board/board_facts.h"
#include "fz/types.h"

namespace board {

// Kinds of a board, BUBBLE_NONE for an empty cell.
using KindGrid = std::uint8_t[kRows][kCols];
// Per-cell flags of a search: true where the search reached the cell.
using Marks = bool[kRows][kCols];

// An ordered list of cells that never allocates: a search reaches each cell
// at most once.
class CellList {
public:
    void push(Cell cell) { cells_[size_++] = cell; }
    void push(int row, int col) { push(Cell{row, col}); }
    void clear() { size_ = 0; }
    int size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Cell& operator[](int i) const { return cells_[i]; }
    const Cell* begin() const { return cells_; }
    const Cell* end() const { return cells_ + size_; }

private:
    Cell cells_[kRows * kCols + 1];
    int size_ = 0;
};

// The rows the player sees: blasts and the colour specials reach no further.
struct Window {
    int highestRow = 0;
    int lowestRow = 0;
};

// Clears the marks of rows 0 .. rows - 1.
void clearMarks(Marks& marks, int rows = kRows);

// ---- groups ----
// The group of `kind` reached from `start` through neighbours of that kind,
// breadth first (the shot, then nearer, then farther): `group` starts with
// `start` itself. Stones and leaves beside it go to `border`, each once, in
// the order met. `reached` marks the group and the border.
// `rows`: no bubble lies below them, so the marks of further rows stay as
// they are.
void findGroup(const KindGrid& kinds, Cell start, int kind, CellList& group, CellList& border, Marks& reached,
               int rows = kRows);
// Every bubble of `kind` in the window, bottom row first, and the stones and
// leaves beside any of them.
void findAllOfKind(const KindGrid& kinds, int kind, const Window& window, CellList& found, CellList& border,
                   Marks& reached);

// ---- what a burst does beside it ----
// A group of `kind` bursts: stones beside it move one stage (the last stage
// bursts), leaves take the group's kind. The burst stones are appended to
// `burst`.
void applyBorder(KindGrid& kinds, const CellList& border, int kind, CellList& burst);

// ---- hanging ----
// Marks what hangs from row 0 or from one of `stones` through occupied cells.
void findLinked(const KindGrid& kinds, const CellList& stones, Marks& linked, int rows = kRows);
// The stones of the board in rows 0..lastRow, row by row.
void findStones(const KindGrid& kinds, int lastRow, CellList& stones);
// Occupied cells that `linked` does not mark, from `lastRow` up to row 0.
void findUnlinked(const KindGrid& kinds, const Marks& linked, int lastRow, CellList& unlinked);

// ---- blast areas, in the order their cells burst ----
void rowArea(int row, CellList& area);
// A vertical band from the cell up to the window's top row: a line through
// the cell's centre also touches the half-shifted cell beside it in every
// row of the other parity.
void fireArea(Cell cell, int highestRow, CellList& area);
// Every cell within `radius` honeycomb steps, limited to the window's rows:
// the centre's row and those above it first, then those below.
void ringArea(Cell centre, int radius, const Window& window, CellList& area);
constexpr int kBombRadius = 2;

// ---- glass on the shot's way ----
// A transparent bubble bursts as the shot passes this close to its centre.
constexpr float kGlassReach = 45.75f;
// The glass the flight along `points` (in board space) bursts before the
// shot settles, in the order it bursts: at every point but the last the
// glass beside the point's cell within reach and the point's own cell, at
// the last only the point's own cell.
void glassOnPath(const KindGrid& kinds, const fz::Vec2* points, int count, CellList& glass);

// ---- a settled shot ----
// What the shot does to the board, decided by what it hit and what it is.
enum class ShotRule {
    HIT_LIGHTNING,  // the hit row bursts
    HIT_SUPER,      // every visible bubble of the shot's kind bursts
    HIT_BOMB,       // the cells around the hit one burst
    HIT_FIRE,       // the column above the hit one bursts
    BLAST_SHOT,     // a lightning, bomb or fire shot acts where it stops
    SUPER_SHOT,     // every visible bubble of the hit colour bursts
    COLOURFUL_SHOT, // takes the hit colour and is matched as that colour
    PLAIN_SHOT,     // sticks and bursts its group of three or more
};
ShotRule ruleForShot(int hitKind, int shotKind);

struct ShotOnBoard {
    int shot = BUBBLE_NONE;
    Cell landing;         // where the shot comes to rest
    Cell hit{-1, -1};     // the bubble it ran into; row -1 for the top
    Window window;
    // A coarse settling leaves out what a burst does to the stones and
    // leaves beside it, and takes every hit special as bursting only what
    // its blast covers and dropping what then hangs loose. The bot's planner
    // scores shots this way; the game never settles coarsely.
    bool coarse = false;
    // Glass the flight burst first (glassOnPath); null for none. Once glass
    // has burst, what hangs loose falls even when the shot bursts nothing.
    const CellList* glass = nullptr;
    // No bubble lies below this row: what falls is looked for above it only.
    int lastRow = kRows - 1;
};

struct ShotResult {
    ShotRule rule = ShotRule::PLAIN_SHOT;
    CellList burst;       // in the order they burst
    CellList dropped;     // left hanging, bottom row first
    CellList group;       // the shot's group, burst or not (plain and colourful shots)
    bool stuck = false;   // the shot stayed on the board
};

// Settles the shot on `kinds` (changed in place), using `stones` as the
// anchors besides row 0 after the board changed (findStones gives them).
void settleShot(KindGrid& kinds, const ShotOnBoard& shot, ShotResult& result);

}  // namespace board
