#include "fz/event.h"

#include <algorithm>

#include "fz/director.h"
#include "fz/log.h"
#include "fz/node.h"

namespace fz {

namespace {

// Where a node comes in the drawing order, as a path down from the scene:
// at each level the place of the branch among its siblings (2i + 1), and
// last the node's own place among its children (2k, k of them drawn behind
// it). Paths compare as the drawing walk meets the nodes, so listeners are
// ordered without walking the whole scene. False when the node is not on
// stage, or hidden while hidden nodes take no touches.
bool drawOrderPath(const Node* node, const Node* scene, bool skipInvisible, std::vector<std::size_t>& path) {
    path.clear();
    if (!node) return false;
    const std::vector<Node*>& own = node->getChildren();
    std::size_t behind = 0;
    while (behind < own.size() && own[behind]->getLocalZOrder() < 0) ++behind;
    path.push_back(2 * behind);
    for (const Node* n = node; n != scene; n = n->getParent()) {
        const Node* parent = n->getParent();
        if (!parent || (skipInvisible && !n->isVisible())) return false;
        const std::vector<Node*>& siblings = parent->getChildren();
        auto at = std::find(siblings.begin(), siblings.end(), n);
        path.push_back(2 * static_cast<std::size_t>(at - siblings.begin()) + 1);
    }
    if (skipInvisible && !scene->isVisible()) return false;
    std::reverse(path.begin(), path.end());
    return true;
}

// Top of the screen first. Touches that began are only offered to visible
// nodes; the rest of a touch reaches its claimers even if they were hidden
// meanwhile, as long as they are still in the running scene.
template <class Listener>
std::vector<Listener*> inTouchOrder(const std::vector<Listener*>& listeners, bool skipInvisible) {
    std::vector<Listener*> ordered;
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    // While a transition runs, neither scene takes touches; nor does a scene
    // whose replacement was asked for, since it is leaving: a second quick
    // press on a leaving button would act on state the first has changed.
    if (!scene || dynamic_cast<TransitionSlideInL*>(scene) || director->isReplacementPending()) return ordered;
    std::vector<std::size_t> path;
    // The rest of a touch usually has one listener: nothing to put in order.
    if (listeners.size() == 1) {
        if (drawOrderPath(listeners[0]->getAssociatedNode(), scene, skipInvisible, path)) ordered.push_back(listeners[0]);
        return ordered;
    }
    std::vector<std::pair<std::vector<std::size_t>, Listener*>> placed;
    for (auto* listener : listeners)
        if (drawOrderPath(listener->getAssociatedNode(), scene, skipInvisible, path)) placed.emplace_back(path, listener);
    // Listeners of one node keep the order they were added in.
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) ordered.push_back(it->second);
    return ordered;
}

// Keeps listeners alive while their callbacks run, whatever the callbacks
// remove.
template <class Listener = EventListenerTouchOneByOne>
class RetainedListeners {
public:
    explicit RetainedListeners(std::vector<Listener*> listeners) : listeners_(std::move(listeners)) {
        for (auto* listener : listeners_) listener->retain();
    }
    ~RetainedListeners() {
        for (auto* listener : listeners_) listener->release();
    }
    RetainedListeners(const RetainedListeners&) = delete;
    RetainedListeners& operator=(const RetainedListeners&) = delete;
    const std::vector<Listener*>& items() const { return listeners_; }

private:
    std::vector<Listener*> listeners_;
};

bool hasClaimed(const std::vector<int>& claimed, int id) {
    return std::find(claimed.begin(), claimed.end(), id) != claimed.end();
}

}  // namespace

// ---- Touch ----

Touch* Touch::create(int id) {
    auto* touch = new Touch();
    touch->id_ = id;
    touch->autorelease();
    return touch;
}

void Touch::setTouchInfo(const Vec2& location) {
    previous_ = location_;
    location_ = location;
}

void Touch::startAt(const Vec2& location) { start_ = previous_ = location_ = location; }

// ---- EventListenerTouchOneByOne ----

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

// ---- EventListenerKeyboard ----

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new EventListenerKeyboard();
    listener->autorelease();
    return listener;
}

// ---- EventDispatcher ----

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne* listener, Node* node) {
    if (!listener || !node) return;
    if (listener->registered_) {
        log("EventDispatcher: the listener is already registered");
        return;
    }
    listener->retain();
    listener->registered_ = true;
    listener->node_ = node;
    listener->claimedTouches_.clear();
    listeners_.push_back(listener);
}

void EventDispatcher::removeEventListener(EventListenerTouchOneByOne* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    listeners_.erase(it);
    listener->registered_ = false;
    listener->node_ = nullptr;
    listener->claimedTouches_.clear();
    listener->release();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListenerKeyboard* listener, Node* node) {
    if (!listener || !node) return;
    if (listener->registered_) {
        log("EventDispatcher: the listener is already registered");
        return;
    }
    listener->retain();
    listener->registered_ = true;
    listener->node_ = node;
    keyListeners_.push_back(listener);
}

