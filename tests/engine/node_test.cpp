// The scene graph: child order, transforms and space conversion, bounding
// boxes, entering and leaving the stage, clean-up, and what gets drawn.
#include <string>
#include <vector>

#include "core_fixture.h"
#include "fz/renderer.h"

namespace {

using namespace fz;
using core_test::kFrame;

using NodeTest = core_test::CoreTest;

// Worked through: the z values 0, -1, 2, 0, -1 put children 1 and 4 first, then 0 and 3, then 2.
// Children with equal z stay in the order they were added.
TEST_F(NodeTest, ChildrenAreOrderedByZThenByArrival) {
    Node* parent = addNode(Vec2(), Size());
    std::vector<Node*> made;
    for (int z : {0, -1, 2, 0, -1}) made.push_back(addNode(Vec2(), Size(), z, parent));
    std::vector<Node*> expected = {made[1], made[4], made[0], made[3], made[2]};
    EXPECT_EQ(parent->getChildren(), expected);
    // Raising an attached child re-sorts the list at once: z 3 takes it past child 2, which has z
    // 2.
    made[0]->setLocalZOrder(3);
    expected = {made[1], made[4], made[3], made[2], made[0]};
    EXPECT_EQ(parent->getChildren(), expected);
}

TEST_F(NodeTest, ChildrenByNameAndTag) {
    Node* parent = addNode(Vec2(), Size());
    Node* named = Node::create();
    Node* tagged = Node::create();
    parent->addChild(named, 0, "star_1");
    parent->addChild(tagged, 0, 42);
    EXPECT_EQ(parent->getChildByName("star_1"), named);
    EXPECT_EQ(parent->getChildByTag(42), tagged);
    EXPECT_EQ(parent->getChildByName("star_2"), nullptr);
    EXPECT_EQ(named->getScene(), scene);
    // A node that was never added has no scene, and asking for it gives null.
    EXPECT_EQ(Node::create()->getScene(), nullptr);
}

// One point given twice: as the node sees it and as the world sees it. The test converts it in
// both directions, so a row with a wrong pair fails.
struct SpaceCase {
    // Also used as the name of the generated test, so it must be unique and hold just letters,
    // digits and underscores.
    const char* name;
    Vec2 position, anchor;
    Size size;
    float scaleX, scaleY, rotation;
    Vec2 local, world;
};

class SpaceConversion : public NodeTest, public ::testing::WithParamInterface<SpaceCase> {};

// The results are compared within 1e-4 because sine and cosine leave small rounding errors in the
// rotated cases.
TEST_P(SpaceConversion, MapsBothWays) {
    const SpaceCase& c = GetParam();
    Node* node = addNode(c.position, c.size);
    node->setAnchorPoint(c.anchor);
    node->setScale(c.scaleX, c.scaleY);
    node->setRotation(c.rotation);
    Vec2 world = node->convertToWorldSpace(c.local);
    EXPECT_NEAR(world.x, c.world.x, 1e-4f);
    EXPECT_NEAR(world.y, c.world.y, 1e-4f);
    // Starts from the expected world point, not the computed one, so an error in the first
    // conversion cannot cancel out in the second.
    Vec2 back = node->convertToNodeSpace(c.world);
    EXPECT_NEAR(back.x, c.local.x, 1e-4f);
    EXPECT_NEAR(back.y, c.local.y, 1e-4f);
}

// Anchor first: half of 40 by 20 is (20, 10), so with the node at (100, 200) the local origin lies
// at (80, 190). Positive angles turn clockwise with y pointing up, so (10, 0) turned by 90 becomes
// (0, -10). In scaleThenRotate, (10, 5) less the anchor (5, 5) is (5, 0), scaled (10, 0), turned
// (0, -10); turning before scaling would give (0, -15).
INSTANTIATE_TEST_SUITE_P(
    Cases, SpaceConversion,
    ::testing::Values(
        SpaceCase{"anchorCentre", Vec2(100, 200), Vec2(0.5f, 0.5f), Size(40, 20), 1, 1, 0, Vec2(0, 0), Vec2(80, 190)},
        SpaceCase{"anchorPointItself", Vec2(100, 200), Vec2(0.5f, 0.5f), Size(40, 20), 1, 1, 0, Vec2(20, 10),
                  Vec2(100, 200)},
        SpaceCase{"scaled", Vec2(100, 200), Vec2(0.5f, 0.5f), Size(40, 20), 2, 2, 0, Vec2(0, 0), Vec2(60, 180)},
        SpaceCase{"clockwiseQuarter", Vec2(100, 200), Vec2(0, 0), Size(40, 20), 1, 1, 90, Vec2(10, 0),
                  Vec2(100, 190)},
        SpaceCase{"clockwiseQuarterUp", Vec2(100, 200), Vec2(0, 0), Size(40, 20), 1, 1, 90, Vec2(0, 10),
                  Vec2(110, 200)},
        SpaceCase{"scaleThenRotate", Vec2(0, 0), Vec2(0.5f, 0.5f), Size(10, 10), 2, 3, 90, Vec2(10, 5),
                  Vec2(0, -10)},
        SpaceCase{"halfTurnBottomAnchor", Vec2(50, 50), Vec2(0.5f, 0), Size(20, 40), 1, 1, 180, Vec2(10, 40),
                  Vec2(50, 10)}),
    [](const ::testing::TestParamInfo<SpaceCase>& info) { return std::string(info.param.name); });

// Traced: (1, 1) plus the child's (10, 0) is (11, 1), doubled by the parent is (22, 2), and moved
// by (50, 50) is (72, 52). The child's offset is scaled too, because it is measured in the
// parent's space.
TEST_F(NodeTest, ConversionGoesThroughEveryAncestor) {
    Node* parent = addNode(Vec2(50, 50), Size(100, 100));
    parent->setScale(2.0f);
    Node* child = addNode(Vec2(10, 0), Size(5, 5), 0, parent);
    Vec2 world = child->convertToWorldSpace(Vec2(1, 1));
    EXPECT_EQ(world, Vec2(72, 52));
    EXPECT_EQ(child->convertToNodeSpace(Vec2(72, 52)), Vec2(1, 1));
}

// The box is the upright rectangle around the transformed corners. It is given in the parent's
// space, so it includes the node's own position, scale and rotation.
TEST_F(NodeTest, TheBoundingBoxIsTheHullInTheParentsSpace) {
    Node* node = addNode(Vec2(100, 100), Size(40, 20));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    EXPECT_EQ(node->getBoundingBox(), Rect(80, 90, 40, 20));
    // A quarter turn about the centre (100, 100) swaps the sides: 40 by 20 becomes 20 by 40, which
    // starts at (90, 80).
    node->setRotation(90);
    Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 90, 1e-4f);
    EXPECT_NEAR(box.origin.y, 80, 1e-4f);
    EXPECT_NEAR(box.size.width, 20, 1e-4f);
    EXPECT_NEAR(box.size.height, 40, 1e-4f);
    node->setRotation(0);
    // The scale acts about the anchor, so the centre stays at (100, 100) while the sides become 20
    // and 40.
    node->setScale(0.5f, 2.0f);
    EXPECT_EQ(node->getBoundingBox(), Rect(90, 80, 20, 40));
}

