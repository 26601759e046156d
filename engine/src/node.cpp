/*
 * Keeps the tree of nodes and carries lifecycle, transforms, opacity and drawing through it. A
 * parent holds one reference to each child, and entering or leaving a running tree passes down
 * through onEnter and onExit, which resume and pause schedules and actions. Children are ordered
 * by z-order and then by arrival, and visit depends on that order to draw them behind or in front
 * of their parent. Setters ignore equal values; otherwise they mark the director dirty and, where
 * placement changes, the cached matrix stale.
 */
#include "fz/node.h"

#include <algorithm>
#include <cmath>

#include "create_util.h"
#include "fz/director.h"
#include "fz/event.h"
#include "fz/log.h"
#include "fz/scheduler.h"

namespace fz {

namespace {

// Ties between equal z-orders go to the node added first, across the whole
// tree, so re-adding a node puts it on top of its equals.
unsigned long g_nextOrderOfArrival = 0;

constexpr float kPi = 3.14159265358979323846f;

// Callbacks run while iterating may add or remove children, so walks over
// children use a retained copy of the list.
class RetainedChildren {
public:
    explicit RetainedChildren(const std::vector<Node*>& children) : nodes_(children) {
        // Holds a reference to each child, so one that a callback removes stays valid until the
        // walk is over.
        for (Node* node : nodes_) node->retain();
    }
    ~RetainedChildren() {
        for (Node* node : nodes_) node->release();
    }
    RetainedChildren(const RetainedChildren&) = delete;
    RetainedChildren& operator=(const RetainedChildren&) = delete;
    const std::vector<Node*>& nodes() const { return nodes_; }

private:
    std::vector<Node*> nodes_;
};

}  // namespace

Node::Node() = default;

Node* Node::create() {
    auto* node = new Node();
    return detail::autoreleaseIfInit(node, node->init());
}

bool Node::init() { return true; }

Node::~Node() {
    Director* director = Director::getInstance();
    // These managers may hold entries for this node, and they have to go before its memory does.
    director->getActionManager()->removeAllActionsFromTarget(this);
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getEventDispatcher()->removeEventListenersForTarget(this);
    std::vector<Node*> children;
    children.swap(children_);
    for (Node* child : children) {
        // A child that is retained elsewhere outlives this node and must not keep a pointer to it.
        // onExit and cleanup are not called on this path.
        child->parent_ = nullptr;
        child->release();
    }
}

// ---- hierarchy ----

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

void Node::addChild(Node* child, int localZOrder) {
    if (!child) return;
    if (child->parent_) {
        log("Node::addChild: the node already has a parent; not added");
        return;
    }
    if (child == this) return;
    // This reference belongs to the tree and is given back in detachChild or the destructor. It is
    // taken before onEnter, whose code might remove the child again.
    child->retain();
    child->parent_ = this;
    insertChild(child, localZOrder);
    if (running_) child->onEnter();
    markDirty();
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) return;
    // Set before the node joins, so its onEnter can already read the tag. It is set even if
    // addChild then refuses the node.
    child->setTag(tag);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    child->setName(name);
    addChild(child, localZOrder);
}

void Node::insertChild(Node* child, int z) {
    child->localZOrder_ = z;
    child->orderOfArrival_ = ++g_nextOrderOfArrival;
    // Arrivals only grow: a child that comes last in z-order keeps the
    // children sorted, which spares a sort of a board of a thousand bubbles.
    bool stillSorted = !childrenNeedSort_ && (children_.empty() || children_.back()->localZOrder_ <= z);
    children_.push_back(child);
    // Only raised here, while sortChildren lowers it. After z-orders 0 and 5, adding another 5
    // keeps the order, but adding 3 asks for a sort.
    if (!stillSorted) childrenNeedSort_ = true;
}

void Node::sortChildren() const {
    // Among equal z-orders the earlier arrival comes first and is drawn first, so later ones cover
    // it.
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenNeedSort_ = false;
}

Node* Node::getChildByName(const std::string& name) const {
    // Searches direct children only and returns the first match, so names need not be unique.
    for (Node* child : getChildren())
        if (child->name_ == name) return child;
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : getChildren())
        if (child->tag_ == tag) return child;
    return nullptr;
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent may give up the last reference, so this node must not be used after the call
    // unless someone else retains it.
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // Unlinked before onExit runs, so a child that removes itself again from
    // its own onExit finds nothing to do.
    children_.erase(it);
    detachChild(child, cleanup);
    markDirty();
}

