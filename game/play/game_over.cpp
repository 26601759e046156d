// The result screen and the shake of its star pops.
#include "play/game_over.h"
#include "play/level_result.h"

#include <cstdlib>
#include <string>

#include "fz/audio.h"
#include "fz/director.h"
#include "fz/event.h"
#include "fz/log.h"
#include "fz/particle.h"
#include "fz/random.h"

#include "globals.h"
#include "play/play_layer.h"
#include "save/data_manager.h"
#include "shell/back_key.h"
#include "shell/router.h"

namespace {

const char* const kFont = "fonts/Comic Sans MS.ttf";
// Levels are indexed from zero across all seasons, so the last index is one below their total.
constexpr int kLastLevel = SEASON_COUNT * LEVELS_PER_SEASON - 1;
constexpr int kCoinsPerStarPoints = 100;
// A level won before pays only a fifth again, so replays do not farm coins.
constexpr int kReplayDivisor = 5;
constexpr float kDesignCentreX = 360.0f;
constexpr float kPanelRaise = 91.5f;
constexpr float kFirstStarDelay = 0.1f;
constexpr float kStarPopDelay = 0.15f;
constexpr float kShakeTime = 0.2f;
constexpr float kShakeStrength = 20.0f;
constexpr int kSparkleOrder = 10;

int starsEarned() {
    int stars = static_cast<int>(3 * playLayer->getStarValue() + 1);
    return stars > 3 ? 3 : stars;
}

// The division by 100 comes first and drops the remainder, so only full hundreds pay. With 3
// stars, 1250 points give 3 * 12 = 36 coins, 72 when doubled, and 72 / 5 = 14 if the level had
// been won before. A score under 100 pays nothing.
int rewardFor(int stars, bool wonBefore) {
    int coins = stars * (playLayer->getScore() / kCoinsPerStarPoints);
    if (doubleCoins) coins *= 2;
    if (wonBefore) coins /= kReplayDivisor;
    return coins;
}

// The centre in the panel's own space, which is where its children are placed, not the panel's
// position on the shade.
fz::Vec2 panelCentre(fz::Sprite* panel) {
    const fz::Size& size = panel->getContentSize();
    return fz::Vec2(size.width / 2, size.height / 2);
}

void clearBoardNode() { playLayer->bar->removeAllChildrenWithCleanup(true); }

}  // namespace

// A layer whose init fails is deleted here, and that still runs the destructor with its save and
// its stopping of effects.
GameOver* GameOver::create() {
    GameOver* layer = new GameOver();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

GameOver::~GameOver() {
    DataManager::getInstance()->saveData();
    fz::AudioEngine::getInstance().stopAllEffects();
}

bool GameOver::init() {
    if (!fz::Layer::init()) return false;
    // lastLevelResult() looks for this name among the children of the play layer's parent and
    // trusts the record once it finds it.
    setName(kResultScreenName);
    onBackKey(this, [this] { leaveForLevelList(); });
    fz::LayerColor* shade = addShade();
    addPanel(shade);
    addPanelText(fz::stringFormat("%d", current_game_level + 1), 55, 100, 302);
    // Also fills starNum and rewardCoins, so it must run before the coins are added and the result
    // is recorded.
    Outcome outcome = recordStarsAndProgress();
    addBanner(outcome.won);
    DataManager* store = DataManager::getInstance();
    // The whole reward is credited here at once. The count-up on the panel is only a display, so
    // leaving before it ends costs no coins.
    store->addCoins(rewardCoins);
    // Read before this play's score is stored, so the line shows what the
    // level's previous scoring play left (the store keeps the latest, not
    // the highest).
    // "Last time": a dash until the level has been scored once.
    int lastScore = store->getLevelScore(current_game_level);
    addPanelText(lastScore > 0 ? fz::stringFormat("%d", lastScore) : std::string("-"), 40, 100, 108);
    recordScore();
    // The collected candies are the total less those still left: 3 in the level with 1 left are
    // recorded as 2 of 3.
    recordLevelResult({current_game_level + 1, true, outcome.won, starNum, playLayer->getScore(), playLayer->shotCount,
                       playLayer->candyTotal - playLayer->candyCount, playLayer->candyTotal});
    // The result is on disk before it is on screen: a phone may end the game
    // at any moment from here on without running a destructor.
    store->saveData();
    scoreLabel = addPanelText(fz::stringFormat("%d", playLayer->getScore()), 40, 100, 16);
    // This label is also the counter: increamentRewards() reads the number back from its text, so
    // the text must stay a plain number.
    rewardLabel = addPanelText("0", 40, 170, -86);
    addStars();
    addButtons(shade, outcome.offersNext);
    schedule([this](float dt) { increamentRewards(dt); }, "increamentRewards");
    return true;
}

// The shade hangs on the play layer's parent, not on this layer. Its listener claims every touch
// that reaches it and swallows it, so that taps on the result screen do not play on the board
// beneath.
fz::LayerColor* GameOver::addShade() {
    fz::LayerColor* shade = fz::LayerColor::create(fz::Color4B(100, 100, 100, 100));
    fz::EventListenerTouchOneByOne* listener = fz::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](fz::Touch*, fz::Event*) { return true; };
    listener->setSwallowTouches(true);
    fz::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, shade);
    playLayer->getParent()->addChild(shade);
    return shade;
}