// Layouts rely on these defaults: plain nodes and layers hang from their lower left corner,
// sprites and labels from their centre.
TEST_F(NodeTest, DefaultAnchorsAndSizes) {
    EXPECT_EQ(Node::create()->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(Node::create()->getContentSize(), Size(0, 0));
    EXPECT_EQ(Sprite::create()->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(Layer::create()->getAnchorPoint(), Vec2(0, 0));
    // A layer made without a size takes 720 by 1280, the same as the scene.
    EXPECT_EQ(Layer::create()->getContentSize(), Size(720, 1280));
    EXPECT_EQ(scene->getContentSize(), Size(720, 1280));
    EXPECT_EQ(Label::createWithTTF("x", "fonts/none.ttf", 20)->getAnchorPoint(), Vec2(0.5f, 0.5f));
    LayerColor* grey = LayerColor::create(Color4B::GRAY, 720, 274.5f);
    EXPECT_EQ(grey->getContentSize(), Size(720, 274.5f));
    EXPECT_EQ(grey->getColor(), Color3B(166, 166, 166));
    // The fourth part of the colour becomes the opacity of the node, and without a size the layer
    // is as large as the scene.
    LayerColor* shade = LayerColor::create(Color4B(100, 100, 100, 100));
    EXPECT_EQ(shade->getOpacity(), 100);
    EXPECT_EQ(shade->getContentSize(), Size(720, 1280));
}

// Follows one action through waiting, running, a pause off the stage and the rest of its way.
TEST_F(NodeTest, ActionsOfANodeOffStageWaitAndPauseWhenItLeaves) {
    Node* node = Node::create();
    // No parent holds the node yet, so without this reference it would die when the pool drains at
    // the end of the first frame.
    node->retain();
    node->runAction(MoveBy::create(0.5f, Vec2(60, 0)));
    step(10);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    EXPECT_FALSE(node->isRunning());
    scene->addChild(node);
    EXPECT_TRUE(node->isRunning());
    // Fifteen frames are half of the 0.5 seconds, hence half of the 60 units. The ten frames off
    // stage counted for nothing.
    step(15);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3f);
    // Passing false keeps the action, merely paused. With clean-up the action would be gone and
    // the node would stay at 30.
    node->removeFromParentAndCleanup(false);
    step(10);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3f);
    scene->addChild(node);
    step(15);
    // Compared exactly: a finished move must land on its target without a rounding remainder.
    EXPECT_EQ(node->getPositionX(), 60.0f);
    node->release();
}

