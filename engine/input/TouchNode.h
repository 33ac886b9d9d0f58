#pragma once
// A node that can take touches one finger at a time through four overridable callbacks: the
// board's layer, and the base of every widget.

#include "engine/base/RefPtr.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Node.h"

namespace engine {

class Event;
class Touch;

class TouchNode : public Node {
public:
    static TouchNode* create();
    virtual bool init();

    // Registers (or removes) a one-at-a-time touch listener bound to this layer; a touch whose
    // start the layer takes is swallowed and then reported to the layer until it ends. A layer
    // removed from the scene (cleaned up) and added again listens again.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled; }

    // Touch callbacks; `onTouchBegan` says whether the layer takes the touch.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    TouchNode() = default;

    void onEnter() override;
    void cleanup() override;

private:
    void registerTouchListener();

    bool touchEnabled = false;
    RefPtr<TouchListener> touchListener;  // while registered with the dispatcher
};

}  // namespace engine
