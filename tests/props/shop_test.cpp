// The shop before every level, driven by taps as a player meets it.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "fz/director.h"
#include "fz/headless.h"
#include "fz/label.h"
#include "fz/sprite.h"
#include "fz/texture.h"
#include "globals.h"
#include "play/level_loader.h"
#include "play/play_layer.h"
#include "props/prop.h"
#include "props/shopping_scene.h"
#include "save/data_manager.h"
#include "shell/level_second_scene.h"
#include "shell/texture_key.h"

namespace {

// Shared set-up for tests that open the shop with a chosen balance and level and then tap its
// sprites. A purchase shows in several places that must agree: the saved balance, the booster's
// global flag, the row's canGet flag, the labels and the sound played. Tests read these directly
// from the shop node, whose pointer is good only until the next scene takes over.
class ShopTest : public ::testing::Test {
protected:
    ShopTest() {
        DataManager::resetForTests();
        applyTextureKey(readTextureKeySetting());
        fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("LevelList/LevelList_pic.plist");
        fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bg/playbg.plist");
        isSound = true;
        hasPreLoadPlayScence = true;
    }
    // The booster flags are globals that a purchase leaves set, so they are cleared for whatever
    // test runs next. The director is ended here, while the runtime member still exists.
    ~ShopTest() override {
        fz::Director::getInstance()->end();
        DataManager::resetForTests();
        addBubbleNumber = showArrow = doubleCoins = false;
    }

    // The balance and the level are set before the scene is created, so the shop opens with them.
    // The level counts from 0, so the default 10 is shown as "Level 11". The sounds are cleared
    // last, which makes the counts cover only the test's own taps. An earlier shop pointer must
    // not be used after this call.
    ShoppingScene* openShop(int coins, int level = 10) {
        DataManager::getInstance()->setMyCoins(coins);
        current_game_level = level;
        fz::Director::getInstance()->replaceScene(ShoppingScene::createScene());
        runtime.step();
        runtime.audio().clear();
        return runningShop();
    }
    // Null when the running scene's first child is not a shop, so it also tells whether the shop
    // is still open.
    static ShoppingScene* runningShop() {
        fz::Scene* scene = fz::Director::getInstance()->getRunningScene();
        return scene ? dynamic_cast<ShoppingScene*>(scene->getChildren().front()) : nullptr;
    }

    static fz::Vec2 worldOf(const fz::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }
    // The state is read from the picture in use, because a greyed-out button is the same sprite
    // with another texture.
    static bool showsGreyedOut(const fz::Sprite* get) { return get->getTexture()->getKey() == "shopping/get_s.png"; }

    // The saved balance, not the one drawn, so tests can check the label against it.
    int coins() { return DataManager::getInstance()->getMyCoins(); }
    std::size_t clicks() { return runtime.audio().countEffects("menu_click.wav"); }
    std::size_t coinSounds() { return runtime.audio().countEffects("outcoin.mp3"); }

