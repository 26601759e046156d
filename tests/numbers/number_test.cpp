// Bitmap numbers: the series registry and the layout of the digit sprites.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/test_pictures.h"
#include "fz/headless.h"
#include "fz/log.h"
#include "fz/node.h"
#include "fz/sprite.h"
#include "fz/texture.h"
#include "numbers/number.h"
#include "numbers/number_series.h"

namespace {

constexpr float kDigitPitch = 20.0f;  // digit d starts at x = 20 d in the picture

// Digit frames cut from one picture: "even_%d.png" all 20 x 30; "uneven_%d.png"
// the same except digit 1, which is 10 x 26.
class NumberTest : public ::testing::Test {
protected:
    // The picture must be on disk before the runtime opens its root, and the frames must be in the
    // cache before loadNumber, which looks them up at once and logs a missing one at load time.
    NumberTest() {
        pictures_.addPicture("fonts/digits.png", 200, 40);
        fz::headless::Runtime::Options options;
        options.resourceRoot = pictures_.root();
        runtime_ = std::make_unique<fz::headless::Runtime>(options);
        for (int d = 0; d < 10; ++d) {
            addFrame(fz::stringFormat("even_%d.png", d), fz::Rect(d * kDigitPitch, 0, 20, 30));
            fz::Rect uneven = d == 1 ? fz::Rect(d * kDigitPitch, 0, 10, 26) : fz::Rect(d * kDigitPitch, 0, 20, 30);
            addFrame(fz::stringFormat("uneven_%d.png", d), uneven);
        }
        Number::getInstance()->loadNumber("even", "even_%d.png", 0);
        Number::getInstance()->loadNumber("uneven", "uneven_%d.png", 0);
    }
    // The registry goes first, while the runtime is still alive, as members are destroyed only
    // after this body. Clearing the sink matters because captureLog's lambda holds `this` and
    // would write into a dead logLines_.
    ~NumberTest() override {
        Number::destroyInstance();
        fz::setLogSink(nullptr);
    }

    // ASSERT_NE needs a void function and leaves only this helper. A failed frame marks the test
    // as failed but does not stop the caller's loop.
    static void addFrame(const std::string& name, const fz::Rect& rect) {
        fz::SpriteFrame* frame = fz::SpriteFrame::create("fonts/digits.png", rect);
        ASSERT_NE(frame, nullptr);
        fz::SpriteFrameCache::getInstance().addSpriteFrame(frame, name);
    }

    // Log lines written from now on.
    void captureLog() {
        // The sink stays in place and keeps appending until setLogSink(nullptr), so a test that
        // counts the lines of one call clears logLines_ before it.
        fz::setLogSink([this](const std::string& line) { logLines_.push_back(line); });
    }

    // Declared before runtime_ and so destroyed after it: the picture files outlive the runtime
    // that reads them.
    testpics::ResourceTree pictures_;
    std::unique_ptr<fz::headless::Runtime> runtime_;
    std::vector<std::string> logLines_;
};

// Reads the digit back from where its frame starts in the picture, for example x = 140 gives 140 /
// 20 = 7. It works for the narrow digit 1 too, since only its size differs. A child that is no
// sprite gives -1, which matches no digit.
int digitShownBy(fz::Node* child) {
    auto* sprite = dynamic_cast<fz::Sprite*>(child);
    return sprite ? static_cast<int>(sprite->getTextureRect().origin.x / kDigitPitch) : -1;
}

}  // namespace

