/*
 * Intrusive reference counting with deferred releases: an object deletes itself when its count
 * reaches zero, and autorelease() leaves one release owing until the pool is cleared. The pool
 * takes no reference of its own, it only holds that debt.
 */
#include "fz/ref.h"

#include <algorithm>

namespace fz {

namespace {
long g_liveObjects = 0;
}

Ref::Ref() { ++g_liveObjects; }

Ref::~Ref() { --g_liveObjects; }

void Ref::retain() { ++referenceCount_; }

void Ref::release() {
    if (--referenceCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().addObject(this);
    return this;
}

long Ref::liveObjectCount() { return g_liveObjects; }

AutoreleasePool& AutoreleasePool::current() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::addObject(Ref* object) { objects_.push_back(object); }

void AutoreleasePool::clear() {
    // A destructor run by the loop below may call clear() again; that inner call does nothing.
    if (clearing_) return;
    clearing_ = true;
    // Destructors may autorelease new objects; those land in the fresh list
    // and wait for the next round.
    std::vector<Ref*> draining;
    draining.swap(objects_);
    for (Ref* object : draining) object->release();
    clearing_ = false;
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace fz
