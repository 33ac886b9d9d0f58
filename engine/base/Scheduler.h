#pragma once
// Runs per-frame updates. Each target (a node, the action manager, ...) has at most one update
// function, called once per frame with the frame's seconds, in the order targets were added.
// Targets may be added or removed from inside an update; a removed target is not called again.

#include <functional>
#include <vector>

namespace engine {

class Scheduler {
public:
    using UpdateFunction = std::function<void(float)>;

    // Calls `update` every frame for `target` (not owned) until unscheduled; a second call for the
    // same target replaces the function.
    void scheduleUpdate(const void* target, UpdateFunction update);
    void unscheduleUpdate(const void* target);
    // Pauses or resumes a target's update without removing it.
    void setPaused(const void* target, bool paused);

    // Runs one frame of updates.
    void update(float seconds);

private:
    struct Entry {
        const void* target;
        UpdateFunction update;
        bool paused;
        bool removed;
    };
    std::vector<Entry> entries;
    int running = 0;
};

}  // namespace engine
