// Engine patterns the screens are built from, checked end to end: pop-up
// overlays (their shade, their swallowing, closing from their own touch),
// one-shot effect sprites, and a scene left from the press of a button.
#include <string>
#include <vector>

#include "core_fixture.h"
#include "fz/renderer.h"

namespace {

using namespace fz;
using Log = std::vector<std::string>;

Texture2D* pictureOf(float width, float height, const char* key) {
    return Texture2D::create(BackendTexture{static_cast<int>(width), static_cast<int>(height), nullptr}, key);
}

class CoverageTest : public core_test::CoreTest {};

// ---- the shade of a colour layer ----

struct ShadeCase {
    uint8_t alpha;
    std::size_t fillQuads;  // an invisible shade paints nothing
};

class ColourLayerShade : public core_test::CoreTest, public ::testing::WithParamInterface<ShadeCase> {};

TEST_P(ColourLayerShade, DimsOnlyItsOwnFillNotThePanelOnIt) {
    const ShadeCase& c = GetParam();
    LayerColor* overlay = LayerColor::create(Color4B(100, 100, 100, c.alpha));
    Sprite* panel = Sprite::createWithTexture(pictureOf(100, 100, "panel"));
    panel->setPosition(360, 640);
    overlay->addChild(panel);
    scene->addChild(overlay);
    step();
    const Renderer& renderer = director()->getRenderer();
    ASSERT_EQ(renderer.quadCount(), c.fillQuads + 1);
    const std::vector<Vertex>& panelQuad = renderer.batches().back().vertices;
    EXPECT_EQ(panelQuad[0].color.a, 255);
    EXPECT_EQ(panel->getDisplayedOpacity(), 255);
    if (c.fillQuads == 1) {
        EXPECT_EQ(renderer.batches().front().vertices[0].color.a, c.alpha);
    }
}

INSTANTIATE_TEST_SUITE_P(Alphas, ColourLayerShade,
                         ::testing::Values(ShadeCase{0, 0}, ShadeCase{64, 1}, ShadeCase{100, 1}, ShadeCase{255, 1}),
                         [](const ::testing::TestParamInfo<ShadeCase>& info) {
                             return "Alpha" + std::to_string(info.param.alpha);
                         });

TEST_F(CoverageTest, AColourLayerPassesOnTheOpacityItReceivesButAddsNone) {
    Node* faded = addNode(Vec2(), Size());
    faded->setOpacity(128);
    LayerColor* overlay = LayerColor::create(Color4B(0, 0, 0, 100));
    Sprite* panel = Sprite::createWithTexture(pictureOf(10, 10, "panel"));
    panel->setPosition(50, 50);
    overlay->addChild(panel);
    faded->addChild(overlay);
    step();
    const Renderer& renderer = director()->getRenderer();
    ASSERT_EQ(renderer.quadCount(), 2u);
    EXPECT_EQ(renderer.batches().front().vertices[0].color.a, 100 * 128 / 255);
    EXPECT_EQ(renderer.batches().back().vertices[0].color.a, 128);
    EXPECT_EQ(panel->getDisplayedOpacity(), 128);
}

// ---- modal overlays ----

class OverlayTest : public core_test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        playLayer = Layer::create();
        scene->addChild(playLayer);
        auto* listener = EventListenerTouchOneByOne::create();  // the play scene's own: does not swallow
        listener->onTouchBegan = [this](Touch*, Event*) {
            log.push_back("play:began");
            return true;
        };
        listener->onTouchEnded = [this](Touch*, Event*) { log.push_back("play:ended"); };
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, playLayer);
    }

    // Invisible, screen-sized, taking every touch; `onEnded` runs when a
    // touch on it (not on one of its buttons) ends.
    LayerColor* openOverlay(const std::string& name, std::function<void(LayerColor*)> onEnded = nullptr) {
        LayerColor* overlay = LayerColor::create(Color4B(100, 100, 100, 0));
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this, name](Touch*, Event*) {
            log.push_back(name + ":began");
            return true;
        };
        listener->onTouchEnded = [this, name, overlay, onEnded](Touch*, Event*) {
            log.push_back(name + ":ended");
            if (onEnded) onEnded(overlay);
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, overlay);
        scene->addChild(overlay);
        return overlay;
    }

    Button* closeButtonOn(Node* overlay) {
        Button* button = Button::create("no/such/close.png");
        button->setContentSize(Size(80, 80));  // no picture needed: the size is set by hand
        button->setPosition(600, 1000);
        button->addTouchEventListener([this](Ref*, Button::TouchEventType type) {
            if (type == Button::TouchEventType::ENDED) log.push_back("close:ended");
        });
        overlay->addChild(button);
        return button;
    }

    void tap(const Vec2& p) {
        dispatcher()->dispatchTouchBegan(0, p);
        dispatcher()->dispatchTouchEnded(0, p);
    }

    Layer* playLayer = nullptr;
    Log log;
};

