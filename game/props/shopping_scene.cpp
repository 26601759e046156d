/*
 * Shows the shop before a level and sells its three one-level boosters. init() resets the global
 * booster flags, builds the nodes and calls updateButton(), which works out from the balance and
 * the flags which rows are for sale and stores that in the canGet fields. A touch ends in
 * onTouchEnded(), which leaves for the levels, starts the play scene or passes the point to
 * buyRowAt(); a hit on a row for sale reaches buy(), which sets the flag, takes the coins, saves
 * and calls updateButton() again. row() ties together what belongs to one row.
 */
#include "props/shopping_scene.h"

#include "fz/action.h"
#include "fz/director.h"
#include "fz/event.h"
#include "fz/log.h"
#include "fz/texture.h"
#include "fz/types.h"
#include "board/bubble_pictures.h"
#include "globals.h"
#include "play/level_loader.h"
#include "play/play_layer.h"
#include "props/pop_manager.h"
#include "props/prop.h"
#include "save/data_manager.h"
#include "shell/back_key.h"
#include "shell/router.h"

namespace {

const char* const kFont = "fonts/Comic Sans MS.ttf";
const fz::Rect kGetRect(0, 0, 84, 65);
// Levels 1 to 5 draw the whole aiming path anyway.
constexpr int kFreeArrowLevels = 5;
// Used here only for the shots written on the level card, which are right only while the play
// scene grants the same number for addBubbleNumber.
constexpr int kBoosterShots = 8;
const fz::Color3B kInk(90, 42, 106);
const fz::Color3B kShortOfCoins(255, 120, 110);
const fz::Color3B kShortfallInk(200, 40, 40);

fz::Label* makeLabel(const std::string& text, float size) {
    return fz::Label::createWithTTF(text, kFont, size, fz::Size(), fz::TextHAlignment::LEFT,
                                    fz::TextVAlignment::TOP);
}

// The "- price" that drops out of the balance when coins are spent.
void showCoinsSpent(fz::Label* coinsLabel, int price) {
    fz::Label* spent = makeLabel(fz::stringFormat("- %d", price), 32);
    // The text becomes a sibling of the balance label, so the label's position can be copied as it
    // is. RemoveSelf takes it away after the drop of 0.6 seconds, so no reference to it is kept.
    spent->setPosition(coinsLabel->getPosition());
    coinsLabel->getParent()->addChild(spent);
    spent->runAction(fz::Sequence::create(fz::MoveBy::create(0.6f, fz::Vec2(0, -100)), fz::RemoveSelf::create()));
}

}  // namespace

fz::Scene* ShoppingScene::createScene() {
    fz::Scene* scene = fz::Scene::create();
    scene->addChild(create());
    return scene;
}