// Attaches an action, a timer and a touch listener to the child and then removes its parent, so
// the clean-up has to reach down one level.
TEST_F(NodeTest, RemovingWithCleanupStopsTheWholeSubtree) {
    Node* parent = addNode(Vec2(), Size());
    Node* child = addNode(Vec2(), Size(), 0, parent);
    child->runAction(MoveBy::create(1.0f, Vec2(10, 0)));
    child->schedule([](float) {}, "tick");
    auto* listener = EventListenerTouchOneByOne::create();
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, child);
    std::size_t listeners = dispatcher()->listenerCount();
    // Keeps the removed parent, and through it the child, alive so that both can be examined
    // afterwards.
    parent->retain();
    parent->removeFromParent();
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(child->isScheduled("tick"));
    EXPECT_EQ(dispatcher()->listenerCount(), listeners - 1);
    EXPECT_EQ(parent->getParent(), nullptr);
    // The removal cuts the link at the top alone; the subtree below stays in one piece.
    EXPECT_EQ(child->getParent(), parent);
    parent->release();
}

// The log shows the nesting: the children enter inside the base class call of their parent, so the
// inner node is running before the outer call returns.
TEST_F(NodeTest, OnEnterAndOnExitReachEveryDescendant) {
    struct Probe : Node {
        std::vector<std::string>* log = nullptr;
        std::string name;
        void onEnter() override {
            log->push_back("enter " + name);
            // An override must call the base: that is where the node becomes running and its
            // children are entered.
            Node::onEnter();
            log->push_back(std::string(isRunning() ? "running " : "idle ") + name);
        }
        void onExit() override {
            log->push_back("exit " + name);
            Node::onExit();
        }
    };
    std::vector<std::string> log;
    auto make = [&log](const char* name) {
        auto* probe = new Probe();
        probe->log = &log;
        probe->name = name;
        // The new object starts with one reference, which is handed to the pool here; addChild
        // then takes one of its own.
        probe->autorelease();
        return probe;
    };
    Probe* outer = make("outer");
    outer->addChild(make("inner"));
    scene->addChild(outer);
    outer->removeFromParent();
    EXPECT_EQ(log, (std::vector<std::string>{"enter outer", "enter inner", "running inner", "running outer",
                                             "exit outer", "exit inner"}));
}

// Drawing is skipped for a frame in which nothing changed, so a setter must mark the frame for a
// new value and leave it alone for an equal one.
TEST_F(NodeTest, OnlyRealChangesMarkTheFrameDirty) {
    Node* node = addNode(Vec2(5, 5), Size(10, 10));
    // Draws the frame that adding the node made necessary, so the checks below start from an
    // unmarked state.
    step(1);
    ASSERT_FALSE(director()->isFrameDirty());
    node->setPosition(5, 5);
    node->setScale(1.0f);
    node->setVisible(true);
    EXPECT_FALSE(director()->isFrameDirty());
    node->setOpacity(10);
    EXPECT_TRUE(director()->isFrameDirty());
    std::size_t drawn = director()->framesDrawn();
    step(1);
    EXPECT_EQ(director()->framesDrawn(), drawn + 1);
    step(1);
    EXPECT_EQ(director()->framesDrawn(), drawn + 1);  // nothing changed: nothing drawn
}

class DrawTest : public NodeTest {
protected:
    Sprite* spriteAt(Texture2D* texture, const Vec2& position) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(position);
        scene->addChild(sprite);
        return sprite;
    }
    // Marks the frame first so that the step really draws. The result is the director's own
    // renderer, not a copy, so read it before stepping on.
    const Renderer& drawn() {
        director()->markDirty();
        step(1);
        return director()->getRenderer();
    }
};

// Batches follow the drawing order: two bubbles, the other picture, then one more bubble make
// three batches. The last bubble cannot join the first batch without being drawn out of turn.
TEST_F(DrawTest, QuadsOfOneTextureShareABatchAndOffScreenOnesAreCulled) {
    Texture2D* bubbles = Texture2D::create(BackendTexture{61, 61, nullptr}, "bubbles");
    Texture2D* other = Texture2D::create(BackendTexture{8, 8, nullptr}, "other");
    spriteAt(bubbles, Vec2(100, 100));
    spriteAt(bubbles, Vec2(200, 100));
    // The picture is 61 wide and centred on -100, so its right edge is at -69.5.
    spriteAt(bubbles, Vec2(-100, 100));  // wholly left of the screen
    spriteAt(other, Vec2(300, 100));
    spriteAt(bubbles, Vec2(400, 100));
    const Renderer& renderer = drawn();
    EXPECT_EQ(renderer.quadCount(), 4u);
    EXPECT_EQ(renderer.culledCount(), 1u);
    ASSERT_EQ(renderer.batches().size(), 3u);
    // Two quads of six vertices each.
    EXPECT_EQ(renderer.batches()[0].vertices.size(), 12u);
    EXPECT_EQ(runtime->graphics().lastQuadCount(), 4u);
}

