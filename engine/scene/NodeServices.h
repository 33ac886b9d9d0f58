#pragma once
// What nodes need from the engine that runs them: the scheduler, the renderer and the texture
// cache, the design size, and hooks into the layers above the scene (actions, input), which the
// scene may not include. Whoever runs the frames (the controller) hands them in once with
// setNodeServices; nodes never reach up to it.

#include <cstddef>

#include "engine/base/Types.h"

namespace engine {

class Action;
class Node;
class Renderer;
class Scheduler;
class TextureCache;

// The part of the action manager that nodes use (implemented by the actions layer).
class NodeActions {
public:
    virtual void addAction(Action* action, Node* target, bool paused) = 0;
    virtual void removeActionsOf(const Node* target) = 0;
    virtual void pauseTarget(const Node* target) = 0;
    virtual void resumeTarget(const Node* target) = 0;
    virtual size_t getActionCountOf(const Node* target) const = 0;

protected:
    ~NodeActions() = default;
};

// The part of the input dispatch that nodes use (implemented by the input layer).
class NodeListeners {
public:
    // Forgets every listener bound to `node` (it is going away).
    virtual void removeListenersOfNode(Node* node) = 0;

protected:
    ~NodeListeners() = default;
};

struct NodeServices {
    Scheduler* scheduler = nullptr;
    Renderer* renderer = nullptr;
    TextureCache* textureCache = nullptr;
    NodeActions* actions = nullptr;
    NodeListeners* listeners = nullptr;
    // The size scenes are laid out in, as the application set it.
    Size designSize;
};

// Hands the services to every node; the pointers must outlive all nodes.
void setNodeServices(const NodeServices& services);
// The services handed in; asserts when nothing was handed in yet (start the engine first).
const NodeServices& nodeServices();

}  // namespace engine
