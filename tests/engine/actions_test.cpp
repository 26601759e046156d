// Action timing: when steps end, where they end, and in which frame and
// order callbacks run.
#include <cmath>
#include <string>
#include <vector>

#include "core_fixture.h"

namespace {

using namespace fz;
using core_test::kFrame;

// Gives each test one node at (0, 0), a frame counter and a log. Tests run actions on the node,
// step frames through frames() and compare the log with the frames they expect.
class ActionTest : public core_test::CoreTest {
protected:
    // The base goes first because addNode needs the scene that it sets up.
    void SetUp() override {
        CoreTest::SetUp();
        node = addNode(Vec2(0, 0), Size(10, 10));
    }
    // Steps frames one by one, counting them from 1, so callbacks can note
    // the frame in which they ran.
    void frames(int count, float dt) {
        for (int i = 0; i < count; ++i) {
            // Counted before the step, so a callback that runs during the first step notes frame
            // 1.
            ++frame;
            step(1, dt);
        }
    }
    CallFunc* note(const std::string& name) {
        // The lambda reads `frame` when it runs, not when it is created, which makes "call@6" mean
        // that the callback ran in the sixth frame.
        return CallFunc::create([this, name] { log.push_back(name + "@" + std::to_string(frame)); });
    }

    Node* node = nullptr;
    int frame = 0;
    std::vector<std::string> log;
};

// With frames of `dt` seconds, a delay of `delay` seconds should let the next step run in frame
// `expectedFrame`, counted from 1.
struct DelayCase {
    float dt;
    float delay;
    int expectedFrame;
};

class DelayThenCall : public ActionTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayThenCall, RunsInTheFrameThatReachesTheDelay) {
    const DelayCase& c = GetParam();
    node->runAction(Sequence::create(DelayTime::create(c.delay), note("call")));
    // Three frames more than needed, so that a callback that came late or ran twice would show in
    // the log.
    frames(c.expectedFrame + 3, c.dt);
    EXPECT_EQ(log, std::vector<std::string>{"call@" + std::to_string(c.expectedFrame)});
}

// At 0.03 s a frame, 0.1 s is not reached after three frames (0.09) but after four (0.12). A frame
// longer than the delay, or a delay of zero, gives frame 1.
INSTANTIATE_TEST_SUITE_P(Frames, DelayThenCall,
                         ::testing::Values(DelayCase{kFrame, 0.1f, 6},  // six 1/60 s frames sum a hair off 0.1
                                           DelayCase{kFrame, 0.05f, 3}, DelayCase{kFrame, 1.0f, 60},
                                           DelayCase{kFrame, 0.15f, 9}, DelayCase{0.03f, 0.1f, 4},
                                           DelayCase{0.1f, 0.1f, 1}, DelayCase{0.25f, 0.1f, 1},
                                           DelayCase{kFrame, 0.0f, 1}));

TEST_F(ActionTest, TimeLeftOverWhenAStepEndsGoesIntoTheNextStep) {
    // 0.1 + 0.1 at 0.03 s a frame: the second delay ends at 0.21 s (frame 7);
    // dropping the 0.02 s left after the first one would give frame 8.
    node->runAction(Sequence::create(DelayTime::create(0.1f), DelayTime::create(0.1f), note("end")));
    frames(10, 0.03f);
    EXPECT_EQ(log, std::vector<std::string>{"end@7"});
}

