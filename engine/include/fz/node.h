// The scene graph node: transform, children, actions, schedules.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fz/ref.h"
#include "fz/types.h"

namespace fz {

class Action;
class EventDispatcher;
class Renderer;
class Scene;

// Repeat count that means "until unscheduled".
constexpr unsigned int kRepeatForever = 0xffffffffu - 1;

class Node : public Ref {
public:
    static Node* create();
    ~Node() override;
    virtual bool init();

    // ---- hierarchy ----
    // Children are drawn in z-order, then in order of insertion.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getParent() const { return parent_; }
    // Children sorted by z-order then insertion (sorted again only after a
    // change of children or of their order).
    const std::vector<Node*>& getChildren() const {
        if (childrenNeedSort_) sortChildren();
        return children_;
    }
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByName(const std::string& name) const;
    Node* getChildByTag(int tag) const;
    // Detaches and drops the parent's reference. With cleanup, actions,
    // schedules and touch listeners of the whole subtree are stopped first.
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }

    // The scene this node is in, or null while it is not attached.
    Scene* getScene() const;
    // True between onEnter and onExit: the node is in the running scene.
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();
    // Stops actions, schedules and touch listeners of this node and its subtree.
    virtual void cleanup();

    // ---- transform ----
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    // Anchor in fractions of the content size; (0.5, 0.5) is the centre.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchor_; }
    // Anchor in points: anchor × content size.
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float sx);
    void setScaleY(float sy);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise positive.
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    // Transform from this node's space into its parent's space; kept between
    // frames, since most nodes do not move and every frame's walk asks.
    const Transform& getNodeToParentTransform() const {
        if (toParentStale_) makeNodeToParentTransform();
        return toParent_;
    }
    Transform getNodeToWorldTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The content rectangle mapped into the parent's space (axis-aligned hull).
    Rect getBoundingBox() const;

    // ---- appearance ----
    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color_; }
    // Opacity multiplied down the tree, as drawn.
    uint8_t getDisplayedOpacity() const;
    // Whether this node's opacity also dims its children (on by default).
    // Colour layers turn it off: their alpha is the shade they paint, and
    // a pop-up's panel on an invisible or grey overlay shows in full.
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }

    // ---- identity ----
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

    // ---- actions ----
    // The node runs the action while it is in the running scene (actions
    // started before that wait until it enters). Returns the action.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    void stopActionByTag(int tag);
    std::size_t getNumberOfRunningActions() const;

    // ---- schedules ----
    using ScheduleCallback = std::function<void(float)>;
    // Calls `callback` every `interval` seconds (0: every frame), `repeat` more
    // times after the first call (kRepeatForever: until unscheduled), starting
    // after `delay`. Scheduling an existing key replaces its interval.
    void schedule(const ScheduleCallback& callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void schedule(const ScheduleCallback& callback, float interval, const std::string& key);
    void schedule(const ScheduleCallback& callback, const std::string& key);
    void scheduleOnce(const ScheduleCallback& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Calls `update(dt)` every frame until unscheduleUpdate.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);

    EventDispatcher* getEventDispatcher() const;

    // ---- drawing ----
    // Walks the subtree in draw order. `parentTransform` maps this node's
    // parent space to the screen.
    virtual void visit(Renderer& renderer, const Transform& parentTransform, uint8_t parentOpacity);
    // Draws this node alone; the base node draws nothing.
    virtual void draw(Renderer& renderer, const Transform& transform, uint8_t opacity);

protected:
    Node();
    // Marks the screen as needing a redraw (see Director::isFrameDirty).
    void markDirty() const;

private:
    void makeNodeToParentTransform() const;
    void insertChild(Node* child, int z);
    void sortChildren() const;
    void detachChild(Node* child, bool cleanup);

    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool childrenNeedSort_ = false;
    int localZOrder_ = 0;
    unsigned long orderOfArrival_ = 0;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    mutable Transform toParent_;
    mutable bool toParentStale_ = true;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    bool cascadeOpacity_ = true;
    Color3B color_;
    std::string name_;
    int tag_ = -1;
    bool running_ = false;
    friend class Director;
};

}  // namespace fz