void EventDispatcher::removeEventListener(EventListenerKeyboard* listener) {
    auto it = std::find(keyListeners_.begin(), keyListeners_.end(), listener);
    if (it == keyListeners_.end()) return;
    keyListeners_.erase(it);
    listener->registered_ = false;
    listener->node_ = nullptr;
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    std::vector<EventListenerTouchOneByOne*> matching;
    for (auto* listener : listeners_)
        if (listener->node_ == node) matching.push_back(listener);
    for (auto* listener : matching) removeEventListener(listener);
    std::vector<EventListenerKeyboard*> keys;
    for (auto* listener : keyListeners_)
        if (listener->node_ == node) keys.push_back(listener);
    for (auto* listener : keys) removeEventListener(listener);
}

// Touches in flight go too: with no listener left nobody holds a claim.
void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListenerTouchOneByOne*> all = listeners_;
    for (auto* listener : all) removeEventListener(listener);
    std::vector<EventListenerKeyboard*> keys = keyListeners_;
    for (auto* listener : keys) removeEventListener(listener);
    std::vector<Touch*> touches;
    touches.swap(touches_);
    for (Touch* touch : touches) touch->release();
}

std::vector<EventListenerTouchOneByOne*> EventDispatcher::orderedListeners() const {
    return inTouchOrder(listeners_, true);
}

// Only the listeners that claimed the touch hear the rest of it, so only they
// are put in order: a touch moves every frame while aiming.
std::vector<EventListenerTouchOneByOne*> EventDispatcher::claimersInTouchOrder(int id) const {
    std::vector<EventListenerTouchOneByOne*> claimers;
    for (auto* listener : listeners_)
        if (hasClaimed(listener->claimedTouches_, id)) claimers.push_back(listener);
    return inTouchOrder(claimers, false);
}

Touch* EventDispatcher::touchFor(int id) {
    for (Touch* touch : touches_)
        if (touch->getId() == id) return touch;
    Touch* touch = Touch::create(id);
    touch->retain();
    touches_.push_back(touch);
    return touch;
}

void EventDispatcher::dispatchTouchBegan(int id, const Vec2& location) {
    Touch* touch = touchFor(id);
    touch->retain();
    touch->startAt(location);
    for (auto* listener : listeners_) {
        auto& claimed = listener->claimedTouches_;
        claimed.erase(std::remove(claimed.begin(), claimed.end(), id), claimed.end());
    }
    Event event(Event::Type::TOUCH_BEGAN);
    RetainedListeners asked(orderedListeners());
    for (auto* listener : asked.items()) {
        if (!listener->registered_ || !listener->enabled_ || !listener->onTouchBegan) continue;
        auto began = listener->onTouchBegan;
        if (began(touch, &event)) {
            if (listener->registered_) listener->claimedTouches_.push_back(id);
            if (listener->swallow_) break;
        }
        if (event.isStopped()) break;
    }
    touch->release();
}

void EventDispatcher::dispatchTouchMoved(int id, const Vec2& location) {
    auto found = std::find_if(touches_.begin(), touches_.end(), [id](Touch* t) { return t->getId() == id; });
    if (found == touches_.end()) return;
    Touch* touch = *found;
    touch->retain();
    touch->setTouchInfo(location);
    Event event(Event::Type::TOUCH_MOVED);
    RetainedListeners asked(claimersInTouchOrder(id));
    for (auto* listener : asked.items()) {
        if (!listener->registered_ || !hasClaimed(listener->claimedTouches_, id)) continue;
        if (listener->onTouchMoved) {
            auto moved = listener->onTouchMoved;
            moved(touch, &event);
        }
        if (event.isStopped()) break;
    }
    touch->release();
}

void EventDispatcher::dispatchTouchEnded(int id, const Vec2& location) {
    finishTouch(id, Event::Type::TOUCH_ENDED, location);
}

void EventDispatcher::dispatchTouchCancelled(int id, const Vec2& location) {
    finishTouch(id, Event::Type::TOUCH_CANCELLED, location);
}

void EventDispatcher::dispatchKeyReleased(KeyCode key) {
    Event event(Event::Type::KEY_RELEASED);
    RetainedListeners<EventListenerKeyboard> asked(inTouchOrder(keyListeners_, true));
    for (auto* listener : asked.items()) {
        if (!listener->registered_ || !listener->onKeyReleased) continue;
        auto released = listener->onKeyReleased;
        released(key, &event);
        if (event.isStopped()) break;
    }
}

void EventDispatcher::finishTouch(int id, Event::Type type, const Vec2& location) {
    auto found = std::find_if(touches_.begin(), touches_.end(), [id](Touch* t) { return t->getId() == id; });
    if (found == touches_.end()) return;
    Touch* touch = *found;
    touches_.erase(found);  // the list's reference now belongs to this call
    touch->setTouchInfo(location);
    Event event(type);
    // The listeners that claimed the touch hear how it ended, in the order in
    // which they were asked; one whose node left the scene hears nothing.
    RetainedListeners asked(claimersInTouchOrder(id));
    const std::vector<EventListenerTouchOneByOne*>& claimers = asked.items();
    for (auto* listener : listeners_) {
        auto& claimed = listener->claimedTouches_;
        claimed.erase(std::remove(claimed.begin(), claimed.end(), id), claimed.end());
    }
    for (auto* listener : claimers) {
        if (!listener->registered_) continue;
        auto& handler = type == Event::Type::TOUCH_ENDED ? listener->onTouchEnded : listener->onTouchCancelled;
        if (handler) {
            auto call = handler;
            call(touch, &event);
        }
        if (event.isStopped()) break;
    }
    touch->release();
}

}  // namespace fz