TEST_F(DrawTest, ASpriteQuadSitsOnItsWorldCornersWithTheRectsTextureCoordinates) {
    Texture2D* sheet = Texture2D::create(BackendTexture{100, 50, nullptr}, "sheet");
    Sprite* sprite = spriteAt(sheet, Vec2(360, 640));
    // The new rect also sets the size of the sprite to 50 by 25. Around (360, 640) that gives
    // corners from (335, 627.5) to (385, 652.5).
    sprite->setTextureRect(Rect(50, 0, 50, 25));  // the top-right quarter of the picture
    sprite->setColor(Color3B(255, 0, 0));
    sprite->setOpacity(128);
    const Renderer& renderer = drawn();
    ASSERT_EQ(renderer.batches().size(), 1u);
    const std::vector<Vertex>& v = renderer.batches()[0].vertices;
    ASSERT_EQ(v.size(), 6u);
    // Two triangles: bottom-left, bottom-right, top-right, then bottom-left, top-right, top-left.
    EXPECT_EQ(v[0].position, Vec2(335, 627.5f));
    EXPECT_EQ(v[2].position, Vec2(385, 652.5f));
    // Texture coordinates count from the top of the picture: the rect's lower edge is at 25 of 50,
    // its left edge at 50 of 100.
    EXPECT_EQ(v[0].texCoord, Vec2(0.5f, 0.5f));  // the rect's lower edge is half way down
    EXPECT_EQ(v[2].texCoord, Vec2(1.0f, 0.0f));
    EXPECT_EQ(v[5].texCoord, Vec2(0.5f, 0.0f));
    // The opacity goes into the alpha alone; the red is not multiplied by it.
    EXPECT_EQ(v[0].color, Color4B(255, 0, 0, 128));
}

// The opacity of a parent multiplies into its children: 128 * 128 / 255 is about 64.25, stored as
// 64.
TEST_F(DrawTest, HiddenOrEmptyNodesDrawNothingAndOpacityMultipliesDown) {
    Texture2D* texture = Texture2D::create(BackendTexture{10, 10, nullptr}, "t");
    Node* holder = addNode(Vec2(), Size());
    holder->setOpacity(128);
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(50, 50);
    sprite->setOpacity(128);
    holder->addChild(sprite);
    scene->addChild(Sprite::create());  // empty: no texture
    Sprite* hidden = spriteAt(texture, Vec2(60, 60));
    hidden->setVisible(false);
    const Renderer& renderer = drawn();
    // Of the three sprites in the scene, the empty and the hidden one add no quad.
    ASSERT_EQ(renderer.quadCount(), 1u);
    EXPECT_EQ(renderer.batches()[0].vertices[0].color.a, 64);
    EXPECT_EQ(sprite->getDisplayedOpacity(), 64);
}

// A picture that cannot be loaded yields an empty sprite and not null, so callers can add and draw
// it without a check of their own.
TEST_F(DrawTest, ASpriteWithAMissingPictureIsEmptyAndHarmless) {
    Sprite* sprite = Sprite::create("no/such/picture.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
    scene->addChild(sprite);
    EXPECT_EQ(drawn().quadCount(), 0u);
}

TEST_F(DrawTest, ALabelTakesTheSizeTheBackendGivesAndTints) {
    Label* label = Label::createWithTTF("Level 12", "fonts/none.ttf", 40);
    scene->addChild(label);
    Size first = label->getContentSize();
    EXPECT_GT(first.width, 0.0f);
    EXPECT_GT(first.height, 0.0f);
    // Setting the text measures it again at once; no frame has to pass before the size is right.
    label->setString("Level 123");
    EXPECT_GT(label->getContentSize().width, first.width);
    label->setColor(Color3B(1, 2, 3));
    const Renderer& renderer = drawn();
    ASSERT_EQ(renderer.quadCount(), 1u);
    // The tint reaches the vertices of the label just as it does for a sprite, at full opacity by
    // default.
    EXPECT_EQ(renderer.batches()[0].vertices[0].color, Color4B(1, 2, 3, 255));
}

}  // namespace
