/*
 * Makes touch and key listeners through makeAutoreleased, leaving their registration to the
 * caller.
 */
#include "engine/input/EventListener.h"

namespace engine {

TouchListener* TouchListener::create() {
    return makeAutoreleased<TouchListener>();
}

KeyListener* KeyListener::create() {
    return makeAutoreleased<KeyListener>();
}

}  // namespace engine