TEST_F(NumberTest, DigitLayouts) {
    struct Case {
        const char* series;
        int value;
        _gravity gravity;
        std::vector<int> digits;  // child order: ones digit first
        // Centres of the digits, since each child is anchored at its middle. For "even" 105 the
        // centred slots are 20 wide with centres 10, 30 and 50; GRAVITY_RIGHT moves each by half a
        // slot to 20, 40 and 60. For "uneven" 105 the width is 20 + 20 + 10 = 50, so a slot is 50
        // / 3 and the ones digit stands at 2.5 slots, 125 / 3.
        std::vector<float> xs;
        float width;
    };
    const std::vector<Case> cases = {
        {"even", 0, GRAVITY_CENTER, {0}, {10}, 20},
        {"even", 7, GRAVITY_RIGHT, {7}, {20}, 20},
        {"even", 105, GRAVITY_CENTER, {5, 0, 1}, {50, 30, 10}, 60},
        {"even", 105, GRAVITY_RIGHT, {5, 0, 1}, {60, 40, 20}, 60},
        // Left-aligned is the centre layout: it already starts at x = 0.
        {"even", 105, GRAVITY_LEFT, {5, 0, 1}, {50, 30, 10}, 60},
        {"even", 1000, GRAVITY_CENTER, {0, 0, 0, 1}, {70, 50, 30, 10}, 80},
        // Positions use the average width (50 / 3), not each digit's own.
        {"uneven", 105, GRAVITY_CENTER, {5, 0, 1}, {125.0f / 3, 25, 25.0f / 3}, 50},
        {"uneven", 105, GRAVITY_RIGHT, {5, 0, 1}, {50, 100.0f / 3, 50.0f / 3}, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.series << " " << c.value << " gravity " << c.gravity);
        fz::Node* container = Number::getInstance()->convert(c.series, c.value, c.gravity);
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->getAnchorPoint(), fz::Vec2(0, 0));
        EXPECT_FLOAT_EQ(container->getContentSize().width, c.width);
        EXPECT_FLOAT_EQ(container->getContentSize().height, 30);
        const auto& children = container->getChildren();
        // The assertion keeps the loop below from indexing past c.digits and c.xs when the number
        // of children is wrong.
        ASSERT_EQ(children.size(), c.digits.size());
        for (std::size_t k = 0; k < children.size(); ++k) {
            EXPECT_EQ(digitShownBy(children[k]), c.digits[k]) << "child " << k;
            EXPECT_FLOAT_EQ(children[k]->getPositionX(), c.xs[k]) << "child " << k;
            EXPECT_EQ(children[k]->getPositionY(), 0.0f) << "child " << k;
            EXPECT_EQ(children[k]->getAnchorPoint(), fz::Vec2(0.5f, 0.5f)) << "child " << k;
        }
    }
}

TEST_F(NumberTest, HeightComesFromDigitZeroEvenWhenItIsNotShown) {
    // Three digits of 10 x 26 make the width 3 * 10 = 30, while the height is the 30 of digit 0's
    // frame and not the 26 of the digits drawn.
    fz::Node* ones = Number::getInstance()->convert("uneven", 111, GRAVITY_CENTER);
    EXPECT_EQ(ones->getContentSize(), fz::Size(30, 30));
    EXPECT_EQ(ones->getChildrenCount(), 3u);
}

TEST_F(NumberTest, RegisteringANameAgainReplacesAndReleasesTheOldSeries) {
    fz::AutoreleasePool::current().clear();  // leaves the map's reference alone
    Number* numbers = Number::getInstance();
    NumberSeries* old = numbers->seriesByName.at("even");
    ASSERT_EQ(old->getReferenceCount(), 1u);
    // A second reference keeps the old series readable after the map lets go of it: the count goes
    // from 1 to 2, and back to 1 when loadNumber replaces the entry. The release() below then
    // frees it.
    old->retain();
    numbers->loadNumber("even", "uneven_%d.png", 0);
    EXPECT_EQ(numbers->seriesByName.count("even"), 1u);
    // Comparing addresses is meaningful only because the old series is still held; a freed one
    // could have its address reused by the new one.
    EXPECT_NE(numbers->seriesByName.at("even"), old);
    EXPECT_EQ(old->getReferenceCount(), 1u);
    old->release();
    // The new frames are the ones drawn: digit 1 is now 10 wide.
    EXPECT_FLOAT_EQ(numbers->convert("even", 1, GRAVITY_CENTER)->getContentSize().width, 10);
}

TEST_F(NumberTest, SeriesKeepTheirFramesWhenTheCacheForgetsThem) {
    // Only the references held by the loaded series keep the frames alive from here on, so convert
    // must not go back to the cache by name.
    fz::SpriteFrameCache::getInstance().removeAllSpriteFrames();
    fz::Node* container = Number::getInstance()->convert("even", 42, GRAVITY_CENTER);
    ASSERT_EQ(container->getChildrenCount(), 2u);
    EXPECT_EQ(digitShownBy(container->getChildren()[0]), 2);
    EXPECT_EQ(digitShownBy(container->getChildren()[1]), 4);
}

TEST_F(NumberTest, FramesAreIndexedByDigitFromTheStartNumber) {
    // The file numbers run from 5 to 14 while the pictures start at digit 0: from5_5.png is cut at
    // x = 0 and from5_14.png at x = 180.
    for (int d = 0; d < 10; ++d) addFrame(fz::stringFormat("from5_%d.png", d + 5), fz::Rect(d * kDigitPitch, 0, 20, 30));
    Number::getInstance()->loadNumber("from5", "from5_%d.png", 5);
    NumberSeries* series = Number::getInstance()->seriesByName.at("from5");
    ASSERT_EQ(series->frames.size(), 10u);
    // at() takes the digit, not the file number, so at(0) is the frame of from5_5.png.
    for (int d = 0; d < 10; ++d) EXPECT_EQ(series->at(d)->getRect().origin.x, d * kDigitPitch) << d;
}

