// What the last finished level came to, as the result screen recorded it,
// and the one line that reports it. Scripted runs of the desktop program and
// the bot print the same line, so a replay can be checked against the play.
#pragma once

#include <string>

struct LevelResult {
    int level = 0;  // 1-based, as shown
    bool finished = false;  // false: the level was still being played
    bool won = false;
    int stars = 0;
    int score = 0;
    int shotsLeft = 0;
    int candies = 0;       // collected
    int candyTotal = 0;
};

// The result screen's node name: the record is newer than the play it lies
// over once a node of this name is in the play's scene.
constexpr const char* kResultScreenName = "result";

// Recorded by the result screen when it opens.
void recordLevelResult(const LevelResult& result);
// The last recorded result, or the level being played when it is newer;
// level 0 when no level was played.
LevelResult lastLevelResult();
// Forgets the record, as a fresh program starts.
void clearLevelResult();
// "level 3 won stars 2 score 1230 shots-left 7 candies 3/3"
std::string describeLevelResult(const LevelResult& result);
