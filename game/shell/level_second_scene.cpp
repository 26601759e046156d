/*
 * Lays the levels of one season out as a grid over three pages and opens the tapped one.
 * chooseStartingPage picks the page from the saved levels before the strip is placed, then init
 * adds the buttons in level order, so that a button's index gives its level back in openLevelAt.
 * Dragging works through page_swipe.h on this screen's own page member. A tap on an open level
 * stores the choice and leads to the shop scene; a locked one gets a shake and a hint.
 */
#include "shell/level_second_scene.h"

#include <string>

#include "fz/action.h"
#include "fz/director.h"
#include "fz/event.h"
#include "fz/log.h"
#include "globals.h"
#include "numbers/number.h"
#include "save/data_manager.h"
#include "shell/back_key.h"
#include "shell/locked_tap.h"
#include "shell/page_swipe.h"
#include "shell/router.h"

namespace {

const char* const DIGITS = "levels_no";

std::string pageIndicatorFrame(int page) { return fz::stringFormat("levelssecondpage%d.png", page); }

// A screen taller than 720 x 1280 spreads the title, the grid and the page
// dots out from the middle, half as much again as the screen is taller (up
// to a third), so the dots come down near the bottom instead of leaving a
// quarter of the screen empty.
float verticalStretch(float visibleHeight) {
    constexpr float kDesignHeight = 1280, kMostStretch = 1.35f;
    // A height of 1440 gives 1 + 1.5 * 0.125 = 1.1875; 1600 would give 1.375 and is held at 1.35.
    // Anything shorter than 1280 stays at 1.
    const float stretch = 1 + 1.5f * (visibleHeight / kDesignHeight - 1);
    return stretch < 1 ? 1 : stretch > kMostStretch ? kMostStretch : stretch;
}

}  // namespace

fz::Scene* LevelSecondScene::createScene() {
    fz::Scene* scene = fz::Scene::create();
    if (LevelSecondScene* layer = LevelSecondScene::create()) scene->addChild(layer);
    return scene;
}

LevelSecondScene* LevelSecondScene::create() {
    LevelSecondScene* layer = new LevelSecondScene();
    // The layer joins the autorelease pool only after init succeeds, so a failed one can be
    // deleted here directly.
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LevelSecondScene::init() {
    if (!fz::Layer::init()) return false;
    router::prefetchShopPictures();  // a level tapped opens the shop
    chooseStartingPage();
    const fz::Size size = fz::Director::getInstance()->getVisibleSize();
    const float w = size.width;
    const float h = size.height;
    const int season = game_first_level;
    const float stretch = verticalStretch(h);

    // Comes before the grid because addLevelButton calls convert with the same DIGITS key.
    Number::getInstance()->loadNumber(DIGITS, "levelssecondnum%d.png", 0);

    fz::Sprite* background = fz::Sprite::create("LevelList/levelsback.png");
    background->setPosition(w / 2, h / 2);
    addChild(background);

    backButton = fz::Sprite::createWithSpriteFrameName("levelsgoback.png");
    backButton->setScale(0.5f);
    backButton->setPosition(90, h - 50);
    addChild(backButton);
    onBackKey(this, [] {
        playClick();
        fz::Director::getInstance()->replaceScene(router::seasonsScene());
    });

    fz::Sprite* title = fz::Sprite::createWithSpriteFrameName(fz::stringFormat("levelstitle%d.png", season));
    title->setPosition(w / 2, h / 2 + 450 * stretch);
    addChild(title);

    pageIndicator = fz::Sprite::createWithSpriteFrameName(pageIndicatorFrame(page));
    pageIndicator->setPosition(w / 2, h / 2 - 400 * stretch);
    addChild(pageIndicator);

    pageStrip = fz::Layer::create();
    pageStrip->setContentSize(fz::Size(PAGE_COUNT * w, h));
    pageStrip->setAnchorPoint(fz::Vec2(0, 0));
    pageStrip->setPosition(-w * page, 0);
    addChild(pageStrip);

    bestLevel = levelInRange(DataManager::getInstance()->getBestLevel());
    levelButtons.clear();
    buttonHomes.clear();
    for (int p = 0; p < PAGE_COUNT; ++p)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) {
                // Season 1, page 2, row 3, column 3 gives 48 + 32 + 12 + 3 = 95, the season's last
                // level.
                const int level = LEVELS_PER_SEASON * season + LEVELS_PER_PAGE * p + 4 * r + k;
                // Columns stand at 140, 290, 440 and 590 within the page; rows go down from 300
                // above the middle to 225 below it, before the stretch.
                addLevelButton(level, fz::Vec2(p * w + 140 + 150 * k, h / 2 + (300 - 175 * r) * stretch));
            }

    addTouchListener();
    return true;
}

// The page that holds the current level if it is in this season, else the
// best level's if that one is, else the first.
void LevelSecondScene::chooseStartingPage() {
    DataManager* store = DataManager::getInstance();
    const int current = levelInRange(store->getCurrentLevel());
    const int best = levelInRange(store->getBestLevel());
    const int season = game_first_level;
    int inSeason = 0;
    // With season 1 and current level 70, 70 / 48 is 1 and the remainder 22 lies on page 22 / 16 =
    // 1. With the current level elsewhere and a best level of 50, 50 - 48 = 2 gives page 0.
    if (season == current / LEVELS_PER_SEASON)
        inSeason = current % LEVELS_PER_SEASON;
    else if (season == best / LEVELS_PER_SEASON)
        inSeason = best - LEVELS_PER_SEASON * season;
    game_second_level = inSeason;
    page = inSeason / LEVELS_PER_PAGE;
}

