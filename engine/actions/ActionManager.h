#pragma once
// Steps every running action once a frame. It holds a reference to each action until the action
// is done or removed; targets are not owned (a node removes its actions when it goes away).

#include <cstddef>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/NodeServices.h"

namespace engine {

class Node;

class ActionManager : public NodeActions {
public:
    // Starts `action` on `target`; a paused target's actions wait until it is resumed.
    void addAction(Action* action, Node* target, bool paused) override;
    void removeActionsOf(const Node* target) override;
    void removeAllActions();
    void pauseTarget(const Node* target) override;
    void resumeTarget(const Node* target) override;
    size_t getActionCountOf(const Node* target) const override;

    // Advances every action of every unpaused target.
    void update(float seconds);

private:
    struct Entry {
        RefPtr<Action> action;
        const Node* target;
        bool paused;
    };
    std::vector<Entry> entries;
};

}  // namespace engine