TEST_F(NumberTest, UnknownSeriesOrNegativeValueGiveAnEmptyContainerAndOneLine) {
    struct Case {
        const char* series;
        int value;
    };
    for (const Case& c : std::vector<Case>{{"nope", 12}, {"even", -3}}) {
        SCOPED_TRACE(testing::Message() << c.series << " " << c.value);
        logLines_.clear();
        captureLog();
        fz::Node* container = Number::getInstance()->convert(c.series, c.value, GRAVITY_CENTER);
        // The sink comes off right after convert, so the count below covers that one call.
        fz::setLogSink(nullptr);
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->getChildrenCount(), 0u);
        // Here the height is 0 as well, unlike a loaded series with no drawable digit, which keeps
        // the height of its digit 0.
        EXPECT_EQ(container->getContentSize(), fz::Size(0, 0));
        EXPECT_EQ(logLines_.size(), 1u);
    }
}

// Digit 3 has no frame: it logs when the series loads, then is simply not drawn.
TEST_F(NumberTest, ADigitWithoutAFrameIsSkipped) {
    for (int d = 0; d < 10; ++d) {
        if (d != 3) addFrame(fz::stringFormat("gap_%d.png", d), fz::Rect(d * kDigitPitch, 0, 20, 30));
    }
    // Capturing starts after the frames are added, so the one expected line is loadNumber
    // reporting digit 3.
    captureLog();
    Number::getInstance()->loadNumber("gap", "gap_%d.png", 0);
    EXPECT_EQ(logLines_.size(), 1u);

    logLines_.clear();
    // From the ones digit up, 1303 is 3, 0, 3, 1. Both 3s drop out without leaving a gap, so the
    // children are 0 and 1 and the width is 2 * 20 = 40.
    fz::Node* container = Number::getInstance()->convert("gap", 1303, GRAVITY_CENTER);
    EXPECT_TRUE(logLines_.empty());
    ASSERT_EQ(container->getChildrenCount(), 2u);
    EXPECT_EQ(digitShownBy(container->getChildren()[0]), 0);
    EXPECT_EQ(digitShownBy(container->getChildren()[1]), 1);
    EXPECT_EQ(container->getContentSize(), fz::Size(40, 30));

    // With no digit drawn there is no average width to take; the width must come out as 0 while
    // the height still is digit 0's 30.
    fz::Node* nothing = Number::getInstance()->convert("gap", 33, GRAVITY_RIGHT);
    EXPECT_EQ(nothing->getChildrenCount(), 0u);
    EXPECT_EQ(nothing->getContentSize(), fz::Size(0, 30));
}

TEST_F(NumberTest, TheRegistryIsOneObjectUntilDestroyed) {
    Number* first = Number::getInstance();
    EXPECT_EQ(Number::sharedNumber, first);
    EXPECT_EQ(Number::getInstance(), first);
    Number::destroyInstance();
    EXPECT_EQ(Number::sharedNumber, nullptr);
    // Asking again after the destruction builds a new registry, which knows none of the fixture's
    // series. The fixture's destructor then destroys this one.
    EXPECT_TRUE(Number::getInstance()->seriesByName.empty());
}

TEST_F(NumberTest, NothingOutlivesTheRegistryAndThePool) {
    // Emptying the pool first leaves in the count only objects that something still holds, the
    // fixture's two series among them.
    fz::AutoreleasePool::current().clear();
    long before = fz::Ref::liveObjectCount();
    // The series reuses the cached "even" frames, so no new frame is left behind to disturb the
    // count.
    Number::getInstance()->loadNumber("again", "even_%d.png", 0);
    Number::getInstance()->convert("again", 9876, GRAVITY_RIGHT);
    Number::getInstance()->convert("uneven", 10, GRAVITY_CENTER);
    Number::destroyInstance();
    // The containers from convert belong to the pool alone, so they die only here, after the
    // registry is gone.
    fz::AutoreleasePool::current().clear();
    // The fixture's two series are gone too; their frames stay in the cache.
    EXPECT_EQ(fz::Ref::liveObjectCount(), before - 2);
}
