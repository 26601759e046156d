// Bubbles: kinds, pictures, overlays, random colours, collision and the
// lifetime of the cell a bubble holds.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/bubble.h"
#include "board/bubble_pictures.h"
#include "board/row_col.h"
#include "board/test_pictures.h"
#include "fz/headless.h"
#include "fz/random.h"
#include "fz/ref.h"
#include "fz/ref_list.h"

namespace {

// Bubble pictures are larger than a bubble, so only the 61 x 61 rectangle at
// the origin may show.
class BubbleTest : public ::testing::Test {
protected:
    // The pictures have to be registered before the runtime is built, because its options take the
    // root of that tree. The bubble pictures are made 80 x 70 on purpose: a bubble that showed its
    // whole picture would then fail the 61 x 61 checks. The candy, poison and shield pictures
    // already have the size of a bubble.
    BubbleTest() {
        for (const char* name : bubbleImageNames) pictures_.addPicture(name, 80, 70);
        for (const char* name : candyImageNames) pictures_.addPicture(name, 61, 61);
        pictures_.addPicture("bubble/poison.png", 61, 61);
        pictures_.addPicture("bubble/shield.png", 61, 61);
        fz::headless::Runtime::Options options;
        options.resourceRoot = pictures_.root();
        runtime_ = std::make_unique<fz::headless::Runtime>(options);
    }
    // A script of random numbers is static state that outlives the test, so numbers left unused
    // here would be drawn by the next one.
    ~BubbleTest() override { fz::Random::clearScript(); }

    // Drops the references the pool holds. A bubble that nobody has retained dies here, so
    // pointers to it must not be used afterwards.
    static void drainPool() { fz::AutoreleasePool::current().clear(); }

    // The tree is declared before the runtime, so the runtime is destroyed first and its resource
    // root outlives it.
    testpics::ResourceTree pictures_;
    std::unique_ptr<fz::headless::Runtime> runtime_;
};

// A failed ASSERT_NE leaves only this helper, which spares it a null texture; the calling test
// runs on. The kind doubles as the index into the picture table.
void expectShowsBoardPicture(Bubble* bubble, BUBBLE_TYPE type) {
    ASSERT_NE(bubble->getTexture(), nullptr);
    EXPECT_EQ(bubble->getTexture()->getKey(), bubbleImageNames[type]);
    EXPECT_EQ(bubble->getTextureRect(), fz::Rect(0, 0, 61, 61));
    EXPECT_EQ(bubble->getContentSize(), fz::Size(61, 61));
}

}  // namespace

TEST_F(BubbleTest, CreateGivesEveryKindItsPictureAndOnlyColoursAreColours) {
    for (int value = 0; value < kBubbleTypeCount; ++value) {
        auto type = static_cast<BUBBLE_TYPE>(value);
        SCOPED_TRACE(value);
        Bubble* bubble = Bubble::create(type);
        ASSERT_NE(bubble, nullptr);
        // The new bubble belongs to the pool, so a caller that wants it to outlive the next drain
        // must retain it or hand it to an owner.
        EXPECT_TRUE(fz::AutoreleasePool::current().contains(bubble));
        EXPECT_EQ(bubble->getBType(), type);
        // Kind 0 is the empty kind and is no colour; the colours are the values 1 to 7, and the
        // kinds from 8 up are specials.
        EXPECT_EQ(bubble->isColor, value >= 1 && value <= 7);
        expectShowsBoardPicture(bubble, type);
        EXPECT_EQ(bubble->getMoveVector(), fz::Vec2(0, 0));
        EXPECT_EQ(bubble->getRowCol(), nullptr);
        EXPECT_EQ(bubble->candy, nullptr);
        EXPECT_EQ(bubble->poison, nullptr);
        EXPECT_EQ(bubble->shield, nullptr);
        EXPECT_EQ(bubble->getChildrenCount(), 0u);
    }
}

