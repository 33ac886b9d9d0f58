/*
 * Keeps a node's touch listener in step with two things: the touchEnabled wish and the node's life
 * in the scene. Cleanup drops the listener but leaves the wish set, so the next onEnter registers
 * a new one.
 */
#include "engine/input/TouchNode.h"

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"

namespace engine {

TouchNode* TouchNode::create() {
    TouchNode* layer = makeAutoreleased<TouchNode>();
    layer->init();
    return layer;
}

bool TouchNode::init() {
    return true;
}

void TouchNode::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled)
        return;
    touchEnabled = enabled;
    if (enabled) {
        registerTouchListener();
    } else if (touchListener) {
        eventDispatcher()->removeListener(touchListener.get());
        touchListener.reset();
    }
}

// Both setTouchEnabled and onEnter come here, so a listener already held must not be registered
// twice.
void TouchNode::registerTouchListener() {
    if (touchListener)
        return;
    touchListener = TouchListener::createFor(this);
    eventDispatcher()->addListenerForNode(touchListener.get(), this);
}

void TouchNode::onEnter() {
    Node::onEnter();
    if (touchEnabled)
        registerTouchListener();
}

void TouchNode::cleanup() {
    Node::cleanup();  // drops the dispatcher's registration of our listener
    touchListener.reset();
}

// Takes no touch unless overridden, so the three callbacks below stay silent.
bool TouchNode::onTouchBegan(Touch*, Event*) {
    return false;
}
void TouchNode::onTouchMoved(Touch*, Event*) {}
void TouchNode::onTouchEnded(Touch*, Event*) {}
void TouchNode::onTouchCancelled(Touch*, Event*) {}

}  // namespace engine
