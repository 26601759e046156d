// The shop that stands before every level: one-level boosters for coins.
// A booster bought here is a global flag that the next play scene reads;
// every visit clears the flags, so a booster lasts for one attempt.
#pragma once

#include "fz/label.h"
#include "fz/layer.h"
#include "fz/sprite.h"

class Prop;

namespace fz {
class Event;
class Scene;
class Touch;
}  // namespace fz

class ShoppingScene : public fz::Layer {
public:
    static fz::Scene* createScene();
    static ShoppingScene* create();
    // Starts decoding the shop's pictures, for the screen that leads to it.
    static void prefetchPictures();

    bool init() override;
    // Shows the balance read fresh from the store and greys out every row
    // that is unaffordable or already bought.
    // Each row not for sale says why: bought, free on this level, or more
    // than the balance; the level card counts a bought +8 in its shots.
    void updateButton();
    void onTouchEnded(fz::Touch* touch, fz::Event* event) override;

    // Nodes are owned by the scene graph; these are plain references.
    fz::Sprite* backSprite = nullptr;
    fz::Sprite* playSprite = nullptr;
    fz::Sprite* getSprite1 = nullptr;
    bool canGet1 = true;
    fz::Sprite* getSprite2 = nullptr;
    bool canGet2 = true;
    fz::Sprite* getSprite3 = nullptr;
    bool canGet3 = true;
    fz::Label* coinsLabel = nullptr;
    // Off screen; they exist only for their prices.
    Prop* boosterProp1 = nullptr;
    Prop* boosterProp2 = nullptr;
    Prop* boosterProp3 = nullptr;

protected:
    ShoppingScene() = default;

private:
    struct Row {
        fz::Sprite* getSprite;
        bool* canGet;
        Prop* prop;
        bool* booster;
    };
    Row row(int index);

    void addCoinsBar(const fz::Vec2& place);
    void addLevelCard(const fz::Vec2& place);
    fz::Sprite* addPanel(const fz::Vec2& place);
    void showRowState(int index, bool affordable);
    void showGoal();
    void addTouchListener();
    void startPlay();
    // True when the touch bought a row.
    bool buyRowAt(const fz::Vec2& worldPoint);
    void buy(const Row& bought);

    // What comes next: the level's candies and shots, from its file.
    int levelCandies = 0;
    int levelShots = 0;
    fz::Label* goalLabel = nullptr;
    fz::Label* priceLabels[3] = {};
    // "Bought", "Free" or the coins missing, over a row's get sprite; hidden
    // while the row is for sale.
    fz::Sprite* rowBadges[3] = {};
    fz::Label* shortfallLabels[3] = {};
};