// The enumerators index the tables, so a slip in either order shows here.
TEST(BubblePictures, TablesFollowTheKinds) {
    struct Case {
        BUBBLE_TYPE type;
        const char* board;
        const char* burst;
    };
    // The samples include the empty kind at index 0, the last colour and specials further on, so
    // an entry inserted or dropped between two of them shifts a later one and is noticed.
    const std::vector<Case> cases = {
        {BUBBLE_NONE, "bubble/bb_0.png", "bubble/bl_0.png"},
        {BUBBLE_COLOR_7, "bubble/bb_7.png", "bubble/bl_7.png"},
        {BUBBLE_TRANSPARENT, "bubble/bb_transparent.png", "bubble/bl_transparent.png"},
        {BUBBLE_STONE_1, "bubble/bb_stone_1.png", "bubble/bl_stone_1.png"},
        {BUBBLE_LIGHTING, "bubble/bb_lighting.png", "bubble/bl_lighting.png"},
        {BUBBLE_FIRE, "bubble/bb_fire.png", "bubble/bl_fire.png"},
        {BUBBLE_COLORFUL, "bubble/bb_colorful.png", "bubble/bl_colorful.png"},
        {BUBBLE_STONE_3, "bubble/bb_stone_3.png", "bubble/bl_stone_3.png"},
        {BUBBLE_CANDY, "bubble/bb_candy.png", "bubble/bl_candy.png"},
    };
    for (const Case& c : cases) {
        // The table entries are C strings, so STREQ compares their characters; EXPECT_EQ would
        // compare addresses.
        EXPECT_STREQ(bubbleImageNames[c.type], c.board) << c.type;
        EXPECT_STREQ(bubbleParticleImageNames[c.type], c.burst) << c.type;
    }
}

TEST_F(BubbleTest, CandyAndPoisonAreCentredChildren) {
    struct Case {
        bool candy, poison;
    };
    for (const Case& c : std::vector<Case>{{false, false}, {true, false}, {false, true}, {true, true}}) {
        SCOPED_TRACE(testing::Message() << "candy " << c.candy << " poison " << c.poison);
        Bubble* bubble = Bubble::create(BUBBLE_COLOR_3, c.candy, c.poison);
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->getBType(), BUBBLE_COLOR_3);
        // Adding two bools gives an int from 0 to 2: one child for the candy and one for the
        // poison.
        EXPECT_EQ(bubble->getChildrenCount(), static_cast<std::size_t>(c.candy + c.poison));
        EXPECT_EQ(bubble->candy != nullptr, c.candy);
        EXPECT_EQ(bubble->poison != nullptr, c.poison);
        if (bubble->candy) {
            EXPECT_EQ(bubble->candy->getParent(), bubble);
            EXPECT_EQ(bubble->candy->getBType(), BUBBLE_CANDY);
            EXPECT_FALSE(bubble->candy->isColor);
            // A child is placed in its parent's coordinates, and half of 61 is 30.5, so this is
            // the middle of the bubble.
            EXPECT_EQ(bubble->candy->getPosition(), fz::Vec2(30.5f, 30.5f));
        }
        if (bubble->poison) {
            EXPECT_EQ(bubble->poison->getParent(), bubble);
            EXPECT_EQ(bubble->poison->getTexture()->getKey(), "bubble/poison.png");
            EXPECT_EQ(bubble->poison->getPosition(), fz::Vec2(30.5f, 30.5f));
        }
    }
}

namespace {

// Gives a readable word instead of following a null texture, so that a missing picture shows up as
// a failed comparison rather than a crash.
std::string shownPicture(const fz::Sprite* sprite) {
    return sprite->getTexture() ? sprite->getTexture()->getKey() : std::string("(none)");
}

}  // namespace

TEST_F(BubbleTest, ChangeToSwapsKindAndPictureButKeepsTheCandyInTheNewColour) {
    Bubble* bubble = Bubble::create(BUBBLE_COLOR_2, true, false);
    Bubble* candy = bubble->candy;
    EXPECT_EQ(shownPicture(candy), "bubble/candy_2.png");
    // A bomb has no colour to lend, so the candy goes back to its plain picture. Changing to
    // colour 6 below picks the matching picture again.
    bubble->changeTo(BUBBLE_BOMB);
    EXPECT_EQ(bubble->getBType(), BUBBLE_BOMB);
    EXPECT_FALSE(bubble->isColor);
    expectShowsBoardPicture(bubble, BUBBLE_BOMB);
    // The same pointer together with a child count of 1 shows that the candy is redrawn in place,
    // not replaced by a second one.
    EXPECT_EQ(bubble->candy, candy);
    EXPECT_EQ(candy->getParent(), bubble);
    EXPECT_EQ(bubble->getChildrenCount(), 1u);
    EXPECT_EQ(shownPicture(candy), "bubble/bb_candy.png");

    bubble->changeTo(BUBBLE_COLOR_6);
    EXPECT_TRUE(bubble->isColor);
    expectShowsBoardPicture(bubble, BUBBLE_COLOR_6);
    EXPECT_EQ(shownPicture(candy), "bubble/candy_6.png");
    EXPECT_EQ(candy->getTextureRect(), fz::Rect(0, 0, 61, 61));
}

