// Buying props and shots during play, and the free "Get coins" grant, on a
// packaged level, touched as a player would.
#include <gtest/gtest.h>

#include <cstdlib>

#include <iterator>

#include <fstream>

#include <string>
#include <vector>

#include "board/bubble.h"
#include "fz/button.h"
#include "fz/director.h"
#include "fz/headless.h"
#include "fz/label.h"
#include "fz/layer.h"
#include "fz/sprite.h"
#include "fz/texture.h"
#include "globals.h"
#include "play/play_layer.h"
#include "props/pop_manager.h"
#include "props/prop.h"
#include "rapidjson/document.h"
#include "fz/file_utils.h"
#include "save/data_manager.h"
#include "shell/texture_key.h"

namespace {

// Positions of the buying pop-up's parts, in their parents' space.
const fz::Vec2 kGetCoins{280, 55}, kClose{500, 490}, kBuy{258, 49};
// And of the "Get coins" pop-up's.
const fz::Vec2 kPromptClose{560, 586}, kPromptOk{285, 55};

// Fixture that plays a packaged level in the headless runtime and sends touches through it. The
// tests find the pop-ups by walking the running scene's node tree, picking panels by picture key
// and buttons by position. They then compare what the labels show with the balance in DataManager
// and with the effects the runtime has recorded. The usual order is playUntilAiming, then a tap on
// a prop or useUpTheShots to raise the buying pop-up, then buy, close or openGetCoins.
class BuyTest : public ::testing::Test {
protected:
    BuyTest() {
        // The data manager is shared by the whole process, so it is reset here and again in the
        // destructor to keep one test's coins out of the next.
        DataManager::resetForTests();
        applyTextureKey(readTextureKeySetting());
        fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("LevelList/LevelList_pic.plist");
        fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bg/playbg.plist");
        isSound = true;
        // These are plain globals that outlive a fixture, so every test sets them afresh.
        addBubbleNumber = showArrow = doubleCoins = false;
        hasPreLoadPlayScence = false;
    }
    ~BuyTest() override {
        // The destructor body runs before the members are destroyed, so the director ends its
        // scene while the runtime still exists.
        fz::Director::getInstance()->end();
        DataManager::resetForTests();
    }

    // Level 3 opens no tip, so the pop-ups are the only overlays.
    PlayLayer* playUntilAiming(int coins) {
        DataManager::getInstance()->setMyCoins(coins);
        // The global counts levels from zero: 2 stands for level 3.
        current_game_level = 2;
        fz::Director::getInstance()->replaceScene(PlayLayer::createScene());
        runtime.step();
        // The limit of 600 frames turns an opening that never finishes into a failed expectation
        // instead of an endless loop.
        for (int frame = 0; frame < 600 && playLayer->state != GAME_AIMING; ++frame) runtime.step();
        EXPECT_EQ(playLayer->state, GAME_AIMING);
        // Sounds of the opening are dropped, so the counts in the tests start from zero here.
        runtime.audio().clear();
        return playLayer;
    }

    // Fires the last shot: nothing waits behind it, so the shots pop-up opens
    // once it has settled.
    void useUpTheShots() {
        PlayLayer* layer = playLayer;
        // The pointer is cleared along with the node's removal, so the layer does not keep
        // referring to a bubble that has left the tree. With shotCount at 1, the touch below
        // spends the last shot.
        if (layer->waitBubble) layer->waitBubble->removeFromParent();
        layer->waitBubble = nullptr;
        layer->shotCount = 1;
        runtime.touchDown(fz::Vec2(150, 800));
        runtime.touchUp(fz::Vec2(150, 800));
        for (int frame = 0; frame < 600 && overlays().empty(); ++frame) runtime.step();
        // A failed ASSERT leaves this helper only; the calling test carries on with its next line.
        ASSERT_EQ(overlays().size(), 1u);
        ASSERT_EQ(layer->shotCount, 0);
        runtime.advance(0.5f);
        runtime.audio().clear();
    }

