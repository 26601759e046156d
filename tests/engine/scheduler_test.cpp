// Keyed timers and per-frame updates: when they fire, and what callbacks may
// do to the schedule while it runs.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core_fixture.h"

namespace {

using namespace fz;
using core_test::kFrame;

// Counts the frames and lets callbacks write that number into a log, so a test can compare exactly
// what ran, when and in which order.
class SchedulerTest : public core_test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        node = addNode(Vec2(), Size());
    }
    void frames(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i) {
            // Raised before the step, so whatever runs in the first step is logged as frame 1.
            ++frame;
            step(1, dt);
        }
    }
    // The callback copies the name but reads the frame number through the fixture when it fires,
    // not when it is made.
    Node::ScheduleCallback note(const std::string& name) {
        return [this, name](float) { log.push_back(name + "@" + std::to_string(frame)); };
    }

    Node* node = nullptr;
    int frame = 0;
    std::vector<std::string> log;
};

// Six frames of a sixtieth of a second make 0.1 seconds. The key is free again after the call.
TEST_F(SchedulerTest, OnceAfterADelayFiresOnceInTheFrameThatReachesIt) {
    node->scheduleOnce(note("once"), 0.1f, "once");
    EXPECT_TRUE(node->isScheduled("once"));
    frames(20);
    EXPECT_EQ(log, std::vector<std::string>{"once@6"});
    EXPECT_FALSE(node->isScheduled("once"));
}

// The first call comes at 0.12, and the spare 0.02 counts towards the next, due at 0.2 and reached
// at 0.21. Starting again from zero would put the second call in frame 8 instead of 7.
TEST_F(SchedulerTest, AnIntervalKeepsTheTimeBeyondEachCall) {
    node->schedule(note("t"), 0.1f, "t");
    frames(10, 0.03f);  // due at 0.1, 0.2, 0.3: frames 4, 7, 10
    EXPECT_EQ(log, (std::vector<std::string>{"t@4", "t@7", "t@10"}));
}

TEST_F(SchedulerTest, RepeatCountsTheCallsAfterTheFirst) {
    // The arguments are interval, repeats and delay: the delay of 0.05 ends in frame 3, and with
    // two repeats there are three calls in all.
    node->schedule(note("r"), 0.0f, 2, 0.05f, "r");
    frames(10);
    EXPECT_EQ(log, (std::vector<std::string>{"r@3", "r@4", "r@5"}));
    EXPECT_FALSE(node->isScheduled("r"));
}

// Timers run in the order they were scheduled. Dropping two of them during the pass must not make
// it skip the third.
TEST_F(SchedulerTest, UnschedulingInsideACallbackIsSafeForItselfAndOthers) {
    node->schedule(
        [this](float) {
            log.push_back("first@" + std::to_string(frame));
            node->unschedule("first");
            node->unschedule("second");  // scheduled later: must not run this frame
        },
        "first");
    node->schedule(note("second"), "second");
    node->schedule(note("third"), "third");
    frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"first@1", "third@1", "third@2", "third@3"}));
}

// A timer added during the pass is not part of that pass, so the inner one first fires a frame
// later.
TEST_F(SchedulerTest, ATimerScheduledInACallbackStartsNextFrame) {
    node->scheduleOnce(
        [this](float) {
            log.push_back("outer@" + std::to_string(frame));
            node->schedule(note("inner"), "inner");
        },
        0.0f, "outer");
    frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"outer@1", "inner@2", "inner@3"}));
}

