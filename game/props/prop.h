// Props: boosters bought with coins, and the button sprite that shows one.
#pragma once

#include <string>

#include "fz/sprite.h"

namespace fz {
class Label;
}

// Fixed values: prices, pictures and the play scene's prop map depend on them.
enum PROP_TYPE {
    PROP_NONE = 0,
    PROP_BUBBLES = 1,
    PROP_COLORFUL = 2,
    PROP_SHIELD = 3,
    PROP_BOMB = 4,
    PROP_LIGHTING = 5,
    PROP_FIRE = 6,
    PROP_SUPER = 7,
    PROP_ADD_BUBBLE_NUMBER = 8,
    PROP_SHOW_ARROW = 9,
    PROP_DOUBLE_COINS = 10,
};

// Shows the count the player holds on its disc, or a plus marker when the
// count is 0 (exactly one of the two is visible). Nothing here is saved:
// every new scene starts with fresh props at base prices.
class Prop : public fz::Sprite {
public:
    static Prop* create(PROP_TYPE type, int number);

    bool init() override;

    // The price grows with this object's purchases: it doubles every third.
    int getPrice();
    std::string getName();
    // The panel picture of the buying pop-up.
    std::string getDescription();

    // Changes the count and refreshes the label and the plus marker.
    void addNumber(int delta);
    Prop* addShoppingTimes(int delta);

    // Plain accessors: the setters leave the button's look alone.
    virtual PROP_TYPE getPType() const { return pType; }
    virtual void setPType(PROP_TYPE type) { pType = type; }
    virtual int getNumber() const { return number; }
    virtual void setNumber(int value) { number = value; }
    virtual int getShoppingTimes() const { return shoppingTimes; }
    virtual void setShoppingTimes(int value) { shoppingTimes = value; }

    fz::Label* getNumberLabel() const { return numberLabel; }
    fz::Sprite* getAddSprite() const { return addSprite; }
    fz::Sprite* getCountDisc() const { return countDisc; }

protected:
    Prop() = default;

private:
    void build(PROP_TYPE type, int count);
    void addIcon(const char* picture);
    void refreshCount();

    PROP_TYPE pType = PROP_NONE;
    int number = 0;
    int shoppingTimes = 0;
    // Children of the button, kept alive by the scene graph.
    fz::Label* numberLabel = nullptr;
    fz::Sprite* countDisc = nullptr;  // behind the count, shown with it
    fz::Sprite* addSprite = nullptr;
};
