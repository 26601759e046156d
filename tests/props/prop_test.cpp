// Prop buttons: prices, names, pictures and the count display.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/bubble_pictures.h"
#include "board/test_pictures.h"
#include "fz/headless.h"
#include "fz/label.h"
#include "fz/log.h"
#include "fz/sprite.h"
#include "fz/texture.h"
#include "globals.h"
#include "props/prop.h"

namespace {

// Background frames of two seasons, told apart by their rectangles.
class PropTest : public ::testing::Test {
protected:
    // Builds a small resource tree of made-up pictures and starts the runtime on it, so sizes are
    // known and the packaged assets are not needed. The tree has to be filled first because the
    // runtime is given its root on creation; that is why the runtime is a pointer made here and
    // not a plain member.
    PropTest() {
        for (const char* name : propImageNames) pictures_.addPicture(name, 70, 70);
        pictures_.addPicture("shopping/addprop.png", 30, 30);
        pictures_.addPicture("shopping/prop_count.png", 27, 27);
        pictures_.addPicture(bubbleImageNames[5], 61, 61);
        pictures_.addPicture("bg/special.png", 200, 100);
        pictures_.addFile("fonts/Comic Sans MS.ttf", "not a real font: the headless backend only estimates text");
        fz::headless::Runtime::Options options;
        options.resourceRoot = pictures_.root();
        runtime_ = std::make_unique<fz::headless::Runtime>(options);
        // Two frames are cut from one picture, season 0 at x 0 and season 1 at x 90. They end at
        // 180, inside the picture's width of 200.
        for (int season = 0; season < 2; ++season) {
            fz::SpriteFrame* frame = fz::SpriteFrame::create("bg/special.png", seasonRect(season));
            fz::SpriteFrameCache::getInstance().addSpriteFrame(frame, fz::stringFormat("specialbg_%d.png", season));
        }
        game_first_level = 0;
    }
    // The season is a global, so a test that changes it must not pass it on.
    ~PropTest() override { game_first_level = 0; }

    static fz::Rect seasonRect(int season) { return fz::Rect(season * 90.0f, 0, 90, 80); }

    // Declared before the runtime and therefore destroyed after it, so the files are there for as
    // long as the runtime is.
    testpics::ResourceTree pictures_;
    std::unique_ptr<fz::headless::Runtime> runtime_;
};

// The pictures in the button's middle, bottom first.
std::vector<fz::Sprite*> iconsOf(Prop* prop) {
    // The middle of the button, (37.5, 28), is what marks an icon; the label, the disc and the
    // plus marker stand elsewhere. A child there that is not a sprite would enter the list as
    // null.
    std::vector<fz::Sprite*> icons;
    for (fz::Node* child : prop->getChildren())
        if (child->getPosition() == fz::Vec2(37.5f, 28)) icons.push_back(dynamic_cast<fz::Sprite*>(child));
    return icons;
}

// The last one is drawn on top and is the prop's own picture. For a shield the bubble beneath it
// comes first in the list. Null if the middle is empty.
fz::Sprite* iconOf(Prop* prop) {
    std::vector<fz::Sprite*> icons = iconsOf(prop);
    return icons.empty() ? nullptr : icons.back();
}

// Checks the three parts together, since the label and its disc must appear and vanish as a pair,
// opposite to the plus marker.
void expectShowsCount(Prop* prop, const std::string& text) {
    EXPECT_TRUE(prop->getNumberLabel()->isVisible());
    EXPECT_TRUE(prop->getCountDisc()->isVisible());
    EXPECT_FALSE(prop->getAddSprite()->isVisible());
    EXPECT_EQ(prop->getNumberLabel()->getString(), text);
}

// No empty disc where the count would be: the plus marker alone.
void expectShowsPlus(Prop* prop) {
    EXPECT_FALSE(prop->getNumberLabel()->isVisible());
    EXPECT_FALSE(prop->getCountDisc()->isVisible());
    EXPECT_TRUE(prop->getAddSprite()->isVisible());
}

}  // namespace

