// Touch dispatch: top node first, swallowing, the rest of a touch going to
// its claimers, and buttons taking part in the same dispatch.
#include <string>
#include <vector>

#include "core_fixture.h"

namespace {

using namespace fz;
using core_test::kFrame;

// Tests attach recording listeners, send touches straight to the dispatcher and compare `log`,
// whose order is the order of the calls. Dispatch is synchronous, so the log can be checked
// without stepping a frame.
class TouchTest : public core_test::CoreTest {
protected:
    // A listener on `node` that notes each event as "<name>:<event>".
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claims = true, bool swallow = false) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // `name` and `claims` are captured by value because the callbacks outlive this call. The
        // returned value decides whether the listener hears the rest of the touch.
        listener->onTouchBegan = [this, name, claims](Touch*, Event*) {
            log.push_back(name + ":began");
            return claims;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ":moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ":cancelled"); };
        // The listener gets its place from where `node` stands in the scene, not from the order of
        // the listen() calls.
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }
    // The id tells simultaneous touches apart; tests with a single finger leave it at 0.
    void down(const Vec2& p, int id = 0) { dispatcher()->dispatchTouchBegan(id, p); }
    void move(const Vec2& p, int id = 0) { dispatcher()->dispatchTouchMoved(id, p); }
    void up(const Vec2& p, int id = 0) { dispatcher()->dispatchTouchEnded(id, p); }

    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(TouchTest, TheNodeDrawnLastIsAskedFirst) {
    Node* back = addNode(Vec2(), Size(720, 1280), 0);
    Node* front = addNode(Vec2(), Size(720, 1280), 1);
    // Its z of 5 counts only among the children of `back`, so it does not rise above `front` with
    // z 1.
    Node* childOfBack = addNode(Vec2(), Size(10, 10), 5, back);  // above back, below front
    Node* behindBack = addNode(Vec2(), Size(10, 10), -1, back);  // drawn before its parent
    Node* laterEqual = addNode(Vec2(), Size(10, 10), 0);         // same z as back, added later: above it
    listen(back, "back");
    listen(front, "front");
    listen(childOfBack, "child");
    listen(behindBack, "behind");
    listen(laterEqual, "later");
    down(Vec2(5, 5));
    // The reverse of the drawing order behind, back, child, later, front. All five are asked
    // because each claims without swallowing.
    EXPECT_EQ(log, (Log{"front:began", "later:began", "child:began", "back:began", "behind:began"}));
}

TEST_F(TouchTest, ASwallowingClaimerStopsTheTouchFromGoingLower) {
    // Nodes of size zero still get touches: the dispatcher does no hit test of its own, so
    // deciding whether a point is inside is left to each listener's onTouchBegan.
    Node* back = addNode(Vec2(), Size(), 0);
    Node* middle = addNode(Vec2(), Size(), 1);
    Node* top = addNode(Vec2(), Size(), 2);
    listen(back, "back");
    listen(middle, "middle", true, true);
    listen(top, "top", false, true);  // swallows only what it claims
    down(Vec2());
    // `top` declines, so its swallow flag has no effect and `middle` is asked next. `middle`
    // claims and swallows, so `back` never hears of the touch.
    EXPECT_EQ(log, (Log{"top:began", "middle:began"}));
}

TEST_F(TouchTest, MovedAndEndedGoOnlyToTheClaimersOfThatTouch) {
    Node* back = addNode(Vec2(), Size(), 0);
    Node* front = addNode(Vec2(), Size(), 1);
    listen(back, "back");
    listen(front, "front", false);
    down(Vec2(1, 1));
    move(Vec2(2, 2));
    up(Vec2(3, 3));
    // `front` was asked first but declined, so it gets neither the move nor the end.
    EXPECT_EQ(log, (Log{"front:began", "back:began", "back:moved", "back:ended"}));
    log.clear();
    move(Vec2(4, 4));  // the touch is over: nobody hears of it
    up(Vec2(4, 4));
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchTest, TwoTouchesKeepTheirOwnClaimers) {
    Node* left = addNode(Vec2(), Size(), 0);
    Node* right = addNode(Vec2(), Size(), 1);
    auto* leftListener = EventListenerTouchOneByOne::create();
    leftListener->onTouchBegan = [](Touch* t, Event*) { return t->getLocation().x < 360; };
    leftListener->onTouchEnded = [this](Touch* t, Event*) { log.push_back("left:" + std::to_string(t->getId())); };
    dispatcher()->addEventListenerWithSceneGraphPriority(leftListener, left);
    auto* rightListener = EventListenerTouchOneByOne::create();
    rightListener->onTouchBegan = [](Touch* t, Event*) { return t->getLocation().x >= 360; };
    rightListener->onTouchEnded = [this](Touch* t, Event*) { log.push_back("right:" + std::to_string(t->getId())); };
    dispatcher()->addEventListenerWithSceneGraphPriority(rightListener, right);
    down(Vec2(100, 100), 1);
    down(Vec2(600, 100), 2);
    // The touches end at swapped positions on purpose. The claimer is fixed when the touch begins
    // and looked up by id, so touch 1 still ends at the left listener although x is now 600.
    up(Vec2(600, 100), 1);
    up(Vec2(100, 100), 2);
    EXPECT_EQ(log, (Log{"left:1", "right:2"}));
}

TEST_F(TouchTest, InvisibleNodesAndDisabledListenersAreSkipped) {
    Node* hiddenParent = addNode(Vec2(), Size(), 3);
    // This node is itself visible; it is skipped because an ancestor is hidden, so the check has
    // to cover the whole parent chain.
    Node* hiddenChild = addNode(Vec2(), Size(), 0, hiddenParent);
    Node* disabled = addNode(Vec2(), Size(), 2);
    Node* plain = addNode(Vec2(), Size(), 1);
    Node* outside = Node::create();  // never added to the scene
    listen(hiddenChild, "hidden");
    // Only the listener is switched off; its node stays visible.
    listen(disabled, "disabled")->setEnabled(false);
    listen(plain, "plain");
    listen(outside, "outside");
    hiddenParent->setVisible(false);
    down(Vec2());
    EXPECT_EQ(log, (Log{"plain:began"}));
}

TEST_F(TouchTest, AClaimerRemovedBeforeTheEndIsLeftOutWithoutHarm) {
    Node* gone = addNode(Vec2(), Size(), 1);
    Node* stays = addNode(Vec2(), Size(), 0);
    listen(gone, "gone");
    listen(stays, "stays");
    down(Vec2());
    gone->removeFromParent();  // cleanup drops its listener; the node dies
    up(Vec2());
    // Both claimed the touch, yet the end reaches only the one whose listener is still registered.
    EXPECT_EQ(log, (Log{"gone:began", "stays:began", "stays:ended"}));
}

TEST_F(TouchTest, AListenerRemovingALowerNodeDuringDispatchIsSafe) {
    Node* top = addNode(Vec2(), Size(), 1);
    Node* below = addNode(Vec2(), Size(), 0);
    auto* listener = EventListenerTouchOneByOne::create();
    // Changes the set of listeners while the dispatcher is walking it. `below` was due next in
    // this same touch and must lose its turn.
    listener->onTouchBegan = [this, below](Touch*, Event*) {
        log.push_back("top:began");
        below->removeFromParent();
        listen(scene, "added");  // takes part from the next touch on
        // Declining leaves the first touch without a claimer, so the up that follows logs nothing.
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, top);
    listen(below, "below");
    down(Vec2());
    up(Vec2());
    EXPECT_EQ(log, (Log{"top:began"}));
    down(Vec2());
    // Only the last entry is compared, because `top` is asked again first and logs once more
    // before the scene's listener has its turn.
    EXPECT_EQ(log.back(), "added:began");
}

TEST_F(TouchTest, ATouchReportsItsLocations) {
    Node* node = addNode(Vec2(), Size(), 0);
    std::vector<Vec2> seen;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchMoved = [&seen](Touch* t, Event*) {
        seen.push_back(t->getStartLocation());
        seen.push_back(t->getPreviousLocation());
        seen.push_back(t->getDelta());
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    down(Vec2(10, 20));
    move(Vec2(15, 30));
    // On the first move the previous location still equals the start. The delta is current minus
    // previous: (15, 30) - (10, 20) = (5, 10).
    EXPECT_EQ(seen, (std::vector<Vec2>{Vec2(10, 20), Vec2(10, 20), Vec2(5, 10)}));
}

// Puts a button above a full-screen layer that claims every touch without swallowing. A
// "layer:began" in the log therefore means the button let the touch through, and its absence means
// the button swallowed it.
class ButtonTest : public TouchTest {
protected:
    void SetUp() override {
        TouchTest::SetUp();
        underneath = addNode(Vec2(), Size(720, 1280), 0);
        listen(underneath, "layer");
        // Missing pictures leave a button of size zero; the size is given
        // by hand so no asset is needed.
        button = Button::create("no/such/picture.png");
        button->setContentSize(Size(200, 80));
        button->setPosition(360, 640);  // spans x 260..460, y 600..680
        button->addTouchEventListener([this](Ref* sender, Button::TouchEventType type) {
            EXPECT_EQ(sender, button);
            // Indexed by the numeric value of the event type, so the order must match the enum.
            static const char* names[] = {"began", "moved", "ended", "cancelled"};
            log.push_back(std::string("button:") + names[static_cast<int>(type)]);
        });
        scene->addChild(button, 1);
    }
    Node* underneath = nullptr;
    Button* button = nullptr;
};

TEST_F(ButtonTest, ClaimsATouchInsideAndSwallowsIt) {
    down(Vec2(300, 610));
    move(Vec2(310, 620));
    EXPECT_TRUE(button->isHighlighted());
    up(Vec2(310, 620));
    // No "layer" entry appears: the button swallowed the touch at its beginning.
    EXPECT_EQ(log, (Log{"button:began", "button:moved", "button:ended"}));
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ButtonTest, ReleasingOutsideCancels) {
    // One unit inside the top right corner at (460, 680).
    down(Vec2(459, 679));
    move(Vec2(600, 900));
    // Dragging off the button ends the highlight but not the claim: the move is still reported,
    // and the release outside arrives as cancelled instead of ended.
    EXPECT_FALSE(button->isHighlighted());
    up(Vec2(600, 900));
    EXPECT_EQ(log, (Log{"button:began", "button:moved", "button:cancelled"}));
}

// One way to miss the button: `prepare` changes the button or its surroundings before the touch
// goes down at `point`.
struct MissCase {
    const char* name;
    std::function<void(Button*)> prepare;
    Vec2 point;
};

class ButtonMiss : public ButtonTest, public ::testing::WithParamInterface<MissCase> {};

TEST_P(ButtonMiss, LeavesTheTouchToWhatLiesBelow) {
    GetParam().prepare(button);
    down(GetParam().point);
    EXPECT_EQ(log, (Log{"layer:began"}));
}

// The first two points lie one unit beyond an edge (259 against 260, 681 against 680); the others
// hit the centre, so only the button's state can explain the miss. The last argument turns each
// name into the test's suffix, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonMiss,
    ::testing::Values(MissCase{"outside", [](Button*) {}, Vec2(259, 640)},
                      MissCase{"above", [](Button*) {}, Vec2(360, 681)},
                      MissCase{"disabled", [](Button* b) { b->setEnabled(false); }, Vec2(360, 640)},
                      MissCase{"hidden", [](Button* b) { b->setVisible(false); }, Vec2(360, 640)},
                      MissCase{"parentHidden",
                               [](Button* b) {
                                   Node* holder = Node::create();
                                   b->getParent()->addChild(holder, 2);
                                   // Keeps the button alive between leaving the scene and joining
                                   // `holder`; once the holder owns it, the extra reference is
                                   // given back.
                                   b->retain();
                                   b->removeFromParent();
                                   holder->addChild(b);
                                   b->release();
                                   holder->setVisible(false);
                               },
                               Vec2(360, 640)}),
    [](const ::testing::TestParamInfo<MissCase>& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, HitsFollowTheBoundingBoxOfAScaledRotatedButton) {
    button->setScale(0.5f);
    // The box now spans x 340..380 and y 590..690.
    button->setRotation(90);  // now 40 wide and 100 high around (360, 640)
    // Inside the original width of 260..460 but outside the turned box.
    down(Vec2(300, 640));
    EXPECT_EQ(log, (Log{"layer:began"}));
    log.clear();
    // Inside the turned box only: without the rotation the scaled button would end at y 660.
    down(Vec2(375, 685));
    EXPECT_EQ(log, (Log{"button:began"}));
}

// A quick double tap delivers both presses before the next frame, while the
// first press's replacement is still waiting to take over.
TEST_F(ButtonTest, ASceneWhoseReplacementIsWaitingTakesNoTouches) {
    // Takes the place of the listener from SetUp, so no "button:" entries are logged in this test.
    button->addTouchEventListener([this](Ref*, Button::TouchEventType type) {
        if (type != Button::TouchEventType::ENDED) return;
        log.push_back("leave");
        director()->replaceScene(Scene::create());
    });
    for (int tap = 0; tap < 2; ++tap) {
        down(Vec2(360, 640));
        up(Vec2(360, 640));
    }
    // The second tap reaches neither the button nor the layer below it: the whole waiting scene is
    // shut off, not just the button that was pressed.
    EXPECT_EQ(log, Log{"leave"});
    EXPECT_TRUE(director()->isReplacementPending());
    // The pending replacement takes over during the next frame.
    step(1);
    EXPECT_FALSE(director()->isReplacementPending());
}

TEST_F(ButtonTest, AButtonMayRemoveItselfWhenTouched) {
    button->addTouchEventListener([this](Ref*, Button::TouchEventType type) {
        // The removal happens inside the button's own callback, so the dispatcher and the button
        // must both get through the rest of the call.
        if (type == Button::TouchEventType::ENDED) button->removeFromParent();
    });
    down(Vec2(360, 640));
    up(Vec2(360, 640));
    step(1);
    // What remains is the layer node, and below, its listener.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(dispatcher()->listenerCount(), 1u);
}

TEST_F(ButtonTest, ListensOnlyWhileOnStage) {
    // One for the layer and one for the button.
    EXPECT_EQ(dispatcher()->listenerCount(), 2u);
    button->retain();
    // Passing false skips the cleanup, yet the listener must still go: leaving the stage is enough
    // to unregister it. The retain above keeps the button alive while it has no parent.
    button->removeFromParentAndCleanup(false);
    EXPECT_EQ(dispatcher()->listenerCount(), 1u);
    scene->addChild(button);
    button->release();
    EXPECT_EQ(dispatcher()->listenerCount(), 2u);
    down(Vec2(360, 640));
    // After coming back, the button registers itself again and still lies above the layer.
    EXPECT_EQ(log, (Log{"button:began"}));
}

// Just the signature and header chunk of a PNG: all the headless backend reads.
std::string pngHeader(int width, int height) {
    std::string b = "\x89PNG\r\n\x1a\n";
    // The explicit length is needed because the literal begins with zero bytes, which would
    // otherwise end the string at once.
    b += std::string("\0\0\0\x0dIHDR", 8);
    // PNG stores numbers with the highest byte first: 120 becomes 00 00 00 78.
    for (int value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((value >> shift) & 0xff);
    // Bit depth 8, colour type 6 (RGBA), three zero method bytes, then four zeros where the
    // checksum belongs. A reader that verifies checksums would refuse this header.
    b += std::string("\x08\x06\0\0\0\0\0\0\0", 9);
    return b;
}

TEST_F(ButtonTest, TakesItsSizeFromTheNormalPictureAndCentresTheTitle) {
    std::string dir = runtime->writablePath();
    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(pngHeader(120, 48), dir + "on.png"));
    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(pngHeader(64, 64), dir + "off.png"));
    button->loadTextures(dir + "on.png", "", "");
    button->setTitleText("Play");
    EXPECT_EQ(button->getContentSize(), Size(120, 48));
    ASSERT_NE(button->getTitleLabel(), nullptr);
    EXPECT_EQ(button->getTitleText(), "Play");
    // Half of the picture's size, 120x48.
    EXPECT_EQ(button->getTitleLabel()->getPosition(), Vec2(60, 24));
    // Swapping pictures (the sound switch does) resizes and re-centres.
    button->loadTextures(dir + "off.png", "", "");
    EXPECT_EQ(button->getContentSize(), Size(64, 64));
    EXPECT_EQ(button->getTitleLabel()->getPosition(), Vec2(32, 32));
    // The 64x64 button spans 328..392 by 608..672, so this is just inside its corner. The earlier
    // picture would have reached only to y 664, which shows that the touch area follows the new
    // size.
    down(Vec2(360 + 31, 640 + 31));
    EXPECT_EQ(log, (Log{"button:began"}));
}

}  // namespace
