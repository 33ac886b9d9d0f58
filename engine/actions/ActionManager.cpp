/*
 * Keeps one flat list of actions paired with their targets and steps the unpaused ones on each
 * update. Stored target pointers are only compared, while the list's references keep the actions
 * alive. Entries leave the list before their action is stopped, so a stop that calls back in finds
 * the list consistent.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace engine {

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    // Listed before it starts, so start code that removes the target's actions finds this one too.
    entries.push_back({action, target, paused});
    action->startWithTarget(target);
}

void ActionManager::removeActionsOf(const Node* target) {
    std::vector<RefPtr<Action>> removed;
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->target == target) {
            // This reference keeps the action alive between the erase and its stop.
            removed.push_back(it->action);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& action : removed) action->stop();
}

void ActionManager::removeAllActions() {
    std::vector<Entry> removed;
    removed.swap(entries);
    for (auto& entry : removed) entry.action->stop();
}

void ActionManager::pauseTarget(const Node* target) {
    for (auto& entry : entries)
        if (entry.target == target)
            entry.paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    for (auto& entry : entries)
        if (entry.target == target)
            entry.paused = false;
}

size_t ActionManager::getActionCountOf(const Node* target) const {
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(),
                                             [&](const Entry& e) { return e.target == target; }));
}

void ActionManager::update(float seconds) {
    // Walk a snapshot: actions may add or remove actions (and nodes) while they run.
    std::vector<Entry> snapshot = entries;
    for (Entry& entry : snapshot) {
        if (entry.paused)
            continue;
        auto isCurrent = [&](const Entry& e) { return e.action.get() == entry.action.get(); };
        // Looked up afresh because an earlier action this frame may have removed or paused this
        // one.
        auto live = std::find_if(entries.begin(), entries.end(), isCurrent);
        if (live == entries.end() || live->paused)
            continue;
        entry.action->step(seconds);
        if (entry.action->isDone()) {
            // The step may have removed and stopped this action itself; searching again avoids a
            // second stop.
            auto still = std::find_if(entries.begin(), entries.end(), isCurrent);
            if (still != entries.end()) {
                entries.erase(still);
                entry.action->stop();
            }
        }
    }
}

}  // namespace engine
