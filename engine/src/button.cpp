/*
 * Implements a push button that shows one of three pictures and turns touches into BEGAN, MOVED,
 * ENDED and CANCELED reports to a single callback. The touch listener exists from onEnter to
 * onExit, so a button off the stage hears nothing. Touch handlers and setEnabled change the
 * pressed and enabled flags and then call updateLook; draw picks the picture from those flags.
 */
#include "fz/button.h"

#include <algorithm>

#include "fz/event.h"

namespace fz {

namespace {

// The caller owns the returned sprite through one retain and gives it back with releaseSprite. A
// sprite without a texture counts as no picture.
Sprite* pictureOrNull(const std::string& fileName) {
    if (fileName.empty()) return nullptr;
    Sprite* sprite = Sprite::create(fileName);
    if (!sprite || !sprite->getTexture()) return nullptr;
    sprite->retain();
    sprite->setAnchorPoint(Vec2(0, 0));
    return sprite;
}

void releaseSprite(Sprite*& sprite) {
    if (sprite) sprite->release();
    sprite = nullptr;
}

bool visibleAlongAncestors(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

}  // namespace

Button::Button() = default;

Button::~Button() {
    // Covers a listener still registered at destruction: its handlers capture this button and must
    // not outlive it.
    if (listener_) {
        getEventDispatcher()->removeEventListener(listener_);
        listener_->release();
    }
    releaseSprite(normalSprite_);
    releaseSprite(pressedSprite_);
    releaseSprite(disabledSprite_);
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    auto* button = new Button();
    if (button->initWithTextures(normal, pressed, disabled)) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

bool Button::initWithTextures(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    loadTextures(normal, pressed, disabled);
    return true;
}

// The pictures are drawn by the button itself rather than as children, so
// exactly one of them shows and the title (a child) always lies on top.
void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    releaseSprite(normalSprite_);
    releaseSprite(pressedSprite_);
    releaseSprite(disabledSprite_);
    normalSprite_ = pictureOrNull(normal);
    pressedSprite_ = pictureOrNull(pressed);
    disabledSprite_ = pictureOrNull(disabled);
    // The normal picture alone sets the size, and with it the touch area and the title's centre.
    setContentSize(normalSprite_ ? normalSprite_->getContentSize() : Size());
    if (title_) title_->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
    updateLook();
}

void Button::addTouchEventListener(const TouchCallback& callback) { callback_ = callback; }

void Button::setTitleText(const std::string& text) {
    if (!title_) {
        title_ = Label::createWithTTF(text, titleFont_, titleFontSize_);
        if (!title_) return;
        addChild(title_, 1);
        title_->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
        return;
    }
    title_->setString(text);
}

const std::string& Button::getTitleText() const {
    static const std::string kNoTitle;
    return title_ ? title_->getString() : kNoTitle;
}

void Button::setTitleFontSize(float size) {
    titleFontSize_ = size;
    if (title_) title_->setFontSize(size);
}

void Button::setTitleFontName(const std::string& fontFile) {
    if (fontFile == titleFont_) return;
    titleFont_ = fontFile;
    if (!title_) return;
    // A label cannot change its font file, so the title is made again.
    std::string text = title_->getString();
    Color3B color = title_->getColor();
    title_->removeFromParent();
    title_ = nullptr;
    setTitleText(text);
    if (title_) title_->setColor(color);
}

void Button::setTitleColor(const Color3B& color) {
    // Making the label now keeps a colour that is set before any text; setTitleText later reuses
    // the same label.
    if (!title_) setTitleText("");
    if (title_) title_->setColor(color);
}

void Button::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // A touch already claimed stays claimed; if it is lifted while the button is disabled, hitTest
    // fails and CANCELED is reported.
    if (!enabled_) pressed_ = false;
    updateLook();
}

bool Button::hitTest(const Vec2& worldPoint) const {
    if (!enabled_ || !visibleAlongAncestors(this)) return false;
    return getNodeToWorldTransform().applyToRect(getContentSize()).containsPoint(worldPoint);
}

void Button::onEnter() {
    Node::onEnter();
    // Entering again without an onExit keeps the present listener instead of adding a second.
    if (listener_) return;
    listener_ = EventListenerTouchOneByOne::create();
    listener_->retain();
    listener_->setSwallowTouches(true);
    // The game's handler may remove (and so destroy) the button; it is kept
    // alive until the handler returns, and nothing touches it afterwards.
    auto report = [this](TouchEventType type) {
        if (!callback_) return;
        retain();
        // Calling through a copy lets the handler install another callback without destroying the
        // function that is running.
        TouchCallback callback = callback_;
        callback(this, type);
        release();
    };
    // Returning false leaves the touch unclaimed, so the handlers below run only for touches that
    // began on this button.
    listener_->onTouchBegan = [this, report](Touch* touch, Event*) {
        if (!hitTest(touch->getLocation())) return false;
        pressed_ = true;
        updateLook();
        report(TouchEventType::BEGAN);
        return true;
    };
    listener_->onTouchMoved = [this, report](Touch* touch, Event*) {
        bool inside = hitTest(touch->getLocation());
        // Sliding off drops the pressed look and sliding back restores it, with a redraw only on a
        // change; MOVED is reported either way.
        if (inside != pressed_) {
            pressed_ = inside;
            updateLook();
        }
        report(TouchEventType::MOVED);
    };
    listener_->onTouchEnded = [this, report](Touch* touch, Event*) {
        // ENDED requires lifting the finger over the button while it is enabled and visible;
        // anything else is CANCELED.
        bool inside = hitTest(touch->getLocation());
        pressed_ = false;
        updateLook();
        report(inside ? TouchEventType::ENDED : TouchEventType::CANCELED);
    };
    listener_->onTouchCancelled = [this, report](Touch*, Event*) {
        pressed_ = false;
        updateLook();
        report(TouchEventType::CANCELED);
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
}

void Button::onExit() {
    if (listener_) {
        getEventDispatcher()->removeEventListener(listener_);
        listener_->release();
        listener_ = nullptr;
    }
    // With the listener gone no end of touch will arrive to clear this, and the button would come
    // back looking pressed.
    pressed_ = false;
    Node::onExit();
}

void Button::draw(Renderer& renderer, const Transform& transform, uint8_t opacity) {
    // The normal picture is the fallback when the disabled or pressed one is missing.
    Sprite* shown = normalSprite_;
    if (!enabled_ && disabledSprite_) shown = disabledSprite_;
    if (enabled_ && pressed_ && pressedSprite_) shown = pressedSprite_;
    if (shown) shown->visit(renderer, transform, opacity);
}

// Nothing is swapped here, because draw reads the flags afresh.
void Button::updateLook() { markDirty(); }

}  // namespace fz
