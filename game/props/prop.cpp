/*
 * Builds the button that stands for one booster and works out its price. create() hands the type
 * and count to build(), which lays a background, icon, count and plus marker over each other;
 * addNumber() later changes the count and has refreshCount() choose between count and marker.
 * Name, picture and base price come from one table indexed by the type, with a blank entry for
 * types outside it, while the purchases counted in the object raise the price.
 */
#include "props/prop.h"

#include <cmath>

#include "board/bubble_pictures.h"
#include "fz/label.h"
#include "fz/log.h"
#include "globals.h"

namespace {

struct PropInfo {
    int basePrice;
    bool doublesWithPurchases;
    const char* name;
    const char* description;
};

// Indexed by the PROP_TYPE value, so the rows must stay in the enum's order, with one row for each
// type.
const PropInfo kPropInfo[kPropTypeCount] = {
    {0, false, "", ""},
    {200, true, "Bubbles", "shopping/description_add.png"},
    {50, true, "Colorful", "shopping/description_colorful.png"},
    {50, true, "Shield", "shopping/description_shield.png"},
    {400, true, "Bomb", "shopping/description_bomb.png"},
    {800, true, "Lighting", "shopping/description_lighting.png"},
    {1200, true, "Fire", "shopping/description_fire.png"},
    {1200, true, "Super", "shopping/description_super.png"},
    {100, false, "", ""},
    {200, false, "", ""},
    {30, false, "", ""},
};

const PropInfo kUnknownProp = {0, false, "", ""};

// Guards the tables indexed by the type: setPType() takes a value unchecked, and one outside the
// range would read past their ends.
bool isKnown(PROP_TYPE type) {
    int value = type;
    return value >= 0 && value < kPropTypeCount;
}

const PropInfo& infoOf(PROP_TYPE type) { return isKnown(type) ? kPropInfo[type] : kUnknownProp; }

const char* const kFontFile = "fonts/Comic Sans MS.ttf";
const fz::Rect kIconRect(0, 0, 61, 61);
// The colour the shield's pop-up picture shows it on.
constexpr int kShieldedBubble = 5;

}  // namespace

Prop* Prop::create(PROP_TYPE type, int number) {
    auto* prop = new Prop();
    if (!prop->init()) {
        delete prop;
        return nullptr;
    }
    prop->autorelease();
    prop->build(type, number);
    return prop;
}

bool Prop::init() { return fz::Sprite::init(); }

void Prop::build(PROP_TYPE type, int count) {
    pType = type;
    number = count;
    shoppingTimes = 0;

    // The button's background belongs to the season's art set.
    setSpriteFrame(fz::stringFormat("specialbg_%d.png", game_first_level));
    setScale(1.1f);

    // The shield is an overlay: alone it is a bare ring, so the button shows
    // it on a bubble, as its pop-up and the cannon do.
    if (type == PROP_SHIELD) addIcon(bubbleImageNames[kShieldedBubble]);
    addIcon(propImageNames[isKnown(type) ? type : PROP_NONE]);

    // The disc is added before the label so that the count is drawn on top of it. refreshCount()
    // comes last in build() because it needs the label, the disc and the plus marker.
    countDisc = fz::Sprite::create("shopping/prop_count.png");
    countDisc->setPosition(14.5f, 59.0f);
    addChild(countDisc);
    numberLabel = fz::Label::createWithTTF(fz::stringFormat("%d", number), kFontFile, 28, fz::Size(),
                                           fz::TextHAlignment::LEFT, fz::TextVAlignment::TOP);
    numberLabel->setPosition(13.0f, 59.0f);
    addChild(numberLabel);

    addSprite = fz::Sprite::create("shopping/addprop.png");
    addSprite->setPosition(59.0f, 59.0f);
    addChild(addSprite);
    refreshCount();
}

void Prop::addIcon(const char* picture) {
    fz::Sprite* icon = fz::Sprite::create(picture, kIconRect);
    icon->setPosition(37.5f, 28.0f);
    icon->setScale(0.8f);
    addChild(icon);
}

void Prop::refreshCount() {
    bool holdsSome = number != 0;
    numberLabel->setVisible(holdsSome);
    countDisc->setVisible(holdsSome);
    addSprite->setVisible(!holdsSome);
}

int Prop::getPrice() {
    // A bomb, base price 400, costs 400 after 0 to 2 purchases, 800 after 3 to 5 and 1600 after 6
    // to 8.
    const PropInfo& info = infoOf(pType);
    if (!info.doublesWithPurchases) return info.basePrice;
    // Integer division first: the price steps up only after whole triples.
    int doublings = shoppingTimes / 3;
    return static_cast<int>(info.basePrice * std::pow(2.0, doublings));
}

std::string Prop::getName() { return infoOf(pType).name; }

std::string Prop::getDescription() { return infoOf(pType).description; }

void Prop::addNumber(int delta) {
    number += delta;
    numberLabel->setString(fz::stringFormat("%d", number));
    refreshCount();
}

Prop* Prop::addShoppingTimes(int delta) {
    shoppingTimes += delta;
    return this;
}
