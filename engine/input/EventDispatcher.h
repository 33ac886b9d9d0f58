#pragma once
// Delivers touches and keys to listeners. Node-bound listeners are asked in drawing order of
// their nodes, topmost first; fixed-priority listeners by ascending priority, the negative
// ones before the node-bound listeners and the others after them.

#include <functional>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/input/EventListener.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/NodeServices.h"

namespace engine {

class Node;
class Touch;

class EventDispatcher : public NodeListeners {
public:
    // Where node-bound listeners are ranked: the root of the scene being shown (set by whoever
    // runs the frames).
    void setSceneRoot(std::function<const Node*()> root) { sceneRoot = std::move(root); }

    // Binds `listener` to `node` (not owned; the node removes its listeners when it goes).
    void addListenerForNode(EventListener* listener, Node* node);
    // A global listener; priority 0 is reserved for node-bound listeners.
    void addListenerWithPriority(EventListener* listener, int priority);
    void removeListener(EventListener* listener);
    void removeListenersOfNode(Node* node) override;
    void removeAllListeners();
    size_t getListenerCount() const { return listeners.size(); }

    // Dispatch, called by the window (or by tests injecting input).
    // Whether a listener took the new touch (it then gets the touch's moves and its end).
    bool dispatchTouchBegan(Touch* touch);
    void dispatchTouchMoved(Touch* touch);
    void dispatchTouchEnded(Touch* touch);
    void dispatchTouchCancelled(Touch* touch);
    void dispatchKey(KeyCode key, bool pressed);

private:
    // Listeners of `kind` in the order they are asked, for the current running scene.
    std::vector<RefPtr<EventListener>> orderedListeners(EventListener::Kind kind) const;
    void dispatchTouchFollowUp(Touch* touch, int phase);

    std::vector<RefPtr<EventListener>> listeners;
    unsigned registrations = 0;
    std::function<const Node*()> sceneRoot;
};

// The dispatcher of the running engine, for the input and interface layers' nodes (handed in
// once by whoever runs the frames, like setNodeServices); null before that.
void setEventDispatcher(EventDispatcher* dispatcher);
EventDispatcher* eventDispatcher();

}  // namespace engine