TEST_F(OverlayTest, ItsButtonsAnswerFirstAndNothingBelowHearsATouch) {
    LayerColor* overlay = openOverlay("overlay");
    closeButtonOn(overlay);
    tap(Vec2(600, 1000));
    EXPECT_EQ(log, (Log{"close:ended"}));
    log.clear();
    tap(Vec2(100, 100));
    EXPECT_EQ(log, (Log{"overlay:began", "overlay:ended"}));
    log.clear();
    overlay->removeFromParent();
    tap(Vec2(100, 100));
    EXPECT_EQ(log, (Log{"play:began", "play:ended"}));
}

// A tip that moves on to its second page when tapped: the handler opens
// the next overlay and closes its own while its touch is being delivered.
TEST_F(OverlayTest, ClosingItselfFromItsOwnTouchAndOpeningTheNextIsSafe) {
    LayerColor* second = nullptr;
    openOverlay("first", [this, &second](LayerColor* own) {
        second = openOverlay("second");
        own->removeFromParent();
    });
    tap(Vec2(300, 300));
    EXPECT_EQ(log, (Log{"first:began", "first:ended"}));  // the new page does not hear the old touch
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 2u);
    log.clear();
    tap(Vec2(300, 300));
    EXPECT_EQ(log, (Log{"second:began", "second:ended"}));
    second->removeFromParent();
    step();
}

// ---- one-shot effect sprites ----

// The blast effects: an empty sprite waits, plays a cached animation once,
// then stops its actions and removes itself from inside its own sequence.
TEST_F(CoverageTest, AnEffectSpritePlaysItsAnimationOnceAndRemovesItself) {
    Texture2D* strip = pictureOf(128, 1280, "fire");
    RefList<SpriteFrame> frames;
    frames.pushBack(SpriteFrame::createWithTexture(strip, Rect(0, 0, 64, 1280)));
    frames.pushBack(SpriteFrame::createWithTexture(strip, Rect(64, 0, 64, 1280)));
    AnimationCache::getInstance().addAnimation(Animation::createWithSpriteFrames(frames, 0.05f), "fire_animation");

    Node* bar = addNode(Vec2(), Size());
    Sprite* effect = Sprite::create();
    effect->setAnchorPoint(Vec2(0.5f, 0));
    effect->setPosition(200, 100);
    bar->addChild(effect);
    effect->runAction(Sequence::create(DelayTime::create(0.1f),
                                       Animate::create(AnimationCache::getInstance().getAnimation("fire_animation")),
                                       CallFunc::create([effect] {
                                           effect->stopAllActions();
                                           effect->removeFromParentAndCleanup(true);
                                       })));
    // Frames of 0.04 s: the wait ends in frame 3, each picture shows for
    // 0.05 s, and the end at 0.2 s (frame 5) removes the sprite.
    std::vector<float> shownX;
    while (bar->getChildrenCount() > 0 && shownX.size() < 10) {
        step(1, 0.04f);
        if (bar->getChildrenCount() == 0) break;
        shownX.push_back(effect->getTexture() ? effect->getTextureRect().origin.x : -1.0f);
        if (shownX.back() == 64.0f) {
            // The frame gives the empty sprite its size, so it rises from its anchor.
            EXPECT_EQ(effect->getContentSize(), Size(64, 1280));
            EXPECT_EQ(effect->getBoundingBox().getMinY(), 100.0f);
        }
    }
    EXPECT_EQ(bar->getChildrenCount(), 0u);
    EXPECT_EQ(shownX, (std::vector<float>{-1, -1, 0, 64}));
}

// ---- leaving a scene from a button's press ----

// The result screen's menu button acts on the press: the scene goes while
// the finger is still down, and the rest of that touch reaches nobody.
TEST_F(CoverageTest, ASceneReplacedOnAPressTakesItsButtonAlongAndTheTouchEndsQuietly) {
    Log log;
    Button* menu = Button::create("no/such/menu.png");
    menu->setContentSize(Size(100, 100));
    menu->setPosition(360, 640);
    menu->addTouchEventListener([&log](Ref*, Button::TouchEventType type) {
        static const char* names[] = {"began", "moved", "ended", "cancelled"};
        log.push_back(std::string("menu:") + names[static_cast<int>(type)]);
        if (type == Button::TouchEventType::BEGAN) director()->replaceScene(Scene::create());
    });
    scene->addChild(menu);
    Scene* next = nullptr;
    dispatcher()->dispatchTouchBegan(0, Vec2(360, 640));
    step();
    next = director()->getRunningScene();
    ASSERT_NE(next, scene);
    scene = nullptr;  // destroyed with its button
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&log](Touch*, Event*) {
        log.push_back("next:began");
        return true;
    };
    listener->onTouchEnded = [&log](Touch*, Event*) { log.push_back("next:ended"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, next);
    dispatcher()->dispatchTouchMoved(0, Vec2(361, 641));
    dispatcher()->dispatchTouchEnded(0, Vec2(361, 641));
    EXPECT_EQ(log, (Log{"menu:began"}));
    dispatcher()->dispatchTouchBegan(1, Vec2(10, 10));
    dispatcher()->dispatchTouchEnded(1, Vec2(10, 10));
    EXPECT_EQ(log, (Log{"menu:began", "next:began", "next:ended"}));
}

}  // namespace
