// The running score, the star value of the shots left, and the end of a level.
#include "play/play_layer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "fz/action.h"
#include "fz/label.h"
#include "fz/log.h"

#include "globals.h"
#include "play/game_over.h"
#include "save/data_manager.h"

namespace {

// The shown score climbs by this much per frame towards the real one; every
// amount scored is a multiple of ten, so it lands on it exactly.
constexpr int kShownScoreStep = 5;
constexpr float kResultLayerDelay = 0.5f;
constexpr double kOneThird = 0.3333333333333333;
constexpr double kTwoThirds = 0.6666666666666666;

// The result layer goes on top of the play layer, in the play scene.
void showResultLayer() {
    if (GameOver* result = GameOver::create()) playLayer->getParent()->addChild(result);
}

}  // namespace

// The score is kept scrambled so that it does not sit in memory as a plain
// number; every read decodes it.
int PlayLayer::getScore() { return std::atoi(DataManager::decodeData(score).c_str()); }

void PlayLayer::setScore(int value) { score = DataManager::encodeData(fz::stringFormat("%d", value).c_str()); }

// Saturates: a level that leaves billions of shots must not wrap the score.
void PlayLayer::addScore(int points) {
    long long total = static_cast<long long>(getScore()) + points;
    setScore(static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, total))));
}

void PlayLayer::increamentScore(float) {
    int shown = std::atoi(scoreLabel->getString().c_str());
    if (shown < getScore()) scoreLabel->setString(fz::stringFormat("%d", shown + kShownScoreStep));
}

// From 2/3 at half the shots left up to 1 with all of them, 1/3 at a
// quarter, and down to 0 with none.
float PlayLayer::getStarValue() {
    // A level without shots has nothing to measure (and would divide by zero).
    if (shotTotal <= 0) return 0.0f;
    double left = shotCount;
    double half = shotTotal / 2.0;
    double quarter = shotTotal / 4.0;
    if (left >= half) return static_cast<float>(kTwoThirds + (left - half) / half / 3);
    if (left >= quarter) return static_cast<float>(kOneThird + (left - quarter) / quarter / 3);
    return static_cast<float>(left / quarter / 3);
}

void PlayLayer::showGameOver(GameState result) {
    playLayer->state = result;
    playLayer->levelDecided = true;
    playLayer->runAction(fz::Sequence::create(fz::DelayTime::create(kResultLayerDelay),
                                              fz::CallFunc::create([] { showResultLayer(); })));
}
