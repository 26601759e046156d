// Sprites: a node that shows a texture rectangle.
#pragma once

#include <string>

#include "fz/node.h"
#include "fz/renderer.h"
#include "fz/texture.h"

namespace fz {

class Sprite : public Node {
public:
    // An empty sprite (no texture, zero size): a plain container that can
    // later be given a frame, e.g. by an Animate action.
    static Sprite* create();
    static Sprite* create(const std::string& fileName);
    static Sprite* create(const std::string& fileName, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    ~Sprite() override;

    bool init() override;
    virtual bool initWithFile(const std::string& fileName);
    virtual bool initWithFile(const std::string& fileName, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);

    // Shows a whole picture file; the content size becomes the picture's.
    void setTexture(const std::string& fileName);
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    // The part of the texture shown, in texture pixels; also the content size.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return textureRect_; }
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);
    // The frame currently shown (a new frame object for the current rect).
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);

    void draw(Renderer& renderer, const Transform& transform, uint8_t opacity) override;

protected:
    Sprite();

private:
    Texture2D* texture_ = nullptr;
    Rect textureRect_;
    bool rectRotated_ = false;
    Vec2 frameOffset_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    // What of the drawn rectangle shows, asked of the texture when the
    // texture or the rectangle has changed since.
    const Rect& inkedPartOf(const Rect& drawn);
    bool inkedStale_ = true;
    Rect inked_;
    // The quad of the last draw, kept while nothing it was made from changes:
    // most sprites stand still from frame to frame.
    struct QuadInputs {
        Transform transform;
        Size content;
        Color4B color;
    };
    static_assert(sizeof(QuadInputs) == sizeof(Transform) + sizeof(Size) + sizeof(Color4B), "compared bit for bit");
    void makeQuad(const QuadInputs& inputs);
    bool quadKept_ = false;
    QuadInputs quadInputs_;
    Renderer::KeptQuad quad_;
};

}  // namespace fz
