// Scene replacement, the slide-in transition, the frame loop switches and the
// fixed-width design resolution.
#include <algorithm>
#include <string>
#include <vector>

#include "core_fixture.h"

namespace {

using namespace fz;
using core_test::kFrame;

// Steps the director frame by frame and checks which scene runs, in what order scenes enter, exit
// and die, and how screen pixels map to design points. A TrackedScene writes a line to a log owned
// by the test fixture, so one comparison proves both the events and their order. A scene change is
// only a request until a following step carries it out, which is why requests and steps alternate.
// The screen-size and window tests set up their own runtime instead of using the shared fixture.
class TrackedScene : public Scene {
public:
    // The scene comes back autoreleased, so a caller must hand it to the director or retain it
    // before the pool drains at the end of a frame. The log pointer is set before anything can
    // enter or destroy the scene, because the destructor writes through it unchecked.
    static TrackedScene* make(std::vector<std::string>* log, const std::string& name) {
        auto* scene = new TrackedScene();
        scene->init();
        scene->log_ = log;
        scene->name_ = name;
        scene->autorelease();
        return scene;
    }
    ~TrackedScene() override { log_->push_back("destroyed " + name_); }
    void onEnter() override {
        Scene::onEnter();
        log_->push_back("enter " + name_);
    }
    // Logs before the base exit runs, while onEnter logs after the base enter.
    void onExit() override {
        log_->push_back("exit " + name_);
        Scene::onExit();
    }

private:
    std::vector<std::string>* log_ = nullptr;
    std::string name_;
};

using Log = std::vector<std::string>;

// Starts with scene A running and an empty log. The log must outlive the scenes: the last one may
// die in TearDown, when the runtime goes, and still writes its line.
class DirectorTest : public core_test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        first = TrackedScene::make(&log, "A");
        director()->replaceScene(first);
        step(1);
        scene = first;  // addNode adds to the running scene
        log.clear();
    }
    TrackedScene* first = nullptr;
    Log log;
};

TEST_F(DirectorTest, AReplacementTakesOverNextFrameAndTheOldSceneIsDestroyed) {
    // The zero delay makes the timer fire inside the next step, so the replacement is asked for in
    // mid-frame. That frame must finish with A still running; the step after it makes the switch.
    first->scheduleOnce(
        [this](float) {
            director()->replaceScene(TrackedScene::make(&log, "B"));
            log.push_back("asked");
        },
        0.0f, "leave");
    step(1);
    EXPECT_EQ(director()->getRunningScene(), first);
    EXPECT_EQ(log, Log{"asked"});
    step(1);
    EXPECT_EQ(log, (Log{"asked", "exit A", "enter B", "destroyed A"}));
    EXPECT_NE(director()->getRunningScene(), nullptr);
}

TEST_F(DirectorTest, OnlyTheLastOfTwoReplacementsInAFrameIsShown) {
    director()->replaceScene(TrackedScene::make(&log, "B"));
    director()->replaceScene(TrackedScene::make(&log, "C"));
    step(1);
    // B never enters; the pool drops it at the end of the frame.
    EXPECT_EQ(log, (Log{"exit A", "enter C", "destroyed A", "destroyed B"}));
}

TEST_F(DirectorTest, TheSlideInTransitionBringsTheNewSceneFromTheLeft) {
    addNode(Vec2(), Size(720, 1280));
    int touches = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&touches](Touch*, Event*) { return ++touches, true; };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, first);

    TrackedScene* next = TrackedScene::make(&log, "B");
    director()->replaceScene(TransitionSlideInL::create(0.2f, next));
    step(1);
    EXPECT_EQ(log, Log{"enter B"});
    // 0.2 s is 12 frames of 1/60 s, so one frame moves the scene 720 / 12 = 60 points, from -720
    // to -660.
    EXPECT_NEAR(next->getPositionX(), -720.0f + 720.0f / 12.0f, 1e-3f);
    EXPECT_TRUE(first->isRunning());
    dispatcher()->dispatchTouchBegan(0, Vec2(10, 10));
    dispatcher()->dispatchTouchEnded(0, Vec2(10, 10));
    // The outgoing scene is still running here, yet its listener must not hear touches during the
    // slide.
    EXPECT_EQ(touches, 0);

    step(11);  // 0.2 s: the slide has ended; the switch follows next frame
    EXPECT_EQ(next->getPosition(), Vec2(0, 0));
    step(1);
    EXPECT_EQ(director()->getRunningScene(), next);
    // B entered when the slide began, so the final switch must not enter it a second time.
    EXPECT_EQ(log, (Log{"enter B", "exit A", "destroyed A"}));
    EXPECT_TRUE(next->isRunning());
    EXPECT_EQ(dispatcher()->listenerCount(), 0u);
}

