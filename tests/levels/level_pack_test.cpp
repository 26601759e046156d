// The shipped pack as data, and the generator that proposed most of it.
// Whether a level can be won is the bot's business (level check --prove);
// these are the properties a board has before anyone plays it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board/board_facts.h"
#include "board_holding.h"
#include "level_generator.h"
#include "play/level_text.h"

namespace {

std::string sourceOf(int level) {
    std::ifstream in(std::string(FZ_SOURCE_DIR) + "/levels/" + std::to_string(level) + ".json");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// From level 21 on, every element shows up again within this many levels.
constexpr int kElementWindow = 18;

bool isStoneCode(int code) { return code >= board::kCodeFirstKind && board::isStone(code - board::kCodeKindOffset); }

// Cells that nothing holds: they would fall at the first burst anywhere.
int looseBubbles(const LevelDescription& level) {
    bool held[LEVEL_ROWS][LEVEL_COLS] = {};
    std::vector<std::pair<int, int>> work;
    for (int r = 0; r <= level.lowestRow; ++r)
        for (int c = 0; c < LEVEL_COLS; ++c)
            if (level.codes[r][c] && (r == 0 || isStoneCode(level.codes[r][c]))) {
                held[r][c] = true;
                work.push_back({r, c});
            }
    while (!work.empty()) {
        auto [r, c] = work.back();
        work.pop_back();
        for (const board::Cell& n : board::neighboursOf(r, c)) {
            if (!level.codes[n.row][n.col] || held[n.row][n.col]) continue;
            held[n.row][n.col] = true;
            work.push_back({n.row, n.col});
        }
    }
    int loose = 0;
    for (int r = 0; r <= level.lowestRow; ++r)
        for (int c = 0; c < LEVEL_COLS; ++c)
            if (level.codes[r][c] && !held[r][c]) ++loose;
    return loose;
}

// What a board is built from, as a designer names it; stages 2 and 3 of
// the stone are one element, the cracked stone.
std::set<std::string> elementsOf(const LevelDescription& level) {
    static const std::map<int, std::string> names = {
        {22, "transparent"}, {23, "rubber"}, {24, "stone"}, {25, "lightning"}, {26, "leaf"}, {27, "super"},
        {28, "bomb"},        {29, "fire"},   {30, "colourful"}, {31, "cracked stone"}, {32, "cracked stone"}};
    std::set<std::string> found;
    for (int r = 0; r <= level.lowestRow; ++r)
        for (int c = 0; c < LEVEL_COLS; ++c) {
            int code = level.codes[r][c];
            if (names.count(code)) found.insert(names.at(code));
            if (code >= 15 && code <= 21) found.insert("poison");
        }
    return found;
}

TEST(LevelPack, EveryLevelIsAWellFormedBoardThatHoldsTogether) {
    std::set<std::string> boards;
    for (int n = 1; n <= kLastLevel; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        LevelDescription level = readLevelText(sourceOf(n));
        EXPECT_TRUE(level.isObject && level.hasShots && level.shots > 0);
        EXPECT_TRUE(level.repairs.empty());
        EXPECT_GT(level.candies, 0);
        EXPECT_EQ(looseBubbles(level), 0);
        std::string board = sourceOf(n).substr(sourceOf(n).find("\"e\""));
        EXPECT_TRUE(boards.insert(board).second) << "the same board as an earlier level";
    }
}

TEST(LevelPack, ElementsArriveOneAtATime) {
    std::set<std::string> seen;
    for (int n = 1; n <= kLastLevel; ++n) {
        std::set<std::string> fresh;
        for (const std::string& e : elementsOf(readLevelText(sourceOf(n))))
            if (seen.insert(e).second) fresh.insert(e);
        EXPECT_LE(fresh.size(), 1u) << "level " << n << " brings " << fresh.size() << " new elements";
    }
    EXPECT_EQ(seen.size(), 11u);
}

// The order the pack documents, read off the boards: each element first
// appears on its own introduction level, and none is then forgotten for long.
TEST(LevelPack, ElementsArriveInTheDocumentedOrderAndKeepComingBack) {
    const std::map<std::string, int> introduced = {
        {"bomb", 4},  {"transparent", 5}, {"rubber", 6}, {"lightning", 7}, {"fire", 8},           {"colourful", 9},
        {"super", 10}, {"leaf", 11},      {"poison", 12}, {"stone", 15},    {"cracked stone", 16}};
    constexpr int kLongestGap = kElementWindow;
    std::map<std::string, int> lastSeen;
    for (int n = 1; n <= kLastLevel; ++n) {
        for (const std::string& e : elementsOf(readLevelText(sourceOf(n)))) {
            if (!lastSeen.count(e)) EXPECT_EQ(introduced.at(e), n) << e << " first appears on level " << n;
            lastSeen[e] = n;
        }
        if (n < kFirstGeneratedLevel) continue;
        for (const auto& [e, first] : introduced)
            EXPECT_GT(lastSeen[e], n - kLongestGap) << e << " is missing from levels " << lastSeen[e] + 1 << " to " << n;
    }
}

// On a tall board no one bubble may hold up more than a third of it, or a
// lucky shot empties it before its height has been played.
TEST(LevelPack, TallBoardsHoldTogether) {
    for (int n = 1; n <= kLastLevel; ++n) {
        LevelDescription level = readLevelText(sourceOf(n));
        if (level.lowestRow + 1 < kTallBoardRows) continue;
        BoardRows rows(level.lowestRow + 1);
        for (int r = 0; r <= level.lowestRow; ++r)
            for (int c = 0; c < kHoldingCols; ++c) rows[r][c] = level.codes[r][c];
        HoldingFigure figure = measureHolding(rows);
        EXPECT_TRUE(figure.holdsTogether()) << "level " << n << ": the bubble at row " << figure.worstRow << " column "
                                            << figure.worstCol << " holds " << figure.worstDrop << " of "
                                            << figure.bubbles;
    }
}

// A stem one bubble wide holds everything under it; a ring holds twice over.
TEST(BoardHolding, FindsTheOneBubbleThatHoldsTheMost) {
    BoardRows stem(4);
    stem[0] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    stem[1][5] = 2;                               // the neck
    stem[2] = {0, 0, 0, 3, 3, 3, 3, 0, 0, 0, 0};  // hangs on it
    HoldingFigure figure = measureHolding(stem);
    EXPECT_EQ(figure.bubbles, 16);
    EXPECT_EQ(figure.worstDrop, 4);
    EXPECT_EQ(figure.worstRow, 1);
    EXPECT_EQ(figure.worstCol, 5);
    stem[1][4] = 2;  // a second neck beside the first: now only the end of the row hangs by one
    EXPECT_EQ(measureHolding(stem).worstDrop, 1);
    BoardRows hung(3);  // under a stone, which can go as well
    hung[1][3] = 24;
    hung[2][3] = 1;
    hung[2][4] = 1;
    EXPECT_EQ(measureHolding(hung).worstDrop, 2);
    EXPECT_FALSE(measureHolding(hung).holdsTogether());
}

TEST(LevelPack, LaterSeasonsHaveTallBoardsAndBoardsHangingFromStones) {
    for (int season = 1; season < 4; ++season) {
        int tall = 0, hanging = 0;
        for (int n = season * kLevelsPerSeason + 1; n <= (season + 1) * kLevelsPerSeason; ++n) {
            LevelDescription level = readLevelText(sourceOf(n));
            if (level.lowestRow + 1 >= 20) ++tall;
            bool roofEmpty = true;
            for (int c = 0; c < LEVEL_COLS; ++c) roofEmpty = roofEmpty && level.codes[0][c] == 0;
            if (roofEmpty) ++hanging;
        }
        EXPECT_GE(tall, 12) << "season " << season + 1;
        EXPECT_GE(hanging, 6) << "season " << season + 1;
    }
}

TEST(LevelGenerator, ProposalsAreRepeatableAndSound) {
    for (int n = kFirstGeneratedLevel; n <= kLastLevel; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        LevelProposal proposal = proposeLevel(n);
        ASSERT_FALSE(proposal.text.empty());
        EXPECT_EQ(proposeLevel(n).text, proposal.text);
        EXPECT_NE(proposeLevel(n, 1).text, proposal.text);
        EXPECT_TRUE(proposal.problem.empty()) << proposal.problem;
        LevelDescription level = readLevelText(proposal.text);
        EXPECT_TRUE(level.repairs.empty());
        EXPECT_GT(level.candies, 0);
        EXPECT_EQ(looseBubbles(level), 0);
        EXPECT_LE(level.lowestRow + 1, 60);
        std::set<std::string> onBoard = elementsOf(level);
        for (const std::string& planned : proposal.elements) EXPECT_TRUE(onBoard.count(planned)) << planned << " left out";
    }
}

TEST(TargetCurve, ClimbsInWavesAndSeasonsOverlap) {
    EXPECT_NEAR(targetWinRate(1), 95, 0.5);
    EXPECT_NEAR(targetWinRate(kLastLevel), 40, 0.5);
    for (int n = 1; n <= kLastLevel; ++n) EXPECT_GE(targetWinRate(n), 20) << n;
    for (int season = 0; season < 4; ++season) {
        int first = season * kLevelsPerSeason + 1, last = first + kLevelsPerSeason - 1;
        EXPECT_GT(targetWinRate(first), targetWinRate(last)) << "season " << season + 1 << " gets harder";
        if (season > 0) {
            EXPECT_GT(targetWinRate(first), targetWinRate(first - 1)) << "a new season breathes";
        }
        // Within a wave each level is harder than the one before, and the
        // next wave starts easier than this one peaked.
        for (int n = first; n < last; ++n) {
            if ((n - first) % 8 == 7) {
                EXPECT_GT(targetWinRate(n + 1), targetWinRate(n)) << n;
            } else {
                EXPECT_LT(targetWinRate(n + 1), targetWinRate(n)) << n;
            }
        }
    }
}

}  // namespace
