// The buying pop-ups of the play scene and the free "Get coins" grant.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "fz/action.h"
#include "fz/button.h"
#include "fz/director.h"
#include "fz/event.h"
#include "fz/label.h"
#include "fz/layer.h"
#include "fz/log.h"
#include "fz/ref_list.h"
#include "fz/sprite.h"
#include "globals.h"
#include "play/play_layer.h"
#include "props/pop_manager.h"
#include "props/prop.h"
#include "props/shopping_scene.h"
#include "save/data_manager.h"
#include "shell/back_key.h"

namespace {

const char* const kFont = "fonts/Comic Sans MS.ttf";
// Shots come in packs of eight; the play scene shows fewer than ten in red.
constexpr int kShotsPerPurchase = 8;
constexpr int kLowShotWarning = 10;
constexpr int kGrantedCoins = 1000;
// The balance slot of "shopping/my_coins.png" is 126 wide; a little margin.
constexpr float kBalanceSlotWidth = 116;

fz::Label* makeLabel(const std::string& text, float size) {
    return fz::Label::createWithTTF(text, kFont, size, fz::Size(), fz::TextHAlignment::LEFT,
                                    fz::TextVAlignment::TOP);
}

// Grey over the whole visible area; while it is there nothing beneath it
// receives a touch.
fz::LayerColor* makeModalOverlay(uint8_t alpha, fz::EventDispatcher* dispatcher) {
    fz::Size size = fz::Director::getInstance()->getVisibleSize();
    fz::LayerColor* overlay = fz::LayerColor::create(fz::Color4B(100, 100, 100, alpha), size.width, size.height);
    fz::EventListenerTouchOneByOne* listener = fz::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](fz::Touch*, fz::Event*) { return true; };
    listener->setSwallowTouches(true);
    dispatcher->addEventListenerWithSceneGraphPriority(listener, overlay);
    closeOnBackKey(overlay);
    return overlay;
}

fz::Button* addButton(fz::Node* parent, const char* picture, const fz::Vec2& place) {
    fz::Button* button = fz::Button::create(picture, "", "");
    button->setPosition(place);
    parent->addChild(button);
    return button;
}

void onRelease(fz::Button* button, const std::function<void()>& handler) {
    button->addTouchEventListener([handler](fz::Ref*, fz::Button::TouchEventType type) {
        if (type == fz::Button::TouchEventType::ENDED) handler();
    });
}

// A closing pop-up takes no more presses: its follow-up has already run
// (or its coins have been granted), and a second one would run it twice.
void disableAll(std::initializer_list<fz::Button*> buttons) {
    for (fz::Button* button : buttons) button->setEnabled(false);
}

fz::FiniteTimeAction* removeNode(fz::Node* node) {
    return fz::CallFunc::create([node] { node->removeFromParentAndCleanup(true); });
}

// The "- price" that drops out of the balance when coins are spent.
void showCoinsSpent(fz::Label* coinsLabel, int price) {
    fz::Label* spent = makeLabel(fz::stringFormat("- %d", price), 32);
    spent->setPosition(coinsLabel->getPosition());
    coinsLabel->getParent()->addChild(spent);
    spent->runAction(fz::Sequence::create(fz::MoveBy::create(0.6f, fz::Vec2(0, -100)), fz::RemoveSelf::create()));
}

void showNotEnoughCoins(fz::Node* panel) {
    fz::Label* warning = makeLabel("You have not enough coins!", 35);
    warning->setColor(fz::Color3B::RED);
    warning->setPosition(250, 130);
    panel->addChild(warning);
    warning->runAction(fz::Sequence::create(fz::DelayTime::create(1.0f), fz::RemoveSelf::create()));
    playEffectIfSound("audio/clickless.mp3");
}

enum class Purchase { PROP, SHOTS };

void givePurchase(Purchase purchase, Prop* prop) {
    if (purchase == Purchase::PROP) {
        prop->addNumber(1);
        return;
    }
    playLayer->shotCount += kShotsPerPurchase;
    playLayer->shotTotal += kShotsPerPurchase;
    playLayer->shotLabel->setString(fz::stringFormat("%d", playLayer->shotCount));
    if (playLayer->shotCount >= kLowShotWarning) playLayer->shotLabel->setColor(fz::Color3B::WHITE);
}

// Without a shot left, closing the shots pop-up loses the level.
void followUpOnClose(Purchase purchase) {
    if (purchase == Purchase::PROP) return;
    if (playLayer->shotCount > 0) {
        playLayer->generateWaitBubble();
    } else {
        playLayer->showGameOver(GAME_FAILED);
    }
}

