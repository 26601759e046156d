/*
 * Builds the season pages side by side on one wide strip and turns finger movement into page
 * turns, taps or nothing. init places the strip, reads the best level and only then adds the
 * pages, since their locks and star counts depend on it. A touch goes through the helpers of
 * page_swipe.h: touchStart and isMoving decide whether it is accepted, and its end passes from
 * settlePageDrag to snapStripTo. game_first_level is both the page in view and the season the
 * level list opens with.
 */
#include "shell/level_first_scene.h"

#include <iterator>
#include <memory>
#include <string>

#include "fz/action.h"
#include "fz/audio.h"
#include "fz/director.h"
#include "fz/event.h"
#include "fz/label.h"
#include "fz/log.h"
#include "fz/texture.h"
#include "globals.h"
#include "save/data_manager.h"
#include "shell/back_key.h"
#include "shell/locked_tap.h"
#include "shell/page_swipe.h"
#include "shell/router.h"

namespace {

const char* const PRELOADED_EFFECTS[] = {
    "audio/shoot.ogg",       "audio/bubblehit_music.ogg", "audio/disapperr.ogg", "audio/failed_music.mp3",
    "audio/fire.mp3",        "audio/lightning.mp3",       "audio/shoot.ogg",     "audio/star_1.mp3",
    "audio/star_2.mp3",      "audio/star_3.mp3",          "audio/win_music.mp3", "audio/combo.mp3",
    "audio/changebubble.mp3", "audio/candy.mp3",          "audio/props.mp3",     "audio/clickless.mp3",
    "audio/outcoin.mp3",
};

std::string pageIndicatorFrame(int season) { return fz::stringFormat("levelsfirstpage%d.png", season); }

const char* const kFont = "fonts/Comic Sans MS.ttf";
constexpr int kStarsPerLevel = 3;

// Stars won in the season, counting only levels that are open.
int seasonStars(int season, int bestLevel) {
    int stars = 0;
    // Both limits matter: with 48 levels a season and a bestLevel of 50, season 1 counts levels
    // 48, 49 and 50, while season 2 starts at 96, past bestLevel, and gives 0.
    for (int level = season * LEVELS_PER_SEASON; level < (season + 1) * LEVELS_PER_SEASON && level <= bestLevel; ++level)
        stars += starsInRange(DataManager::getInstance()->getLevelStar(level));
    return stars;
}

}  // namespace

fz::Scene* LevelFirstScene::createScene() {
    fz::Scene* scene = fz::Scene::create();
    // A layer that fails to build leaves an empty scene, not a null one.
    if (LevelFirstScene* layer = LevelFirstScene::create()) scene->addChild(layer);
    return scene;
}

