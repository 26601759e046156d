// Chooses the next shot of a policy: which bubble (swap or not) and where to
// touch. Every candidate aim is traced with the game's own path code over a
// light copy of the board, and the board it would leave is scored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "board_model.h"
#include "policy.h"
#include "fz/types.h"
#include "play/aim_path.h"

class PlayLayer;

namespace bot {

struct ShotPlan {
    bool swap = false;
    fz::Vec2 touch;  // design point of the press and the release
    // Where the path traced over the copy ends for that touch (for the
    // bubble that will be in the cannon); the game's own path must agree.
    bool aims = false;
    fz::Vec2 landing;
    // What the bubble in the cannon does there, by the game's full rules.
    ShotOutcome expected;
};

// The policy's own draws: a small generator of our own, so that a seed
// means the same everywhere, whatever the standard library.
class PolicyRandom {
public:
    explicit PolicyRandom(unsigned seed) : state_(0x9E3779B97F4A7C15ULL ^ (static_cast<std::uint64_t>(seed) << 1)) {}
    std::uint64_t next();
    double uniform();  // [0, 1)
    double normal();   // mean 0, deviation 1

private:
    std::uint64_t state_;
};

class ShotPlanner {
public:
    ShotPlanner(Policy policy, unsigned seed, double aimSpreadDegrees, double noSwapShare);

    // Reads the live play layer; nothing is written. After a swap the bot
    // plans again without one: the board may have changed meanwhile (poison
    // grows after a shot).
    ShotPlan plan(const PlayLayer& layer, bool allowSwap = true);

    // The aim directions tried, as angles from the right in degrees.
    static constexpr int kAimCount = 100;
    static constexpr double kLowestAim = 15.0;
    static constexpr double kHighestAim = 165.0;

private:
    struct Candidate {
        double angle = 90.0;
        bool swap = false;
        double score = -1e18;
    };
    struct Landing {
        int row = 0, col = 0, hitRow = -1, hitCol = -1;
        bool operator==(const Landing& o) const {
            return row == o.row && col == o.col && hitRow == o.hitRow && hitCol == o.hitCol;
        }
    };
    struct ShotChoice {
        double angle;
        bool swap;
        BUBBLE_TYPE type;
        Landing landing;
        int width;  // aims that give it
        double score;
    };

    // Shots are scored on a coarse settling (board::ShotOnBoard::coarse):
    // the shipped pack's proofs and ratings were made that way.
    static constexpr bool kScoreCoarsely = true;
    // Freeing the last candy outweighs everything else.
    static constexpr double kWin = 1e6;

    static double value(const ShotOutcome& outcome, int candiesBefore);
    static double angleOf(int i);
    void prepare(const PlayLayer& layer);
    fz::Vec2 touchFor(double angleDegrees) const;
    // Where a shot aimed at `angle` comes to rest; false when that aims nowhere.
    bool traceAim(const BoardModel& board, double angle, Landing& landing);
    void collectShotChoices(BUBBLE_TYPE ready, BUBBLE_TYPE waiting, bool maySwap);
    Candidate bestAim(BUBBLE_TYPE ready, BUBBLE_TYPE waiting, bool maySwap);
    void predictLanding(ShotPlan& plan);

    Policy policy_;
    PolicyRandom random_;
    double aimSpread_;
    double noSwapShare_;

    BoardModel board_;
    const PlayLayer* layer_ = nullptr;
    fz::Vec2 startWorld_;
    fz::Vec2 startBar_;
    aim::Path path_;
    std::vector<ShotChoice> choices_;
};

}  // namespace bot