    // Gives nullptr when the level offers no prop of that kind, and worldOf must not be handed
    // that.
    Prop* propOfKind(PROP_TYPE kind) {
        for (Prop* prop : playLayer->propList)
            if (prop->getPType() == kind) return prop;
        return nullptr;
    }

    // Looks at direct children of the running scene, in child order. The tests rely on that order:
    // front() is the buying pop-up and back() the "Get coins" one opened after it.
    std::vector<fz::LayerColor*> overlays() const {
        std::vector<fz::LayerColor*> found;
        for (fz::Node* child : fz::Director::getInstance()->getRunningScene()->getChildren())
            if (auto* overlay = dynamic_cast<fz::LayerColor*>(child)) found.push_back(overlay);
        return found;
    }
    static fz::Sprite* childShowing(const fz::Node* parent, const std::string& picture) {
        for (fz::Node* child : parent->getChildren()) {
            auto* sprite = dynamic_cast<fz::Sprite*>(child);
            if (sprite && sprite->getTexture() && sprite->getTexture()->getKey() == picture) return sprite;
        }
        return nullptr;
    }
    // The position must match exactly, so a label that has moved by any amount is not found. With
    // two labels on the same spot, the first child wins.
    static fz::Label* labelAt(const fz::Node* parent, fz::Vec2 position) {
        for (fz::Node* child : parent->getChildren()) {
            auto* label = dynamic_cast<fz::Label*>(child);
            if (label && label->getPosition() == position) return label;
        }
        return nullptr;
    }
    // An overlay must be up before this is called, since front() on an empty vector is undefined.
    fz::Node* buyingPanel() { return childShowing(overlays().front(), "shopping/bg_single.png"); }
    fz::Node* coinsBar() { return childShowing(overlays().front(), "shopping/my_coins.png"); }
    fz::Label* shownBalance() { return labelAt(coinsBar(), fz::Vec2(158, 57)); }
    fz::Label* priceLabel() { return labelAt(buyingPanel(), fz::Vec2(285, 473)); }

    // A node's position is in its parent's space, so the parent does the conversion; the node must
    // have one.
    static fz::Vec2 worldOf(const fz::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }
    // The spot is worked out at the moment of the tap, so a button on a sliding panel is touched
    // where it is now. A missing button records a failure without stopping the test.
    void tapButton(const fz::Node* parent, fz::Vec2 position) {
        for (fz::Node* child : parent->getChildren()) {
            auto* button = dynamic_cast<fz::Button*>(child);
            if (button && button->getPosition() == position) {
                runtime.tap(worldOf(button));
                return;
            }
        }
        ADD_FAILURE() << "no button at " << position.x << ", " << position.y;
    }
    void buy() { tapButton(buyingPanel(), kBuy); }
    void close() { tapButton(buyingPanel(), kClose); }

    // Opens "Get coins" from the buying pop-up and waits for it to zoom in.
    fz::Node* openGetCoins() {
        tapButton(coinsBar(), kGetCoins);
        runtime.advance(0.4f);
        EXPECT_EQ(overlays().size(), 2u);
        // The first child of the top overlay is the panel in whose space kPromptClose and
        // kPromptOk are measured.
        return overlays().back()->getChildren().front();
    }

    int coins() { return DataManager::getInstance()->getMyCoins(); }
    std::size_t effects(const char* name) { return runtime.audio().countEffects(name); }