TEST_F(ActionTest, AMoveAfterADelayStartsWithTheLeftoverTime) {
    node->runAction(Sequence::create(DelayTime::create(0.05f), MoveBy::create(0.1f, Vec2(100, 0))));
    // The delay uses 0.05 s of the 0.06 s, and the 0.01 s left is a tenth of the move: 100 × 0.1 =
    // 10. Three more frames make 0.15 s, just when the move ends.
    frames(2, 0.03f);  // 0.06 s: 0.01 s into the move
    EXPECT_NEAR(node->getPositionX(), 10.0f, 1e-3f);
    frames(3, 0.03f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
}

TEST_F(ActionTest, CallbacksWhoseTimeFallsInOneFrameRunThereInOrder) {
    node->runAction(Sequence::create(note("a"), DelayTime::create(0.0f), note("b"), DelayTime::create(0.02f), note("c"),
                                     DelayTime::create(0.02f), note("d"), DelayTime::create(0.5f), note("e")));
    // The delays before "d" add up to 0.04 s, less than this frame of 0.05 s. All four callbacks
    // run in it, in the order of the sequence.
    frames(1, 0.05f);
    EXPECT_EQ(log, (std::vector<std::string>{"a@1", "b@1", "c@1", "d@1"}));
    frames(10, 0.05f);  // 0.54 s is reached in frame 11 (0.55 s)
    EXPECT_EQ(log.back(), "e@11");
}

TEST_F(ActionTest, ASequenceInsideASpawnRunsItsCallbacksAndTheSpawnEndsWithItsLongestPart) {
    node->runAction(Sequence::create(
        Spawn::create(Sequence::create(DelayTime::create(0.1f), note("inner")), MoveBy::create(0.2f, Vec2(0, 100)),
                      note("instant")),
        note("after")));
    frames(14, kFrame);
    // In sixtieths of a second the inner delay ends at frame 6 and the move at frame 12. "after"
    // waits for the longer of the two, and "instant" does not wait at all.
    EXPECT_EQ(log, (std::vector<std::string>{"instant@1", "inner@6", "after@12"}));
    EXPECT_EQ(node->getPosition(), Vec2(0, 100));
}

TEST_F(ActionTest, RepeatCarriesLeftoverTimeIntoTheNextRound) {
    node->runAction(Repeat::create(Sequence::create(DelayTime::create(0.1f), note("tick")), 3));
    frames(12, 0.03f);
    // The rounds end at 0.1, 0.2 and 0.3 s, which 0.03 s frames reach at 0.12, 0.21 and 0.30. If
    // each round started from zero, the frames would be 4, 8 and 12.
    EXPECT_EQ(log, (std::vector<std::string>{"tick@4", "tick@7", "tick@10"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatForeverRunsEveryRoundThatALongFrameCovers) {
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.1f), note("tick"))));
    frames(1, 0.25f);  // 0.1 and 0.2
    EXPECT_EQ(log.size(), 2u);
    frames(1, 0.25f);  // 0.3, 0.4 and 0.5
    EXPECT_EQ(log.size(), 5u);
    // Still running after five rounds: unlike Repeat, it has no last round that would take it off
    // the node.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

struct EndCase {
    std::string name;
    Vec2 start;
    // A function and not a finished action, because the parameter list is built before SetUp has
    // run. The action is created inside the test.
    std::function<FiniteTimeAction*()> make;
    Vec2 end;
};

class EndPoint : public ActionTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndPoint, LandsExactlyOnTheEnd) {
    const EndCase& c = GetParam();
    node->setPosition(c.start);
    node->runAction(c.make());
    // 40 frames are about 0.67 s, longer than the longest action here (0.5 s). The checks below
    // allow no rounding error, so the last update has to set the end point exactly.
    frames(40, kFrame);
    EXPECT_EQ(node->getPosition().x, c.end.x);
    EXPECT_EQ(node->getPosition().y, c.end.y);
}