// Each colour's candy shows that colour (and its motif); the candy itself
// stays of kind candy, which the rules count by.
TEST_F(BubbleTest, ACandyIsDrawnInTheColourOfItsBubble) {
    for (int value = 0; value < kBubbleTypeCount; ++value) {
        auto type = static_cast<BUBBLE_TYPE>(value);
        Bubble* bubble = Bubble::create(type, true, false);
        ASSERT_NE(bubble->candy, nullptr) << value;
        EXPECT_EQ(bubble->candy->getBType(), BUBBLE_CANDY) << value;
        // The seven colours have their own candy pictures, so value 3 expects candy_3.png; the
        // other kinds share the plain one.
        std::string expected = value >= 1 && value <= 7 ? "bubble/candy_" + std::to_string(value) + ".png"
                                                        : std::string("bubble/bb_candy.png");
        EXPECT_EQ(shownPicture(bubble->candy), expected) << value;
    }
}

// isColor and the picture are stored apart from the kind, so after setBType a bomb still counts as
// a colour and looks like colour 5. Code that needs all three in step has to call changeTo.
TEST_F(BubbleTest, SetBTypeChangesOnlyTheKind) {
    Bubble* bubble = Bubble::create(BUBBLE_COLOR_5);
    bubble->setBType(BUBBLE_BOMB);
    EXPECT_EQ(bubble->getBType(), BUBBLE_BOMB);
    EXPECT_TRUE(bubble->isColor);
    expectShowsBoardPicture(bubble, BUBBLE_COLOR_5);
}

// float(r) * 2^-31 * 7 in single precision, truncated, then folded by % 7.
TEST_F(BubbleTest, CreateRandomMapsRandToTheSevenColours) {
    struct Case {
        int rand;
        BUBBLE_TYPE type;
    };
    // For 2^30 the product is 3.5, which truncates to 3 and gives the fourth colour. Near 2^31
    // floats below it lie 128 apart, so 2147483520 is exact and stays under 7, while 2147483600 is
    // only 48 short of 2^31 and rounds up to it. The product is then exactly 7, and without the
    // fold that would be an eighth colour.
    const std::vector<Case> cases = {
        {0, BUBBLE_COLOR_1},
        {1, BUBBLE_COLOR_1},
        {1 << 30, BUBBLE_COLOR_4},               // 3.5
        {2147483520, BUBBLE_COLOR_7},            // 2^31 - 128: just below 7
        {2147483600, BUBBLE_COLOR_1},            // rounds to 2^31 as a float: 7 folds to 0
        {2147483647, BUBBLE_COLOR_1},            // 2^31 - 1, the top of rand()
    };
    for (const Case& c : cases) {
        // One number is scripted per case, so finding none left afterwards proves that the draw
        // used it.
        fz::Random::script({c.rand});
        Bubble* bubble = Bubble::createRandom();
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->getBType(), c.type) << "rand " << c.rand;
        EXPECT_TRUE(bubble->isColor) << "rand " << c.rand;
        EXPECT_EQ(fz::Random::scriptedLeft(), 0u) << "rand " << c.rand;
    }
}

// Three numbers go in and two must remain after one bubble. Drawing a second number would shift
// the results of scripted tests that create several bubbles.
TEST_F(BubbleTest, CreateRandomUsesOneRandomNumberPerBubble) {
    fz::Random::script({1 << 30, 0, 12345});
    Bubble* first = Bubble::createRandom();
    EXPECT_EQ(first->getBType(), BUBBLE_COLOR_4);
    EXPECT_EQ(fz::Random::scriptedLeft(), 2u);
}

TEST_F(BubbleTest, RandomColoursCoverOneToSevenAndNothingElse) {
    // The fixed seed makes the 5000 draws the same on each run, so the check for all seven colours
    // cannot fail by chance.
    fz::Random::seed(20240611u);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
        int type = randomBubbleColor();
        ASSERT_GE(type, 1);
        ASSERT_LE(type, 7);
        seen.insert(type);
    }
    EXPECT_EQ(seen.size(), 7u);
}

TEST_F(BubbleTest, CollisionReachesExactlyOneDiameter) {
    struct Case {
        fz::Vec2 offset;
        bool collide;
    };
    // Contact at exactly 61 counts. On the diagonal, 44,44 is about 62.2 apart and misses, while
    // 43,42 is about 60.1 apart and hits. For 61,0.01 the sum of squares is 3721.0001; floats of
    // that size are about 0.00024 apart, so it rounds to 3721, the square of 61.
    const std::vector<Case> cases = {
        {{0, 0}, true},       {{61, 0}, true},      {{0, -61}, true},  {{-61, 0}, true},
        {{61.01f, 0}, false}, {{0, 61.01f}, false}, {{44, 44}, false}, {{43, 42}, true},
        // 61.0000008 apart: only a single-precision sum rounds this to 61.
        {{61, 0.01f}, true},
    };
    Bubble* a = Bubble::create(BUBBLE_COLOR_1);
    Bubble* b = Bubble::create(BUBBLE_COLOR_2);
    // A start away from zero shows that the distance between the two counts, not their own
    // coordinates. Both values are exact in binary, so they bring in no rounding of their own.
    const fz::Vec2 origin(200.5f, -300.25f);
    for (const Case& c : cases) {
        a->setPosition(origin);
        b->setPosition(origin + c.offset);
        // The test is made from both sides, since the answer must not depend on which of the two
        // bubbles is asked.
        EXPECT_EQ(a->isCollisonWith(b), c.collide) << c.offset.x << "," << c.offset.y;
        EXPECT_EQ(b->isCollisonWith(a), c.collide) << c.offset.x << "," << c.offset.y;
    }
}

