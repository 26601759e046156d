/*
 * Holds lists of sprite frames with their timing, and a shared cache that keeps such animations by
 * name. An animation is filled from ready frames or from picture files, and its length follows
 * from the frame count, the delay and the loops. The cache owns one reference for each entry,
 * taken when it is added and given up when it is replaced or removed.
 */
#include "fz/animation.h"

namespace fz {

Animation* Animation::create() {
    Animation* animation = new Animation();
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const RefList<SpriteFrame>& frames, float delayPerUnit,
                                             unsigned int loops) {
    Animation* animation = create();
    animation->frames_ = frames;
    animation->delayPerUnit_ = delayPerUnit;
    animation->loops_ = loops;
    return animation;
}

void Animation::addSpriteFrame(SpriteFrame* frame) { frames_.pushBack(frame); }

// A missing picture adds no frame; the texture cache has logged it.
void Animation::addSpriteFrameWithFile(const std::string& fileName) {
    Texture2D* texture = TextureCache::getInstance().addImage(fileName);
    if (!texture) return;
    Size size = texture->getContentSize();
    // The frame covers the whole texture.
    addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, size.width, size.height)));
}

float Animation::getDuration() const {
    // Four frames at 0.1 s in two loops last 0.8 s; with no frames the length is 0.
    return static_cast<float>(frames_.size()) * delayPerUnit_ * static_cast<float>(loops_);
}

AnimationCache& AnimationCache::getInstance() {
    static AnimationCache instance;
    return instance;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) return;
    // Retained before the old entry is released, so adding the same object under its name again
    // cannot free it in between.
    animation->retain();
    Animation*& slot = animations_[name];
    if (slot) slot->release();
    slot = animation;
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    // The pointer is borrowed: a caller that needs it after the entry is removed must retain it.
    return it == animations_.end() ? nullptr : it->second;
}

void AnimationCache::removeAnimation(const std::string& name) {
    auto it = animations_.find(name);
    if (it == animations_.end()) return;
    Animation* animation = it->second;
    // The entry goes before the release, so the map never holds a pointer to a freed animation.
    animations_.erase(it);
    animation->release();
}

void AnimationCache::removeAll() {
    std::unordered_map<std::string, Animation*> old;
    // The cache is already empty when the releases begin.
    old.swap(animations_);
    for (auto& entry : old) entry.second->release();
}

}  // namespace fz