// The moves by an offset use numbers that a float holds exactly, such as 10 + 50.5 = 60.5, so that
// start plus offset can be compared without a margin. The moves to a point may use any numbers.
INSTANTIATE_TEST_SUITE_P(
    Moves, EndPoint,
    ::testing::Values(
        EndCase{"MoveTo", Vec2(0.1f, 0.7f), [] { return MoveTo::create(0.3f, Vec2(300.3f, -20.9f)); },
                Vec2(300.3f, -20.9f)},
        EndCase{"MoveBy", Vec2(10, 10), [] { return MoveBy::create(0.3f, Vec2(0.5f, -4.25f)); },
                Vec2(10.5f, 5.75f)},
        EndCase{"BezierTo", Vec2(7.3f, 1.1f),
                [] { return BezierTo::create(0.4f, BezierConfig{Vec2(333.3f, 77.7f), Vec2(50, 400), Vec2(200, 600)}); },
                Vec2(333.3f, 77.7f)},
        EndCase{"BezierBy", Vec2(10, 10),
                [] { return BezierBy::create(0.4f, BezierConfig{Vec2(50.5f, -30.25f), Vec2(0, 90), Vec2(40, 90)}); },
                Vec2(60.5f, -20.25f)},
        EndCase{"JumpBy", Vec2(5, 5), [] { return JumpBy::create(0.4f, Vec2(100, 0), 50, 3); }, Vec2(105, 5)},
        EndCase{"JumpTo", Vec2(3.3f, 9.1f), [] { return JumpTo::create(0.5f, Vec2(-12.7f, 44.4f), 80, 2); },
                Vec2(-12.7f, 44.4f)},
        EndCase{"EasedMoveTo", Vec2(1.9f, 2.2f),
                [] { return EaseSineInOut::create(MoveTo::create(0.5f, Vec2(123.4f, -56.7f))); },
                Vec2(123.4f, -56.7f)}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// Each action adds its own change to the node instead of setting the position outright; otherwise
// the last one to run would wipe out the others. x gets 100 + 0 + 0 and y gets 0 + 50 + 0, as the
// jump ends where it began.
TEST_F(ActionTest, TwoMovesOnOneNodeAddUp) {
    node->runAction(MoveBy::create(0.1f, Vec2(100, 0)));
    node->runAction(MoveTo::create(0.2f, Vec2(0, 50)));  // "to" from (0, 0): (0, +50) on top of the other
    node->runAction(JumpBy::create(0.15f, Vec2(0, 0), 30, 1));
    frames(15, kFrame);
    EXPECT_NEAR(node->getPositionX(), 100.0f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 50.0f, 1e-3f);
}

TEST_F(ActionTest, AJumpPeaksHalfWay) {
    node->runAction(JumpBy::create(1.0f, Vec2(0, 0), 100, 1));
    // One frame of half the duration lands on the top of the single jump, where the full height of
    // 100 is reached.
    frames(1, 0.5f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 100.0f);
}

TEST_F(ActionTest, SineEaseFollowsTheCurveAndEndsOnTheInnerEndValue) {
    node->setScale(1.0f);
    node->runAction(EaseSineInOut::create(ScaleTo::create(1.0f, 3.0f)));
    frames(1, 0.25f);
    float eased = -0.5f * (std::cos(3.14159265f * 0.25f) - 1.0f);  // about 0.146
    // Scale runs from 1 to 3, so a quarter of the time gives about 1 + 2 × 0.146 = 1.29 instead of
    // the 1.5 of a straight line. At half time the curve and the line meet at 2.
    EXPECT_NEAR(node->getScale(), 1.0f + 2.0f * eased, 1e-4f);
    frames(1, 0.25f);
    EXPECT_NEAR(node->getScale(), 2.0f, 1e-4f);
    frames(2, 0.25f);
    EXPECT_EQ(node->getScale(), 3.0f);
}

TEST_F(ActionTest, AnEasedSequenceStillRunsItsCallback) {
    node->runAction(EaseSineInOut::create(Sequence::create(MoveBy::create(0.2f, Vec2(0, 20)), note("done"))));
    frames(14, kFrame);
    // The move ends at 0.2 s, frame 12. The callback at the very end of the sequence still has to
    // run when the ease passes on its last value.
    EXPECT_EQ(log, std::vector<std::string>{"done@12"});
    EXPECT_NEAR(node->getPositionY(), 20.0f, 1e-4f);
}

TEST_F(ActionTest, ScaleByMultipliesTheScaleAtStart) {
    node->setScale(2.0f, 0.5f);
    // The result-screen star: up by 5, then down by 0.2, back where it began.
    node->runAction(Sequence::create(ScaleBy::create(0.1f, 3.0f), ScaleBy::create(0.1f, 5.0f, 2.0f),
                                     ScaleBy::create(0.1f, 0.2f, 1.0f)));
    // Six frames end the first step: 2 × 3 = 6 and 0.5 × 3 = 1.5. The next two steps multiply x by
    // 5 and 0.2, back to 6, and y by 2 and 1, up to 3.
    frames(6, kFrame);
    EXPECT_FLOAT_EQ(node->getScaleX(), 6.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 1.5f);
    frames(13, kFrame);
    EXPECT_FLOAT_EQ(node->getScaleX(), 6.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 3.0f);
}

TEST_F(ActionTest, FadeInRisesFromTheCurrentOpacityTo255) {
    node->setOpacity(55);
    node->runAction(FadeIn::create(0.4f));
    frames(1, 0.2f);
    // Half way from 55 to 255 is 155. A fade that began at 0 would show about 127 here.
    EXPECT_EQ(node->getOpacity(), 155);
    frames(2, 0.2f);
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(ActionTest, ShowHideAndRemoveSelf) {
    Node* child = addNode(Vec2(), Size(), 0, node);
    child->runAction(Sequence::create(Hide::create(), note("hidden"), DelayTime::create(0.1f), Show::create(),
                                      DelayTime::create(0.1f), RemoveSelf::create()));
    frames(1, kFrame);
    EXPECT_FALSE(child->isVisible());
    frames(6, kFrame);
    EXPECT_TRUE(child->isVisible());
    // The child removes itself at 0.2 s, in frame 12 of the 13 run so far. From then on its
    // pointer may be dead, so the test asks the parent for its count.
    frames(6, kFrame);
    EXPECT_EQ(node->getChildrenCount(), 0u);
}

// A custom interval action built the way the game's shake is: it overrides
// startWithTarget, update and stop and relies on the base for the timing.
class Nudge : public ActionInterval {
public:
    // `seen` and `stops` belong to the caller and must outlive the action. The action itself is
    // autoreleased and lives on through whoever retains it.
    static Nudge* create(float duration, std::vector<float>* seen, int* stops) {
        auto* nudge = new Nudge();
        nudge->initWithDuration(duration);
        nudge->seen_ = seen;
        nudge->stops_ = stops;
        nudge->autorelease();
        return nudge;
    }
    void startWithTarget(Node* target) override {
        // The base sets target_, which update and stop use. The position is kept so that update
        // can work from a fixed origin and small errors do not add up.
        ActionInterval::startWithTarget(target);
        origin_ = target->getPosition();
    }
    void update(float t) override {
        seen_->push_back(t);
        target_->setPosition(origin_ + Vec2(7.0f * t, 0));
    }
    void stop() override {
        ++*stops_;
        // The position is put back through target_ before the base's stop is called, so the node
        // never keeps the last nudge.
        target_->setPosition(origin_);
        ActionInterval::stop();
    }

private:
    Vec2 origin_;
    std::vector<float>* seen_ = nullptr;
    int* stops_ = nullptr;
};

TEST_F(ActionTest, ACustomIntervalActionGetsRisingFractionsEndingAtOneAndOneStop) {
    std::vector<float> seen;
    int stops = 0;
    node->setPosition(40, 40);
    node->runAction(Sequence::create(Nudge::create(0.2f, &seen, &stops), note("after")));
    frames(14, kFrame);
    // 0.2 s at 60 frames a second is 12 updates, from 1/12 up to exactly 1. Starting the action
    // does not add an update at 0.
    ASSERT_EQ(seen.size(), 12u);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]);
    EXPECT_EQ(seen.back(), 1.0f);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(node->getPosition(), Vec2(40, 40));
    EXPECT_EQ(log, std::vector<std::string>{"after@12"});
}

TEST_F(ActionTest, AnimateShowsFrameByTimeAndRestoresTheOriginal) {
    Texture2D* texture = Texture2D::create(BackendTexture{64, 16, nullptr}, "strip");
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setTextureRect(Rect(0, 0, 64, 16));
    scene->addChild(sprite);
    RefList<SpriteFrame> frameList;
    // Four frames of 16 points side by side in a strip of 64, so the x of the texture rect tells
    // which frame is showing: 0, 16, 32 or 48.
    for (int i = 0; i < 4; ++i) frameList.pushBack(SpriteFrame::createWithTexture(texture, Rect(16.0f * i, 0, 16, 16)));
    Animation* animation = Animation::createWithSpriteFrames(frameList, 0.1f);
    animation->setRestoreOriginalFrame(true);
    sprite->runAction(Animate::create(animation));

    std::vector<float> shownX;
    for (int i = 0; i < 8; ++i) {
        frames(1, 0.05f);
        shownX.push_back(sprite->getTextureRect().origin.x);
    }
    // Frame i = floor(t × 4); the last step ends the action and restores.
    EXPECT_EQ(shownX, (std::vector<float>{0, 16, 16, 32, 32, 48, 48, 0}));
    EXPECT_EQ(sprite->getContentSize(), Size(64, 16));
}

TEST_F(ActionTest, StoppingARunningSequenceStopsItsCurrentStep) {
    std::vector<float> seen;
    int stops = 0;
    Action* running = node->runAction(Sequence::create(note("a"), Nudge::create(1.0f, &seen, &stops), note("b")));
    frames(3, kFrame);
    node->stopAction(running);
    // 70 frames last longer than the step of 1 s that was running. Had the sequence gone on, "b"
    // would be in the log.
    frames(70, kFrame);
    EXPECT_EQ(log, std::vector<std::string>{"a@1"});
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, StopActionByTagLeavesTheOthers) {
    Action* move = MoveBy::create(0.1f, Vec2(10, 0));
    move->setTag(7);
    node->runAction(move);
    node->runAction(MoveBy::create(0.1f, Vec2(0, 10)));
    // Stopped before a frame has run, so the tagged move leaves no trace: x stays at 0 while the
    // other move reaches 10 in y.
    node->stopActionByTag(7);
    frames(8, kFrame);
    EXPECT_EQ(node->getPosition(), Vec2(0, 10));
}

TEST_F(ActionTest, ClonesRunIndependently) {
    Sequence* original = Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), note("x"));
    Node* other = addNode(Vec2(), Size());
    node->runAction(original);
    // The clone is taken after the original was given to its node, and must still start from the
    // beginning and keep its own time. Both callbacks run in frame 6, so the log has the same
    // entry twice.
    other->runAction(original->clone());
    frames(7, kFrame);
    EXPECT_EQ(node->getPosition(), Vec2(10, 0));
    EXPECT_EQ(other->getPosition(), Vec2(10, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"x@6", "x@6"}));
}

}  // namespace
