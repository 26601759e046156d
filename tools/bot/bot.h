// A bot that plays one level through the real game: a headless runtime,
// the play scene opened as the desktop program opens it, and nothing but
// touches (press, move and release to aim and fire, a tap on the cannon to
// swap, taps on pop-up buttons). It reads the board to decide and never
// writes to it. The same request gives the same play, touch for touch.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "play/level_result.h"
#include "policy.h"

namespace fz::headless {
class Runtime;
}

namespace bot {

struct ShotPlan;

struct PlayRequest {
    std::string levelText;  // the decoded level text
    int level = 1;          // 1-based: picks the season's art and the level's tip
    Policy policy = Policy::BEST;
    unsigned seed = 1;      // the game's draws and the policy's own
    double aimSpreadDegrees = 1.5;  // human: standard deviation of the aim
    double noSwapShare = 0.3;       // human: shots taken without thinking of a swap
    int frameLimit = 60 * 60 * 20;  // a play that has not ended by then is given up
    bool record = false;            // keep the touches as an input script
    // Called whenever the bot is about to aim, i.e. after every settled shot.
    std::function<void()> beforeShot;
    // Called with the plan of each shot right before it is aimed and fired.
    std::function<void(const ShotPlan&)> onShot;
    // Called after every frame the bot runs.
    std::function<void()> afterFrame;
    // While this says so, the bot waits with its next shot.
    std::function<bool()> holdFire;
};

struct PlayReport {
    LevelResult result;  // what the result screen recorded
    int shotsUsed = 0;
    int swaps = 0;
    int frames = 0;
    bool gaveUp = false;  // frameLimit reached without a result
    // Shots whose path in the game ended elsewhere than the bot predicted.
    int mispredictions = 0;
    std::vector<std::string> log;  // what the game logged meanwhile
    std::string script;   // when recorded: the touches, in the desktop's --input format
};

// One headless runtime for many plays: pictures, atlases and animations
// stay loaded between plays, everything else starts afresh each time (the
// game's globals, the save store, the writable directory).
class Bot {
public:
    Bot();
    ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    PlayReport play(const PlayRequest& request);

private:
    std::string ownDirectory_;  // the writable directory, when the bot made it
    std::unique_ptr<fz::headless::Runtime> runtime_;
};

// One play on a runtime of its own.
PlayReport playLevel(const PlayRequest& request);

// The summary line of the desktop program for this play.
std::string summaryLine(const PlayReport& report);

}  // namespace bot