// The price after 0 to 7 purchases of one prop object.
TEST_F(PropTest, PricesAfterEachPurchase) {
    struct Case {
        PROP_TYPE type;
        std::vector<int> prices;
    };
    // The first seven kinds double after each third purchase. Bubbles cost 200 after 0 to 2
    // purchases, 400 after 3 to 5 and 800 after 6 and 7. The three boosters keep one price. The
    // empty kind and a number past the last kind cost 0.
    const std::vector<Case> cases = {
        {PROP_BUBBLES, {200, 200, 200, 400, 400, 400, 800, 800}},
        {PROP_COLORFUL, {50, 50, 50, 100, 100, 100, 200, 200}},
        {PROP_SHIELD, {50, 50, 50, 100, 100, 100, 200, 200}},
        {PROP_BOMB, {400, 400, 400, 800, 800, 800, 1600, 1600}},
        {PROP_LIGHTING, {800, 800, 800, 1600, 1600, 1600, 3200, 3200}},
        {PROP_FIRE, {1200, 1200, 1200, 2400, 2400, 2400, 4800, 4800}},
        {PROP_SUPER, {1200, 1200, 1200, 2400, 2400, 2400, 4800, 4800}},
        {PROP_ADD_BUBBLE_NUMBER, {100, 100, 100, 100, 100, 100, 100, 100}},
        {PROP_SHOW_ARROW, {200, 200, 200, 200, 200, 200, 200, 200}},
        {PROP_DOUBLE_COINS, {30, 30, 30, 30, 30, 30, 30, 30}},
        {PROP_NONE, {0, 0, 0, 0, 0, 0, 0, 0}},
        {static_cast<PROP_TYPE>(11), {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Prop* prop = Prop::create(c.type, 0);
        ASSERT_NE(prop, nullptr);
        // The price is read before the purchase is added, so the position in the list is the
        // number of purchases already made. addShoppingTimes() returns the prop itself, which lets
        // calls be chained.
        for (std::size_t purchases = 0; purchases < c.prices.size(); ++purchases) {
            EXPECT_EQ(prop->getShoppingTimes(), static_cast<int>(purchases));
            EXPECT_EQ(prop->getPrice(), c.prices[purchases]) << "type " << c.type << " after " << purchases;
            EXPECT_EQ(prop->addShoppingTimes(1), prop);
        }
    }
}

TEST_F(PropTest, DoubleCoinsCostsThirtyWhateverItsPurchases) {
    Prop* prop = Prop::create(PROP_DOUBLE_COINS, 0);
    // With doubling after each third purchase, 300 would mean 100 doublings, far more than an int
    // can hold. The fixed price must not pass through that calculation.
    prop->setShoppingTimes(300);
    EXPECT_EQ(prop->getPrice(), 30);
}

TEST_F(PropTest, NamesAndDescriptionPictures) {
    struct Case {
        int type;
        const char* name;
        const char* description;
    };
    // Types are given as plain numbers so that one outside the enumeration, 15, can be tried as
    // well. It answers with empty strings, as 0 and 8 to 10 do.
    const std::vector<Case> cases = {
        {0, "", ""},
        {1, "Bubbles", "shopping/description_add.png"},
        {2, "Colorful", "shopping/description_colorful.png"},
        {3, "Shield", "shopping/description_shield.png"},
        {4, "Bomb", "shopping/description_bomb.png"},
        {5, "Lighting", "shopping/description_lighting.png"},
        {6, "Fire", "shopping/description_fire.png"},
        {7, "Super", "shopping/description_super.png"},
        {8, "", ""},
        {9, "", ""},
        {10, "", ""},
        {15, "", ""},
    };
    for (const Case& c : cases) {
        Prop* prop = Prop::create(static_cast<PROP_TYPE>(c.type), 0);
        EXPECT_EQ(prop->getName(), c.name) << c.type;
        EXPECT_EQ(prop->getDescription(), c.description) << c.type;
    }
}

TEST_F(PropTest, ExactlyOneOfCountAndPlusMarkerShows) {
    Prop* prop = Prop::create(PROP_BOMB, 0);
    // The count goes 0, 1, 3 and back to 0, so the display is seen changing in both directions and
    // also staying on between two counts above zero.
    expectShowsPlus(prop);
    prop->addNumber(1);
    expectShowsCount(prop, "1");
    prop->addNumber(2);
    expectShowsCount(prop, "3");
    prop->addNumber(-3);
    expectShowsPlus(prop);
    EXPECT_EQ(prop->getNumber(), 0);

    // A count given on creation shows at once, without a call to addNumber().
    expectShowsCount(Prop::create(PROP_FIRE, 4), "4");
}

TEST_F(PropTest, SetNumberLeavesTheButtonAsItWas) {
    Prop* prop = Prop::create(PROP_SHIELD, 0);
    // setNumber() stores the value without touching the display, so a prop created with 0 still
    // shows the plus marker. addNumber() brings the display up to date, and the 6 shows that it
    // counted on from the stored 5.
    prop->setNumber(5);
    EXPECT_EQ(prop->getNumber(), 5);
    expectShowsPlus(prop);
    prop->addNumber(1);
    expectShowsCount(prop, "6");
}

TEST_F(PropTest, ButtonLayout) {
    Prop* prop = Prop::create(PROP_SHIELD, 2);
    EXPECT_EQ(prop->getPType(), PROP_SHIELD);
    EXPECT_EQ(prop->getNumber(), 2);
    EXPECT_EQ(prop->getShoppingTimes(), 0);
    EXPECT_FLOAT_EQ(prop->getScale(), 1.1f);
    EXPECT_EQ(prop->getTextureRect(), seasonRect(0));

    fz::Sprite* icon = iconOf(prop);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getTexture()->getKey(), "bubble/shield.png");
    // The made-up picture is 70 by 70, so this size shows that the icon uses a 61 by 61 part and
    // not the whole file.
    EXPECT_EQ(icon->getTextureRect(), fz::Rect(0, 0, 61, 61));
    EXPECT_EQ(icon->getPosition(), fz::Vec2(37.5f, 28));
    EXPECT_FLOAT_EQ(icon->getScale(), 0.8f);

    fz::Label* label = prop->getNumberLabel();
    EXPECT_EQ(label->getParent(), prop);
    EXPECT_EQ(label->getPosition(), fz::Vec2(13, 59));
    EXPECT_FLOAT_EQ(label->getFontSize(), 28);

    fz::Sprite* plus = prop->getAddSprite();
    EXPECT_EQ(plus->getParent(), prop);
    EXPECT_EQ(plus->getTexture()->getKey(), "shopping/addprop.png");
    EXPECT_EQ(plus->getPosition(), fz::Vec2(59, 59));

    fz::Sprite* disc = prop->getCountDisc();
    EXPECT_EQ(disc->getTexture()->getKey(), "shopping/prop_count.png");
    EXPECT_EQ(disc->getPosition(), fz::Vec2(14.5f, 59));

    // A shield alone is a bare ring: it stands on a bubble, as in its pop-up.
    std::vector<fz::Sprite*> icons = iconsOf(prop);
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons.front()->getTexture()->getKey(), bubbleImageNames[5]);
    // The five are the bubble, the shield, the label, the disc and the plus marker. The last two
    // are both present all the time and only switch visibility.
    EXPECT_EQ(prop->getChildrenCount(), 5u);
    EXPECT_EQ(iconsOf(Prop::create(PROP_BOMB, 0)).size(), 1u);
}

TEST_F(PropTest, TheBackgroundFollowsTheSeason) {
    // Set before the prop is created, and the new button then carries the second season's
    // rectangle.
    game_first_level = 1;
    EXPECT_EQ(Prop::create(PROP_BOMB, 0)->getTextureRect(), seasonRect(1));
}

TEST_F(PropTest, EachKindShowsItsIcon) {
    // The position in the list is the type's number. Types 0 and 8 to 10 have no icon of their own
    // and share bb_0.
    const std::vector<std::string> icons = {
        "bubble/bb_0.png",        "bubble/bb_1.png",  "bubble/bb_colorful.png", "bubble/shield.png",
        "bubble/bb_bomb.png",     "bubble/bb_lighting.png", "bubble/bb_fire.png", "bubble/bb_super.png",
        "bubble/bb_0.png",        "bubble/bb_0.png",  "bubble/bb_0.png",
    };
    for (std::size_t type = 0; type < icons.size(); ++type) {
        fz::Sprite* icon = iconOf(Prop::create(static_cast<PROP_TYPE>(type), 0));
        ASSERT_NE(icon, nullptr) << type;
        EXPECT_EQ(icon->getTexture()->getKey(), icons[type]) << type;
    }
}