    fz::headless::Runtime runtime;
};

TEST_F(ShopTest, EntryClearsTheBoostersOfTheLastVisit) {
    // Set before the shop opens, as if bought on an earlier visit. The balance of 1000 covers each
    // of the three prices, so no row is closed for lack of coins.
    addBubbleNumber = showArrow = doubleCoins = true;
    ShoppingScene* shop = openShop(1000, 10);
    EXPECT_FALSE(addBubbleNumber);
    EXPECT_FALSE(showArrow);
    EXPECT_FALSE(doubleCoins);
    EXPECT_TRUE(shop->canGet1 && shop->canGet2 && shop->canGet3);
    EXPECT_EQ(shop->coinsLabel->getString(), "1000");
}

// The first five levels draw the whole path anyway, so row 2 is not on sale.
TEST_F(ShopTest, ArrowRowIsFreeUpToLevelFive) {
    struct Case {
        int level;
        bool arrowFree;
    };
    // Levels count from 0 here: 4 is the fifth level, the last with a free arrow, and 5 is the
    // first where it is sold. The flag showArrow is switched on by opening the shop, without a
    // purchase.
    for (Case c : {Case{0, true}, Case{3, true}, Case{4, true}, Case{5, false}}) {
        SCOPED_TRACE(c.level);
        ShoppingScene* shop = openShop(1000, c.level);
        EXPECT_EQ(showArrow, c.arrowFree);
        EXPECT_EQ(shop->canGet2, !c.arrowFree);
        EXPECT_EQ(showsGreyedOut(shop->getSprite2), c.arrowFree);
    }
}

TEST_F(ShopTest, TouchingTheFreeArrowRowOnlyClicks) {
    ShoppingScene* shop = openShop(1000, 3);
    runtime.tap(worldOf(shop->getSprite2));
    // The click stands for a tap that buys nothing; the coin sound is kept for purchases.
    EXPECT_EQ(clicks(), 1u);
    EXPECT_EQ(coinSounds(), 0u);
    EXPECT_EQ(coins(), 1000);
}

TEST_F(ShopTest, BuyingARowSpendsCoinsAndGreysOutWhatIsNoLongerAffordable) {
    // The prices are 100, 200 and 30, so with 120 only the second row is out of reach. Buying the
    // first leaves 20, and the third closes too although it was never bought.
    ShoppingScene* shop = openShop(120);
    EXPECT_TRUE(shop->canGet1);
    EXPECT_FALSE(shop->canGet2);
    EXPECT_TRUE(shop->canGet3);
    EXPECT_TRUE(showsGreyedOut(shop->getSprite2));

    runtime.tap(worldOf(shop->getSprite1));
    EXPECT_TRUE(addBubbleNumber);
    EXPECT_EQ(coins(), 20);
    EXPECT_EQ(shop->coinsLabel->getString(), "20");
    EXPECT_EQ(coinSounds(), 1u);
    EXPECT_EQ(clicks(), 0u);
    EXPECT_FALSE(shop->canGet1);
    EXPECT_FALSE(shop->canGet3);
    EXPECT_TRUE(showsGreyedOut(shop->getSprite1));
    EXPECT_TRUE(showsGreyedOut(shop->getSprite3));

    // A refused tap changes neither the flag nor the balance. The single click comes from this
    // tap, since the purchase before it made only the coin sound.
    runtime.tap(worldOf(shop->getSprite3));
    EXPECT_FALSE(doubleCoins);
    EXPECT_EQ(coins(), 20);
    EXPECT_EQ(clicks(), 1u);
}

TEST_F(ShopTest, SpentCoinsDropOutOfTheBalanceAndVanish) {
    ShoppingScene* shop = openShop(500);
    // The falling "- 30" is added beside the balance label, under the same parent, so it can be
    // found as that parent's newest child. The child count returning to its old value shows that
    // the label is removed and not just faded out.
    fz::Node* coinsBar = shop->coinsLabel->getParent();
    std::size_t before = coinsBar->getChildrenCount();
    runtime.tap(worldOf(shop->getSprite3));
    ASSERT_EQ(coinsBar->getChildrenCount(), before + 1);
    auto* spent = dynamic_cast<fz::Label*>(coinsBar->getChildren().back());
    ASSERT_NE(spent, nullptr);
    EXPECT_EQ(spent->getString(), "- 30");
    runtime.advance(0.7f);
    EXPECT_EQ(coinsBar->getChildrenCount(), before);
}

TEST_F(ShopTest, ABalanceEqualToThePriceBuys) {
    ShoppingScene* shop = openShop(30);
    // 30 coins against a price of 30: the comparison has to include equality, and the balance ends
    // at exactly 0.
    runtime.tap(worldOf(shop->getSprite3));
    EXPECT_TRUE(doubleCoins);
    EXPECT_EQ(coins(), 0);
}

TEST_F(ShopTest, ARowBoughtOnceCannotBeBoughtAgainInTheSameVisit) {
    ShoppingScene* shop = openShop(1000);
    runtime.tap(worldOf(shop->getSprite3));
    // Money is no obstacle, as 970 coins remain, so it is the earlier purchase that refuses the
    // second tap. That gives one coin sound and one click.
    runtime.tap(worldOf(shop->getSprite3));
    EXPECT_EQ(coins(), 970);
    EXPECT_EQ(coinSounds(), 1u);
    EXPECT_EQ(clicks(), 1u);
}

TEST_F(ShopTest, ANewVisitOffersTheBoughtBoosterAgain) {
    ShoppingScene* shop = openShop(1000);
    runtime.tap(worldOf(shop->getSprite3));
    ASSERT_TRUE(doubleCoins);
    // The pointer is replaced along with the scene. The new visit starts with the 970 coins left
    // over, so the booster could be paid for again.
    shop = openShop(coins());
    EXPECT_FALSE(doubleCoins);
    EXPECT_TRUE(shop->canGet3);
}

TEST_F(ShopTest, ATouchThatMissesEveryButtonClicksOnce) {
    openShop(1000);
    runtime.tap(fz::Vec2(700, 20));
    EXPECT_EQ(clicks(), 1u);
    EXPECT_EQ(coinSounds(), 0u);
}

TEST_F(ShopTest, WithSoundOffEverythingIsSilentButTheBalanceStillChanges) {
    ShoppingScene* shop = openShop(1000);
    // Switched off after the shop has opened, so the setting is looked up when a sound is due and
    // not once on entry. Counting without a name covers effects of any kind: here one purchase and
    // one miss.
    isSound = false;
    runtime.tap(worldOf(shop->getSprite1));
    runtime.tap(fz::Vec2(700, 20));
    EXPECT_EQ(runtime.audio().countEffects(), 0u);
    EXPECT_EQ(shop->coinsLabel->getString(), "900");
}

TEST_F(ShopTest, BackLeadsToTheLevelSelection) {
    ShoppingScene* shop = openShop(0);
    runtime.tap(worldOf(shop->backSprite));
    EXPECT_EQ(clicks(), 1u);
    // The tap only requests the change of scene; the level selection is running after the next
    // frame.
    runtime.step();
    fz::Scene* scene = fz::Director::getInstance()->getRunningScene();
    EXPECT_NE(dynamic_cast<LevelSecondScene*>(scene->getChildren().front()), nullptr);
}

TEST_F(ShopTest, PlayOpensTheLevelAfterThePressAnimation) {
    ShoppingScene* shop = openShop(0, 2);
    runtime.tap(worldOf(shop->playSprite));
    EXPECT_EQ(clicks(), 1u);
    // At 0.25 s the shop is still open and the button is enlarged. By 0.35 s the press animation
    // is over, and one further frame lets the requested scene take over.
    runtime.advance(0.25f);
    EXPECT_EQ(runningShop(), shop);
    EXPECT_GT(shop->playSprite->getScale(), 1.0f);
    runtime.advance(0.1f);
    runtime.step();
    fz::Scene* scene = fz::Director::getInstance()->getRunningScene();
    ASSERT_NE(playLayer, nullptr);
    EXPECT_EQ(scene->getChildren().front(), playLayer);
}

// A long balance is drawn smaller so it stays inside its slot and off the coin.
TEST_F(ShopTest, BalanceFitsItsSlot) {
    struct Case {
        int coins;
        const char* text;
    };
    // INT_MIN gives the longest text an int can have, eleven characters with the sign, so any
    // other balance has no more characters than this.
    for (Case c : {Case{900, "900"}, Case{INT_MAX, "2147483647"}, Case{INT_MIN, "-2147483648"}}) {
        SCOPED_TRACE(c.text);
        ShoppingScene* shop = openShop(c.coins);
        EXPECT_EQ(shop->coinsLabel->getString(), c.text);
        // The content size does not include the node's own scale, so the width on screen is the
        // product of the two.
        const float shownWidth = shop->coinsLabel->getContentSize().width * shop->coinsLabel->getScale();
        EXPECT_LE(shownWidth, 116.0f);
        if (c.coins == 900) {
            EXPECT_EQ(shop->coinsLabel->getScale(), 1.0f) << "a short balance keeps its size";
        }
    }
}

// A balance imported far below zero still says truly what is missing.
TEST_F(ShopTest, TheCoinsMissingAreCountedWithoutOverflow) {
    // The first row costs 100, so what is missing is 100 + 2147483648 = 2147483748. That is more
    // than an int can hold, so the difference has to be taken in a wider type.
    ShoppingScene* shop = openShop(INT_MIN);
    fz::Node* panel = shop->getSprite1->getParent();
    bool found = false;
    // The text sits one level down, inside a child of the panel that holds the rows, so two loops
    // are enough to reach it.
    for (fz::Node* child : panel->getChildren())
        for (fz::Node* inner : child->getChildren())
            if (auto* label = dynamic_cast<fz::Label*>(inner)) found |= label->getString() == "need 2147483748";
    EXPECT_TRUE(found);
}

}  // namespace