// True when the coins paid for it.
bool buy(Purchase purchase, Prop* prop, fz::Sprite* panel, fz::Label* coinsLabel, fz::Label* priceLabel) {
    DataManager* store = DataManager::getInstance();
    int coins = store->getMyCoins();
    int price = prop->getPrice();
    if (coins < price) {
        showNotEnoughCoins(panel);
        return false;
    }
    PopManager::showBalance(coinsLabel, coins - price);
    store->setMyCoins(coins - price);
    // Paid for is written at once, not when some layer happens to go.
    store->saveData();
    showCoinsSpent(coinsLabel, price);
    givePurchase(purchase, prop);
    prop->addShoppingTimes(1);
    priceLabel->setString(fz::stringFormat("%d", prop->getPrice()));
    playEffectIfSound("audio/outcoin.mp3");
    return true;
}

// The buy button looks unavailable while the balance cannot pay the price;
// it follows the balance, which "Get coins" can raise while the pop-up is up.
void keepBuyButtonInStepWithBalance(fz::Button* buyButton, Prop* prop) {
    auto shown = std::make_shared<int>(-1);  // -1 until the first look is chosen
    auto showAffordable = [buyButton, prop, shown](float) {
        const int affordable = DataManager::getInstance()->getMyCoins() >= prop->getPrice();
        if (*shown == affordable) return;
        *shown = affordable;
        buyButton->loadTextures(affordable ? "shopping/get.png" : "shopping/get_s.png", "", "");
    };
    showAffordable(0);
    buyButton->schedule(showAffordable, "affordable");
}

fz::Sprite* addCoinsBar(fz::LayerColor* overlay, float h, fz::Label*& coinsLabel, fz::Button*& getButton) {
    fz::Sprite* coinsBar = fz::Sprite::create("shopping/my_coins.png");
    coinsBar->setPosition(360, h + 100);
    overlay->addChild(coinsBar);
    coinsLabel = makeLabel("0", 36);
    PopManager::showBalance(coinsLabel, DataManager::getInstance()->getMyCoins());
    coinsLabel->setPosition(158, 57);
    coinsBar->addChild(coinsLabel);
    fz::Label* label = coinsLabel;
    getButton = addButton(coinsBar, "shopping/get.png", fz::Vec2(280, 55));
    onRelease(getButton, [overlay, label] {
        PopManager::showPromptAd(overlay, label, false);
        playClick();
    });
    return coinsBar;
}

void slideIn(fz::Sprite* coinsBar, fz::Sprite* panel, float h) {
    coinsBar->runAction(fz::Sequence::create(fz::MoveTo::create(0.2f, fz::Vec2(360, h - 250)),
                                             fz::MoveTo::create(0.3f, fz::Vec2(360, h - 200))));
    float halfWidth = panel->getContentSize().width / 2;
    panel->runAction(fz::Sequence::create(fz::MoveTo::create(0.2f, fz::Vec2(720 - halfWidth, h / 2)),
                                          fz::MoveTo::create(0.3f, fz::Vec2(360, h / 2))));
}

void slideOut(fz::LayerColor* overlay, fz::Sprite* coinsBar, fz::Sprite* panel, float h) {
    float halfWidth = panel->getContentSize().width / 2;
    panel->runAction(fz::Sequence::create(fz::MoveTo::create(0.3f, fz::Vec2(halfWidth, h / 2)),
                                          fz::MoveTo::create(0.2f, fz::Vec2(1080, h / 2)), removeNode(overlay)));
    coinsBar->runAction(fz::Sequence::create(fz::MoveTo::create(0.2f, fz::Vec2(360, h - 150)),
                                             fz::MoveTo::create(0.3f, fz::Vec2(360, h + 100))));
}

// The two buying pop-ups share everything but what a purchase gives and
// what closing does.
void showBuyingPopup(Prop* prop, Purchase purchase) {
    float h = fz::Director::getInstance()->getVisibleSize().height;
    fz::LayerColor* overlay = makeModalOverlay(100, playLayer->getEventDispatcher());
    playLayer->getParent()->addChild(overlay);

    fz::Label* coinsLabel = nullptr;
    fz::Button* getButton = nullptr;
    fz::Sprite* coinsBar = addCoinsBar(overlay, h, coinsLabel, getButton);

    fz::Sprite* panel = fz::Sprite::create("shopping/bg_single.png");
    panel->setPosition(-360, h / 2);
    overlay->addChild(panel);
    fz::Button* closeButton = addButton(panel, "shopping/close.png", fz::Vec2(500, 490));
    // Named so that a scripted player can find the way out.
    closeButton->setName("close");
    fz::Sprite* description = fz::Sprite::create(prop->getDescription());
    description->setPosition(250, 250);
    panel->addChild(description);
    fz::Label* priceLabel = makeLabel(fz::stringFormat("%d", prop->getPrice()), 32);
    priceLabel->setPosition(285, 473);
    panel->addChild(priceLabel);
    fz::Button* buyButton = addButton(panel, "shopping/get.png", fz::Vec2(258, 49));
    keepBuyButtonInStepWithBalance(buyButton, prop);

    auto leave = [=] {
        disableAll({closeButton, buyButton, getButton});
        slideOut(overlay, coinsBar, panel, h);
        followUpOnClose(purchase);
    };
    // Shots are bought to play on: the pop-up goes with the purchase, so the
    // close button only ever means "no, thanks".
    onRelease(buyButton, [=] {
        if (buy(purchase, prop, panel, coinsLabel, priceLabel) && purchase == Purchase::SHOTS) leave();
    });
    onRelease(closeButton, [=] {
        playClick();
        leave();
    });
    slideIn(coinsBar, panel, h);
}