void Node::detachChild(Node* child, bool cleanup) {
    // parent_ stays set while onExit and cleanup run, so they can still reach the parent. release
    // comes last because it may delete the child.
    if (child->running_) child->onExit();
    // Without cleanup the child keeps its paused actions and schedules, and its next onEnter
    // resumes them.
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    child->release();
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    if (children_.empty()) return;
    std::vector<Node*> children;
    // The list is emptied before callbacks run, so a child that removes itself in onExit is not
    // found and released twice. Children added meanwhile land in the new list and stay.
    children.swap(children_);
    for (Node* child : children) detachChild(child, cleanup);
    markDirty();
}

void Node::setLocalZOrder(int z) {
    if (z == localZOrder_) return;
    localZOrder_ = z;
    // Only flagged, not sorted at once. The arrival number does not change, so among its new
    // equals the node is placed by when it was added.
    if (parent_) parent_->childrenNeedSort_ = true;
    markDirty();
}

Scene* Node::getScene() const {
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    // Null when the topmost node is not a Scene, as in a branch that has not been attached to one.
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::onEnter() {
    // Set before the walk: a child added by a callback is then entered by addChild at once, and
    // the running_ test below keeps it from entering twice.
    running_ = true;
    Director* director = Director::getInstance();
    director->getScheduler()->resumeTarget(this);
    director->getActionManager()->resumeTarget(this);
    RetainedChildren children(getChildren());
    // The parent_ test skips children that a sibling's callback has removed since the copy was
    // made.
    for (Node* child : children.nodes())
        if (child->parent_ == this && !child->running_) child->onEnter();
}

void Node::onExit() {
    // Cleared first, so actions and schedules started from here on are added paused.
    running_ = false;
    Director* director = Director::getInstance();
    director->getScheduler()->pauseTarget(this);
    director->getActionManager()->pauseTarget(this);
    RetainedChildren children(getChildren());
    for (Node* child : children.nodes())
        if (child->parent_ == this && child->running_) child->onExit();
}

// onExit only pauses; this drops the actions, schedules and listeners of the whole subtree, and a
// later onEnter does not bring them back.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    getEventDispatcher()->removeEventListenersForTarget(this);
    RetainedChildren children(getChildren());
    for (Node* child : children.nodes()) child->cleanup();
}

// ---- transform ----

void Node::setPosition(const Vec2& p) {
    if (p == position_) return;
    position_ = p;
    // Each value that makeNodeToParentTransform reads has to raise this flag when it changes, or
    // the cached matrix would keep the old placement.
    toParentStale_ = true;
    markDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor == anchor_) return;
    anchor_ = anchor;
    toParentStale_ = true;
    markDirty();
}

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
}

void Node::setContentSize(const Size& size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    // The anchor is a fraction of the size, so a new size shifts the matrix even when the position
    // stays the same.
    toParentStale_ = true;
    markDirty();
}

void Node::setScale(float s) { setScale(s, s); }

void Node::setScale(float sx, float sy) {
    if (sx == scaleX_ && sy == scaleY_) return;
    scaleX_ = sx;
    scaleY_ = sy;
    toParentStale_ = true;
    markDirty();
}

void Node::setScaleX(float sx) { setScale(sx, scaleY_); }

void Node::setScaleY(float sy) { setScale(scaleX_, sy); }

void Node::setRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    toParentStale_ = true;
    markDirty();
}

void Node::makeNodeToParentTransform() const {
    // translate(position) * rotate * scale * translate(-anchor in points),
    // with a clockwise rotation in a y-up space.
    float radians = rotation_ * kPi / 180.0f;
    // An unrotated node skips the trigonometry.
    float cosine = rotation_ == 0.0f ? 1.0f : std::cos(radians);
    float sine = rotation_ == 0.0f ? 0.0f : std::sin(radians);
    Transform t;
    // At 90 degrees and scale 1, a is 0 and b is -1, so the point (1, 0) turns to (0, -1), which
    // is clockwise with y up.
    t.a = cosine * scaleX_;
    t.b = -sine * scaleX_;
    t.c = sine * scaleY_;
    t.d = cosine * scaleY_;
    Vec2 anchor = getAnchorPointInPoints();
    // Shifts the node so that its anchor lands on the position: unrotated at x 100, with width 40,
    // anchor 0.5 and scale 2, tx is 100 - 2 * 20 = 60.
    t.tx = position_.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = position_.y - (t.b * anchor.x + t.d * anchor.y);
    toParent_ = t;
    toParentStale_ = false;
}

