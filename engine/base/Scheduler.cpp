/*
 * Keeps a flat list of entries and walks it once per update. While a walk is in progress, removal
 * only marks entries, and the outermost update erases them at its end, so positions stay valid
 * throughout. The running counter tells the two cases apart.
 */
#include "engine/base/Scheduler.h"

#include <algorithm>

namespace engine {

void Scheduler::scheduleUpdate(const void* target, UpdateFunction update) {
    for (Entry& entry : entries) {
        // An entry marked as removed is not revived: rescheduling during the walk appends a new,
        // unpaused one.
        if (entry.target == target && !entry.removed) {
            entry.update = std::move(update);
            return;
        }
    }
    entries.push_back({target, std::move(update), false, false});
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (Entry& entry : entries) {
        if (entry.target == target)
            entry.removed = true;
    }
    if (running == 0) {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const Entry& e) { return e.removed; }),
                      entries.end());
    }
}

void Scheduler::setPaused(const void* target, bool paused) {
    for (Entry& entry : entries) {
        if (entry.target == target && !entry.removed)
            entry.paused = paused;
    }
}

void Scheduler::update(float seconds) {
    ++running;
    // Entries appended during the walk run from the next frame on.
    const size_t count = entries.size();
    // Goes by index because a callback that schedules a target may reallocate the vector; count
    // stays within range since nothing is erased meanwhile.
    for (size_t i = 0; i < count; ++i) {
        if (entries[i].removed || entries[i].paused)
            continue;
        UpdateFunction call = entries[i].update;  // the entry may be replaced while it runs
        call(seconds);
    }
    --running;
    if (running == 0) {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const Entry& e) { return e.removed; }),
                      entries.end());
    }
}

}  // namespace engine