TEST_F(BubbleTest, MoveVectorIsKeptAsGiven) {
    Bubble* bubble = Bubble::create(BUBBLE_COLOR_1);
    bubble->setMoveVector(fz::Vec2(0.6f, -0.8f));
    EXPECT_EQ(bubble->getMoveVector(), fz::Vec2(0.6f, -0.8f));
}

// The cell handed to setRowCol lives exactly as long as the bubble keeps it.
class BubbleCellTest : public BubbleTest {
protected:
    // Loads the pictures once, so that the texture cache's entries do not
    // count as objects a test leaves behind.
    BubbleCellTest() {
        // Candy and poison are both asked for so that their pictures are loaded too; the drain
        // then drops this throwaway bubble.
        Bubble::create(BUBBLE_COLOR_1, true, true);
        drainPool();
    }

    // A bubble that only this test holds, outside the pool.
    Bubble* keptBubble() {
        // The retain has to come before the drain, which would otherwise destroy the bubble. The
        // caller then holds the only reference, so a single release ends its life and must not be
        // left out.
        Bubble* bubble = Bubble::create(BUBBLE_COLOR_1, true, true);
        bubble->retain();
        drainPool();
        return bubble;
    }
};

TEST_F(BubbleCellTest, TheBubbleReleasesItsCellWhenItDies) {
    // Objects still waiting in the pool would be counted in `before` and then vanish in the drain
    // inside keptBubble, which would spoil the comparison at the end.
    drainPool();
    long before = fz::Ref::liveObjectCount();
    Bubble* bubble = keptBubble();
    RowCol* cell = RowCol::create(3, 4);
    bubble->setRowCol(cell);
    EXPECT_EQ(bubble->getRowCol(), cell);
    // The count stays at the 1 that create gave, so setRowCol takes over the caller's reference
    // instead of adding one. The caller must not release the cell after handing it over.
    EXPECT_EQ(cell->getReferenceCount(), 1u);
    bubble->release();
    EXPECT_EQ(fz::Ref::liveObjectCount(), before);
}

TEST_F(BubbleCellTest, ANewCellReplacesAndReleasesTheOldOne) {
    Bubble* bubble = keptBubble();
    RowCol* oldCell = RowCol::create(1, 1);
    // The count goes from 1 to 2 here and back to 1 when the bubble lets the cell go. Without this
    // extra reference the cell would be gone before its count could be read.
    oldCell->retain();  // the test's own look at it
    bubble->setRowCol(oldCell);
    bubble->setRowCol(RowCol::create(2, 2));
    EXPECT_EQ(oldCell->getReferenceCount(), 1u);
    EXPECT_EQ(bubble->getRowCol()->row, 2);
    oldCell->release();
    bubble->release();
}

TEST_F(BubbleCellTest, SettingTheSameCellAgainKeepsIt) {
    Bubble* bubble = keptBubble();
    RowCol* cell = RowCol::create(5, 6);
    bubble->setRowCol(cell);
    // Releasing the old cell before noticing that the new one is the same would destroy it, as the
    // bubble holds its only reference.
    bubble->setRowCol(cell);
    EXPECT_EQ(cell->getReferenceCount(), 1u);
    EXPECT_EQ(bubble->getRowCol()->col, 6);
    bubble->release();
}

TEST_F(BubbleCellTest, AListKeepsTheCellAfterTheBubbleIsGone) {
    drainPool();
    long before = fz::Ref::liveObjectCount();
    fz::RefList<RowCol> group;
    {
        Bubble* bubble = keptBubble();
        bubble->setRowCol(RowCol::create(7, 8));
        // The list adds its own reference, making two. The bubble's death takes one away, and
        // clearing the list takes the last, so the live count returns to where it began.
        group.pushBack(bubble->getRowCol());
        bubble->release();
    }
    ASSERT_EQ(group.size(), 1u);
    EXPECT_EQ(group[0]->row, 7);
    EXPECT_EQ(group[0]->getReferenceCount(), 1u);
    group.clear();
    EXPECT_EQ(fz::Ref::liveObjectCount(), before);
}
