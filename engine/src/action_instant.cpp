// Actions that act at once, and actions that drive another action.
#include <cmath>

#include "fz/action.h"
#include "fz/animation.h"
#include "fz/node.h"
#include "fz/sprite.h"

namespace fz {

// ---- CallFunc ----

CallFunc* CallFunc::create(const std::function<void()>& func) {
    auto* action = new CallFunc();
    action->func_ = func;
    action->autorelease();
    return action;
}

void CallFunc::update(float /*t*/) {
    // An action made with an empty function is valid and does nothing; calling an empty
    // std::function would throw.
    if (!func_) return;
    // A copy runs, so the callback may drop the last reference to this action.
    std::function<void()> func = func_;
    func();
}

CallFunc* CallFunc::clone() const { return create(func_); }

// ---- RemoveSelf / Show / Hide ----

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* action = new RemoveSelf();
    action->cleanup_ = cleanup;
    action->autorelease();
    return action;
}

void RemoveSelf::update(float /*t*/) {
    // target_ is null once the action has been stopped.
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

RemoveSelf* RemoveSelf::clone() const { return create(cleanup_); }

Show* Show::create() {
    auto* action = new Show();
    action->autorelease();
    return action;
}

void Show::update(float /*t*/) {
    if (target_) target_->setVisible(true);
}

Show* Show::clone() const { return create(); }

Hide* Hide::create() {
    auto* action = new Hide();
    action->autorelease();
    return action;
}

void Hide::update(float /*t*/) {
    if (target_) target_->setVisible(false);
}

Hide* Hide::clone() const { return create(); }

// ---- Animate ----

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* action = new Animate();
    // The animation is held by a raw pointer, so this retain is paired with the release in the
    // destructor.
    animation->retain();
    action->animation_ = animation;
    // The length is fixed here, while update reads the frame list afresh: frames added later share
    // the old duration.
    action->initWithDuration(animation->getDuration());
    action->autorelease();
    return action;
}

Animate::~Animate() {
    if (originalFrame_) originalFrame_->release();
    if (animation_) animation_->release();
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No frame has index -1, so the first update sets a picture even when it is frame 0.
    lastFrame_ = -1;
    // A run that was started again without a stop still holds its old frame, which is let go
    // before a new one is taken.
    if (originalFrame_) {
        originalFrame_->release();
        originalFrame_ = nullptr;
    }
    auto* sprite = dynamic_cast<Sprite*>(target);
    // A target that is not a sprite shows nothing, but the action still takes its full time.
    if (sprite && animation_->getRestoreOriginalFrame()) {
        originalFrame_ = sprite->getSpriteFrame();
        // Held by its own reference, so the frame lives on while the sprite shows others.
        if (originalFrame_) originalFrame_->retain();
    }
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const RefList<SpriteFrame>& frames = animation_->getFrames();
    if (!sprite || frames.empty()) return;
    const int count = static_cast<int>(frames.size());
    const int total = count * static_cast<int>(std::max(1u, animation_->getLoops()));
    // At t = 1 the product would be one slot past the end, so the last slot is taken and the
    // animation rests on its last frame.
    int index = t >= 1.0f ? total - 1 : static_cast<int>(std::floor(t * static_cast<float>(total)));
    index = std::min(std::max(index, 0), total - 1) % count;
    // Steps within one slot leave the sprite alone.
    if (index == lastFrame_) return;
    lastFrame_ = index;
    sprite->setSpriteFrame(frames[static_cast<std::size_t>(index)]);
}

// Puts the remembered frame back, whether the action ran out or was cut short. The base stop comes
// last because it clears target_, which is needed here.
void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (sprite && originalFrame_) sprite->setSpriteFrame(originalFrame_);
    if (originalFrame_) {
        originalFrame_->release();
        originalFrame_ = nullptr;
    }
    ActionInterval::stop();
}

// The copy shares the same Animation object; only the playing state is its own.
Animate* Animate::clone() const { return create(animation_); }

// ---- EaseSineInOut ----

EaseSineInOut* EaseSineInOut::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* ease = new EaseSineInOut();
    ease->inner_.pushBack(action);
    ease->initWithDuration(action->getDuration());
    ease->autorelease();
    return ease;
}

void EaseSineInOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_[0]->startWithTarget(target);
}

// The inner action is stepped to the eased share of its own time, so eased
// sequences and spawns run their parts (callbacks included) as well.
void EaseSineInOut::update(float t) {
    ActionInterval* inner = inner_[0];
    if (inner->isDone()) return;
    constexpr float kPi = 3.14159265358979323846f;
    float eased = t >= 1.0f ? 1.0f : -0.5f * (std::cos(kPi * t) - 1.0f);
    float innerTime = eased * inner->getDuration();
    // The step is the gap between the eased time and the inner clock. At t = 0.25 the eased share
    // is about 0.146, so a 2 s inner action is brought to about 0.29 s. This relies on combined
    // actions keeping elapsed_ up to date in their own step.
    float dt = innerTime - inner->getElapsed();
    if (t >= 1.0f) {
        // Whatever the float sums, the inner action must finish now.
        dt = std::max(dt, 0.0f) + 1e-3f;
    }
    // The inner action cannot run backwards, so a negative gap becomes a step of zero.
    inner->step(std::max(0.0f, dt));
}

void EaseSineInOut::stop() {
    inner_[0]->stop();
    ActionInterval::stop();
}

EaseSineInOut* EaseSineInOut::clone() const {
    auto* copy = inner_[0]->clone();
    auto* interval = dynamic_cast<ActionInterval*>(copy);
    // Null if the inner action cannot be copied; the cast passes a null pointer through as null.
    return interval ? create(interval) : nullptr;
}

}  // namespace fz