// Must run before the texts, the banner, the stars and the buttons are added, since they all use
// the panel's size.
void GameOver::addPanel(fz::Node* shade) {
    panel = fz::Sprite::create("over/statistics.png");
    panel->setPosition(kDesignCentreX, visibleSize.height / 2 + kPanelRaise);
    shade->addChild(panel);
}

// Panel texts stand at offsets from the panel's centre.
fz::Label* GameOver::addPanelText(const std::string& text, float size, float dx, float dy) {
    fz::Label* label = fz::Label::createWithTTF(text, kFont, size);
    label->setPosition(panelCentre(panel) + fz::Vec2(dx, dy));
    panel->addChild(label);
    return label;
}

GameOver::Outcome GameOver::recordStarsAndProgress() {
    const int level = current_game_level;
    DataManager* store = DataManager::getInstance();
    // Read before the new stars are stored. The reward depends on whether the level had a star
    // before this play, and reading it later would make a first win look like a replay.
    int oldStars = store->getLevelStar(level);
    int best = store->getBestLevel();
    Outcome outcome;
    outcome.won = playLayer->state == GAME_PASSED;
    // A lost level leaves the stored stars and the best level as they were.
    if (!outcome.won) {
        starNum = 0;
        rewardCoins = 0;
        return outcome;
    }
    starNum = starsEarned();
    if (oldStars < starNum) store->setLevelStar(level, starNum);
    rewardCoins = rewardFor(starNum, oldStars >= 1);
    // After a win at index 4 the best level becomes 5 unless it is already 5 or more, so replaying
    // an early level takes no progress back. The last level has no successor, so the index stays
    // within range and no next button is offered.
    int next = level + 1;
    outcome.offersNext = next <= kLastLevel;
    if (!outcome.offersNext) next = kLastLevel;
    if (next > best) store->setBestLevel(next);
    return outcome;
}

void GameOver::addBanner(bool won) {
    fz::Sprite* banner = fz::Sprite::create(won ? "over/complete.png" : "over/failed.png");
    playEffectIfSound(won ? "audio/win_music.mp3" : "audio/failed_music.mp3");
    banner->setPosition(panelCentre(panel) + fz::Vec2(0, 200));
    panel->addChild(banner);
}

// The level keeps the score of its latest play that scored anything.
void GameOver::recordScore() {
    int score = playLayer->getScore();
    // The play layer remembers the score already stored, so a second call with the same score
    // writes nothing.
    if (score <= playLayer->savedScore) return;
    playLayer->savedScore = score;
    DataManager::getInstance()->setLevelScore(current_game_level, score);
}

