#include "props/shopping_scene.h"

#include "fz/action.h"
#include "fz/director.h"
#include "fz/event.h"
#include "fz/log.h"
#include "fz/texture.h"
#include "fz/types.h"
#include "globals.h"
#include "props/pop_manager.h"
#include "props/prop.h"
#include "save/data_manager.h"
#include "shell/router.h"

namespace {

const char* const kFont = "fonts/Comic Sans MS.ttf";
const fz::Rect kGetRect(0, 0, 84, 65);
// Levels 1 to 5 draw the whole aiming path anyway.
constexpr int kFreeArrowLevels = 5;

fz::Label* makeLabel(const std::string& text, float size) {
    return fz::Label::createWithTTF(text, kFont, size, fz::Size(), fz::TextHAlignment::LEFT,
                                    fz::TextVAlignment::TOP);
}

// The "- price" that drops out of the balance when coins are spent.
void showCoinsSpent(fz::Label* coinsLabel, int price) {
    fz::Label* spent = makeLabel(fz::stringFormat("- %d", price), 32);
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

bool ShoppingScene::init() {
    if (!fz::Layer::init()) return false;
    showArrow = false;
    doubleCoins = false;
    addBubbleNumber = false;
    if (current_game_level < kFreeArrowLevels) showArrow = true;

    fz::Size size = fz::Director::getInstance()->getVisibleSize();
    float cx = size.width / 2, cy = size.height / 2, h = size.height;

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

    addCoinsBar(fz::Vec2(cx, cy + 450));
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

fz::Sprite* ShoppingScene::addPanel(const fz::Vec2& place) {
    fz::Sprite* panel = fz::Sprite::create("shopping/bg_multi.png");
    panel->setPosition(place);
    addChild(panel);

    const float priceY[3] = {418, 272, 122};
    Prop* props[3] = {boosterProp1, boosterProp2, boosterProp3};
    for (int k = 0; k < 3; ++k) {
        fz::Label* price = makeLabel(fz::stringFormat("%d", props[k]->getPrice()), 32);
        price->setPosition(470, priceY[k]);
        panel->addChild(price);
    }

    const float getY[3] = {364, 218, 68};
    fz::Sprite** getSprites[3] = {&getSprite1, &getSprite2, &getSprite3};
    for (int k = 0; k < 3; ++k) {
        *getSprites[k] = fz::Sprite::create("shopping/get.png");
        (*getSprites[k])->setPosition(450, getY[k]);
        panel->addChild(*getSprites[k]);
    }
    return panel;
}

void ShoppingScene::addTouchListener() {
    fz::EventListenerTouchOneByOne* listener = fz::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](fz::Touch*, fz::Event*) { return true; };
    listener->onTouchEnded = [this](fz::Touch* touch, fz::Event* event) { onTouchEnded(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

ShoppingScene::Row ShoppingScene::row(int index) {
    switch (index) {
        case 1: return {getSprite1, &canGet1, boosterProp1, &addBubbleNumber};
        case 2: return {getSprite2, &canGet2, boosterProp2, &showArrow};
        default: return {getSprite3, &canGet3, boosterProp3, &doubleCoins};
    }
}

void ShoppingScene::updateButton() {
    int coins = DataManager::getInstance()->getMyCoins();
    PopManager::showBalance(coinsLabel, coins);
    for (int k = 1; k <= 3; ++k) {
        Row r = row(k);
        bool buyable = coins >= r.prop->getPrice() && !*r.booster;
        const char* picture = buyable ? "shopping/get.png" : "shopping/get_s.png";
        r.getSprite->setSpriteFrame(fz::SpriteFrame::create(picture, kGetRect));
        *r.canGet = buyable;
    }
}

void ShoppingScene::onTouchEnded(fz::Touch* touch, fz::Event*) {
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
    playSprite->runAction(fz::Sequence::create(
        fz::ScaleTo::create(0.2f, 1.1f), fz::ScaleTo::create(0.1f, 1.0f),
        fz::CallFunc::create([] { fz::Director::getInstance()->replaceScene(router::playScene()); })));
}

bool ShoppingScene::buyRowAt(const fz::Vec2& worldPoint) {
    for (int k = 1; k <= 3; ++k) {
        Row r = row(k);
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
