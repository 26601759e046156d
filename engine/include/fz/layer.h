// Scenes, layers and colour layers.
#pragma once

#include "fz/node.h"

namespace fz {

class Touch;
class Event;

// The root of what the director shows. Content size = the visible size.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    Scene();
};

// A full-screen node that games derive their screens from. It carries the
// single-touch callbacks that a game binds to its own touch listener.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

protected:
    Layer();
};

// A layer filled with one colour (alpha from the colour's fourth part).
// The alpha is the fill's only: children are drawn at their own opacity.
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);

    void draw(Renderer& renderer, const Transform& transform, uint8_t opacity) override;

protected:
    LayerColor();
};

}  // namespace fz
