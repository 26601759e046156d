// How a proposal is made, in order: the level's place on the curve gives
// its plan (rows, colours, candies, elements); the season's motifs give a
// mask of occupied cells; cells that would fall at the first burst get a
// stem up to what holds them; colours follow a season pattern; candies go
// where they have to be freed; each element goes where it changes the play;
// the shot count is a first guess from the work on the board.
#include "level_generator.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "board/board_facts.h"
#include "board_holding.h"
#include "level_motifs.h"
#include "fz/random.h"

namespace {

using board::kCols;
constexpr int kMaxRows = board::kRows;

// Cell codes of the level text.
constexpr int kTransparent = board::codeOfKind(BUBBLE_TRANSPARENT), kRubber = board::codeOfKind(BUBBLE_RUBBER),
              kStone1 = board::codeOfKind(BUBBLE_STONE_1), kLightning = board::codeOfKind(BUBBLE_LIGHTING),
              kLeaf = board::codeOfKind(BUBBLE_LEAF), kSuper = board::codeOfKind(BUBBLE_SUPER),
              kBomb = board::codeOfKind(BUBBLE_BOMB), kFire = board::codeOfKind(BUBBLE_FIRE),
              kColourful = board::codeOfKind(BUBBLE_COLORFUL), kStone2 = board::codeOfKind(BUBBLE_STONE_2),
              kStone3 = board::codeOfKind(BUBBLE_STONE_3);

enum class Element { Bomb, Lightning, Fire, Super, Colourful, Transparent, Rubber, Leaf, Stones, Poison, CrackedStones };
const Element kAllElements[] = {Element::Bomb,   Element::Lightning, Element::Fire,   Element::Super,
                                Element::Colourful, Element::Transparent, Element::Rubber, Element::Leaf,
                                Element::Stones, Element::Poison,    Element::CrackedStones};
constexpr int kElementCount = sizeof(kAllElements) / sizeof(kAllElements[0]);
const char* elementName(Element e) {
    static const char* const names[] = {"bomb",   "lightning", "fire", "super",  "colourful", "transparent",
                                        "rubber", "leaf",      "stone", "poison", "cracked stone"};
    return names[static_cast<int>(e)];
}

// Every draw goes through the game's one random source, seeded per level,
// so a proposal is reproducible.
struct Dice {
    explicit Dice(unsigned seed) { fz::Random::seed(seed); }
    int below(int n) { return n <= 1 ? 0 : fz::Random::next() % n; }
    double unit() { return fz::Random::next() / 2147483648.0; }
    bool chance(double p) { return unit() < p; }
    int between(int low, int high) { return low + below(high - low + 1); }
};

struct Cell {
    int row, col;
};

struct Board {
    int rows = 0;
    int code[kMaxRows][kCols] = {};
    bool inside(int r, int c) const { return r >= 0 && r < rows && c >= 0 && c < kCols; }
    bool filled(int r, int c) const { return inside(r, c) && code[r][c] != 0; }
};

// The neighbours on the proposal's rows, in the order the game lists them.
std::vector<Cell> around(const Board& b, int r, int c) {
    std::vector<Cell> cells;
    for (const board::Cell& n : board::neighboursOf(r, c, b.rows)) cells.push_back({n.row, n.col});
    return cells;
}

Cell upLeft(int r, int c) { return {r - 1, c + ((r % 2 == 0) ? -1 : 0)}; }
Cell upRight(int r, int c) { return {r - 1, c + ((r % 2 == 0) ? 0 : 1)}; }
Cell downLeft(int r, int c) { return {r + 1, c + ((r % 2 == 0) ? -1 : 0)}; }
Cell downRight(int r, int c) { return {r + 1, c + ((r % 2 == 0) ? 0 : 1)}; }

// Screen geometry in bubble diameters: x across (0..10.5), y down.
double cellX(int r, int c) { return c + ((r % 2) ? 0.5 : 0.0); }
double cellY(int r) { return r * 0.866; }

bool isStone(int code) { return code >= board::kCodeFirstKind && board::isStone(code - board::kCodeKindOffset); }
bool isPlainColour(int code) { return board::isColour(code); }
bool isCandy(int code) { return code >= board::kCodeFirstCandy && code < board::kCodeFirstPoison; }

// ---- the plan ----

struct Plan {
    int level = 0, season = 0, step = 0, wave = 0, inWave = 0;
    int rows = 8, colours = 3, candies = 3;
    bool tall = false, hangsFromStones = false, showcase = false;
    std::vector<Element> elements;
    double target = 0;
};

// Elements each season leans on, besides the ones every season cycles through.
const std::vector<Element>& seasonFavourites(int season) {
    static const std::vector<Element> favourites[4] = {
        {Element::Colourful, Element::Super, Element::Leaf, Element::Bomb},
        {Element::Lightning, Element::Fire, Element::Bomb, Element::Transparent},
        {Element::Leaf, Element::Stones, Element::Poison, Element::Rubber},
        {Element::Stones, Element::Transparent, Element::Rubber, Element::Lightning},
    };
    return favourites[season & 3];
}

int elementCountFor(const Plan& p) {
    static const int base[4] = {1, 2, 2, 3};
    // A wave opens with one element fewer to breathe, but never none: the
    // element the pack cycles through must not skip a level.
    int count = base[p.season] + (p.inWave >= 5 ? 1 : 0) - (p.inWave == 0 ? 1 : 0);
    if (p.season == 0 && p.wave >= 4 && p.inWave >= 3) ++count;
    return std::clamp(count, 1, 4);
}

void chooseElements(Plan& p, Dice& dice) {
    int count = elementCountFor(p);
    const std::vector<Element>& favourites = seasonFavourites(p.season);
    auto add = [&](Element e) {
        if (std::find(p.elements.begin(), p.elements.end(), e) == p.elements.end()) p.elements.push_back(e);
    };
    // One element that the whole pack cycles through, so none is forgotten...
    if (count > 0) add(kAllElements[(p.level * 3) % kElementCount]);
    // ...and the rest mostly from the season's own.
    while (static_cast<int>(p.elements.size()) < count) {
        if (dice.chance(0.6))
            add(favourites[dice.below(static_cast<int>(favourites.size()))]);
        else
            add(kAllElements[dice.below(kElementCount)]);
    }
}

int rowsFor(const Plan& p, Dice& dice) {
    static const int shortBase[4] = {7, 9, 11, 12};
    static const int tallLow[4] = {15, 20, 24, 28};
    static const int tallHigh[4] = {22, 32, 40, 44};
    double along = p.step / 47.0;
    if (!p.tall) return shortBase[p.season] + p.wave / 2 + dice.below(3);
    int low = tallLow[p.season], high = tallHigh[p.season];
    int rows = low + static_cast<int>((high - low) * along) + dice.between(-2, 2);
    return std::clamp(rows, 14, 60);
}

Plan planFor(int level, Dice& dice) {
    Plan p;
    p.level = level;
    p.season = (level - 1) / kLevelsPerSeason;
    p.step = (level - 1) % kLevelsPerSeason;
    p.wave = p.step / 8;
    p.inWave = p.step % 8;
    p.target = targetWinRate(level);
    // Tall boards: in season one from its second half; later seasons more
    // often, the peaks of the waves always.
    bool peak = p.inWave == 7;
    if (p.season == 0)
        p.tall = level == 21 || (p.wave >= 3 && (p.inWave == 3 || peak)) || (p.wave == 5 && p.inWave == 5);
    else
        p.tall = peak || p.inWave % 2 == 1 || (p.season >= 2 && p.inWave == 4);
    if (p.inWave == 0) p.tall = false;
    p.rows = rowsFor(p, dice);
    if (level == 21) p.rows = 16;
    // Hanging from stones: first alone on 29, then a regular sight, most in
    // autumn (branches) and winter (ice).
    static const int hangEvery[4] = {6, 4, 3, 3};
    p.hangsFromStones = level == 29 || (level > 29 && (level % hangEvery[p.season]) == 1);
    // A season opens with its emblem on a plain board: a kite, a tree, a
    // crystal of ice.
    if (p.step == 0) {
        p.hangsFromStones = false;
        p.showcase = true;
        p.tall = false;
        p.rows = 11;
    }
    static const int colourBase[4] = {3, 4, 4, 5};
    p.colours = std::clamp(colourBase[p.season] + (p.inWave >= 3 ? 1 : 0) + (p.wave >= 3 ? 1 : 0) -
                               (p.inWave == 0 ? 1 : 0),
                           3, 6);
    p.candies = std::clamp(3 + p.season / 2 + p.inWave / 3 + dice.below(2), 3, 8);
    // Level 21 shows the tall board and its opening scroll; 29 the board
    // that hangs from stones. Each is the only new thing there.
    if (level != 21 && level != 29) chooseElements(p, dice);
    if (level == 21 || level == 29) p.colours = 4;
    return p;
}

// ---- shapes ----

Mask emptyMask(int rows) { return Mask(rows, std::vector<bool>(kCols, false)); }

// A board is one motif, or on tall boards a column of motifs one below the
// other, so the scroll keeps showing something new.
Mask buildMask(const Plan& p, Dice& dice, std::string& shapeName) {
    Mask m = emptyMask(p.rows);
    const std::vector<Motif>& motifs = seasonMotifs(p.season);
    int top = 0;
    bool first = true;
    while (top < p.rows) {
        int left = p.rows - top;
        const Motif& motif = motifs[p.showcase ? emblemOf(p.season) : dice.below(static_cast<int>(motifs.size()))];
        int height = p.tall ? std::min(left, dice.between(std::max(motif.minHeight, 8), 14)) : left;
        if (left - height < 5) height = left;  // no stub at the bottom
        double param = motif.lowParam + (motif.highParam - motif.lowParam) * dice.unit();
        drawMotif(m, top, height, motif, param);
        shapeName += (first ? "" : "+");
        shapeName += motif.name;
        first = false;
        top += height;
    }
    // A roof on every board that hangs from the top: a full top row and most
    // of the next, so candies up there are held and have to be dug out.
    if (!p.hangsFromStones)
        for (int c = 0; c < kCols; ++c) {
            m[0][c] = true;
            m[1][c] = m[1][c] || dice.chance(0.7);
        }
    return m;
}

// ---- holding up ----

std::vector<std::vector<bool>> heldCells(const Board& b) {
    std::vector<std::vector<bool>> held(b.rows, std::vector<bool>(kCols, false));
    std::vector<Cell> work;
    for (int r = 0; r < b.rows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (b.code[r][c] && (r == 0 || isStone(b.code[r][c]))) {
                held[r][c] = true;
                work.push_back({r, c});
            }
    while (!work.empty()) {
        Cell cell = work.back();
        work.pop_back();
        for (const Cell& n : around(b, cell.row, cell.col))
            if (b.code[n.row][n.col] && !held[n.row][n.col]) {
                held[n.row][n.col] = true;
                work.push_back(n);
            }
    }
    return held;
}

// A loose group gets a stem straight up to whatever holds it, or, on a
// board that hangs from stones, a stone at the row the stones hang from.
void holdEverything(Board& b, bool fromStones, int anchorRow) {
    for (int guard = 0; guard < 200; ++guard) {
        auto held = heldCells(b);
        Cell loose{-1, -1};
        for (int r = 0; r < b.rows && loose.row < 0; ++r)
            for (int c = 0; c < kCols; ++c)
                if (b.code[r][c] && !held[r][c]) {
                    loose = {r, c};
                    break;
                }
        if (loose.row < 0) return;
        if (fromStones && loose.row <= anchorRow + 1) {
            b.code[loose.row][loose.col] = kStone1;
            continue;
        }
        // Straight up the same column: the zigzag of the rows keeps it a stem.
        Cell at = loose;
        while (at.row > 0) {
            at = {at.row - 1, at.col};
            if (b.code[at.row][at.col]) break;
            if (fromStones && at.row <= anchorRow) {
                b.code[at.row][at.col] = kStone1;
                break;
            }
            b.code[at.row][at.col] = 1;
        }
    }
}

// ---- colours ----

enum class Pattern { Patches, Bands, Stripes, Bricks, Diagonal, Rings };

int patternColour(Pattern pattern, int r, int c, int colours, int unit, const std::vector<Cell>& seeds,
                  const std::vector<int>& seedColours) {
    switch (pattern) {
        case Pattern::Bands: return (r / unit) % colours;
        case Pattern::Stripes: return (std::min(c, 10 - c) / unit + r / (unit * 4)) % colours;
        case Pattern::Bricks: return (r / unit + (c + (r / unit) % 2) / 2) % colours;
        case Pattern::Diagonal: return ((c + r / 2) / unit) % colours;
        case Pattern::Rings: {
            double dx = cellX(r, c) - 5.25, dy = cellY(r) - cellY(seeds[0].row);
            return static_cast<int>(std::sqrt(dx * dx + dy * dy) / unit) % colours;
        }
        case Pattern::Patches: {
            std::size_t best = 0;
            double bestDistance = 1e9;
            for (std::size_t i = 0; i < seeds.size(); ++i) {
                double dx = cellX(r, c) - cellX(seeds[i].row, seeds[i].col), dy = cellY(r) - cellY(seeds[i].row);
                // Mirrored seeds make the board symmetric like a drawing.
                double mx = cellX(r, c) - (10.5 - cellX(seeds[i].row, seeds[i].col));
                double d = std::min(dx * dx + dy * dy, mx * mx + dy * dy);
                if (d < bestDistance) bestDistance = d, best = i;
            }
            return seedColours[best];
        }
    }
    return 0;
}

std::string paintColours(Board& b, const Mask& m, const Plan& p, Dice& dice) {
    static const Pattern seasonPatterns[4][3] = {
        {Pattern::Patches, Pattern::Rings, Pattern::Bricks},
        {Pattern::Diagonal, Pattern::Patches, Pattern::Bricks},
        {Pattern::Patches, Pattern::Bricks, Pattern::Diagonal},
        {Pattern::Stripes, Pattern::Patches, Pattern::Bricks},
    };
    static const char* const patternNames[] = {"patches", "bands", "stripes", "bricks", "diagonal", "rings"};
    Pattern pattern = seasonPatterns[p.season][dice.below(3)];
    // Stripes one bubble wide leave no two neighbours alike: a grind, not a
    // puzzle. Rings may be narrow, they curve into each other.
    int unit = pattern == Pattern::Patches ? 1 : pattern == Pattern::Rings ? dice.between(1, 2) : 2;
    std::vector<Cell> seeds;
    std::vector<int> seedColours;
    int seedCount = std::max(4, p.rows * 2);
    for (int i = 0; i < seedCount; ++i) {
        seeds.push_back({dice.below(p.rows), dice.below(6)});
        seedColours.push_back(i < p.colours ? i : dice.below(p.colours));
    }
    int slotShift = dice.below(7);  // boards do not all start from slot 1
    for (int r = 0; r < b.rows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (m[r][c] || b.code[r][c] == 1) {
                int colour = patternColour(pattern, r, c, p.colours, unit, seeds, seedColours);
                b.code[r][c] = (colour + slotShift) % 7 + 1;
            }
    // The top two rows hold everything: in pairs of colours, never in a run
    // that one shot could cut.
    int top = 0;
    while (top < b.rows && std::none_of(b.code[top], b.code[top] + kCols, [](int code) { return code != 0; })) ++top;
    for (int r = top; r < std::min(b.rows, top + 2); ++r)
        for (int c = 0; c < kCols; ++c)
            if (isPlainColour(b.code[r][c])) b.code[r][c] = (((c + 1 + r) / 2 + r) % p.colours + slotShift) % 7 + 1;
    return patternNames[static_cast<int>(pattern)];
}

// ---- candies ----

bool lowerSideCovered(const Board& b, int r, int c) {
    Cell dl = downLeft(r, c), dr = downRight(r, c);
    return b.filled(dl.row, dl.col) && b.filled(dr.row, dr.col);
}

// Most candies sit in the top rows, held by the roof or the stones, where
// they cannot be dropped: the player has to dig up to them or blast them
// free, and on a tall board work up the whole height first. The others
// spread down the board, one band of rows each, on cells whose underside is
// covered, so the first shot never just takes them.
std::vector<Cell> placeCandies(Board& b, const Plan& p, Dice& dice) {
    std::vector<Cell> placed;
    int top = -1, lowest = 0;
    for (int r = 0; r < b.rows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (b.code[r][c]) {
                lowest = r;
                if (top < 0) top = r;
            }
    double roofShare = p.tall ? 0.0 : std::min(0.85, 0.45 + 0.1 * p.season + 0.03 * p.inWave);
    int from = p.tall ? top + static_cast<int>((lowest - top) * (0.2 + 0.3 * dice.unit())) : top;
    for (int i = 0; i < p.candies; ++i) {
        bool roof = dice.chance(roofShare);
        int bandTop = roof ? top : from + 1 + ((lowest - from) * i) / p.candies;
        int bandBottom = roof ? top + 2 : from + 1 + ((lowest - from) * (i + 1)) / p.candies;
        std::vector<Cell> covered, any;
        for (int r = bandTop; r <= std::min(bandBottom, lowest); ++r)
            for (int c = 0; c < kCols; ++c) {
                if (!isPlainColour(b.code[r][c])) continue;
                bool crowded = false;
                for (const Cell& q : placed) crowded = crowded || (std::abs(q.row - r) < 2 && std::abs(q.col - c) < 3);
                if (crowded) continue;
                any.push_back({r, c});
                if (lowerSideCovered(b, r, c)) covered.push_back({r, c});
            }
        const std::vector<Cell>& pool = !covered.empty() && dice.chance(0.8) ? covered : any;
        if (pool.empty()) continue;
        Cell chosen = pool[dice.below(static_cast<int>(pool.size()))];
        b.code[chosen.row][chosen.col] += 7;
        placed.push_back(chosen);
    }
    return placed;
}

// ---- elements ----

std::vector<Cell> cellsWhere(const Board& b, bool (*test)(int)) {
    std::vector<Cell> cells;
    for (int r = 0; r < b.rows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (test(b.code[r][c])) cells.push_back({r, c});
    return cells;
}

// The lowest bubble of a column near a cell: where a shot from below lands.
Cell underside(const Board& b, Cell from) {
    Cell at = from;
    for (int guard = 0; guard < kMaxRows; ++guard) {
        Cell below = (guard % 2 == 0) ? downLeft(at.row, at.col) : downRight(at.row, at.col);
        if (!b.filled(below.row, below.col)) return at;
        at = below;
    }
    return at;
}

bool setIfPlain(Board& b, Cell cell, int code) {
    if (!b.inside(cell.row, cell.col) || !isPlainColour(b.code[cell.row][cell.col])) return false;
    b.code[cell.row][cell.col] = code;
    return true;
}

// The candies in a fresh order, so each one is tried once before any twice.
std::vector<Cell> shuffled(std::vector<Cell> cells, Dice& dice) {
    for (int i = static_cast<int>(cells.size()) - 1; i > 0; --i) std::swap(cells[i], cells[dice.below(i + 1)]);
    return cells;
}

// Where an element goes beside a candy when its own place is taken: a plain
// cell within two rows and two columns of some candy.
bool placeNearACandy(Board& b, int code, const std::vector<Cell>& candies, Dice& dice) {
    std::vector<Cell> near;
    for (int r = 0; r < b.rows; ++r)
        for (int c = 0; c < kCols; ++c) {
            if (!isPlainColour(b.code[r][c])) continue;
            for (const Cell& candy : candies)
                if (std::abs(candy.row - r) <= 2 && std::abs(candy.col - c) <= 2) {
                    near.push_back({r, c});
                    break;
                }
        }
    if (near.empty()) return false;
    Cell cell = near[dice.below(static_cast<int>(near.size()))];
    b.code[cell.row][cell.col] = code;
    return true;
}

// One element beside one candy, by the element's own rule; the number of
// cells it took (0 when its cells were not plain).
int placeBesideCandy(Board& b, Element e, Cell candy, int season, Dice& dice) {
    Cell dl = downLeft(candy.row, candy.col), dr = downRight(candy.row, candy.col);
    switch (e) {
        case Element::Bomb:  // under a candy, within the blast's reach once dug to
            return setIfPlain(b, {dl.row + 1, dl.col}, kBomb) || setIfPlain(b, dl, kBomb) ? 1 : 0;
        case Element::Lightning: {  // in the row of a candy
            int col = candy.col < 5 ? std::min(10, candy.col + 3) : std::max(0, candy.col - 3);
            return setIfPlain(b, {candy.row, col}, kLightning) ? 1 : 0;
        }
        case Element::Fire:  // at the underside below a candy, burning up to it
            return setIfPlain(b, underside(b, candy), kFire) ? 1 : 0;
        case Element::Transparent:  // a pane in front of a candy
            return setIfPlain(b, dl, kTransparent) + setIfPlain(b, dr, kTransparent) +
                   setIfPlain(b, downRight(dl.row, dl.col), kTransparent);
        case Element::Rubber:  // a fence under a candy, so it comes from the side or falls
            return setIfPlain(b, dl, kRubber) + setIfPlain(b, dr, kRubber) + setIfPlain(b, {dl.row, dl.col - 1}, kRubber);
        case Element::Stones:
        case Element::CrackedStones: {  // a stone holding a candy up
            int code = kStone1;
            if (e == Element::CrackedStones) code = season >= 2 && dice.chance(0.5) ? kStone3 : kStone2;
            Cell first = dice.chance(0.5) ? upLeft(candy.row, candy.col) : upRight(candy.row, candy.col);
            Cell other = first.col == upLeft(candy.row, candy.col).col ? upRight(candy.row, candy.col)
                                                                       : upLeft(candy.row, candy.col);
            return setIfPlain(b, first, code) || setIfPlain(b, other, code) ? 1 : 0;
        }
        default: return 0;
    }
}

int elementCode(Element e) {
    static const int codes[] = {kBomb, kLightning, kFire, kSuper, kColourful, kTransparent,
                                kRubber, kLeaf, kStone1, 0, kStone2};
    return codes[static_cast<int>(e)];
}

// Places one element and returns how many cells it took; 0 means the board
// had no room for it, and the proposal is drawn again.
int placeElement(Board& b, Element e, const std::vector<Cell>& candies, const Plan& p, Dice& dice) {
    std::vector<Cell> plain = cellsWhere(b, isPlainColour);
    if (plain.empty() || candies.empty()) return 0;
    auto somePlain = [&]() { return plain[dice.below(static_cast<int>(plain.size()))]; };
    int many = 2 + p.season + dice.below(3);
    int placed = 0;
    switch (e) {
        case Element::Super: placed = setIfPlain(b, underside(b, somePlain()), kSuper) ? 1 : 0; break;
        case Element::Colourful:
        case Element::Leaf:
            for (int i = 0; i < many; ++i) placed += setIfPlain(b, somePlain(), elementCode(e)) ? 1 : 0;
            break;
        case Element::Poison:
            for (int i = 0; i < many; ++i) {
                Cell cell = somePlain();
                if (isPlainColour(b.code[cell.row][cell.col])) b.code[cell.row][cell.col] += 14, ++placed;
            }
            break;
        default: {
            // One per candy, as many as the season asks for, each candy tried once.
            int wanted = e == Element::Stones ? 1 + p.season : 1 + p.season / 2;
            int done = 0;
            for (const Cell& candy : shuffled(candies, dice)) {
                if (done == wanted) break;
                int cells = placeBesideCandy(b, e, candy, p.season, dice);
                placed += cells;
                if (cells > 0) ++done;
            }
        }
    }
    if (placed > 0) return placed;
    std::vector<Cell> left = cellsWhere(b, isPlainColour);
    if (left.empty()) return 0;
    Cell anywhere = left[dice.below(static_cast<int>(left.size()))];
    if (e == Element::Poison) {
        b.code[anywhere.row][anywhere.col] += 14;
        return 1;
    }
    int code = elementCode(e) == kStone2 && p.season >= 2 ? kStone3 : elementCode(e);
    return placeNearACandy(b, code, candies, dice) || setIfPlain(b, anywhere, code) ? 1 : 0;
}

// ---- stones to hang from ----

// Rows down to the anchor row are cleared, and every run of bubbles just
// below it hangs from stones; stones that break drop what hangs on them.
void hangFromStones(Board& b, Mask& m, int anchorRow) {
    for (int r = 0; r <= anchorRow; ++r)
        for (int c = 0; c < kCols; ++c) m[r][c] = false;
    int below = anchorRow + 1;
    for (int c = 0; c < kCols;) {
        if (!m[below][c]) {
            ++c;
            continue;
        }
        int start = c;
        while (c < kCols && m[below][c]) ++c;
        int length = c - start;
        // A stone over every other cell, so no single cut drops the lot.
        std::vector<int> columns;
        for (int col = start + (length % 2 == 0 ? 1 : 0); col < c; col += 2) columns.push_back(col);
        // The stone at (anchor, k) holds (anchor + 1, k) on both parities.
        for (int col : columns) b.code[anchorRow][col] = kStone1;
    }
}

// ---- holding together ----

BoardRows rowsOf(const Board& b) {
    BoardRows rows(b.rows);
    for (int r = 0; r < b.rows; ++r)
        for (int c = 0; c < kCols; ++c) rows[r][c] = b.code[r][c];
    return rows;
}

// A tall board must not come down with one bubble: where a single cell
// holds too much (a stem, a neck between two motifs), its empty neighbours
// are filled, so the neck widens until no one cell holds more than about a
// quarter of the board. Below the stones' row only, on a board that hangs
// from stones.
void widenNecks(Board& b, int firstRow) {
    if (b.rows < kTallBoardRows) return;
    for (int guard = 0; guard < 400; ++guard) {
        HoldingFigure figure = measureHolding(rowsOf(b));
        if (figure.worstDrop * 4 <= figure.bubbles) return;
        bool widened = false;
        for (const Cell& n : around(b, figure.worstRow, figure.worstCol))
            if (n.row >= firstRow && !b.code[n.row][n.col]) {
                b.code[n.row][n.col] = 1;
                widened = true;
            }
        if (!widened) return;
    }
}

// ---- shots ----

int firstShotGuess(const Board& b, const Plan& p) {
    int bubbles = 0;
    for (int r = 0; r < b.rows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (b.code[r][c]) ++bubbles;
    double guess = 10 + 0.18 * bubbles + 1.5 * p.candies + 2 * p.colours;
    return std::clamp(static_cast<int>(guess), 20, 90);
}

std::string boardText(const Board& b, int shots) {
    int last = 0;
    for (int r = 0; r < b.rows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (b.code[r][c]) last = r;
    std::string text = "{\"s\":" + std::to_string(shots) + ",\"e\":\"";
    for (int r = 0; r <= last; ++r) {
        if (r > 0) text += "\\n";
        for (int c = 0; c < kCols; ++c) {
            if (c > 0) text += ',';
            text += std::to_string(b.code[r][c]);
        }
    }
    return text + "\"}";
}

int countCandies(const Board& b) {
    int n = 0;
    for (int r = 0; r < b.rows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (isCandy(b.code[r][c])) ++n;
    return n;
}

// A board that cannot be what its plan says; empty when it is.
std::string flawOf(const Board& b, const Plan& plan, const std::vector<Element>& unplaced) {
    if (countCandies(b) == 0) return "no candy";
    if (!unplaced.empty()) return std::string("no room for the ") + elementName(unplaced.front());
    HoldingFigure figure = measureHolding(rowsOf(b));
    if (plan.rows >= kTallBoardRows && !figure.holdsTogether())
        return "one bubble holds " + std::to_string(figure.worstDrop) + " of " + std::to_string(figure.bubbles);
    return "";
}

LevelProposal attempt(int level, unsigned seed) {
    Dice dice(seed);
    Plan plan = planFor(level, dice);
    Board board;
    board.rows = plan.rows;
    std::string shape;
    Mask mask = buildMask(plan, dice, shape);
    int anchorRow = plan.hangsFromStones ? dice.between(1, 3) : 0;
    if (plan.hangsFromStones) hangFromStones(board, mask, anchorRow);
    for (int r = 0; r < board.rows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (mask[r][c] && !board.code[r][c]) board.code[r][c] = 1;
    holdEverything(board, plan.hangsFromStones, anchorRow);
    widenNecks(board, plan.hangsFromStones ? anchorRow + 1 : 0);
    for (int r = 0; r < board.rows; ++r)
        for (int c = 0; c < kCols; ++c)
            if (board.code[r][c] == 1) mask[r][c] = true;
    std::string pattern = paintColours(board, mask, plan, dice);
    std::vector<Cell> candies = placeCandies(board, plan, dice);
    std::vector<Element> unplaced;
    for (Element e : plan.elements)
        if (placeElement(board, e, candies, plan, dice) == 0) unplaced.push_back(e);
    LevelProposal proposal;
    proposal.level = level;
    proposal.problem = flawOf(board, plan, unplaced);
    if (!proposal.problem.empty()) return proposal;
    for (Element e : plan.elements) proposal.elements.push_back(elementName(e));
    proposal.text = boardText(board, firstShotGuess(board, plan));
    proposal.description = "level " + std::to_string(level) + ": " + shape + ", " + pattern + ", " +
                           std::to_string(plan.colours) + " colours, " + std::to_string(plan.rows) + " rows, " +
                           std::to_string(countCandies(board)) + " candies" +
                           (plan.hangsFromStones ? ", hangs from stones" : "");
    for (Element e : plan.elements) proposal.description += std::string(", ") + elementName(e);
    return proposal;
}

}  // namespace

double targetWinRate(int level) {
    // Opening and closing win rates of the four seasons.
    static const double opens[4] = {95, 84, 76, 68};
    static const double ends[4] = {65, 58, 50, 40};
    const double waveSwing = 7;  // each wave climbs 2 x 7 points above its trend
    int season = std::clamp((level - 1) / kLevelsPerSeason, 0, 3);
    int step = (level - 1) % kLevelsPerSeason;
    int inWave = step % 8;
    double trendStart = opens[season] - waveSwing, trendEnd = ends[season] + waveSwing;
    double trend = trendStart + (trendEnd - trendStart) * step / 47.0;
    return trend + waveSwing * (1 - 2.0 * inWave / 7);
}

LevelProposal proposeLevel(int level, int variant) {
    // A draw that is not what its plan says (no candy, an element without
    // room, a tall board one bubble holds) is drawn again.
    LevelProposal proposal;
    for (int retry = 0; retry < 20; ++retry) {
        proposal = attempt(level, static_cast<unsigned>(level * 7919 + variant * 104729 + retry));
        if (proposal.problem.empty()) return proposal;
    }
    proposal.problem = "level " + std::to_string(level) + ": " + proposal.problem + " on 20 draws";
    return proposal;
}
