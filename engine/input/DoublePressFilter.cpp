#include "engine/input/DoublePressFilter.h"

namespace engine {

bool DoublePressFilter::admit(double seconds, Vec2 point, uint64_t screenChanges) {
    // A screen no presented frame has shown yet cannot be what the press was aimed at.
    const bool screenJustShown = screenChanges != shownScreen || seconds - shownSeconds <= kSeconds;
    const bool quickRepeat = pressedBefore && seconds >= lastSeconds &&
                             (seconds - lastSeconds <= kSeconds || screenJustShown) &&
                             point.distance(lastPoint) <= kDistance;
    if (!quickRepeat)
        firstScreen = screenChanges;
    pressedBefore = true;
    lastSeconds = seconds;
    lastPoint = point;
    return screenChanges == firstScreen;
}

void DoublePressFilter::screenShown(double seconds, uint64_t screenChanges) {
    if (screenChanges == shownScreen)
        return;
    shownScreen = screenChanges;
    shownSeconds = seconds;
}

}  // namespace engine
