// Board outlines: every season draws from enough pictures, things that grow
// hang the right way up, and no two levels of the pack look alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "level_generator.h"
#include "level_motifs.h"
#include "play/level_text.h"

namespace {

// Overlap of two outlines: the cells both boards occupy over the cells
// either occupies, row by row over all the rows either board has (a row one
// board does not have counts as empty for it). 1 means the same outline.
double overlap(const Mask& a, const Mask& b) {
    int both = 0, either = 0;
    for (std::size_t r = 0; r < std::max(a.size(), b.size()); ++r)
        for (int c = 0; c < LEVEL_COLS; ++c) {
            bool x = r < a.size() && a[r][c], y = r < b.size() && b[r][c];
            both += x && y;
            either += x || y;
        }
    return either == 0 ? 1 : static_cast<double>(both) / either;
}

// Boards at least this alike are twins; below the other figure they are
// outlines of their own.
constexpr double kTwins = 0.9;
constexpr double kDistinct = 0.6;

// Twins kept on purpose, each with its reason. None at the moment.
const std::map<std::pair<int, int>, const char*> kDeliberateTwins = {};

Mask outlineOf(int level) {
    std::ifstream in(std::string(FZ_SOURCE_DIR) + "/levels/" + std::to_string(level) + ".json");
    LevelDescription board = readLevelText(std::string(std::istreambuf_iterator<char>(in), {}));
    Mask mask(board.lowestRow + 1, std::vector<bool>(LEVEL_COLS, false));
    for (int r = 0; r <= board.lowestRow; ++r)
        for (int c = 0; c < LEVEL_COLS; ++c) mask[r][c] = board.codes[r][c] != 0;
    return mask;
}

Mask drawn(const Motif& motif, int rows) {
    Mask mask(rows, std::vector<bool>(LEVEL_COLS, false));
    drawMotif(mask, 0, rows, motif, (motif.lowParam + motif.highParam) / 2);
    return mask;
}

int widthOf(const std::vector<bool>& row) { return static_cast<int>(std::count(row.begin(), row.end(), true)); }

int narrowestRow(const Mask& mask, std::size_t from, std::size_t to) {
    int narrowest = LEVEL_COLS;
    for (std::size_t r = from; r < to; ++r) narrowest = std::min(narrowest, widthOf(mask[r]));
    return narrowest;
}

TEST(LevelMotifs, EverySeasonHasEightDistinctPicturesAndWhatGrowsHangsCrownUp) {
    constexpr int kRows = 12;
    for (int season = 0; season < 4; ++season) {
        const std::vector<Motif>& motifs = seasonMotifs(season);
        EXPECT_GE(motifs.size(), 8u) << "season " << season + 1;
        for (std::size_t i = 0; i < motifs.size(); ++i) {
            Mask picture = drawn(motifs[i], kRows);
            int cells = 0;
            for (const std::vector<bool>& row : picture) cells += widthOf(row);
            EXPECT_GT(cells, 2 * kRows) << motifs[i].name << " is barely there";
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_LT(overlap(picture, drawn(motifs[j], kRows)), 0.8) << motifs[i].name << " and " << motifs[j].name;
            // The stem in the lowest quarter is narrower than anything in the
            // top quarter, the crown; drawn upside down it would be on top.
            if (motifs[i].grows) {
                EXPECT_LT(narrowestRow(picture, kRows * 3 / 4, kRows), narrowestRow(picture, 0, kRows / 4))
                    << motifs[i].name << " grows stem-up";
            }
        }
    }
}

TEST(LevelPack, NoTwinOutlinesAndEightDistinctOutlinesASeason) {
    std::vector<Mask> outlines(kLastLevel + 1);
    for (int n = 1; n <= kLastLevel; ++n) outlines[n] = outlineOf(n);
    for (int a = 1; a <= kLastLevel; ++a)
        for (int b = a + 1; b <= kLastLevel; ++b)
            if (!kDeliberateTwins.count({a, b})) {
                EXPECT_LT(overlap(outlines[a], outlines[b]), kTwins) << "levels " << a << " and " << b << " are twins";
            }
    // Counted greedily in level order: a board is a new outline when it is
    // distinct from every outline the season has shown before it.
    for (int season = 0; season < 4; ++season) {
        std::vector<int> distinct;
        for (int n = season * kLevelsPerSeason + 1; n <= (season + 1) * kLevelsPerSeason; ++n) {
            bool fresh = true;
            for (int seen : distinct) fresh = fresh && overlap(outlines[n], outlines[seen]) < kDistinct;
            if (fresh) distinct.push_back(n);
        }
        EXPECT_GE(distinct.size(), 8u) << "season " << season + 1;
    }
}

}  // namespace
