/*
 * Wraps a vector of raw pointers so that each slot owns one reference, including repeated slots
 * for the same object. Adding retains and removing releases, while lookups hand out plain pointers
 * without changing the count. Removal takes the pointer out of the vector before releasing it,
 * because a release may run a destructor that looks at this list again.
 */
#pragma once
// A list of engine objects that holds one reference to each element it contains.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {

template <typename T>
class RefVector {
public:
    RefVector() = default;
    // Copying the pointers alone would leave two lists sharing one reference, so each is retained
    // again.
    RefVector(const RefVector& other) : items(other.items) {
        for (T* item : items) item->retain();
    }
    RefVector& operator=(const RefVector& other) {
        if (this != &other) {
            RefVector copy(other);
            // After the swap, copy holds the old elements and its destructor releases them, once
            // this list already has its new contents.
            items.swap(copy.items);
        }
        return *this;
    }
    ~RefVector() { clear(); }

    void pushBack(T* item) {
        // Null is not accepted: the item is dereferenced here.
        item->retain();
        items.push_back(item);
    }
    void insert(size_t index, T* item) {
        item->retain();
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(index), item);
    }
    // Removes the element at `index` and drops its reference.
    void erase(size_t index) {
        // The index must be below size(); nothing checks it.
        T* item = items[index];
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
        item->release();
    }
    // Removes the first occurrence of `item`; returns whether it was present.
    bool eraseObject(T* item) {
        auto found = std::find(items.begin(), items.end(), item);
        if (found == items.end())
            return false;
        items.erase(found);
        item->release();
        return true;
    }
    void clear() {
        std::vector<T*> old;
        // The list is already empty when the first destructor runs.
        old.swap(items);
        for (T* item : old) item->release();
    }

    size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    T* at(size_t index) const { return items[index]; }
    T* operator[](size_t index) const { return items[index]; }
    T* back() const { return items.back(); }
    bool contains(const T* item) const {
        return std::find(items.begin(), items.end(), item) != items.end();
    }
    // Gives the first position, or -1 when absent.
    long indexOf(const T* item) const {
        auto found = std::find(items.begin(), items.end(), item);
        return found == items.end() ? -1 : static_cast<long>(found - items.begin());
    }

    // Reorders the elements; references are unchanged.
    template <typename Less>
    void stableSort(Less less) {
        std::stable_sort(items.begin(), items.end(), less);
    }

    typename std::vector<T*>::const_iterator begin() const { return items.begin(); }
    typename std::vector<T*>::const_iterator end() const { return items.end(); }

private:
    std::vector<T*> items;
};

}  // namespace engine