// Holds one reference to each node for as long as it is itself alive in the
// scene graph. "Get coins" keeps the overlay and balance label it reports to:
// a second finger can close the buying pop-up underneath it meanwhile.
class KeepAlive : public fz::Node {
public:
    static KeepAlive* create(std::initializer_list<fz::Node*> nodes) {
        KeepAlive* keeper = fz::createAutoreleased<KeepAlive>();
        for (fz::Node* node : nodes) keeper->kept.pushBack(node);
        return keeper;
    }

private:
    fz::RefList<fz::Node> kept;
};

// Scales the "Get coins" panel away, then takes its overlay with it.
void zoomOut(fz::Sprite* panel, fz::LayerColor* overlay) {
    panel->runAction(fz::Sequence::create(fz::ScaleTo::create(0.3f, 0.1f), fz::RemoveSelf::create(), removeNode(overlay)));
}

}  // namespace

void PopManager::showPopShopping(Prop* prop) { showBuyingPopup(prop, Purchase::PROP); }

void PopManager::showAddBubble(Prop* prop) { showBuyingPopup(prop, Purchase::SHOTS); }

void PopManager::showPromptAd(fz::Layer* layer, fz::Label* label, bool updateShop) {
    float h = fz::Director::getInstance()->getVisibleSize().height;
    fz::LayerColor* overlay = makeModalOverlay(0, fz::Director::getInstance()->getEventDispatcher());
    layer->getParent()->addChild(overlay);

    fz::Sprite* panel = fz::Sprite::create("shopping/buycoinsbackground.png");
    panel->setPosition(360, h / 2);
    panel->setScale(0.1f);
    overlay->addChild(panel);
    // One title: the panel's picture says what the grant is.
    fz::Label* title = makeLabel("Get coins", 40);
    title->setPosition(288, 560);
    panel->addChild(title);

    fz::Button* closeButton = addButton(panel, "shopping/close.png", fz::Vec2(560, 586));
    fz::Button* okButton = addButton(panel, "shopping/ok.png", fz::Vec2(285, 55));
    onRelease(closeButton, [=] {
        playClick();
        disableAll({closeButton, okButton});
        zoomOut(panel, overlay);
    });
    onRelease(okButton, [=] {
        playClick();
        disableAll({closeButton, okButton});
        zoomOut(panel, overlay);
        addCoins(layer, label, kGrantedCoins, updateShop);
    });
    panel->runAction(fz::ScaleTo::create(0.4f, 1.0f));
    overlay->addChild(KeepAlive::create({layer, label}));
}

// The store holds the new balance at once; the shown balance catches up
// when the flying amount reaches it.
void PopManager::addCoins(fz::Layer* layer, fz::Label* label, int amount, bool updateShop) {
    DataManager::getInstance()->addCoins(amount);
    DataManager::getInstance()->saveData();
    // A layer that has left the screen has nowhere to show the amount.
    if (!layer->isRunning()) return;
    float h = fz::Director::getInstance()->getVisibleSize().height;
    fz::Label* reward = makeLabel(fz::stringFormat("+ %d", amount), 80);
    reward->setPosition(360, h / 2);
    layer->addChild(reward);
    auto arrive = [layer, label, updateShop] {
        PopManager::showBalance(label, DataManager::getInstance()->getMyCoins());
        playEffectIfSound("audio/getcoin.mp3");
        if (!updateShop) return;
        if (auto* shop = dynamic_cast<ShoppingScene*>(layer)) shop->updateButton();
    };
    reward->runAction(fz::Sequence::create(
        fz::Spawn::create(fz::MoveTo::create(0.8f, label->getParent()->getPosition()), fz::ScaleTo::create(0.8f, 0.6f)),
        fz::RemoveSelf::create(), fz::CallFunc::create(arrive)));
}

void PopManager::showBalance(fz::Label* label, int coins) {
    label->setString(fz::stringFormat("%d", coins));
    const float width = label->getContentSize().width;
    label->setScale(width > kBalanceSlotWidth ? kBalanceSlotWidth / width : 1.0f);
}
