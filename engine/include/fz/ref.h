// Reference counting with an autorelease pool.
//
// Objects start with one reference. `autorelease()` hands that reference to the
// pool, which drops it when the director drains the pool at the end of a frame;
// anything that wants to keep the object (a parent node, a RefList, an action
// manager) retains it first. `create` functions return autoreleased objects.
#pragma once

#include <cstddef>
#include <vector>

namespace fz {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Drops one reference; deletes the object when none is left.
    void release();
    // Hands the caller's reference to the current autorelease pool.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return referenceCount_; }

    // Number of live Ref objects, for leak checks in tests.
    static long liveObjectCount();

protected:
    Ref();

private:
    unsigned int referenceCount_ = 1;
};

// Holds autoreleased objects until `clear()`. One pool exists; the director
// clears it once per frame, after the frame's callbacks and drawing.
class AutoreleasePool {
public:
    static AutoreleasePool& current();

    void addObject(Ref* object);
    // Releases every object added since the last clear. Objects autoreleased
    // while clearing go into the next round.
    void clear();
    bool contains(const Ref* object) const;
    std::size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
    bool clearing_ = false;
};

// The common shape of a `create` function: allocate, init, autorelease.
template <typename T, typename... Args>
T* createAutoreleased(Args&&... args) {
    T* object = new T();
    if (object->init(static_cast<Args&&>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

}  // namespace fz