    // As a member it is built before the constructor body runs, so it is already there when the
    // sprite frames are loaded.
    fz::headless::Runtime runtime;
};

TEST_F(BuyTest, APropAtCountZeroIsBoughtUntilTheCoinsRunOut) {
    PlayLayer* layer = playUntilAiming(120);
    Prop* colorful = propOfKind(PROP_COLORFUL);
    ASSERT_NE(colorful, nullptr);
    runtime.tap(worldOf(colorful));
    ASSERT_EQ(overlays().size(), 1u);
    runtime.advance(0.5f);
    EXPECT_EQ(buyingPanel()->getPosition(), fz::Vec2(360, 640));
    EXPECT_EQ(coinsBar()->getPosition(), fz::Vec2(360, 1080));
    EXPECT_EQ(shownBalance()->getString(), "120");
    EXPECT_EQ(priceLabel()->getString(), "50");

    // Two purchases at 50 take 120 down to 20, which is too little for the third. A prop purchase
    // leaves the pop-up open, so the buys can follow one another directly.
    buy();
    buy();
    EXPECT_EQ(coins(), 20);
    EXPECT_EQ(shownBalance()->getString(), "20");
    EXPECT_EQ(colorful->getNumber(), 2);
    EXPECT_TRUE(colorful->getNumberLabel()->isVisible());
    EXPECT_EQ(priceLabel()->getString(), "50");
    EXPECT_EQ(effects("outcoin.mp3"), 2u);
    EXPECT_EQ(effects("menu_click.wav"), 0u);

    buy();
    fz::Label* warning = labelAt(buyingPanel(), fz::Vec2(250, 130));
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->getString(), "You have not enough coins!");
    EXPECT_EQ(warning->getColor(), fz::Color3B::RED);
    EXPECT_EQ(effects("clickless.mp3"), 1u);
    EXPECT_EQ(coins(), 20);
    EXPECT_EQ(colorful->getNumber(), 2);
    // A refused purchase does not count as a purchase, so the number stays at 2.
    EXPECT_EQ(colorful->getShoppingTimes(), 2);
    runtime.advance(1.05f);
    EXPECT_EQ(labelAt(buyingPanel(), fz::Vec2(250, 130)), nullptr);

    // Closing a prop pop-up lets play go on where it was.
    close();
    runtime.advance(0.55f);
    EXPECT_TRUE(overlays().empty());
    EXPECT_EQ(layer->state, GAME_AIMING);
}

TEST_F(BuyTest, SpentCoinsDropOutOfTheBalance) {
    playUntilAiming(500);
    runtime.tap(worldOf(propOfKind(PROP_SHIELD)));
    runtime.advance(0.5f);
    // The "- 50" label is added as the last child of the coins bar, so the child count tells when
    // it comes and when it has gone.
    std::size_t before = coinsBar()->getChildrenCount();
    buy();
    ASSERT_EQ(coinsBar()->getChildrenCount(), before + 1);
    auto* spent = dynamic_cast<fz::Label*>(coinsBar()->getChildren().back());
    ASSERT_NE(spent, nullptr);
    EXPECT_EQ(spent->getString(), "- 50");
    runtime.advance(0.65f);
    EXPECT_EQ(coinsBar()->getChildrenCount(), before);
}

TEST_F(BuyTest, GetCoinsGrantsAThousandThatTheBalanceShowsWhenTheAmountArrives) {
    playUntilAiming(0);
    useUpTheShots();
    fz::Node* prompt = openGetCoins();
    tapButton(prompt, kPromptOk);
    // The coins are credited on the press itself, while the label still reads 0 after 0.75 seconds
    // and has changed by 0.85.
    EXPECT_EQ(coins(), 1000);
    EXPECT_EQ(effects("menu_click.wav"), 2u);
    runtime.advance(0.75f);
    EXPECT_EQ(shownBalance()->getString(), "0");
    runtime.advance(0.1f);
    EXPECT_EQ(shownBalance()->getString(), "1000");
    EXPECT_EQ(effects("getcoin.mp3"), 1u);
    EXPECT_EQ(overlays().size(), 1u);
}

