#pragma once
// The root of one screen. Its content size is the design size, anchored at the bottom-left.

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    // Sets the content size to the design size; false if that cannot be done (never on the
    // desktop).
    virtual bool init();

    Scene() = default;
};

}  // namespace engine