void LevelSecondScene::addLevelButton(int level, const fz::Vec2& position) {
    const bool unlocked = level <= bestLevel;
    fz::Sprite* button = fz::Sprite::createWithSpriteFrameName(
        fz::stringFormat("levelssecondselbak%d_%d.png", game_first_level, unlocked ? 1 : 0));
    button->setPosition(position);
    pageStrip->addChild(button);
    levelButtons.pushBack(button);
    // Kept in step with levelButtons, as openLevelAt reads both with one index.
    buttonHomes.push_back(position);

    // Levels count from 0 inside and from 1 on the button.
    fz::Node* number = Number::getInstance()->convert(DIGITS, level + 1, GRAVITY_CENTER);
    number->setAnchorPoint(fz::Vec2(0.5f, 0.5f));
    number->setScale(0.7f);
    number->setPosition(button->getContentSize().width / 2, 90);
    button->addChild(number);

    const int stars = unlocked ? starsInRange(DataManager::getInstance()->getLevelStar(level)) : 0;
    fz::Sprite* starSprite = fz::Sprite::createWithSpriteFrameName(fz::stringFormat("levelssecondstar%d.png", stars));
    // The stars hang on the strip, not on the button, so they stay still while the button bounces
    // or shakes.
    starSprite->setPosition(position.x, position.y - 75);
    pageStrip->addChild(starSprite);
}

void LevelSecondScene::addTouchListener() {
    fz::EventListenerTouchOneByOne* listener = fz::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](fz::Touch* touch, fz::Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](fz::Touch* touch, fz::Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](fz::Touch* touch, fz::Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](fz::Touch* touch, fz::Event* event) { onTouchCancelled(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

bool LevelSecondScene::onTouchBegan(fz::Touch* touch, fz::Event*) { return beginPageDrag(*this, touch->getLocation()); }

void LevelSecondScene::onTouchMoved(fz::Touch* touch, fz::Event*) { followPageDrag(*this, touch->getLocation()); }

void LevelSecondScene::onTouchEnded(fz::Touch* touch, fz::Event*) {
    const fz::Vec2 location = touch->getLocation();
    if (backButton->getBoundingBox().containsPoint(location)) {
        playClick();
        fz::Director::getInstance()->replaceScene(router::seasonsScene());
        return;
    }
    const float w = fz::Director::getInstance()->getVisibleSize().width;
    const float d = location.x - touchStart.x;
    // On page 2 of a 720 wide screen the strip stands at -1440; a further swipe to the left
    // compares -2160 with the limit of -1800 and fails, so page stays 2 and t is -1440.
    const float t = settlePageDrag(d, pageStartPos.x, w, PAGE_COUNT, page, [&] { openLevelAt(location); });
    snapStripTo(t);
    touchStart = fz::Vec2(0, 0);
}

void LevelSecondScene::onTouchCancelled(fz::Touch*, fz::Event*) {
    // page has not changed during the drag, so returning to the starting x keeps strip and
    // indicator in step.
    snapStripTo(pageStartPos.x);
    touchStart = fz::Vec2(0, 0);
}

void LevelSecondScene::openLevelAt(const fz::Vec2& location) {
    // Button boxes are in strip coordinates: with the strip at -720, a tap at x 360 is looked up
    // at 1080.
    const fz::Vec2 onStrip = pageStrip->convertToNodeSpace(location);
    for (std::size_t i = 0; i < levelButtons.size(); ++i) {
        fz::Sprite* button = levelButtons[i];
        if (!button->getBoundingBox().containsPoint(onStrip)) continue;
        const int level = LEVELS_PER_SEASON * game_first_level + static_cast<int>(i);
        if (level > bestLevel) {
            // The level before it opens it: winning a level opens the next.
            const fz::Vec2 hintSpot(fz::Director::getInstance()->getVisibleSize().width / 2,
                                    button->getPosition().y + 105);
            // Index 20 carries the number 21, so the 0-based level used in the text names the
            // button before it, 20. The hint goes on this layer, yet the button's y on the strip
            // fits, as the strip moves only sideways.
            answerLockedTap(this, button, buttonHomes[i], fz::stringFormat("Win level %d to unlock", level), hintSpot);
            return;
        }
        playClick();
        // level is captured by value, as the lambda runs 0.2 seconds later, when this loop is
        // gone. The choice is stored before the shop scene is created.
        bounceThen(button, [level] {
            current_game_level = level;
            DataManager::getInstance()->setCurrentLevel(level);
            fz::Director::getInstance()->replaceScene(router::shopScene());
        });
        return;
    }
}

void LevelSecondScene::snapStripTo(float x) {
    // Cleared only when the move ends; until then beginPageDrag refuses touches, which keeps a new
    // drag from starting with the strip between two pages.
    isMoving = true;
    pageStrip->runAction(fz::Sequence::create(fz::MoveTo::create(0.3f, fz::Vec2(x, pageStartPos.y)),
                                              fz::CallFunc::create([this] {
                                                  pageIndicator->setSpriteFrame(pageIndicatorFrame(page));
                                                  isMoving = false;
                                              })));
}
