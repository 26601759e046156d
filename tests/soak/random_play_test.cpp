// The bot's random policy plays every shipped level, and after every shot
// the board must hold together: each bubble in exactly one cell, in the cell
// it believes it is in, and a child of bar; no counter below zero; lowestRow
// the lowest occupied row. Under the sanitizer build a bad access aborts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/row_col.h"
#include "bot.h"
#include "level_sources.h"
#include "globals.h"
#include "play/play_layer.h"

namespace fs = std::filesystem;

namespace {

struct ShippedLevel {
    int number;
    std::string text;
};

std::ostream& operator<<(std::ostream& out, const ShippedLevel& level) { return out << "level " << level.number; }

std::vector<ShippedLevel> shippedLevels() {
    std::vector<ShippedLevel> levels;
    for (const fs::directory_entry& entry : fs::directory_iterator(std::string(FZ_SOURCE_DIR) + "/levels")) {
        if (entry.path().extension() != ".json") continue;
        int number = std::stoi(entry.path().stem().string());
        levels.push_back({number, shippedLevelSource(number)});
    }
    std::sort(levels.begin(), levels.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    return levels;
}

// Everything wrong with the board right now, one line each.
std::vector<std::string> boardFaults(const PlayLayer& layer) {
    std::vector<std::string> faults;
    std::set<const Bubble*> seen;
    int lowestOccupied = -1;
    for (int r = 0; r < BOARD_ROWS; ++r)
        for (int c = 0; c < BOARD_COLS; ++c) {
            const Bubble* bubble = layer.board[r][c];
            if (!bubble) continue;
            lowestOccupied = r;
            std::string cell = "(" + std::to_string(r) + "," + std::to_string(c) + ")";
            if (!seen.insert(bubble).second) faults.push_back("a bubble sits in a second cell " + cell);
            if (bubble->getParent() != layer.bar) faults.push_back("the bubble in " + cell + " is not a child of bar");
            const RowCol* own = bubble->getRowCol();
            if (!own || own->row != r || own->col != c) faults.push_back("the bubble in " + cell + " names another cell");
        }
    if (lowestOccupied >= 0 && layer.lowestRow != lowestOccupied)
        faults.push_back("lowestRow is " + std::to_string(layer.lowestRow) + ", the lowest occupied row " +
                         std::to_string(lowestOccupied));
    const std::pair<const char*, int> counters[] = {
        {"collisionEffectCount", layer.collisionEffectCount}, {"fallingCount", layer.fallingCount},
        {"bulletCount", layer.bulletCount},   {"swapCount", layer.swapCount},
        {"shotCount", layer.shotCount},       {"candyCount", layer.candyCount}};
    for (const auto& counter : counters)
        if (counter.second < 0) faults.push_back(std::string(counter.first) + " is " + std::to_string(counter.second));
    return faults;
}

// RANDOM_PLAY_SEEDS=N plays every level from N seeds instead of two, for a
// longer soak by hand.
unsigned seedCount() {
    const char* text = std::getenv("RANDOM_PLAY_SEEDS");
    int count = text ? std::atoi(text) : 0;
    return count > 0 ? static_cast<unsigned>(count) : 2u;
}

class RandomPlays : public ::testing::TestWithParam<ShippedLevel> {};

TEST_P(RandomPlays, KeepTheBoardWholeAfterEveryShot) {
    const ShippedLevel& level = GetParam();
    bot::Bot player;
    for (unsigned seed = 1; seed <= seedCount(); ++seed) {
        bot::PlayRequest request;
        request.levelText = level.text;
        request.level = level.number;
        request.policy = bot::Policy::RANDOM;
        request.seed = seed;
        int shot = 0;
        request.beforeShot = [&] {
            ++shot;
            for (const std::string& fault : boardFaults(*playLayer))
                ADD_FAILURE() << "seed " << seed << ", before shot " << shot << ": " << fault;
        };
        bot::PlayReport report = player.play(request);
        EXPECT_TRUE(report.result.finished) << "seed " << seed << ": " << bot::summaryLine(report);
        EXPECT_EQ(report.mispredictions, 0) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, RandomPlays, ::testing::ValuesIn(shippedLevels()),
                         [](const ::testing::TestParamInfo<ShippedLevel>& info) {
                             return "level_" + std::to_string(info.param.number);
                         });

}  // namespace
