#include "engine/input/DoublePressFilter.h"

namespace engine {

bool DoublePressFilter::admit(double seconds, Vec2 point, uint64_t screenChanges) {
    const bool quickRepeat = pressedBefore && seconds - lastSeconds <= kSeconds &&
                             seconds >= lastSeconds && point.distance(lastPoint) <= kDistance;
    if (!quickRepeat)
        firstScreen = screenChanges;
    pressedBefore = true;
    lastSeconds = seconds;
    lastPoint = point;
    return screenChanges == firstScreen;
}

}  // namespace engine