void GameOver::addStars() {
    const float offsets[3] = {-174, 0, 168};
    for (int i = 0; i < 3; ++i) {
        fz::Sprite* star = fz::Sprite::create("over/star.png");
        // playWinStars() finds the stars by these names, counted from 0, and makes them visible
        // one at a time.
        star->setName(fz::stringFormat("star_%d", i));
        star->setVisible(false);
        star->setPosition(panelCentre(panel) + fz::Vec2(offsets[i], -236));
        panel->addChild(star);
    }
}

void GameOver::addButtons(fz::Node* shade, bool offersNext) {
    // Measured from the middle of the visible area, not from the panel, which stands kPanelRaise
    // higher. Moving the panel therefore does not move the buttons.
    const float y = visibleSize.height / 2 - panel->getContentSize().height / 2;
    replayButton = addButton(shade, "over/replay.png");
    // A replay picture 140 wide puts replay and menu 120 to either side of the centre, where the
    // next button stands when it is offered.
    const float spacing = replayButton->getContentSize().width - 20;
    replayButton->setPosition(kDesignCentreX - spacing, y);
    replayButton->addTouchEventListener([this](fz::Ref*, fz::Button::TouchEventType type) {
        if (type == fz::Button::TouchEventType::ENDED) leaveForShop(false);
    });
    if (offersNext) {
        fz::Button* next = addButton(shade, "over/next.png");
        next->setPosition(kDesignCentreX, y);
        next->addTouchEventListener([this](fz::Ref*, fz::Button::TouchEventType type) {
            if (type == fz::Button::TouchEventType::ENDED) leaveForShop(true);
        });
    }
    menuButton = addButton(shade, "over/menu.png");
    menuButton->setPosition(kDesignCentreX + spacing, y);
    // Leaves on the press already, not only on the release.
    menuButton->addTouchEventListener([this](fz::Ref*, fz::Button::TouchEventType) { leaveForLevelList(); });
}

fz::Button* GameOver::addButton(fz::Node* shade, const char* picture) {
    fz::Button* button = fz::Button::create(picture, "", "");
    shade->addChild(button);
    return button;
}

// The shop stands before every level, so replay and next both go through it.
void GameOver::leaveForShop(bool nextLevel) {
    if (isLeaving) return;
    isLeaving = true;
    playClick();
    clearBoardNode();
    // The level moves on before the shop scene is built, and the store is told as well. A replay
    // leaves both as they are.
    if (nextLevel) {
        current_game_level += 1;
        DataManager::getInstance()->setCurrentLevel(current_game_level);
    }
    fz::Director::getInstance()->replaceScene(fz::TransitionSlideInL::create(0.2f, router::shopScene()));
}

void GameOver::leaveForLevelList() {
    if (isLeaving) return;
    isLeaving = true;
    playClick();
    clearBoardNode();
    // Splits the running index into a season and a level within it, both from 0. If a season had
    // 20 levels, index 45 would give 2 and 5.
    game_first_level = current_game_level / LEVELS_PER_SEASON;
    game_second_level = current_game_level % LEVELS_PER_SEASON;
    fz::Director::getInstance()->replaceScene(router::levelsScene());
}

// With a reward of 36, the first 36 calls each add one coin and the next one stops the schedule
// and starts the stars. A reward of 0 goes straight to that last step.
void GameOver::increamentRewards(float) {
    int shown = std::atoi(rewardLabel->getString().c_str());
    if (shown < rewardCoins) {
        rewardLabel->setString(fz::stringFormat("%d", shown + 1));
        return;
    }
    unschedule("increamentRewards");
    if (starNum > 0) scheduleOnce([this](float) { playWinStars(0); }, kFirstStarDelay, "playWinStars");
}