LevelFirstScene* LevelFirstScene::create() {
    LevelFirstScene* layer = new LevelFirstScene();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LevelFirstScene::init() {
    if (!fz::Layer::init()) return false;
    const fz::Size size = fz::Director::getInstance()->getVisibleSize();
    const float w = size.width;
    const float h = size.height;

    fz::Sprite* background = fz::Sprite::create("LevelList/levelsback.png");
    background->setPosition(w / 2, h / 2);
    addChild(background);

    backButton = fz::Sprite::createWithSpriteFrameName("levelsgoback.png");
    backButton->setScale(0.5f);
    backButton->setPosition(90, h - 50);
    addChild(backButton);
    onBackKey(this, [] {
        playClick();
        fz::Director::getInstance()->replaceScene(router::titleScene());
    });

    pageIndicator = fz::Sprite::createWithSpriteFrameName(pageIndicatorFrame(game_first_level));
    pageIndicator->setPosition(w / 2, h / 2 - 400);
    addChild(pageIndicator);

    pageStrip = fz::Layer::create();
    pageStrip->setContentSize(fz::Size(SEASON_COUNT * w, h));
    pageStrip->setAnchorPoint(fz::Vec2(0, 0));
    // Page n begins at n * w on the strip, so the strip moves left by that much: on a 720 wide
    // screen season 2 puts it at -1440.
    pageStrip->setPosition(-w * game_first_level, 0);
    addChild(pageStrip);

    // Levels count from 0, so with 48 a season a best level of 50 gives unlockedSeason 1. Both
    // fields have to be set before the loop, as addSeasonPage reads them.
    bestLevel = levelInRange(DataManager::getInstance()->getBestLevel());
    unlockedSeason = bestLevel / LEVELS_PER_SEASON;
    for (int season = 0; season < SEASON_COUNT; ++season) addSeasonPage(season);

    addTouchListener();
    preloadOnceAfterShowing();
    return true;
}

void LevelFirstScene::addSeasonPage(int season) {
    const fz::Size size = fz::Director::getInstance()->getVisibleSize();
    const float x = (2 * season + 1) * size.width / 2;

    fz::Sprite* title = fz::Sprite::createWithSpriteFrameName(fz::stringFormat("levelstitle%d.png", season));
    title->setPosition(x, size.height / 2 + 450);
    pageStrip->addChild(title);

    const bool unlocked = season <= unlockedSeason;
    fz::Sprite* button =
        fz::Sprite::createWithSpriteFrameName(fz::stringFormat("levelsbutton%d_%d.png", season, unlocked ? 1 : 0));
    button->setPosition(x, size.height / 2 + 50);
    pageStrip->addChild(button);
    // openSeasonAt takes the index in this list as the season, so pages must be added in season
    // order.
    seasonButtons.pushBack(button);

    addStarCount(season, fz::Vec2(x, size.height / 2 - 285));
    if (unlocked) {
        button->runAction(fz::RepeatForever::create(
            fz::Sequence::create(fz::ScaleTo::create(1.1f, 1.1f), fz::ScaleTo::create(1.1f, 1.0f))));
    } else {
        fz::Sprite* lock = fz::Sprite::createWithSpriteFrameName("levelsfirstlock.png");
        // Measured in the button's own space: as its child, the padlock moves along when
        // answerLockedTap shakes the button.
        lock->setPosition(256, 271);
        button->addChild(lock);
    }
}

// Under the season's card: the stars won there out of all it has.
void LevelFirstScene::addStarCount(int season, const fz::Vec2& place) {
    fz::Sprite* plate = fz::Sprite::createWithSpriteFrameName("levelsfirststars.png");
    plate->setPosition(place);
    pageStrip->addChild(plate);
    const int all = LEVELS_PER_SEASON * kStarsPerLevel;
    fz::Label* count = fz::Label::createWithTTF(fz::stringFormat("%d / %d", seasonStars(season, bestLevel), all), kFont, 36);
    count->setName("seasonStars");
    const fz::Size plateSize = plate->getContentSize();
    count->setPosition(plateSize.width / 2 + 24, plateSize.height / 2);
    plate->addChild(count);
}

void LevelFirstScene::addTouchListener() {
    fz::EventListenerTouchOneByOne* listener = fz::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](fz::Touch* touch, fz::Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](fz::Touch* touch, fz::Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](fz::Touch* touch, fz::Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](fz::Touch* touch, fz::Event* event) { onTouchCancelled(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

namespace {

// The play atlas, then each sound: decoding all the sounds at once would
// take a frame of some 20 ms.
constexpr unsigned kPreloadPieces = 1 + std::size(PRELOADED_EFFECTS);

void preloadPiece(unsigned piece) {
    if (piece == 0) fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bg/playbg.plist");
    else fz::AudioEngine::getInstance().preloadEffect(PRELOADED_EFFECTS[piece - 1]);
}

}  // namespace

// Shown first, loaded from a moment later a piece a frame, so the season
// screen appears at once and no frame stalls. Left early, the next visit
// starts again (what is loaded already costs nothing).
void LevelFirstScene::preloadOnceAfterShowing() {
    // The counter is shared with the scheduled lambda because it has to outlive this call and keep
    // its value from one tick to the next.
    auto next = std::make_shared<unsigned>(0);
    schedule(
        [next](float) {
            if (hasPreLoad) return;
            preloadPiece((*next)++);
            // Turns true only with the last piece, when the count reaches 18; a scene left after 5
            // pieces leaves it false.
            hasPreLoad = *next == kPreloadPieces;
        },
        0, kPreloadPieces - 1, 0.1f, "preload");
}

void LevelFirstScene::preLoadSource() {
    for (unsigned piece = 0; piece < kPreloadPieces; ++piece) preloadPiece(piece);
}

bool LevelFirstScene::onTouchBegan(fz::Touch* touch, fz::Event*) { return beginPageDrag(*this, touch->getLocation()); }

void LevelFirstScene::onTouchMoved(fz::Touch* touch, fz::Event*) { followPageDrag(*this, touch->getLocation()); }

void LevelFirstScene::onTouchEnded(fz::Touch* touch, fz::Event*) {
    const fz::Vec2 location = touch->getLocation();
    // Checked before the drag is read, so lifting the finger here leaves the screen however far it
    // moved. touchStart stays set, which makes beginPageDrag refuse new touches on this layer
    // while the scene changes.
    if (backButton->getBoundingBox().containsPoint(location)) {
        playClick();
        fz::Director::getInstance()->replaceScene(router::titleScene());
        return;
    }
    const float w = fz::Director::getInstance()->getVisibleSize().width;
    const float d = location.x - touchStart.x;
    // On a 720 wide screen a drag of -200 from season 0 passes the threshold of 144: with a next
    // page there, game_first_level becomes 1 and t is -720. A drag of 3 calls openSeasonAt, one of
    // 50 does nothing, and both return the starting x.
    const float t = settlePageDrag(d, pageStartPos.x, w, SEASON_COUNT, game_first_level, [&] { openSeasonAt(location); });
    // Needed after a tap too: the finger may have shifted the strip by a few units, and isMoving
    // holds off new touches for 0.3 seconds, longer than the 0.2 second bounce before the scene
    // changes.
    snapStripTo(t);
    touchStart = fz::Vec2(0, 0);
}

void LevelFirstScene::onTouchCancelled(fz::Touch*, fz::Event*) {
    snapStripTo(pageStartPos.x);
    touchStart = fz::Vec2(0, 0);
}

void LevelFirstScene::openSeasonAt(const fz::Vec2& location) {
    const fz::Vec2 onStrip = pageStrip->convertToNodeSpace(location);
    for (int season = 0; season < SEASON_COUNT; ++season) {
        fz::Sprite* button = seasonButtons[season];
        if (!button->getBoundingBox().containsPoint(onStrip)) continue;
        if (season > unlockedSeason) {
            const fz::Size size = fz::Director::getInstance()->getVisibleSize();
            // The same place as in addSeasonPage; the two formulas must stay equal, or the shake
            // would end with the button moved.
            const fz::Vec2 home((2 * season + 1) * size.width / 2, size.height / 2 + 50);
            // Season 1 begins at index 48, shown to the player as level 49, so the number in the
            // text is the level before it, 48.
            answerLockedTap(this, button, home,
                            fz::stringFormat("Win level %d to unlock", season * LEVELS_PER_SEASON),
                            fz::Vec2(size.width / 2, size.height / 2 - 80));  // under the padlock
            return;
        }
        playClick();
        // The list opens for game_first_level, the page in view, not for the loop's season.
        bounceThen(button, [] { fz::Director::getInstance()->replaceScene(router::levelsScene()); });
        return;
    }
}

void LevelFirstScene::snapStripTo(float x) {
    // Only x changes; y comes from pageStartPos, so a touch must have begun before this runs.
    isMoving = true;
    pageStrip->runAction(fz::Sequence::create(fz::MoveTo::create(0.3f, fz::Vec2(x, pageStartPos.y)),
                                              fz::CallFunc::create([this] {
                                                  pageIndicator->setSpriteFrame(pageIndicatorFrame(game_first_level));
                                                  isMoving = false;
                                              })));
}
