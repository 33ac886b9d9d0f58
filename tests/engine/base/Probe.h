#pragma once
// A reference-counted object that counts its destructions in a counter the test owns, for the
// tests of reference counting and of the holders.

#include "engine/base/RefCounted.h"

namespace testing_support {

class Probe : public engine::RefCounted {
public:
    explicit Probe(int* destroyedIn) : destroyed(destroyedIn) {}
    ~Probe() override { ++*destroyed; }

private:
    int* destroyed;  // not owned
};

}  // namespace testing_support
