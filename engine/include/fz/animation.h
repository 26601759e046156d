// Frame animations and the animation cache.
#pragma once

#include <string>
#include <unordered_map>

#include "fz/ref.h"
#include "fz/ref_list.h"
#include "fz/texture.h"

namespace fz {

class Animation : public Ref {
public:
    static Animation* create();
    static Animation* createWithSpriteFrames(const RefList<SpriteFrame>& frames, float delayPerUnit,
                                             unsigned int loops = 1);
    void addSpriteFrame(SpriteFrame* frame);
    // A frame from the whole of a picture file.
    void addSpriteFrameWithFile(const std::string& fileName);

    const RefList<SpriteFrame>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(float delay) { delayPerUnit_ = delay; }
    unsigned int getLoops() const { return loops_; }
    void setLoops(unsigned int loops) { loops_ = loops; }
    // Restore the sprite's original frame when the animation ends.
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    // frames × delay × loops.
    float getDuration() const;

private:
    Animation() = default;
    RefList<SpriteFrame> frames_;
    float delayPerUnit_ = 0.0f;
    unsigned int loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

class AnimationCache {
public:
    static AnimationCache& getInstance();
    // The cache keeps one reference; an older animation of the name is dropped.
    void addAnimation(Animation* animation, const std::string& name);
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    void removeAll();

private:
    std::unordered_map<std::string, Animation*> animations_;
};

}  // namespace fz
