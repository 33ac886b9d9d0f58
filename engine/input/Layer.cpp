/*
 * Gives a layer touch input by creating a swallowing listener bound to itself and registering it
 * with the current dispatcher. Turning touch off undoes both steps.
 */
#include "engine/input/Layer.h"

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"

namespace engine {

Layer* Layer::create() {
    Layer* layer = makeAutoreleased<Layer>();
    layer->init();
    return layer;
}

bool Layer::init() {
    return true;
}

void Layer::setTouchEnabled(bool enabled) {
    EventDispatcher* dispatcher = eventDispatcher();
    if (enabled == isTouchEnabled())
        return;
    if (!enabled) {
        // The dispatcher is told first, while touchListener still holds the pointer it needs.
        dispatcher->removeListener(touchListener.get());
        touchListener.reset();
        return;
    }
    touchListener = TouchListener::createFor(this);
    dispatcher->addListenerForNode(touchListener.get(), this);
}

// Refusing the touch leaves it to the listeners asked later.
bool Layer::onTouchBegan(Touch*, Event*) {
    return false;
}
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}

}  // namespace engine