// The balance reaches the disk with the purchase or the grant: a game
// killed in play keeps what was paid and what was given.
TEST_F(BuyTest, SpentAndGrantedCoinsAreWrittenAtOnce) {
    // Two layers are undone: the whole file is decoded to JSON, then the coins value is decoded
    // again before it becomes a number. The result -1 marks missing settings, which a 0 would
    // confuse with an empty balance.
    auto coinsOnDisk = [] {
        std::ifstream in(fz::FileUtils::getInstance().getWritablePath() + "season4.b", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        rapidjson::Document settings;
        settings.Parse(DataManager::decodeData(text).c_str());
        if (!settings.IsObject() || !settings.HasMember("coins")) return -1;
        return std::atoi(DataManager::decodeData(settings["coins"].GetString()).c_str());
    };
    playUntilAiming(120);
    runtime.tap(worldOf(propOfKind(PROP_COLORFUL)));
    runtime.advance(0.5f);
    buy();
    // 120 less 50 leaves 70, and the grant makes it 1070. No time is advanced between a press and
    // the reading, so a write put off until later would fail here.
    EXPECT_EQ(coinsOnDisk(), 70);
    tapButton(openGetCoins(), kPromptOk);
    EXPECT_EQ(coinsOnDisk(), 1070);
}

TEST_F(BuyTest, ClosingGetCoinsGrantsNothingAndOkCountsOnce) {
    playUntilAiming(0);
    useUpTheShots();
    tapButton(openGetCoins(), kPromptClose);
    runtime.advance(0.35f);
    EXPECT_EQ(overlays().size(), 1u);
    EXPECT_EQ(coins(), 0);

    fz::Node* prompt = openGetCoins();
    tapButton(prompt, kPromptOk);
    // The second press comes with no advance in between; had it counted, the balance would be
    // 2000.
    tapButton(prompt, kPromptOk);
    runtime.advance(1.0f);
    EXPECT_EQ(coins(), 1000);
}

// Shots are bought to play on: the purchase itself closes the pop-up and
// brings the next bubble, without the close button (which reads as "no").
TEST_F(BuyTest, BuyingShotsClosesThePopupAndPlayGoesOn) {
    PlayLayer* layer = playUntilAiming(0);
    useUpTheShots();
    // The counter already has its warning colour at zero shots. Eight shots are still few enough
    // to keep it, so the same colour is expected after the purchase.
    const fz::Color3B warned = layer->shotLabel->getColor();
    ASSERT_NE(warned, fz::Color3B::WHITE);
    const int total = layer->shotTotal;
    tapButton(openGetCoins(), kPromptOk);
    runtime.advance(0.85f);

    EXPECT_EQ(layer->readyBubble, nullptr);
    buy();
    // The grant of 1000 less the price of 200 leaves 800, and the purchase adds 8 to both the
    // shots left and the total.
    EXPECT_EQ(coins(), 800);
    EXPECT_EQ(shownBalance()->getString(), "800");
    EXPECT_EQ(layer->shotCount, 8);
    EXPECT_EQ(layer->shotTotal, total + 8);
    EXPECT_EQ(layer->shotLabel->getString(), "8");
    EXPECT_EQ(layer->shotLabel->getColor(), warned);
    EXPECT_EQ(effects("menu_click.wav"), 2u) << "get and OK only: buying is no close";
    runtime.advance(1.0f);
    EXPECT_TRUE(overlays().empty());
    EXPECT_NE(layer->readyBubble, nullptr);
    EXPECT_EQ(layer->state, GAME_AIMING);
}

// A refused purchase leaves the pop-up up: the player may get coins first.
TEST_F(BuyTest, ShotsThatCannotBePaidForKeepThePopupOpen) {
    PlayLayer* layer = playUntilAiming(150);
    useUpTheShots();
    buy();
    runtime.advance(1.0f);
    EXPECT_EQ(overlays().size(), 1u);
    EXPECT_EQ(layer->shotCount, 0);
    EXPECT_EQ(coins(), 150);
    EXPECT_EQ(effects("clickless.mp3"), 1u);
}

TEST_F(BuyTest, BoughtShotsTurnTheCounterWhiteAboveNine) {
    PlayLayer* layer = playUntilAiming(1000);
    useUpTheShots();
    // 2 and the 8 bought make 10, the first count past nine, where the label turns white.
    layer->shotCount = 2;  // as if the count were bought up from 2
    buy();
    EXPECT_EQ(layer->shotCount, 10);
    EXPECT_EQ(layer->shotLabel->getColor(), fz::Color3B::WHITE);
}

TEST_F(BuyTest, ShotPricesDoubleAfterTheThirdPurchase) {
    PlayLayer* layer = playUntilAiming(2000);
    // The four rounds cost 1000 of the 2000 coins, so none is refused for lack of money. Each
    // round has to use up the shots again, because buying closes the pop-up.
    for (int paid : {200, 200, 200, 400}) {
        useUpTheShots();
        int before = coins();
        buy();
        EXPECT_EQ(before - coins(), paid);
        runtime.advance(1.0f);
        ASSERT_TRUE(overlays().empty());
    }
    EXPECT_EQ(layer->addBubbleProp->getPrice(), 400);
}

TEST_F(BuyTest, ClosingWithoutShotsLosesTheLevel) {
    PlayLayer* layer = playUntilAiming(0);
    useUpTheShots();
    close();
    // The loss is expected right on the press, before the pop-up has had time to slide away.
    EXPECT_EQ(layer->state, GAME_FAILED);
    EXPECT_EQ(layer->readyBubble, nullptr);
}

// A second press while the pop-up slides away must not hand out a second
// bubble, nor take coins for shots after the follow-up has run.
TEST_F(BuyTest, AClosingPopupTakesNoMorePresses) {
    PlayLayer* layer = playUntilAiming(1000);
    useUpTheShots();
    // The panel is looked up once, before the purchase starts the closing, and the later presses
    // go to this same node.
    fz::Node* panel = buyingPanel();
    buy();
    runtime.step();
    tapButton(panel, kClose);
    tapButton(panel, kBuy);
    runtime.advance(1.0f);
    // A second purchase would show here as 600 coins and 16 shots.
    EXPECT_EQ(coins(), 800);
    EXPECT_EQ(layer->shotCount, 8);
    std::size_t bubbles = 0;
    for (fz::Node* child : layer->getChildren()) bubbles += dynamic_cast<Bubble*>(child) != nullptr;
    EXPECT_EQ(bubbles, 2u);  // the cannon's and the one waiting behind it
}

// A second finger can close the buying pop-up while "Get coins", opened
// from it, is still up: its OK must neither touch the closed pop-up nor lose
// the grant.
TEST_F(BuyTest, GetCoinsOutlivesTheBuyingPopupClosedUnderIt) {
    playUntilAiming(0);
    runtime.tap(worldOf(propOfKind(PROP_COLORFUL)));
    runtime.advance(0.5f);
    // The close button's place is taken and pressed before "Get coins" opens above it; lifting
    // finger 1 afterwards completes that press and closes the pop-up underneath.
    fz::Vec2 closeSpot;
    for (fz::Node* child : buyingPanel()->getChildren())
        if (child->getPosition() == kClose) closeSpot = worldOf(child);
    runtime.touchDown(closeSpot, 1);
    fz::Node* prompt = openGetCoins();
    runtime.touchUp(closeSpot, 1);
    runtime.advance(0.6f);
    ASSERT_EQ(overlays().size(), 1u) << "the buying pop-up has gone";

    // The one overlay left is the prompt, so its panel can still be pressed although the pop-up
    // that opened it has gone.
    tapButton(prompt, kPromptOk);
    runtime.advance(1.0f);
    EXPECT_EQ(coins(), 1000);
    EXPECT_TRUE(overlays().empty());
}

}  // namespace
