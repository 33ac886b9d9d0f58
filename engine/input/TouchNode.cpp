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
    EventDispatcher* dispatcher = eventDispatcher();
    if (enabled == isTouchEnabled())
        return;
    if (!enabled) {
        dispatcher->removeListener(touchListener.get());
        touchListener.reset();
        return;
    }
    touchListener = TouchListener::createFor(this);
    dispatcher->addListenerForNode(touchListener.get(), this);
}

bool TouchNode::onTouchBegan(Touch*, Event*) {
    return false;
}
void TouchNode::onTouchMoved(Touch*, Event*) {}
void TouchNode::onTouchEnded(Touch*, Event*) {}
void TouchNode::onTouchCancelled(Touch*, Event*) {}

}  // namespace engine
