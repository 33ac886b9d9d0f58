#pragma once
// A holder that keeps one reference to an engine object for as long as it holds it.

#include <utility>

namespace engine {

template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* object) : pointer(object) {  // NOLINT: implicit by design, like a raw pointer
        if (pointer)
            pointer->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.pointer) {}
    RefPtr(RefPtr&& other) noexcept : pointer(std::exchange(other.pointer, nullptr)) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& other) {
        RefPtr(other).swap(*this);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        RefPtr(std::move(other)).swap(*this);
        return *this;
    }
    RefPtr& operator=(T* object) {
        RefPtr(object).swap(*this);
        return *this;
    }

    // Drops the held reference, if any.
    void reset() {
        if (T* old = std::exchange(pointer, nullptr))
            old->release();
    }
    void swap(RefPtr& other) noexcept { std::swap(pointer, other.pointer); }

    T* get() const { return pointer; }
    T* operator->() const { return pointer; }
    T& operator*() const { return *pointer; }
    explicit operator bool() const { return pointer != nullptr; }
    operator T*() const { return pointer; }  // NOLINT: lets a holder pass where a T* is expected

private:
    T* pointer = nullptr;
};

}  // namespace engine