TEST_F(DirectorTest, ATransitionReplacedMidwayTakesBothScenesDown) {
    director()->replaceScene(TransitionSlideInL::create(0.5f, TrackedScene::make(&log, "B")));
    step(3);
    director()->replaceScene(TrackedScene::make(&log, "C"));
    step(1);
    // The incoming scene exits before the outgoing one, and both have exited before C enters.
    EXPECT_EQ(log, (Log{"enter B", "exit B", "exit A", "destroyed A", "enter C", "destroyed B"}));
}

// A slide-in that is still running, or that ends in the frame a newer scene
// is asked for, must not hand its own scene over the newer one.
TEST_F(DirectorTest, TheSceneAskedForLastWinsOverAnOlderSlideIn) {
    for (bool overtaken : {true, false}) {
        const char* what = overtaken ? "a second slide-in starts during the first"
                                     : "a plain replacement is asked for in the frame the slide-in ends";
        Scene* start = TrackedScene::make(&log, "A");
        director()->replaceScene(start);
        step(1);
        // Drops the lines of the scene that start replaced: an earlier A in the first round, C in
        // the second. Left in, they would upset the counts below.
        log.clear();

        Scene* newest = TrackedScene::make(&log, "C");
        // In the second case nobody else holds this scene until the callback runs 0.2 s later, so
        // the pool would destroy it first. The release at the end of the round balances this.
        newest->retain();
        if (overtaken) {
            director()->replaceScene(TransitionSlideInL::create(0.2f, TrackedScene::make(&log, "B")));
            step(3);
            director()->replaceScene(TransitionSlideInL::create(0.2f, newest));
        } else {
            // Started first, so it runs just before the slide-in's end in that frame.
            start->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([this, newest] {
                director()->replaceScene(newest);
            })));
            director()->replaceScene(TransitionSlideInL::create(0.2f, TrackedScene::make(&log, "B")));
        }
        // One second, well past the end of either slide, so a late hand-over by the older one
        // would show.
        step(60);

        EXPECT_EQ(director()->getRunningScene(), newest) << what;
        EXPECT_TRUE(newest->isRunning()) << what;
        for (const char* line : {"exit A", "destroyed A", "exit B", "destroyed B"})
            EXPECT_EQ(std::count(log.begin(), log.end(), line), 1) << what << ": " << line;
        EXPECT_EQ(std::count(log.begin(), log.end(), "exit C"), 0) << what;
        newest->release();
    }
}

TEST_F(DirectorTest, AStoppedFrameLoopDoesNothing) {
    Node* node = addNode(Vec2(), Size());
    node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    director()->stopAnimation();
    std::size_t drawn = director()->framesDrawn();
    // Asks for a redraw, so the unchanged frame count shows that the loop is stopped and not
    // merely that nothing needed drawing.
    director()->markDirty();
    step(30);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    EXPECT_EQ(director()->framesDrawn(), drawn);
    director()->startAnimation();
    step(30);
    // Only the 30 frames after the restart count: 0.5 s of a 60 point move in 1 s gives 30. Time
    // spent stopped is not made up.
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3f);
    EXPECT_GT(director()->framesDrawn(), drawn);
}

TEST_F(DirectorTest, EndTearsTheSceneDownAndForgetsEveryService) {
    Node* node = addNode(Vec2(), Size());
    node->schedule([](float) {}, "tick");
    // This action never finishes by itself, so the teardown has to let go of it.
    node->runAction(RepeatForever::create(DelayTime::create(1.0f)));
    dispatcher()->addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne::create(), node);
    director()->replaceScene(TrackedScene::make(&log, "pending"));
    director()->end();
    // The pending scene is destroyed without ever entering or exiting.
    EXPECT_EQ(log, (Log{"exit A", "destroyed A", "destroyed pending"}));
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_EQ(director()->getScheduler()->timerCount(), 0u);
    EXPECT_EQ(dispatcher()->listenerCount(), 0u);
    scene = nullptr;
}

// Frame is in pixels, visible in design points, and scale is pixels per point. For 1080 x 2340 the
// scale is 1080 / 720 = 1.5 and the visible height 2340 / 1.5 = 1560.
struct ViewCase {
    Size frame;
    Size visible;
    float scale;
    float sideBar = 0;  // pixels each side when the screen is too short for 1280 points
};