Transform Node::getNodeToWorldTransform() const {
    Transform t = getNodeToParentTransform();
    // Each ancestor is multiplied on the left, so the node's own transform applies to a point
    // first and the root's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getNodeToWorldTransform().inverse().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Rect Node::getBoundingBox() const { return getNodeToParentTransform().applyToRect(contentSize_); }

// ---- appearance ----

void Node::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    markDirty();
}

void Node::setOpacity(uint8_t opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    markDirty();
}

void Node::setColor(const Color3B& color) {
    if (color == color_) return;
    color_ = color;
    markDirty();
}

uint8_t Node::getDisplayedOpacity() const {
    // Starts from the node's own opacity, which only cascading ancestors reduce. 200 under a
    // cascading parent of 128 gives 200 * 128 / 255 = 100, rounded down.
    unsigned int opacity = opacity_;
    for (const Node* p = parent_; p; p = p->parent_)
        if (p->cascadeOpacity_) opacity = opacity * p->opacity_ / 255;
    return static_cast<uint8_t>(opacity);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (enabled == cascadeOpacity_) return;
    cascadeOpacity_ = enabled;
    markDirty();
}

// ---- actions ----

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // Added paused when the node is not running, and onEnter resumes it. The schedules below
    // follow the same rule.
    Director::getInstance()->getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }

void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }

std::size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// ---- schedules ----

void Node::schedule(const ScheduleCallback& callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    Director::getInstance()->getScheduler()->schedule(callback, this, interval, repeat, delay, !running_, key);
}

void Node::schedule(const ScheduleCallback& callback, float interval, const std::string& key) {
    schedule(callback, interval, kRepeatForever, 0.0f, key);
}

void Node::schedule(const ScheduleCallback& callback, const std::string& key) {
    schedule(callback, 0.0f, kRepeatForever, 0.0f, key);
}

void Node::scheduleOnce(const ScheduleCallback& callback, float delay, const std::string& key) {
    schedule(callback, 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler()->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() { Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }

void Node::scheduleUpdate() {
    // The lambda holds a plain pointer to this node, which is why the destructor has to unschedule
    // it.
    Director::getInstance()->getScheduler()->scheduleUpdate(this, 0, !running_, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { Director::getInstance()->getScheduler()->unscheduleUpdate(this); }

void Node::update(float /*dt*/) {}

EventDispatcher* Node::getEventDispatcher() const { return Director::getInstance()->getEventDispatcher(); }

// ---- drawing ----

void Node::visit(Renderer& renderer, const Transform& parentTransform, uint8_t parentOpacity) {
    if (!visible_) return;
    Transform world = parentTransform * getNodeToParentTransform();
    auto opacity = static_cast<uint8_t>(static_cast<unsigned int>(opacity_) * parentOpacity / 255);
    // A node that does not cascade still draws itself with its own opacity but hands down the one
    // it was given.
    uint8_t childOpacity = cascadeOpacity_ ? opacity : parentOpacity;
    // This is a reference and not a retained copy, so visit and draw code must not add or remove
    // children of this node.
    const std::vector<Node*>& children = getChildren();
    std::size_t i = 0;
    // Relies on the children being sorted by z-order. With children at -1, 0 and 3, the one at -1
    // is drawn first, then this node, then 0 and 3 on top of it.
    for (; i < children.size() && children[i]->localZOrder_ < 0; ++i)
        children[i]->visit(renderer, world, childOpacity);
    draw(renderer, world, opacity);
    for (; i < children.size(); ++i) children[i]->visit(renderer, world, childOpacity);
}

void Node::draw(Renderer& /*renderer*/, const Transform& /*transform*/, uint8_t /*opacity*/) {}

void Node::markDirty() const { Director::getInstance()->markDirty(); }

}  // namespace fz
