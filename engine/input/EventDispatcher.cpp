#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "engine/input/Event.h"
#include "engine/input/Touch.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

EventDispatcher*& dispatcherSlot() {
    static EventDispatcher* dispatcher = nullptr;
    return dispatcher;
}

}  // namespace

void setEventDispatcher(EventDispatcher* dispatcher) {
    dispatcherSlot() = dispatcher;
}

EventDispatcher* eventDispatcher() {
    return dispatcherSlot();
}
namespace {

enum Phase { kMoved, kEnded, kCancelled };

// Where `node` is drawn in `scene`, as a key that compares (lexicographically) like the drawing
// order: a smaller key is drawn earlier. Empty when the node is not drawn: not in the scene, or
// it or one of its ancestors is hidden. Only the listeners' nodes are ranked, so a touch costs
// the depth of their branches, not a walk of the whole scene.
std::vector<size_t> drawingKey(Node* node, const Node* scene) {
    std::vector<Node*> branch;
    for (Node* step = node; step; step = step->getParent()) {
        if (!step->isVisible())
            return {};
        branch.push_back(step);
        if (step == scene)
            break;
    }
    if (branch.back() != scene)
        return {};
    // One entry per step down the branch: the child's place among its siblings in drawing order
    // (counted, not sorted, so that a parent of many children costs one pass over them), where
    // the parent itself sits after the children with a negative order and before the others.
    // The node's own entry ends the key, so its children with a negative order come before it and
    // the others after it.
    auto drawnBefore = [](const Node* a, const Node* b) {
        if (a->getDrawOrder() != b->getDrawOrder())
            return a->getDrawOrder() < b->getDrawOrder();
        return a->getInsertionOrder() < b->getInsertionOrder();
    };
    std::vector<size_t> key;
    for (size_t k = branch.size(); k-- > 0;) {
        const RefVector<Node>& children = branch[k]->getChildren();
        if (k == 0) {
            size_t negatives = 0;
            for (const Node* child : children) negatives += child->getDrawOrder() < 0;
            key.push_back(negatives);
            break;
        }
        const Node* child = branch[k - 1];
        size_t place = 0;
        for (const Node* sibling : children) place += drawnBefore(sibling, child);
        key.push_back(child->getDrawOrder() < 0 ? place : place + 1);
    }
    return key;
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
    const Node* scene = sceneRoot ? sceneRoot() : nullptr;
    struct Ranked {
        RefPtr<EventListener> listener;
        std::vector<size_t> drawingKey;  // empty for fixed-priority listeners
    };
    std::vector<Ranked> ranked;
    for (const auto& listener : listeners) {
        if (listener->kind != kind)
            continue;
        std::vector<size_t> key;
        if (listener->node) {
            // Only listeners of running, visible nodes of the running scene are asked.
            if (!scene || !listener->node->isRunning())
                continue;
            key = drawingKey(listener->node, scene);
            if (key.empty())
                continue;
        }
        ranked.push_back(Ranked{listener, std::move(key)});
    }
    auto rank = [&](const EventListener* l) {
        // Negative fixed priorities, then node-bound ones, then positive fixed priorities.
        return l->node ? 0 : (l->fixedPriority < 0 ? -1 : 1);
    };
    std::stable_sort(ranked.begin(), ranked.end(), [&](const Ranked& a, const Ranked& b) {
        const EventListener* la = a.listener.get();
        const EventListener* lb = b.listener.get();
        int ra = rank(la), rb = rank(lb);
        if (ra != rb)
            return ra < rb;
        if (ra != 0) {
            if (la->fixedPriority != lb->fixedPriority)
                return la->fixedPriority < lb->fixedPriority;
            return la->order < lb->order;
        }
        if (a.drawingKey != b.drawingKey)
            return a.drawingKey > b.drawingKey;  // topmost first
        return la->order > lb->order;            // the same node: the newest listener first
    });
    std::vector<RefPtr<EventListener>> result;
    result.reserve(ranked.size());
    for (Ranked& entry : ranked) result.push_back(std::move(entry.listener));
    return result;
}

bool EventDispatcher::dispatchTouchBegan(Touch* touch) {
    Event event(Event::Type::Touch);
    bool taken = false;
    for (const auto& base : orderedListeners(EventListener::Kind::Touch)) {
        auto* listener = static_cast<TouchListener*>(base.get());
        if (!listener->registered || !listener->enabled || !listener->onTouchBegan)
            continue;
        if (listener->onTouchBegan(touch, &event)) {
            taken = true;
            listener->claimedTouches.insert(touch->getId());
            if (listener->swallow)
                break;
        }
    }
    return taken;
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
    }
}

}  // namespace engine
