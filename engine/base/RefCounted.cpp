/*
 * Keeps the intrusive count: retains and releases must balance, and autorelease only postpones one
 * release.
 */
#include "engine/base/RefCounted.h"

#include <cassert>

#include "engine/base/AutoreleasePool.h"

namespace engine {

RefCounted::~RefCounted() = default;

void RefCounted::retain() {
    assert(referenceCount > 0 && "retain() on a destroyed object: keep a RefPtr to it instead");
    ++referenceCount;
}

void RefCounted::release() {
    assert(referenceCount > 0 && "release() without a matching retain()");
    if (--referenceCount == 0) {
        // Requires an object made with new; nothing may touch its members after this.
        delete this;
    }
}

RefCounted* RefCounted::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

}  // namespace engine
