// Before each shot the bot predicts, with the board rules it shares with the
// game, what the shot will do; then the game does it. Over every shipped
// level and several seeds the two are compared rule by rule (candies freed,
// bubbles burst and dropped, the lowest row after): a rule the game changes
// without the shared functions shows here as a difference.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "board/board_rules.h"
#include "board/bubble_manager.h"
#include "bot.h"
#include "globals.h"
#include "level_sources.h"
#include "play/play_layer.h"
#include "shot_planner.h"

namespace {

const char* ruleName(board::ShotRule rule) {
    switch (rule) {
        case board::ShotRule::HIT_LIGHTNING: return "hit lightning";
        case board::ShotRule::HIT_SUPER: return "hit super";
        case board::ShotRule::HIT_BOMB: return "hit bomb";
        case board::ShotRule::HIT_FIRE: return "hit fire";
        case board::ShotRule::BLAST_SHOT: return "blast shot";
        case board::ShotRule::SUPER_SHOT: return "super shot";
        case board::ShotRule::COLOURFUL_SHOT: return "colourful shot";
        case board::ShotRule::PLAIN_SHOT: return "plain shot";
    }
    return "?";
}

enum Field { CANDIES, BURST, DROPPED, LOWEST_ROW, FIELDS };
const char* const kFieldNames[FIELDS] = {"candies freed", "burst", "dropped", "lowest row"};

struct Tally {
    int shots = 0;
    std::array<int, FIELDS> differences{};
    std::array<std::string, FIELDS> firstDifference;
};

// Falls, bursts and poison of the last shot change the board after the bot
// has looked at it: the next shot waits for them.
bool boardStillMoving() {
    if (playLayer->fallingCount != 0) return true;
    for (fz::Node* child : playLayer->bar->getChildren())
        if (dynamic_cast<Bubble*>(child) && child->getNumberOfRunningActions() != 0) return true;
    return false;
}

// Follows one shot from its plan to the frame it settles in.
class ShotWatch {
public:
    explicit ShotWatch(std::map<board::ShotRule, Tally>& tallies) : tallies_(tallies) {}

    void start(const bot::ShotPlan& plan, const std::string& where) {
        pending_ = plan.aims;
        fired_ = false;
        expected_ = plan.expected;
        where_ = where;
        remember();
    }

    void afterFrame() {
        if (!pending_ || !playLayer) return;
        if (playLayer->state == GAME_SHOOTING) {
            fired_ = true;
            return;
        }
        if (fired_) settle();
    }

private:
    // The board as the bot saw it: glass may burst before the shot settles.
    void remember() {
        candiesBefore_ = playLayer->candyCount;
        for (int r = 0; r < BOARD_ROWS; ++r)
            for (int c = 0; c < BOARD_COLS; ++c) seen_[r][c] = playLayer->board[r][c];
    }

    void settle() {
        pending_ = false;
        Bubble* shot = playLayer->shootBubble;
        const RowCol* cell = shot ? shot->getRowCol() : nullptr;
        const bool shotStayed = cell && BubbleManager::isValidPos(cell->row, cell->col) &&
                                playLayer->board[cell->row][cell->col] == shot;
        // Gone or replaced: glass in the shot's own cell bursts and the shot takes its place.
        int emptied = 0;
        for (int r = 0; r < BOARD_ROWS; ++r)
            for (int c = 0; c < BOARD_COLS; ++c)
                if (seen_[r][c] && playLayer->board[r][c] != seen_[r][c]) ++emptied;
        const bool sticks = expected_.rule == board::ShotRule::PLAIN_SHOT ||
                            expected_.rule == board::ShotRule::COLOURFUL_SHOT;
        // A shot that joined its group burst with it.
        const int shotBurst = sticks && !shotStayed && cell ? 1 : 0;
        const int dropped = playLayer->fallingCount;
        std::array<int, FIELDS> game{candiesBefore_ - playLayer->candyCount, emptied - dropped + shotBurst, dropped,
                                     playLayer->lowestRow};
        std::array<int, FIELDS> predicted{expected_.candiesFreed, expected_.burst, expected_.dropped,
                                          expected_.lowestRow};
        // The last candy makes everything fall: only the candies compare.
        const int compared = playLayer->candyCount == 0 ? 1 : FIELDS;
        Tally& tally = tallies_[expected_.rule];
        ++tally.shots;
        for (int f = 0; f < compared; ++f) {
            if (game[f] == predicted[f]) continue;
            ++tally.differences[f];
            if (tally.firstDifference[f].empty())
                tally.firstDifference[f] = where_ + ": " + kFieldNames[f] + " predicted " + std::to_string(predicted[f]) +
                                        ", the game " + std::to_string(game[f]);
        }
    }

    std::map<board::ShotRule, Tally>& tallies_;
    bool pending_ = false;
    bool fired_ = false;
    bot::ShotOutcome expected_;
    std::string where_;
    int candiesBefore_ = 0;
    const Bubble* seen_[BOARD_ROWS][BOARD_COLS] = {};
};

TEST(Prediction, TheBotForeseesWhatEveryShotDoesOnEveryShippedLevel) {
    std::map<board::ShotRule, Tally> tallies;
    ShotWatch watch(tallies);
    bot::Bot player;
    for (unsigned seed : {1u, 2u, 3u})
        for (int level = 1; !shippedLevelSource(level).empty(); ++level) {
            bot::PlayRequest request;
            request.levelText = shippedLevelSource(level);
            request.level = level;
            request.seed = seed;
            request.holdFire = boardStillMoving;
            int shot = 0;
            request.onShot = [&](const bot::ShotPlan& plan) {
                watch.start(plan, "level " + std::to_string(level) + " seed " + std::to_string(seed) + " shot " +
                                      std::to_string(++shot));
            };
            request.afterFrame = [&] { watch.afterFrame(); };
            player.play(request);
        }
    int shots = 0;
    for (const auto& [rule, tally] : tallies) {
        shots += tally.shots;
        std::string line = std::string(ruleName(rule)) + ": " + std::to_string(tally.shots) + " shots";
        for (int f = 0; f < FIELDS; ++f)
            line += std::string(", ") + kFieldNames[f] + " " + std::to_string(tally.differences[f]) + " off";
        std::printf("%s\n", line.c_str());
        for (int f = 0; f < FIELDS; ++f)
            EXPECT_EQ(tally.differences[f], 0) << ruleName(rule) << ", " << kFieldNames[f] << "; first: "
                                               << tally.firstDifference[f];
    }
    EXPECT_GT(shots, 1000);
}

}  // namespace