// Actions and per-frame updates run before the timers of the same frame; a
// timer they start must still wait for the next frame and be credited only
// the time that passes from then on.
TEST_F(SchedulerTest, ATimerStartedByAnActionOrAnUpdateIsCreditedNoTimeBeforeItExisted) {
    struct Ticker : Node {
        std::function<void()> onFirstUpdate;
        void update(float) override {
            // The member is emptied before the function is called, so the timers are started a
            // single time however many updates follow.
            if (onFirstUpdate) std::exchange(onFirstUpdate, nullptr)();
        }
    };
    const struct {
        const char* from;
        bool fromAction;
    } origins[] = {{"action callback", true}, {"update callback", false}};
    for (const auto& origin : origins) {
        // Both origins share one fixture, so the log and the frame number have to start afresh for
        // each.
        log.clear();
        frame = 0;
        auto startTimers = [this] {
            node->schedule(note("every"), "every");
            node->scheduleOnce(note("once"), 0.1f, "once");
        };
        auto* ticker = new Ticker();
        ticker->autorelease();
        scene->addChild(ticker);
        if (origin.fromAction) {
            node->runAction(CallFunc::create(startTimers));
        } else {
            ticker->onFirstUpdate = startTimers;
            ticker->scheduleUpdate();
        }
        // The timers start in frame 1, so time counts from frame 2. The delay of 0.1 seconds takes
        // six frames and ends in frame 7; crediting the first frame would give 6.
        frames(7);
        EXPECT_EQ(log, (std::vector<std::string>{"every@2", "every@3", "every@4", "every@5", "every@6", "every@7",
                                                 "once@7"}))
            << origin.from;
        // Left in place, this key would still exist in the second pass, and scheduling it again
        // would not start a new timer.
        node->unschedule("every");
        ticker->removeFromParent();
    }
}

// The first callback stays, and the new interval of 0.05 seconds makes it fire in every third
// frame. To replace a callback, unschedule its key first.
TEST_F(SchedulerTest, SchedulingAnExistingKeyOnlyChangesTheInterval) {
    node->schedule(note("old"), 1.0f, "k");
    node->schedule(note("new"), 0.05f, "k");
    frames(6);
    EXPECT_EQ(log, (std::vector<std::string>{"old@3", "old@6"}));
    EXPECT_EQ(director()->getScheduler()->timerCount(), 1u);
}

TEST_F(SchedulerTest, ActionsRunBeforeUpdatesAndUpdatesBeforeTimers) {
    // Scheduled before the other two are set up, yet it runs last: the order comes from the kind
    // of work, not from the order of the calls.
    node->schedule(note("timer"), "timer");
    struct Ticker : Node {
        std::vector<std::string>* log = nullptr;
        void update(float) override { log->push_back("update"); }
    };
    auto* ticker = new Ticker();
    ticker->log = &log;
    ticker->autorelease();
    scene->addChild(ticker);
    ticker->scheduleUpdate();
    node->runAction(CallFunc::create([this] { log.push_back("action"); }));
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"action", "update", "timer@1"}));
    ticker->unscheduleUpdate();
    frames(1);
    EXPECT_EQ(log.back(), "timer@2");
}

// Schedules made off stage are kept but paused. On entering they run in that very frame, and
// leaving without clean-up pauses them again.
TEST_F(SchedulerTest, SchedulesOfANodeOutsideTheSceneWaitUntilItEnters) {
    Node* waiting = Node::create();
    waiting->retain();
    waiting->schedule(note("w"), "w");
    waiting->runAction(CallFunc::create([this] { log.push_back("a@" + std::to_string(frame)); }));
    frames(2);
    EXPECT_TRUE(log.empty());
    scene->addChild(waiting);
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a@3", "w@3"}));
    waiting->removeFromParentAndCleanup(false);  // leaves, keeps its schedules paused
    frames(2);
    EXPECT_EQ(log.size(), 2u);
    scene->addChild(waiting);
    // Frames 4 and 5 passed off stage, so the next call is in frame 6. The action had finished in
    // frame 3 and does not come back.
    frames(1);
    EXPECT_EQ(log.back(), "w@6");
    waiting->release();
}

// Timers end in two ways: by the clean-up when a node is removed, and by its destruction when it
// was never in a scene.
TEST_F(SchedulerTest, CleanupAndDestructionDropEveryTimerOfTheNode) {
    std::size_t before = director()->getScheduler()->timerCount();
    Node* child = addNode(Vec2(), Size(), 0, node);
    child->schedule(note("c"), "c");
    child->scheduleOnce(note("d"), 5.0f, "d");
    EXPECT_EQ(director()->getScheduler()->timerCount(), before + 2);
    node->removeAllChildren();
    EXPECT_EQ(director()->getScheduler()->timerCount(), before);

    Node* loose = Node::create();
    loose->schedule(note("loose"), "loose");
    EXPECT_EQ(director()->getScheduler()->timerCount(), before + 1);
    // A timer does not hold its node, or the loose one would survive this drain together with its
    // timer.
    frames(1);  // the pool drops the only reference
    EXPECT_EQ(director()->getScheduler()->timerCount(), before);
}

}  // namespace
