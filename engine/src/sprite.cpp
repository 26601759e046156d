#include "fz/sprite.h"

#include <cstring>
#include <utility>

#include "create_util.h"
#include "fz/renderer.h"

namespace fz {

namespace {
Rect wholeTexture(const Texture2D* texture) {
    return Rect(0, 0, static_cast<float>(texture->getPixelsWide()), static_cast<float>(texture->getPixelsHigh()));
}
}  // namespace

Sprite::Sprite() = default;

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

Sprite* Sprite::create() {
    auto* sprite = new Sprite();
    return detail::autoreleaseIfInit(sprite, sprite->init());
}

Sprite* Sprite::create(const std::string& fileName) {
    auto* sprite = new Sprite();
    return detail::autoreleaseIfInit(sprite, sprite->initWithFile(fileName));
}

Sprite* Sprite::create(const std::string& fileName, const Rect& rect) {
    auto* sprite = new Sprite();
    return detail::autoreleaseIfInit(sprite, sprite->initWithFile(fileName, rect));
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* sprite = new Sprite();
    bool ok = texture ? sprite->initWithTexture(texture, wholeTexture(texture)) : sprite->init();
    return detail::autoreleaseIfInit(sprite, ok);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* sprite = new Sprite();
    return detail::autoreleaseIfInit(sprite, sprite->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    // The cache logs a missing name; the sprite is then simply empty.
    return createWithSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(frameName));
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

// A picture that cannot be loaded leaves an empty sprite rather than no
// sprite: the cache has said so in the log, and the game carries on.
bool Sprite::initWithFile(const std::string& fileName) {
    Texture2D* texture = TextureCache::getInstance().addImage(fileName);
    return texture ? initWithTexture(texture, wholeTexture(texture)) : init();
}

bool Sprite::initWithFile(const std::string& fileName, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance().addImage(fileName);
    return texture ? initWithTexture(texture, rect) : init();
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (!init()) return false;
    setTexture(texture);
    setTextureRect(rect);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!init()) return false;
    setSpriteFrame(frame);
    return true;
}

void Sprite::setTexture(const std::string& fileName) {
    Texture2D* texture = TextureCache::getInstance().addImage(fileName);
    if (texture) setTexture(texture);
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture != texture_) {
        if (texture) texture->retain();
        if (texture_) texture_->release();
        texture_ = texture;
        markDirty();
    }
    inkedStale_ = true;
    quadKept_ = false;
    rectRotated_ = false;
    frameOffset_ = Vec2();
    if (texture_) setTextureRect(wholeTexture(texture_));
}

void Sprite::setTextureRect(const Rect& rect) {
    if (!(rect == textureRect_)) {
        textureRect_ = rect;
        inkedStale_ = true;
        quadKept_ = false;
        markDirty();
    }
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    Texture2D* texture = frame->getTexture();
    if (texture != texture_) {
        if (texture) texture->retain();
        if (texture_) texture_->release();
        texture_ = texture;
    }
    textureRect_ = frame->getRect();
    inkedStale_ = true;
    quadKept_ = false;
    rectRotated_ = frame->isRotated();
    frameOffset_ = frame->getOffset();
    const Size& original = frame->getOriginalSize();
    bool trimmed = original.width > 0.0f && original.height > 0.0f;
    setContentSize(trimmed ? original : textureRect_.size);
    markDirty();
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    setSpriteFrame(SpriteFrameCache::getInstance().getSpriteFrameByName(frameName));
}

SpriteFrame* Sprite::getSpriteFrame() const {
    if (!texture_) return nullptr;
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture_, textureRect_);
    if (!frame) return nullptr;
    frame->setRotated(rectRotated_);
    frame->setOffset(frameOffset_);
    frame->setOriginalSize(getContentSize());
    return frame;
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    return frame && frame->getTexture() == texture_ && frame->getRect() == textureRect_;
}

void Sprite::setFlippedX(bool flipped) {
    if (flipped == flippedX_) return;
    flippedX_ = flipped;
    quadKept_ = false;
    markDirty();
}

void Sprite::setFlippedY(bool flipped) {
    if (flipped == flippedY_) return;
    flippedY_ = flipped;
    quadKept_ = false;
    markDirty();
}

void Sprite::draw(Renderer& renderer, const Transform& transform, uint8_t opacity) {
    if (!texture_ || opacity == 0) return;
    const Color3B& c = getColor();
    QuadInputs inputs;
    inputs.transform = transform;
    inputs.content = getContentSize();
    inputs.color = Color4B(c.r, c.g, c.b, opacity);
    // Compared bit for bit: a quad kept is then exactly the one made anew.
    if (!quadKept_ || std::memcmp(&inputs, &quadInputs_, sizeof inputs) != 0) makeQuad(inputs);
    renderer.drawQuad(quad_);
}

void Sprite::makeQuad(const QuadInputs& inputs) {
    const Transform& transform = inputs.transform;
    // A trimmed frame sits inside its original size, shifted by its offset.
    const Size& content = inputs.content;
    const Size& size = textureRect_.size;
    Vec2 origin(frameOffset_.x + (content.width - size.width) * 0.5f,
                frameOffset_.y + (content.height - size.height) * 0.5f);
    Vec2 bl = transform.apply(origin);
    Vec2 br = transform.apply(Vec2(origin.x + size.width, origin.y));
    Vec2 tr = transform.apply(Vec2(origin.x + size.width, origin.y + size.height));
    Vec2 tl = transform.apply(Vec2(origin.x, origin.y + size.height));
    if (flippedX_) {
        std::swap(bl, br);
        std::swap(tl, tr);
    }
    if (flippedY_) {
        std::swap(bl, tl);
        std::swap(br, tr);
    }
    // Until a picture decoding ahead has its pixels, what of it shows is not
    // known: such a quad is made again next time.
    quadKept_ = !texture_->isPending();
    quadInputs_ = inputs;
    if (!rectRotated_) {
        Vec2 corners[4] = {bl, br, tr, tl};
        quad_.set(texture_, corners, textureRect_, inputs.color, inkedPartOf(textureRect_));
        return;
    }
    // Rotated atlas frames are stored turned a quarter clockwise, so the
    // stored rectangle has width and height exchanged and its corners map
    // to the picture's corners one step round.
    Rect stored(textureRect_.origin.x, textureRect_.origin.y, size.height, size.width);
    Vec2 corners[4] = {br, tr, tl, bl};
    quad_.set(texture_, corners, stored, inputs.color, inkedPartOf(stored));
}

// A picture still decoding ahead counts whole: asking would wait for it,
// even for a sprite that is culled.
const Rect& Sprite::inkedPartOf(const Rect& drawn) {
    if (texture_->isPending()) return drawn;
    if (inkedStale_) {
        inked_ = texture_->inkedPart(drawn);
        inkedStale_ = false;
    }
    return inked_;
}

}  // namespace fz
