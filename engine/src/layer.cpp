/*
 * Provides a scene root, a plain layer whose touch handlers do nothing, and a layer that fills its
 * rectangle with one colour. They are anchored at the lower left corner and take the director's
 * visible size unless a width and height are given.
 */
#include "fz/layer.h"

#include "create_util.h"
#include "fz/director.h"
#include "fz/renderer.h"

namespace fz {

// ---- Scene ----

Scene::Scene() = default;

Scene* Scene::create() {
    auto* scene = new Scene();
    return detail::autoreleaseIfInit(scene, scene->init());
}

bool Scene::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0, 0));
    // Read once during init, so a later change of the visible size does not resize the scene.
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

// ---- Layer ----

Layer::Layer() = default;

Layer* Layer::create() {
    auto* layer = new Layer();
    return detail::autoreleaseIfInit(layer, layer->init());
}

bool Layer::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0, 0));
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

bool Layer::onTouchBegan(Touch* /*touch*/, Event* /*event*/) { return false; }
void Layer::onTouchMoved(Touch* /*touch*/, Event* /*event*/) {}
void Layer::onTouchEnded(Touch* /*touch*/, Event* /*event*/) {}
void Layer::onTouchCancelled(Touch* /*touch*/, Event* /*event*/) {}

// ---- LayerColor ----

LayerColor::LayerColor() = default;

// Fully transparent, so draw emits nothing until the opacity is raised.
LayerColor* LayerColor::create() { return create(Color4B(0, 0, 0, 0)); }

LayerColor* LayerColor::create(const Color4B& color) {
    Size visible = Director::getInstance()->getVisibleSize();
    return create(color, visible.width, visible.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    return detail::autoreleaseIfInit(layer, layer->initWithColor(color, width, height));
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    // Must follow Layer::init, which has just set the visible size.
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    // Keeps the layer's alpha from its children: at alpha 128 under an opaque parent the layer
    // draws at 128, while Node::visit passes 255 on to them.
    setCascadeOpacityEnabled(false);
    return true;
}

void LayerColor::draw(Renderer& renderer, const Transform& transform, uint8_t opacity) {
    if (opacity == 0) return;
    const Size& size = getContentSize();
    Vec2 corners[4] = {transform.apply(Vec2(0, 0)), transform.apply(Vec2(size.width, 0)),
                       transform.apply(Vec2(size.width, size.height)), transform.apply(Vec2(0, size.height))};
    const Color3B& c = getColor();
    renderer.drawQuad(nullptr, corners, Rect(), Color4B(c.r, c.g, c.b, opacity));
}

}  // namespace fz