namespace {

// Searches the shop's nodes for a picture or a text.
fz::Sprite* spriteShowing(fz::Node* node, const std::string& picture) {
    for (fz::Node* child : node->getChildren()) {
        auto* sprite = dynamic_cast<fz::Sprite*>(child);
        if (sprite && sprite->getTexture() && sprite->getTexture()->getKey() == picture) return sprite;
        if (fz::Sprite* inner = spriteShowing(child, picture)) return inner;
    }
    return nullptr;
}

// Depth-first search for a label whose text begins with the given start; rfind() from position 0
// can match nowhere else. The first hit wins, so the search should begin at a node where the start
// is unambiguous. Null if there is none.
fz::Label* labelStartingWith(fz::Node* node, const std::string& start) {
    for (fz::Node* child : node->getChildren()) {
        auto* label = dynamic_cast<fz::Label*>(child);
        if (label && label->getString().rfind(start, 0) == 0) return label;
        if (fz::Label* inner = labelStartingWith(child, start)) return inner;
    }
    return nullptr;
}

// The badge over a row's get sprite, if one shows.
std::string badgeOver(fz::Sprite* get) {
    // A badge is a sibling of the get sprite at the very same position, which is how it is told
    // from the badges of other rows. Hidden ones are skipped, so the empty string means that the
    // row is unmarked.
    for (fz::Node* sibling : get->getParent()->getChildren()) {
        auto* badge = dynamic_cast<fz::Sprite*>(sibling);
        if (badge && badge != get && badge->getPosition() == get->getPosition() && badge->isVisible())
            return badge->getTexture()->getKey();
    }
    return "";
}

}  // namespace

