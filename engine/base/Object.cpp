/*
 * Counts references; the release that reaches zero deletes the object, so a caller must not use it
 * afterwards.
 */
#include "engine/base/Object.h"

#include <cassert>

#include "engine/base/AutoreleasePool.h"

namespace engine {

Object::~Object() = default;

void Object::retain() {
    assert(referenceCount > 0 && "retain() on a destroyed object: keep a RefPtr to it instead");
    ++referenceCount;
}

void Object::release() {
    assert(referenceCount > 0 && "release() without a matching retain()");
    if (--referenceCount == 0) {
        delete this;
    }
}

Object* Object::autorelease() {
    // The count stays as it is: the pool's clear makes the release.
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

}  // namespace engine
