#pragma once
// Listeners for touches (one finger at a time) and keys. A listener is bound either to a node
// (asked in drawing order, topmost first, while the node is running and visible) or to a fixed
// priority (lower numbers first; negative ones before the node-bound listeners).

#include <functional>
#include <set>

#include "engine/base/RefCounted.h"
#include "engine/input/KeyCode.h"

namespace engine {

class Event;
class Node;
class Touch;

class EventListener : public RefCounted {
public:
    enum class Kind { Touch, Keyboard };

    void setEnabled(bool value) { enabled = value; }
    bool isEnabled() const { return enabled; }

protected:
    explicit EventListener(Kind kindIn) : kind(kindIn) {}

private:
    friend class EventDispatcher;
    Kind kind;
    bool enabled = true;
    bool registered = false;
    Node* node = nullptr;  // the node this listener is bound to; null for fixed priorities
    int fixedPriority = 0;
    unsigned order = 0;  // registration order, breaks ties
};

// Touches one finger at a time: a listener takes a touch by returning true from onTouchBegan
// and then gets that touch's moves, end or cancel. With swallowing on, a taken touch is not
// offered to the listeners after it.
class TouchListener : public EventListener {
public:
    static TouchListener* create();

    void setSwallowTouches(bool value) { swallow = value; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    // A swallowing listener whose four callbacks go to the same-named member functions of
    // `target` (which must outlive the listener's registration).
    template <typename T>
    static TouchListener* createFor(T* target) {
        TouchListener* listener = create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [target](Touch* t, Event* e) {
            return target->onTouchBegan(t, e);
        };
        listener->onTouchMoved = [target](Touch* t, Event* e) { target->onTouchMoved(t, e); };
        listener->onTouchEnded = [target](Touch* t, Event* e) { target->onTouchEnded(t, e); };
        listener->onTouchCancelled = [target](Touch* t, Event* e) {
            target->onTouchCancelled(t, e);
        };
        return listener;
    }

    TouchListener() : EventListener(Kind::Touch) {}

private:
    friend class EventDispatcher;
    bool swallow = false;
    std::set<int> claimedTouches;
};

class KeyListener : public EventListener {
public:
    static KeyListener* create();

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
    KeyListener() : EventListener(Kind::Keyboard) {}
};

}  // namespace engine