ShoppingScene* ShoppingScene::create() {
    auto* layer = new ShoppingScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

void ShoppingScene::prefetchPictures() {
    for (const char* picture : {"LevelList/levelsback.png", "shopping/my_coins.png", "shopping/level_card.png",
                                "shopping/bg_multi.png", "shopping/get.png", "shopping/get_s.png", "shopping/bought.png",
                                "shopping/need_coins.png", "shopping/free.png", "shopping/play.png",
                                "shopping/addprop.png", "shopping/prop_count.png"})
        fz::TextureCache::getInstance().prefetchImage(picture);
    for (const char* picture : propImageNames)
        if (picture) fz::TextureCache::getInstance().prefetchImage(picture);
}

bool ShoppingScene::init() {
    if (!fz::Layer::init()) return false;
    // Decoded while the shop shows, not when Play is tapped; asked for a few
    // frames in, as looking up some fifty files is a millisecond the frame
    // that opens the shop cannot spare.
    scheduleOnce([](float) { PlayLayer::prefetchPictures(); }, 0.05f, "prefetchPlay");
    // The flags are globals and outlive the scene: left set from the last attempt, they would make
    // their rows count as bought.
    showArrow = false;
    doubleCoins = false;
    addBubbleNumber = false;
    // Levels count from 0 here, so 0 to 4 are levels 1 to 5. With the flag set up front the second
    // row counts as held and cannot be sold on these levels.
    if (current_game_level < kFreeArrowLevels) showArrow = true;

    fz::Size size = fz::Director::getInstance()->getVisibleSize();
    float cx = size.width / 2, cy = size.height / 2, h = size.height;

    // Made before addPanel() and updateButton(), which read their prices. Being children of the
    // layer keeps them alive although they are never seen.
    boosterProp1 = Prop::create(PROP_ADD_BUBBLE_NUMBER, 0);
    boosterProp2 = Prop::create(PROP_SHOW_ARROW, 0);
    boosterProp3 = Prop::create(PROP_DOUBLE_COINS, 0);
    for (Prop* prop : {boosterProp1, boosterProp2, boosterProp3}) {
        prop->setPosition(1.5f * size.width, size.height);
        addChild(prop);
    }

    fz::Sprite* background = fz::Sprite::create("LevelList/levelsback.png");
    background->setPosition(cx, cy);
    addChild(background);

    backSprite = fz::Sprite::createWithSpriteFrameName("levelsgoback.png");
    backSprite->setScale(0.5f);
    backSprite->setPosition(90, h - 50);
    addChild(backSprite);
    onBackKey(this, [] {
        fz::Director::getInstance()->replaceScene(router::levelsScene());
        playClick();
    });

    // These three calls create the labels and sprites that updateButton() writes to, so they must
    // come before it.
    addCoinsBar(fz::Vec2(cx, cy + 450));
    addLevelCard(fz::Vec2(cx, cy + 336));
    addPanel(fz::Vec2(cx, cy));
    updateButton();

    playSprite = fz::Sprite::create("shopping/play.png");
    playSprite->setPosition(cx, cy - 400);
    addChild(playSprite);

    addTouchListener();
    return true;
}

void ShoppingScene::addCoinsBar(const fz::Vec2& place) {
    fz::Sprite* coinsBar = fz::Sprite::create("shopping/my_coins.png");
    coinsBar->setPosition(place);
    addChild(coinsBar);
    coinsLabel = makeLabel("0", 36);
    PopManager::showBalance(coinsLabel, DataManager::getInstance()->getMyCoins());
    coinsLabel->setPosition(158, 57);
    coinsBar->addChild(coinsLabel);
}

// Between the balance and the boosters: which level the play button opens,
// and what it asks for.
void ShoppingScene::addLevelCard(const fz::Vec2& place) {
    // Loaded once per visit; showGoal() works from the two stored numbers whenever a purchase
    // changes the shots.
    LevelToPlay next = loadLevelToPlay(current_game_level);
    levelCandies = next.level.candies;
    levelShots = next.level.shots;
    fz::Sprite* card = fz::Sprite::create("shopping/level_card.png");
    card->setPosition(place);
    addChild(card);
    const float middle = card->getContentSize().width / 2 + 40;  // right of the candy
    fz::Label* title = fz::Label::createWithTTF(fz::stringFormat("Level %d", current_game_level + 1), kFont, 42);
    title->setColor(kInk);
    title->setPosition(middle, 74);
    card->addChild(title);
    goalLabel = fz::Label::createWithTTF("", kFont, 28);
    goalLabel->setColor(kInk);
    goalLabel->setPosition(middle, 34);
    card->addChild(goalLabel);
    showGoal();
}

void ShoppingScene::showGoal() {
    // A level with 30 shots reads "in 30 shots", and "in 38 shots" once the first row is bought.
    const int shots = levelShots + (addBubbleNumber ? kBoosterShots : 0);
    goalLabel->setString(fz::stringFormat("Collect %d %s in %d shots", levelCandies,
                                          levelCandies == 1 ? "candy" : "candies", shots));
}

fz::Sprite* ShoppingScene::addPanel(const fz::Vec2& place) {
    fz::Sprite* panel = fz::Sprite::create("shopping/bg_multi.png");
    panel->setPosition(place);
    addChild(panel);

    const float priceY[3] = {418, 272, 122};
    Prop* props[3] = {boosterProp1, boosterProp2, boosterProp3};
    for (int k = 0; k < 3; ++k) {
        priceLabels[k] = makeLabel(fz::stringFormat("%d", props[k]->getPrice()), 32);
        priceLabels[k]->setPosition(470, priceY[k]);
        panel->addChild(priceLabels[k]);
    }

    const float getY[3] = {364, 218, 68};
    // The addresses of the three fields let one loop fill the members that row() hands out later.
    fz::Sprite** getSprites[3] = {&getSprite1, &getSprite2, &getSprite3};
    for (int k = 0; k < 3; ++k) {
        *getSprites[k] = fz::Sprite::create("shopping/get.png");
        (*getSprites[k])->setPosition(450, getY[k]);
        panel->addChild(*getSprites[k]);
        rowBadges[k] = fz::Sprite::create("shopping/bought.png");
        rowBadges[k]->setPosition(450, getY[k]);
        panel->addChild(rowBadges[k]);
        // Written on the need-coins badge: how many coins are missing.
        shortfallLabels[k] = fz::Label::createWithTTF("", kFont, 21);
        shortfallLabels[k]->setColor(kShortfallInk);
        const fz::Size badge = rowBadges[k]->getContentSize();
        shortfallLabels[k]->setPosition(badge.width / 2 + 15, badge.height / 2);
        // As a child of the badge the text is placed in the badge's own coordinates, from its
        // bottom left corner.
        rowBadges[k]->addChild(shortfallLabels[k]);
    }
    return panel;
}

void ShoppingScene::addTouchListener() {
    fz::EventListenerTouchOneByOne* listener = fz::EventListenerTouchOneByOne::create();
    // Every touch is claimed when it begins, so that its end is delivered to onTouchEnded(), where
    // the hit tests are made.
    listener->onTouchBegan = [](fz::Touch*, fz::Event*) { return true; };
    listener->onTouchEnded = [this](fz::Touch* touch, fz::Event* event) { onTouchEnded(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

ShoppingScene::Row ShoppingScene::row(int index) {
    // Rows count from 1, while the badge and label arrays count from 0. The canGet and booster
    // members are pointers because callers write the real field and global through them. An index
    // other than 1 or 2 gives the third row.
    switch (index) {
        case 1: return {getSprite1, &canGet1, boosterProp1, &addBubbleNumber};
        case 2: return {getSprite2, &canGet2, boosterProp2, &showArrow};
        default: return {getSprite3, &canGet3, boosterProp3, &doubleCoins};
    }
}

void ShoppingScene::updateButton() {
    // With 150 coins and nothing held, the rows at 100 and 30 are for sale and the one at 200 is
    // not. The canGet fields written below are what buyRowAt() relies on, so this must run after
    // every change of the balance or the flags.
    int coins = DataManager::getInstance()->getMyCoins();
    PopManager::showBalance(coinsLabel, coins);
    for (int k = 1; k <= 3; ++k) {
        Row r = row(k);
        bool affordable = coins >= r.prop->getPrice();
        bool buyable = affordable && !*r.booster;
        const char* picture = buyable ? "shopping/get.png" : "shopping/get_s.png";
        r.getSprite->setSpriteFrame(fz::SpriteFrame::create(picture, kGetRect));
        *r.canGet = buyable;
        showRowState(k, affordable);
    }
    showGoal();
}

void ShoppingScene::showRowState(int index, bool affordable) {
    Row r = row(index);
    fz::Sprite* badge = rowBadges[index - 1];
    fz::Label* shortfall = shortfallLabels[index - 1];
    // Only the second row can be free, by the same test that set showArrow in init(). For a row
    // already held the badge says so even if the balance is too low, so holding is tested before
    // the price.
    const bool free = index == 2 && current_game_level < kFreeArrowLevels;
    badge->setVisible(*r.booster || !affordable);
    shortfall->setVisible(!*r.booster && !affordable);
    if (*r.booster) {
        badge->setTexture(free ? "shopping/free.png" : "shopping/bought.png");
    } else if (!affordable) {
        badge->setTexture("shopping/need_coins.png");
        // Wide: an imported balance may be far below zero.
        long long missing = static_cast<long long>(r.prop->getPrice()) - DataManager::getInstance()->getMyCoins();
        // A price of 200 and a balance of 150 give "need 50"; the lowest int balance would give
        // 2147483848, more than an int holds.
        shortfall->setString(fz::stringFormat("need %lld", missing));
    }
    // A row held already has nothing to pay; one out of reach shows its price in red.
    priceLabels[index - 1]->setColor(affordable || *r.booster ? fz::Color3B::WHITE : kShortOfCoins);
}

void ShoppingScene::onTouchEnded(fz::Touch* touch, fz::Event*) {
    // The back and play sprites are children of the layer, so they are tested in layer
    // coordinates. buyRowAt() gets the untouched location instead, because its sprites sit inside
    // the panel. A purchase plays its own sound in place of the click.
    fz::Vec2 p = convertToNodeSpace(touch->getLocation());
    if (backSprite->getBoundingBox().containsPoint(p)) {
        fz::Director::getInstance()->replaceScene(router::levelsScene());
        playClick();
    } else if (playSprite->getBoundingBox().containsPoint(p)) {
        startPlay();
        playClick();
    } else if (!buyRowAt(touch->getLocation())) {
        playClick();
    }
}

void ShoppingScene::startPlay() {
    // The scene is replaced by the last step of the sequence, so the 0.3 seconds of bounce are
    // seen first.
    playSprite->runAction(fz::Sequence::create(
        fz::ScaleTo::create(0.2f, 1.1f), fz::ScaleTo::create(0.1f, 1.0f),
        fz::CallFunc::create([] { fz::Director::getInstance()->replaceScene(router::playScene()); })));
}

bool ShoppingScene::buyRowAt(const fz::Vec2& worldPoint) {
    for (int k = 1; k <= 3; ++k) {
        Row r = row(k);
        // Rows held or out of reach are passed over; a touch on them returns false and makes only
        // the click.
        if (!*r.canGet) continue;
        fz::Node* panel = r.getSprite->getParent();
        if (r.getSprite->getBoundingBox().containsPoint(panel->convertToNodeSpace(worldPoint))) {
            buy(r);
            return true;
        }
    }
    return false;
}

// The rows' flags already rule out what the balance cannot pay for.
void ShoppingScene::buy(const Row& bought) {
    // The flag has to be set before updateButton() runs at the end, as that is what turns the row
    // to bought. Starting with 150 coins, buying the row at 100 leaves 50, and the row at 200 then
    // shows "need 150".
    int price = bought.prop->getPrice();
    *bought.booster = true;
    playEffectIfSound("audio/outcoin.mp3");
    if (price == 0) return;
    DataManager::getInstance()->addCoins(-price);
    // Paid for is written at once: the shop itself never saves on leaving.
    DataManager::getInstance()->saveData();
    showCoinsSpent(coinsLabel, price);
    updateButton();
}
