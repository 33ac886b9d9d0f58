#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "engine/input/Event.h"
#include "engine/input/Touch.h"
#include "engine/platform/Controller.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

enum Phase { kMoved, kEnded, kCancelled };

// Numbers every visible node of the tree in the order it is drawn.
void numberInDrawingOrder(Node* node, std::unordered_map<const Node*, unsigned>& order,
                          unsigned& next) {
    if (!node->isVisible())
        return;
    node->sortAllChildren();
    const RefVector<Node>& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getDrawOrder() < 0; ++i) {
        numberInDrawingOrder(children[i], order, next);
    }
    order[node] = next++;
    for (; i < children.size(); ++i) numberInDrawingOrder(children[i], order, next);
}

}  // namespace

void EventDispatcher::addListenerForNode(EventListener* listener, Node* node) {
    assert(listener && node && "a node-bound listener needs a listener and a node");
    assert(!listener->registered && "this listener is registered already; create another one");
    listener->node = node;
    listener->fixedPriority = 0;
    listener->registered = true;
    listener->order = ++registrations;
    listeners.emplace_back(listener);
}

void EventDispatcher::addListenerWithPriority(EventListener* listener, int priority) {
    assert(listener && "addListenerWithPriority(null)");
    assert(priority != 0 && "priority 0 is for node-bound listeners; use another value");
    assert(!listener->registered && "this listener is registered already; create another one");
    listener->node = nullptr;
    listener->fixedPriority = priority;
    listener->registered = true;
    listener->order = ++registrations;
    listeners.emplace_back(listener);
}

void EventDispatcher::removeListener(EventListener* listener) {
    if (!listener)
        return;
    auto found = std::find_if(listeners.begin(), listeners.end(),
                              [&](const RefPtr<EventListener>& l) { return l.get() == listener; });
    if (found == listeners.end())
        return;
    listener->registered = false;
    listeners.erase(found);
}

void EventDispatcher::removeListenersOfNode(Node* node) {
    for (auto it = listeners.begin(); it != listeners.end();) {
        if ((*it)->node == node) {
            (*it)->registered = false;
            it = listeners.erase(it);
        } else {
            ++it;
        }
    }
}

void EventDispatcher::removeAllListeners() {
    for (auto& listener : listeners) listener->registered = false;
    listeners.clear();
}

std::vector<RefPtr<EventListener>> EventDispatcher::orderedListeners(
    EventListener::Kind kind) const {
    std::unordered_map<const Node*, unsigned> drawOrder;
    unsigned next = 0;
    if (Scene* scene = Controller::getInstance()->getRunningScene()) {
        numberInDrawingOrder(scene, drawOrder, next);
    }
    std::vector<RefPtr<EventListener>> result;
    for (const auto& listener : listeners) {
        if (listener->kind != kind)
            continue;
        if (listener->node) {
            // Only listeners of running, visible nodes of the running scene are asked.
            if (!listener->node->isRunning() || !drawOrder.count(listener->node))
                continue;
        }
        result.push_back(listener);
    }
    auto rank = [&](const EventListener* l) {
        // Negative fixed priorities, then node-bound ones, then positive fixed priorities.
        return l->node ? 0 : (l->fixedPriority < 0 ? -1 : 1);
    };
    std::stable_sort(result.begin(), result.end(), [&](const auto& a, const auto& b) {
        int ra = rank(a.get()), rb = rank(b.get());
        if (ra != rb)
            return ra < rb;
        if (ra != 0) {
            if (a->fixedPriority != b->fixedPriority)
                return a->fixedPriority < b->fixedPriority;
            return a->order < b->order;
        }
        unsigned da = drawOrder.at(a->node), db = drawOrder.at(b->node);
        if (da != db)
            return da > db;          // topmost first
        return a->order > b->order;  // the same node: the newest listener first
    });
    return result;
}

void EventDispatcher::dispatchTouchBegan(Touch* touch) {
    Event event(Event::Type::Touch);
    for (const auto& base : orderedListeners(EventListener::Kind::Touch)) {
        auto* listener = static_cast<TouchListener*>(base.get());
        if (!listener->registered || !listener->enabled || !listener->onTouchBegan)
            continue;
        if (listener->onTouchBegan(touch, &event)) {
            listener->claimedTouches.insert(touch->getId());
            if (listener->swallow)
                break;
        }
        if (event.isStopped())
            break;
    }
}

void EventDispatcher::dispatchTouchFollowUp(Touch* touch, int phase) {
    Event event(Event::Type::Touch);
    // Copy: handlers may add or remove listeners.
    std::vector<RefPtr<EventListener>> current = listeners;
    for (const auto& base : current) {
        if (base->kind != EventListener::Kind::Touch)
            continue;
        auto* listener = static_cast<TouchListener*>(base.get());
        if (!listener->claimedTouches.count(touch->getId()))
            continue;
        if (phase != kMoved)
            listener->claimedTouches.erase(touch->getId());
        if (!listener->registered)
            continue;
        switch (phase) {
            case kMoved:
                if (listener->onTouchMoved)
                    listener->onTouchMoved(touch, &event);
                break;
            case kEnded:
                if (listener->onTouchEnded)
                    listener->onTouchEnded(touch, &event);
                break;
            default:
                if (listener->onTouchCancelled)
                    listener->onTouchCancelled(touch, &event);
                break;
        }
        if (event.isStopped())
            break;
    }
}

void EventDispatcher::dispatchTouchMoved(Touch* touch) {
    dispatchTouchFollowUp(touch, kMoved);
}
void EventDispatcher::dispatchTouchEnded(Touch* touch) {
    dispatchTouchFollowUp(touch, kEnded);
}
void EventDispatcher::dispatchTouchCancelled(Touch* touch) {
    dispatchTouchFollowUp(touch, kCancelled);
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    Event event(Event::Type::Keyboard);
    for (const auto& base : orderedListeners(EventListener::Kind::Keyboard)) {
        auto* listener = static_cast<KeyListener*>(base.get());
        if (!listener->registered || !listener->enabled)
            continue;
        auto& handler = pressed ? listener->onKeyPressed : listener->onKeyReleased;
        if (handler)
            handler(key, &event);
        if (event.isStopped())
            break;
    }
}

}  // namespace engine
