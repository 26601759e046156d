// Ownership: the autorelease pool, owning lists, and nodes that remove
// themselves (or their parents) from inside their own callbacks.
#include <string>
#include <vector>

#include "core_fixture.h"

namespace {

using namespace fz;
using core_test::kFrame;

using RefTest = core_test::CoreTest;

// A created object has one reference, which belongs to the pool. The step drains the pool: the
// loose node dies, and the kept one falls from two references to one.
TEST_F(RefTest, APooledObjectLivesUntilTheEndOfTheFrame) {
    long before = Ref::liveObjectCount();
    Node* loose = Node::create();
    Node* kept = Node::create();
    kept->retain();
    EXPECT_EQ(loose->getReferenceCount(), 1u);
    EXPECT_TRUE(AutoreleasePool::current().contains(loose));
    EXPECT_EQ(Ref::liveObjectCount(), before + 2);
    step(1);
    EXPECT_EQ(Ref::liveObjectCount(), before + 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

// Destructors may autorelease; those objects wait for the next round.
class Chain : public Ref {
public:
    // The number counts the objects still to come: each destructor puts a successor with one link
    // fewer into the pool, until it reaches 0.
    explicit Chain(int links) : links_(links) {}
    ~Chain() override {
        if (links_ > 0) (new Chain(links_ - 1))->autorelease();
    }

private:
    int links_;
};

// With two links there are three objects in turn. The first drain destroys one and leaves its
// successor waiting, so two more drains are needed to get back to the starting count.
TEST_F(RefTest, ObjectsAutoreleasedWhileThePoolDrainsWaitForTheNextRound) {
    long before = Ref::liveObjectCount();
    (new Chain(2))->autorelease();
    AutoreleasePool::current().clear();
    EXPECT_EQ(Ref::liveObjectCount(), before + 1);
    EXPECT_EQ(AutoreleasePool::current().size(), 1u);
    AutoreleasePool::current().clear();
    AutoreleasePool::current().clear();
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

// The list may hold the same object twice, and each entry counts. One reference of the pool, two
// of the list and two of the copy make five; erasing takes out a single entry, and leaving the
// block releases the remaining three.
TEST_F(RefTest, ARefListHoldsOneReferencePerElement) {
    Node* node = Node::create();
    {
        RefList<Node> list;
        list.pushBack(node);
        list.pushBack(node);
        RefList<Node> copy = list;
        EXPECT_EQ(node->getReferenceCount(), 5u);
        EXPECT_TRUE(copy.eraseObject(node));
        EXPECT_EQ(node->getReferenceCount(), 4u);
    }
    EXPECT_EQ(node->getReferenceCount(), 1u);
}

// The removal happens in the middle of a sequence. The steps behind it still run in the same
// frame, on a node that has left the scene, so node and sequence must both outlive the step.
TEST_F(RefTest, ANodeRemovingItselfInACallFuncFinishesItsStepSafely) {
    long before = Ref::liveObjectCount();
    Node* node = addNode(Vec2(), Size());
    std::vector<std::string> log;
    node->runAction(Sequence::create(CallFunc::create([node, &log] {
                                         log.push_back("remove");
                                         node->removeFromParent();
                                     }),
                                     MoveBy::create(0.0f, Vec2(5, 5)),
                                     CallFunc::create([&log] { log.push_back("after"); })));
    step(1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(log, (std::vector<std::string>{"remove", "after"}));
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

TEST_F(RefTest, AChildRemovingItsParentFromItsOwnActionIsSafe) {
    long before = Ref::liveObjectCount();
    Node* parent = addNode(Vec2(), Size());
    Node* child = addNode(Vec2(), Size(), 0, parent);
    Node* sibling = addNode(Vec2(), Size(), 0, parent);
    sibling->runAction(MoveBy::create(1.0f, Vec2(10, 0)));  // stepped after the removal in the same frame
    // 0.05 seconds is three frames, by which time the pool has drained and no longer keeps the
    // parent alive. The removal then takes the acting child and its sibling out along with the
    // parent.
    child->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([parent] { parent->removeFromParent(); })));
    step(5);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

// Two timers run in the same pass, and the first one's node goes away during its own call. The
// second must neither be skipped nor run twice.
TEST_F(RefTest, ANodeRemovingItselfInItsTimerIsSafe) {
    long before = Ref::liveObjectCount();
    Node* node = addNode(Vec2(), Size());
    int calls = 0;
    node->schedule(
        [node, &calls](float) {
            ++calls;
            node->removeFromParent();  // destroys the node while its timer runs
        },
        "tick");
    Node* other = addNode(Vec2(), Size());
    other->schedule([&calls](float) { calls += 10; }, "other");
    step(3);
    // The removed node's timer ran once, the other one in each of the three frames for ten apiece.
    EXPECT_EQ(calls, 1 + 30);
    other->removeFromParent();
    step(1);
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

// Leaves in the second update, not the first, so the pool's reference is already gone when the
// node removes itself.
TEST_F(RefTest, ParticleLikeSelfRemovalFromUpdateIsSafe) {
    struct Fleeting : Node {
        int frames = 0;
        void update(float) override {
            if (++frames == 2) removeFromParent();
        }
    };
    long before = Ref::liveObjectCount();
    auto* fleeting = new Fleeting();
    fleeting->autorelease();
    scene->addChild(fleeting);
    fleeting->scheduleUpdate();
    step(4);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

TEST_F(RefTest, RemovingAllChildrenInsideAChildsOnExitIsSafe) {
    struct Greedy : Node {
        void onExit() override {
            Node::onExit();
            // Empties the parent while the removal of this node is still under way. The parent
            // therefore has to be reachable during onExit; the count of 0 below depends on it.
            if (getParent()) getParent()->removeAllChildren();
        }
    };
    long before = Ref::liveObjectCount();
    Node* holder = addNode(Vec2(), Size());
    auto* greedy = new Greedy();
    greedy->autorelease();
    holder->addChild(greedy);
    addNode(Vec2(), Size(), 0, holder);
    greedy->removeFromParent();
    step(1);
    // The greedy node was already detached, so only the sibling goes, once.
    EXPECT_EQ(holder->getChildrenCount(), 0u);
    holder->removeFromParent();
    step(1);
    // The count is back where it began, which would fail if a child had been leaked.
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

}  // namespace