class FixedWidthDesign : public ::testing::TestWithParam<ViewCase> {};

TEST_P(FixedWidthDesign, KeepsTheWidthAndFollowsTheScreensShape) {
    const ViewCase& c = GetParam();
    headless::Runtime::Options options;
    options.frameSize = c.frame;
    headless::Runtime runtime(options);
    Director* director = Director::getInstance();
    ASSERT_NE(director->getDisplayView(), nullptr);
    EXPECT_EQ(director->getVisibleSize(), c.visible);
    EXPECT_FLOAT_EQ(director->getDisplayView()->getScaleX(), c.scale);
    EXPECT_EQ(Scene::create()->getContentSize(), c.visible);
    DisplayView* view = director->getDisplayView();
    Vec2 topLeft = view->screenToDesign(Vec2(0, 0));
    EXPECT_NEAR(topLeft.x, -c.sideBar / c.scale, 1e-3f);
    // Screen y grows downwards and design y upwards, so the top of the screen maps to the full
    // visible height.
    EXPECT_FLOAT_EQ(topLeft.y, c.visible.height);
    Vec2 corner = view->screenToDesign(Vec2(c.frame.width, c.frame.height));
    Rect viewport = view->getViewport();
    EXPECT_NEAR(viewport.origin.x, c.sideBar, 1e-3f);
    // With side bars the screen reaches beyond the design area: 31.25 pixels at scale 0.46875 are
    // about 66.67 points, so x runs from -66.67 to 786.67.
    EXPECT_NEAR(corner.x, 720.0f + c.sideBar / c.scale, 1e-3f);
    EXPECT_NEAR(corner.y, c.visible.height - c.frame.height / c.scale, 1e-3f);
    EXPECT_NEAR(viewport.size.width + 2 * c.sideBar, c.frame.width, 1e-3f);
    EXPECT_NEAR(viewport.size.height, c.frame.height, 1);
    EXPECT_NEAR(view->screenToDesign(Vec2(c.sideBar, 0)).x, 0.0f, 1e-3f);
}

// Filling the width of 400 x 600 would leave only 1080 points of height, so the height sets the
// scale: 600 / 1280 = 0.46875. The design is then 337.5 pixels wide, leaving (400 - 337.5) / 2 =
// 31.25 each side. 1000 x 1777 falls just short of 1280 points and gets bars of about 0.22 pixels.
INSTANTIATE_TEST_SUITE_P(Screens, FixedWidthDesign,
                         ::testing::Values(ViewCase{Size(1080, 2340), Size(720, 1560), 1.5f},
                                           ViewCase{Size(360, 640), Size(720, 1280), 0.5f},
                                           ViewCase{Size(720, 1280), Size(720, 1280), 1.0f},
                                           ViewCase{Size(1080, 1920), Size(720, 1280), 1.5f},
                                           ViewCase{Size(1000, 1777), Size(720, 1280), 1777.0f / 1280.0f,
                                                    (1000 - 720 * 1777.0f / 1280.0f) / 2},
                                           ViewCase{Size(400, 600), Size(720, 1280), 600.0f / 1280.0f, 31.25f},
                                           ViewCase{Size(1536, 2048), Size(720, 1280), 1.6f, 192.0f}));

TEST(DirectorWithoutView, UsesThePortraitDefault) {
    // The director is a singleton, so the view is cleared explicitly instead of relying on what
    // ran before.
    Director::getInstance()->setDisplayView(nullptr);
    EXPECT_EQ(Director::getInstance()->getVisibleSize(), Size(720, 1280));
}

TEST(DisplayViewWindow, AsksThePlatformForTheWindowAndKeepsItsAnswer) {
    headless::Runtime runtime;
    Platform platform = Platform::get();
    std::string askedTitle;
    // Answers with a different size from the 720 x 1280 asked for, so the checks can tell the
    // window's real size from the request.
    platform.openWindow = [&askedTitle](const std::string& title, const Size&) {
        askedTitle = title;
        return Size(1080, 2340);
    };
    Platform::install(platform);
    DisplayView* view = DisplayView::createWithRect("Fizzlepop", Rect(0, 0, 720, 1280));
    view->setDesignResolutionSize(720, 1280, ResolutionPolicy::FIXED_WIDTH);
    EXPECT_EQ(askedTitle, "Fizzlepop");
    EXPECT_EQ(view->getFrameSize(), Size(1080, 2340));
    EXPECT_EQ(view->getVisibleSize(), Size(720, 1560));
}

}  // namespace