TEST_F(ShopTest, TheLevelCardNamesTheLevelItsCandiesAndShotsWithABoughtPlusEight) {
    ShoppingScene* shop = openShop(1000, 10);
    EXPECT_NE(labelStartingWith(shop, "Level 11"), nullptr);
    // The expected numbers come from the same level index the shop was opened with, so the test
    // keeps working when the level's candies or shots change.
    LevelToPlay next = loadLevelToPlay(10);
    ASSERT_TRUE(next.playable);
    fz::Label* goal = labelStartingWith(shop, "Collect ");
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->getString(),
              "Collect " + std::to_string(next.level.candies) + " candies in " + std::to_string(next.level.shots) + " shots");
    runtime.tap(worldOf(shop->getSprite1));
    // The label found before the purchase is read again: the shop rewrites its text in place, with
    // eight more shots.
    EXPECT_EQ(goal->getString(), "Collect " + std::to_string(next.level.candies) + " candies in " +
                                     std::to_string(next.level.shots + 8) + " shots");
}

// A grey get button alone does not say why: each row not for sale is marked.
TEST_F(ShopTest, EachRowNotForSaleSaysWhy) {
    // Index 3 is the fourth level, where the arrow is free, and 120 coins pay for the first row.
    // The three reasons for a closed row then appear together: free, bought and too expensive.
    ShoppingScene* shop = openShop(120, 3);
    EXPECT_EQ(badgeOver(shop->getSprite2), "shopping/free.png");
    EXPECT_EQ(badgeOver(shop->getSprite1), "");
    runtime.tap(worldOf(shop->getSprite1));
    EXPECT_EQ(badgeOver(shop->getSprite1), "shopping/bought.png");
    // 20 coins left: double coins (30) is out of reach by 10, and its price shows red.
    EXPECT_TRUE(showsGreyedOut(shop->getSprite3));
    EXPECT_EQ(badgeOver(shop->getSprite3), "shopping/need_coins.png");
    EXPECT_NE(labelStartingWith(shop->getSprite3->getParent(), "need 10"), nullptr);
    // The rows share one parent, so the price is found by how its text begins and not by its row.
    fz::Label* price = labelStartingWith(shop->getSprite3->getParent(), "30");
    ASSERT_NE(price, nullptr);
    EXPECT_NE(price->getColor(), fz::Color3B::WHITE);
    // The first row's price of 100 is also more than the 20 coins left, but that row has been
    // bought, so its price stays white.
    EXPECT_EQ(labelStartingWith(shop->getSprite3->getParent(), "100")->getColor(), fz::Color3B::WHITE);

    // The same balance at index 10, where the arrow is sold: 200 - 120 leaves 80 missing. The
    // first row is unmarked again because the purchase belonged to the earlier visit.
    shop = openShop(120, 10);
    EXPECT_EQ(badgeOver(shop->getSprite2), "shopping/need_coins.png") << "the arrow is sold from level 6 on";
    EXPECT_NE(labelStartingWith(shop->getSprite2->getParent(), "need 80"), nullptr);
    EXPECT_EQ(badgeOver(shop->getSprite1), "");
    EXPECT_NE(labelStartingWith(shop->getSprite2->getParent(), "200")->getColor(), fz::Color3B::WHITE);
}
