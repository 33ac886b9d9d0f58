#pragma once
// Intrusive reference counting for every engine object (nodes, textures, actions, listeners).
// An object starts with one reference owned by its creator; `create` functions hand that
// reference to the autorelease pool, which drops it at the end of the frame.

namespace engine {

class RefCounted {
public:
    RefCounted() = default;
    virtual ~RefCounted();

    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    // Adds one reference.
    void retain();
    // Drops one reference; the object is destroyed when the last one goes.
    void release();
    // Hands one reference to the current autorelease pool; returns this object.
    RefCounted* autorelease();

    unsigned getReferenceCount() const { return referenceCount; }

private:
    unsigned referenceCount = 1;
};

// Allocates a T with its arguments and hands it to the autorelease pool.
template <typename T, typename... Args>
T* makeAutoreleased(Args&&... args) {
    T* object = new T(static_cast<Args&&>(args)...);
    object->autorelease();
    return object;
}

}  // namespace engine