// Each star's pop ends by calling this for the next index, and the chain stops once starNum stars
// have been shown.
void GameOver::playWinStars(int index) {
    if (index >= starNum) return;
    fz::Node* star = panel->getChildByName(fz::stringFormat("star_%d", index));
    star->setVisible(true);
    playEffectIfSound(fz::stringFormat("audio/star_%d.mp3", index + 1).c_str());
    fz::Vec2 where = star->getPosition();
    // Scaling by 5 and then by 0.2 brings the star back to its own size. The two steps take 0.1 +
    // 0.3 = 0.4 seconds, as long as the jump and the fade they run beside, and the jump lands
    // where it began.
    fz::FiniteTimeAction* pop = fz::Sequence::create(
        fz::ScaleBy::create(0.1f, 5), fz::ScaleBy::create(0.3f, 0.2f),
        fz::CallFunc::create([this, where] { playShake(where); }),
        fz::CallFunc::create([this, index] { playWinStars(index + 1); }));
    star->runAction(fz::Sequence::create(
        fz::DelayTime::create(kStarPopDelay),
        fz::Spawn::create(pop, fz::JumpBy::create(0.4f, fz::Vec2(0, 0), 100, 1), fz::FadeIn::create(0.4f))));
}

// The shade is what the player sees of this screen, so it is what shakes.
// The shake runs on the shade and dies with it: a scene change that cuts it
// short leaves nothing behind.
void GameOver::playShake(fz::Vec2 position) {
    // The next star's shake comes at least 0.15 + 0.4 seconds later, when this one of 0.2 seconds
    // is over. Overlapping shakes would be wrong, as the later one would take a shifted position
    // for the shade's home.
    panel->getParent()->runAction(Shake::create(kShakeTime, kShakeStrength));
    // Without a particle system the star still pops and shakes, just with no sparkles. The
    // position fits unchanged because stars and sparkles are both children of the panel.
    if (fz::ParticleSystem* sparkle = fz::ParticleSystem::create("particle/winStar.plist")) {
        sparkle->setAutoRemoveOnFinish(true);
        sparkle->setPosition(position);
        panel->addChild(sparkle, kSparkleOrder);
    }
}

// ---- Shake ----

Shake* Shake::create(float duration, float strength) { return createWithStrength(duration, strength, strength); }

Shake* Shake::createWithStrength(float duration, float strengthX, float strengthY) {
    Shake* shake = new Shake();
    if (shake->initWithDuration(duration, strengthX, strengthY)) {
        shake->autorelease();
        return shake;
    }
    delete shake;
    return nullptr;
}

Shake::~Shake() = default;

bool Shake::initWithDuration(float duration, float x, float y) {
    if (!fz::ActionInterval::initWithDuration(duration)) return false;
    strengthX = x;
    strengthY = y;
    return true;
}

// Remembers the home position that update() measures from and stop() returns to.
void Shake::startWithTarget(fz::Node* target) {
    fz::ActionInterval::startWithTarget(target);
    initialX = target->getPositionX();
    initialY = target->getPositionY();
}

void Shake::update(float t) {
    // If the scaled random number is r, the offset is strength * (1 - 2r): with strength 20, r = 0
    // gives 20, 0.5 gives 0 and 1 gives -20.
    float dx = strengthX - static_cast<float>(fz::Random::next()) * board::kRandomScale * 2 * strengthX;
    float dy = strengthY - static_cast<float>(fz::Random::next()) * board::kRandomScale * 2 * strengthY;
    // Offsets are added to the home position and not to the current one, so the steps do not add
    // up to a drift. At t = 0.5 the offset is half as large.
    getTarget()->setPosition(initialX + t * dx, initialY + t * dy);
}

// The last update usually leaves the target off its place, so the home position is restored here,
// before the base class ends the action. The check covers a stop without a target.
void Shake::stop() {
    if (fz::Node* target = getTarget()) target->setPosition(initialX, initialY);
    fz::ActionInterval::stop();
}

// Code that copies or reverses actions gets null from a shake, so build a new one for each use.
Shake* Shake::clone() const { return nullptr; }

Shake* Shake::reverse() const { return nullptr; }
