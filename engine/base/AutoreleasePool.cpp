/*
 * Holds references that wait for a later release: each call to addObject queues one, and clear
 * gives each queued entry exactly one release.
 */
#include "engine/base/AutoreleasePool.h"

#include <algorithm>

#include "engine/base/RefCounted.h"

namespace engine {

AutoreleasePool* AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return &pool;
}

void AutoreleasePool::addObject(RefCounted* object) {
    objects.push_back(object);
}

void AutoreleasePool::clear() {
    std::vector<RefCounted*> draining;
    // Emptying the member first means an autorelease from a destructor cannot invalidate the loop
    // below.
    draining.swap(objects);
    for (RefCounted* object : draining) {
        object->release();
    }
}

bool AutoreleasePool::contains(const RefCounted* object) const {
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

}  // namespace engine
