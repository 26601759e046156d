// Shared tail of the engine's `create` functions.
#pragma once

namespace fz::detail {

// Hands back `object` autoreleased when its init succeeded; deletes it otherwise.
// The create functions are members, so they can reach protected constructors
// that a free helper could not.
template <typename T>
T* autoreleaseIfInit(T* object, bool initialised) {
    if (initialised) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

}  // namespace fz::detail
