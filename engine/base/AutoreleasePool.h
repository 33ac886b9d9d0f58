#pragma once
// The pool that owns the creation reference of autoreleased objects until the frame ends.
// The controller drains it after drawing; tests may drain it themselves.

#include <cstddef>
#include <vector>

namespace engine {

class RefCounted;

class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();

    // Takes over one reference of `object`, dropped at the next `clear`.
    void addObject(RefCounted* object);
    // Releases every object added since the last clear (objects added while clearing wait for
    // the next clear).
    void clear();
    bool contains(const RefCounted* object) const;
    size_t size() const { return objects.size(); }

private:
    std::vector<RefCounted*> objects;
};

}  // namespace engine
