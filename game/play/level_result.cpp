/*
 * Keeps one record of the last finished level for the whole program and reports the latest result.
 * The answer is that record when there is no play layer or the result screen lies over it;
 * otherwise it is put together from the live play layer's counters.
 */
#include "play/level_result.h"

#include "fz/log.h"
#include "globals.h"
#include "play/play_layer.h"

namespace {

LevelResult& recorded() {
    static LevelResult result;
    return result;
}

// The result screen lies over the play layer it reports on; until it opens,
// the live play is newer than the record.
bool resultShownOver(const PlayLayer* layer) {
    const fz::Node* scene = layer->getParent();
    if (!scene) return false;
    for (const fz::Node* child : scene->getChildren())
        if (child->getName() == kResultScreenName) return true;
    return false;
}

}  // namespace

void recordLevelResult(const LevelResult& result) {
    recorded() = result;
    // Whatever the caller passed, a recorded result counts as finished.
    recorded().finished = true;
}

LevelResult lastLevelResult() {
    PlayLayer* layer = playLayer;
    if (!layer || resultShownOver(layer)) return recorded();
    // The fields finished, won and stars keep their defaults, so a level in play is described as
    // unfinished with 0 stars.
    LevelResult playing;
    playing.level = current_game_level + 1;
    playing.score = layer->getScore();
    playing.shotsLeft = layer->shotCount;
    playing.candies = layer->candyTotal - layer->candyCount;
    playing.candyTotal = layer->candyTotal;
    return playing;
}

void clearLevelResult() { recorded() = LevelResult(); }

std::string describeLevelResult(const LevelResult& result) {
    if (result.level == 0) return "no level played";
    const char* outcome = !result.finished ? "unfinished" : result.won ? "won" : "lost";
    return fz::stringFormat("level %d %s stars %d score %d shots-left %d candies %d/%d", result.level, outcome,
                            result.stars, result.score, result.shotsLeft, result.candies, result.candyTotal);
}
