// Touches and keys, and their dispatch to listeners.
//
// A touch goes to listeners in scene-graph order: the node drawn on top is
// asked first. A listener claims the touch by returning true from
// onTouchBegan; the touch's moved, ended and cancelled events then go to the
// listeners that claimed it. A claiming listener that swallows stops the
// began event from reaching listeners below it.
#pragma once

#include <functional>
#include <vector>

#include "fz/ref.h"
#include "fz/types.h"

namespace fz {

class Node;

class Touch : public Ref {
public:
    static Touch* create(int id);
    int getId() const { return id_; }
    // Design points, origin bottom left.
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    void setTouchInfo(const Vec2& location);
    void startAt(const Vec2& location);

private:
    Touch() = default;
    int id_ = 0;
    Vec2 location_, previous_, start_;
};

class Event {
public:
    enum class Type { TOUCH_BEGAN, TOUCH_MOVED, TOUCH_ENDED, TOUCH_CANCELLED, KEY_RELEASED };
    explicit Event(Type type) : type_(type) {}
    Type getType() const { return type_; }
    // Set by a listener to stop the event from going further.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    Type type_;
    bool stopped_ = false;
};

class EventListenerTouchOneByOne : public Ref {
public:
    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    Node* getAssociatedNode() const { return node_; }

private:
    EventListenerTouchOneByOne() = default;
    bool swallow_ = false;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    std::vector<int> claimedTouches_;
    friend class EventDispatcher;
};

// The keys a host passes on. BACK is the phone's back key; the desktop host
// sends it for Escape.
enum class KeyCode { BACK };

// Asked like touch listeners: from the node drawn on top down, while its node
// is in the running scene and visible. A listener that acts on the key stops
// the event (Event::stopPropagation), so the screens below it do not.
class EventListenerKeyboard : public Ref {
public:
    static EventListenerKeyboard* create();

    std::function<void(KeyCode, Event*)> onKeyReleased;

    Node* getAssociatedNode() const { return node_; }

private:
    EventListenerKeyboard() = default;
    bool registered_ = false;
    Node* node_ = nullptr;
    friend class EventDispatcher;
};

class EventDispatcher {
public:
    // The listener (retained by the dispatcher) is asked while `node` is in
    // the running scene and visible along its ancestors; it is removed when
    // the node is cleaned up or destroyed.
    void addEventListenerWithSceneGraphPriority(EventListenerTouchOneByOne* listener, Node* node);
    void addEventListenerWithSceneGraphPriority(EventListenerKeyboard* listener, Node* node);
    void removeEventListener(EventListenerTouchOneByOne* listener);
    void removeEventListener(EventListenerKeyboard* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    std::size_t listenerCount() const { return listeners_.size(); }
    std::size_t keyListenerCount() const { return keyListeners_.size(); }

    // Entry points for the host, in design points.
    void dispatchTouchBegan(int id, const Vec2& location);
    void dispatchTouchMoved(int id, const Vec2& location);
    void dispatchTouchEnded(int id, const Vec2& location);
    void dispatchTouchCancelled(int id, const Vec2& location);
    void dispatchKeyReleased(KeyCode key);

    ~EventDispatcher();

private:
    std::vector<EventListenerTouchOneByOne*> orderedListeners() const;
    std::vector<EventListenerTouchOneByOne*> claimersInTouchOrder(int id) const;
    Touch* touchFor(int id);
    void finishTouch(int id, Event::Type type, const Vec2& location);
    std::vector<EventListenerTouchOneByOne*> listeners_;
    std::vector<EventListenerKeyboard*> keyListeners_;
    std::vector<Touch*> touches_;
};

}  // namespace fz
