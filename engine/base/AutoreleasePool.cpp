#include "engine/base/AutoreleasePool.h"

#include <algorithm>

#include "engine/base/Object.h"

namespace engine {

AutoreleasePool* AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return &pool;
}

void AutoreleasePool::addObject(Object* object) {
    objects.push_back(object);
}

void AutoreleasePool::clear() {
    std::vector<Object*> draining;
    draining.swap(objects);
    for (Object* object : draining) {
        object->release();
    }
}

bool AutoreleasePool::contains(const Object* object) const {
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

}  // namespace engine
